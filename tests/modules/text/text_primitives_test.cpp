// The six text primitives, called by name in each module as the host loads it. Every routine is
// run on tables of cases; a failure names the module and the case.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/loaded_module.h"

namespace {

using monrd::test::LoadedModule;
using namespace std::string_literals;

// Looks up six text routines by name in a loaded module and runs them on tables of cases. The
// fixture makes a new Primitives for each test from the module name it is given, so both modules
// go through the same tables. For the routines that write, a case's bytes are copied into a buffer
// with guard bytes behind them, and the whole buffer is compared afterwards; this shows a wrong
// result and a write past the end alike. The routines that only search or measure get the case's
// text directly.
struct Primitives {
    explicit Primitives(const char *module)
        : m(module),
          wzstlen(m.get<int32_t (*)(const char *)>("wzstlen")),
          min(m.get<int32_t (*)(int32_t, int32_t)>("min")),
          wzstpos(m.get<int32_t (*)(const char *, int32_t, int32_t)>("wzstpos")),
          wzstndx(m.get<int32_t (*)(const char *, int32_t, const char *, int32_t)>("wzstndx")),
          wzstdel(m.get<int32_t (*)(char *, int32_t, const char *, int32_t)>("wzstdel")),
          wzstjls(m.get<void (*)(char *, int32_t, int32_t, int32_t *, int32_t *)>("wzstjls"))
    {
    }
    // Must stay the first member: members are initialised in the order they are declared, and the
    // pointers below are looked up in m.
    LoadedModule m;
    int32_t (*wzstlen)(const char *);
    int32_t (*min)(int32_t, int32_t);
    // Takes text, length and character, and returns the position counted from 0, or -1 when
    // nothing is found.
    int32_t (*wzstpos)(const char *, int32_t, int32_t);
    int32_t (*wzstndx)(const char *, int32_t, const char *, int32_t);
    // Works in place and returns how many bytes were kept. Either length may be negative, which
    // means that the text or the set ends at its NUL.
    int32_t (*wzstdel)(char *, int32_t, const char *, int32_t);
    void (*wzstjls)(char *, int32_t, int32_t, int32_t *, int32_t *);
};

class TextPrimitives : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override { p = std::make_unique<Primitives>(GetParam()); }
    std::unique_ptr<Primitives> p;
};

// Bytes written past a field would land on these.
constexpr char kGuard = '#';
constexpr std::size_t kGuards = 8;

// Copies by iterator, so NULs inside the bytes are kept: "ab" becomes "ab########". The guards
// also give a field of length 0 a real address.
std::vector<char> guarded(const std::string &bytes)
{
    std::vector<char> v(bytes.begin(), bytes.end());
    v.insert(v.end(), kGuards, kGuard);
    return v;
}

// Takes the whole buffer, past any NUL and including the guards, so one comparison covers the
// field and what lies behind it.
std::string shown(const std::vector<char> &v) { return std::string(v.begin(), v.end()); }

// ---------------------------------------------------------------------------------------------
// wzstdel

struct DelCase {
    const char *name;
    std::string field;        // the bytes at text (a NUL-terminated case includes its NUL)
    int32_t length;           // as passed: negative for NUL-terminated
    std::optional<std::string> set;  // nullopt: a NULL set
    // Negative for a NUL-terminated set. A NULL set is passed with 0 or a negative length and
    // deletes nothing.
    int32_t set_length;
    int32_t expected;
    // A fixed field is filled with blanks up to its length. A NUL-terminated one gets a single NUL
    // after the kept bytes and the rest stays: "x-y-" becomes "xy", a NUL, then the old "-" and
    // the old NUL.
    std::string after;        // the field's bytes afterwards
};

// In the first row three commas go from 8 bytes, so 5 are kept: a, b, c and the two blanks, which
// count because they are not in the set. Three more blanks fill the field. The s suffix on some
// literals keeps the bytes after an inner NUL, where a plain literal would end.
const DelCase del_cases[] = {
    {"commas of an 8-byte field", "a,b,,c  ", 8, ",", 1, 5, "abc     "},
    {"NUL-terminated text and set", "x-y-\0"s, -1, "-", -1, 2, "xy\0-\0"s},
    {"length 0 writes nothing", "a,b", 0, ",", 1, 0, "a,b"},
    {"NUL-terminated empty text", "\0zz"s, -1, "z", 1, 0, "\0zz"s},
    {"empty set, fixed", "a,b", 3, "", 0, 3, "a,b"},
    {"empty NUL-terminated set", "a,b", 3, "", -1, 3, "a,b"},
    {"NULL set, negative set length", "a,b", 3, std::nullopt, -1, 3, "a,b"},
    {"NULL set, zero set length", "a,b", 3, std::nullopt, 0, 3, "a,b"},
    {"empty set, NUL-terminated text", "a,b\0"s, -5, "", 0, 3, "a,b\0"s},
    {"every byte deleted leaves a blank field", ",,,,", 4, ",", 1, 0, "    "},
    {"every byte deleted, NUL-terminated", ",,\0"s, -1, ",", 1, 0, "\0,\0"s},
    {"nothing matches", "abc", 3, ",", 1, 3, "abc"},
    {"the comma-style set", "$ (1,234.50) %", 14, ",$%) ", 5, 8, "(1234.50      "},
    {"order kept, several set bytes", "-a(b-c(", 7, "-(", 2, 3, "abc    "},
    {"blanks are deleted like any byte", " a b ", 5, " ", 1, 2, "ab   "},
    {"tab and NUL are not blanks", "\ta\0b"s, 4, " ", 1, 4, "\ta\0b"s},
    {"a NUL inside a fixed field is a byte", "a\0b\0"s, 4, "\0"s, 1, 2, "ab  "},
    {"high bytes compare unsigned", "\xe9x\xe9\xff", 4, "\xe9\xff", 2, 1, "x   "},
    {"set length bounds the set", "a,b;c", 5, ",;", 1, 4, "ab;c "},
    {"length bounds the text", "a,b,c", 3, ",", 1, 2, "ab ,c"},
};

TEST_P(TextPrimitives, WzstdelCases)
{
    for (const DelCase &c : del_cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> field = guarded(c.field);
        // A missing set must arrive as a null pointer, which is a different case from the empty
        // string.
        const char *set = c.set ? c.set->c_str() : nullptr;
        EXPECT_EQ(p->wzstdel(field.data(), c.length, set, c.set_length), c.expected);
        EXPECT_EQ(shown(field), shown(guarded(c.after)));
    }
}

TEST_P(TextPrimitives, WzstdelNullText)
{
    // NULL text gives 0 both as NUL-terminated text and with length 0, whatever the set.
    EXPECT_EQ(p->wzstdel(nullptr, -1, ",", 1), 0);
    EXPECT_EQ(p->wzstdel(nullptr, 0, ",", 1), 0);
    EXPECT_EQ(p->wzstdel(nullptr, 0, nullptr, -1), 0);
}

// The freed tail is filled 16 blanks at a time up to 96 bytes and in one bulk fill beyond:
// tails around each boundary, each in a field of its own length plus some kept bytes.
TEST_P(TextPrimitives, WzstdelFreedTail)
{
    const int32_t tails[] = {0, 1, 15, 16, 17, 31, 32, 33, 80, 95, 96, 97, 98, 112, 200, 1000};
    // The fill starts right after the kept bytes, so these counts also move its start within the
    // buffer.
    const int32_t kept_counts[] = {0, 1, 7};
    for (int32_t kept : kept_counts) {
        for (int32_t tail : tails) {
            SCOPED_TRACE("kept " + std::to_string(kept) + ", tail " + std::to_string(tail));
            // Kept bytes and commas interleaved, so that the kept bytes must move.
            std::string field, after;
            // Runs until both counts are used up: kept 7 and tail 1 give "a,bcdefg", which must
            // become "abcdefg" and one blank.
            for (int32_t i = 0; i < kept || i < tail; i++) {
                if (i < kept) field += char('a' + i), after += char('a' + i);
                if (i < tail) field += ',';
            }
            after.append(static_cast<std::size_t>(tail), ' ');

            std::vector<char> buf = guarded(field);
            EXPECT_EQ(p->wzstdel(buf.data(), static_cast<int32_t>(field.size()), ",", 1), kept);
            EXPECT_EQ(shown(buf), shown(guarded(after)));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// wzstjls

struct JlsCase {
    const char *name;
    std::string field;
    // L, R and C, in upper or lower case, move the text. Another value leaves the field alone and
    // only measures it.
    int32_t code;
    std::string after;
    // Counts from the first byte that is not blank to the last one, inner blanks included.
    int32_t length_out;
    // Where the text starts after the move. A field of blanks reports 0 for both length and
    // offset.
    int32_t offset_out;
};

// Centring puts half the spare blanks, rounded down, on the left: "abc" in 8 bytes has 5 spare, so
// 2 go left and 3 right.
const JlsCase jls_cases[] = {
    {"L", "  ab    ", 'L', "ab      ", 2, 0},
    {"l", "  ab    ", 'l', "ab      ", 2, 0},
    {"R", "  ab    ", 'R', "      ab", 2, 6},
    {"r", "  ab    ", 'r', "      ab", 2, 6},
    {"C, even spare", "  ab    ", 'C', "   ab   ", 2, 3},
    {"c, even spare", "  ab    ", 'c', "   ab   ", 2, 3},
    {"C, odd spare: the extra blank goes right", "abc     ", 'C', "  abc   ", 3, 2},
    {"C, already centred", "   ab   ", 'C', "   ab   ", 2, 3},
    {"C, from the right", "     abc", 'c', "  abc   ", 3, 2},
    {"C, one byte in a 2-byte field", " x", 'C', "x ", 1, 0},
    {"other code measures only", "  ab    ", 'x', "  ab    ", 2, 2},
    {"NUL code measures only", "  ab    ", 0, "  ab    ", 2, 2},
    {"code is not folded to its low byte", "  ab    ", 0x100 + 'L', "  ab    ", 2, 2},
    {"inner blanks stay", " a b ", 'L', "a b  ", 3, 0},
    {"R with inner blanks", " a b ", 'R', "  a b", 3, 2},
    {"L when already left", "ab  ", 'L', "ab  ", 2, 0},
    {"R when already right", "  ab", 'R', "  ab", 2, 2},
    {"full field", "abcd", 'C', "abcd", 4, 0},
    {"overlapping move left", " abcdefg", 'L', "abcdefg ", 7, 0},
    {"overlapping move right", "abcdefg ", 'R', " abcdefg", 7, 1},
    {"tab is not a blank", "\tab ", 'R', " \tab", 3, 1},
    {"blanks only", "    ", 'R', "    ", 0, 0},
    {"blanks only, C", "   ", 'C', "   ", 0, 0},
    {"length 0", "", 'L', "", 0, 0},
};

TEST_P(TextPrimitives, WzstjlsCases)
{
    for (const JlsCase &c : jls_cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> field = guarded(c.field);
        // No case expects -7, so an output that the routine fails to write shows up as a mismatch.
        int32_t length = -7, offset = -7;
        p->wzstjls(field.data(), static_cast<int32_t>(c.field.size()), c.code, &length, &offset);
        EXPECT_EQ(shown(field), shown(guarded(c.after)));
        EXPECT_EQ(length, c.length_out);
        EXPECT_EQ(offset, c.offset_out);
    }
}

TEST_P(TextPrimitives, WzstjlsNullOutputs)
{
    for (const JlsCase &c : jls_cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> field = guarded(c.field);
        int32_t out = -7;
        const auto size = static_cast<int32_t>(c.field.size());
        // With no place for either result the text must still be moved.
        p->wzstjls(field.data(), size, c.code, nullptr, nullptr);
        EXPECT_EQ(shown(field), shown(guarded(c.after)));

        // The call before has already moved the text, so the field is set up again and each call
        // starts from the case's own bytes.
        field = guarded(c.field);
        p->wzstjls(field.data(), size, c.code, &out, nullptr);
        EXPECT_EQ(out, c.length_out);

        field = guarded(c.field);
        p->wzstjls(field.data(), size, c.code, nullptr, &out);
        EXPECT_EQ(out, c.offset_out);
    }
    int32_t length = -7, offset = -7;
    // NULL text of length 0 must still write both outputs, as 0.
    p->wzstjls(nullptr, 0, 'L', &length, &offset);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(offset, 0);
}

// ---------------------------------------------------------------------------------------------
// wzstndx

struct NdxCase {
    const char *name;
    const char *text;  // may be null
    int32_t length;
    const char *pattern;  // may be null
    // A negative value, whether -1 or -3, means that the pattern ends at its NUL. A negative text
    // length has no such meaning: nothing is found.
    int32_t pattern_length;
    // Position from 0, or -1. An empty or NULL pattern is found at 0, even when the text is NULL.
    int32_t expected;
};

// "aab" in "aaab" checks that the search goes back after a partial match: the try at 0 fails on
// its third byte, and the match starts at 1. "abc" in the first 4 bytes of "xxabc" would start at
// 2 and end one byte too late, so it is not found.
const NdxCase ndx_cases[] = {
    {"ca found in abcabc", "abcabc", 6, "ca", 2, 2},
    {"first occurrence", "abcabc", 6, "bc", 2, 1},
    {"at the start", "abcabc", 6, "ab", 2, 0},
    {"at the end", "abcabd", 6, "bd", 2, 4},
    {"whole text", "abc", 3, "abc", 3, 0},
    {"empty pattern", "abc", 3, "", 0, 0},
    {"empty pattern in an empty text", "", 0, "", 0, 0},
    {"empty pattern, NULL text", nullptr, 0, "x", 0, 0},
    {"empty NUL-terminated pattern", "abc", 3, "", -1, 0},
    {"NULL pattern, negative length", "abc", 3, nullptr, -1, 0},
    {"NULL pattern, negative length, empty text", nullptr, 0, nullptr, -1, 0},
    {"NUL-terminated pattern", "xxabc", 5, "bc", -1, 3},
    {"NUL-terminated pattern not found", "xxabc", 5, "bd", -3, -1},
    {"pattern in an empty text", "", 0, "a", 1, -1},
    {"pattern in a NULL text of length 0", nullptr, 0, "a", 1, -1},
    {"pattern longer than the text", "ab", 2, "abc", 3, -1},
    {"NUL-terminated pattern longer than the text", "ab", 2, "abc", -1, -1},
    {"a match past the length is not found", "xxabc", 4, "abc", 3, -1},
    {"a one-byte match past the length", "abc", 2, "c", 1, -1},
    {"negative text length", "abc", -1, "a", 1, -1},
    {"pattern length bounds the pattern", "xab", 3, "abz", 2, 1},
    {"partial match then a full one", "aabaab", 6, "aab", 3, 0},
    {"repeated first byte", "aaab", 4, "aab", 3, 1},
    {"NUL bytes in the text count", "a\0b", 3, "\0b", 2, 1},
    {"high bytes", "x\xe9y", 3, "\xe9y", 2, 1},
    {"no case folding", "ABC", 3, "b", 1, -1},
};

TEST_P(TextPrimitives, WzstndxCases)
{
    for (const NdxCase &c : ndx_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(p->wzstndx(c.text, c.length, c.pattern, c.pattern_length), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// wzstpos

struct PosCase {
    const char *name;
    const char *text;  // may be null
    int32_t length;
    // Passed as a full int, of which the low 8 bits are compared: 0x128 becomes 0x28, which is
    // "(", and -1 becomes 0xFF.
    int32_t character;
    int32_t expected;
};

const PosCase pos_cases[] = {
    {"c found in abc", "abc", 3, 'c', 2},
    {"first of two", "abcabc", 6, 'b', 1},
    {"at the start", "abc", 3, 'a', 0},
    {"not found", "abc", 3, 'd', -1},
    {"length 0", "abc", 0, 'a', -1},
    {"negative length", "abc", -1, 'a', -1},
    {"NULL text", nullptr, 3, 'a', -1},
    {"NULL text, length 0", nullptr, 0, 'a', -1},
    {"length bounds the search", "abc", 2, 'c', -1},
    {"0x128 finds (", "1(2", 3, 0x128, 1},
    {"only the low 8 bits count", "a(", 2, 0x7F28, 1},
    {"-1 finds 0xFF", "a\xff", 2, -1, 1},
    {"0xE9 finds a high byte", "a\xe9", 2, 0xE9, 1},
    {"NUL inside the text", "a\0b", 3, 0, 1},
    {"blank", "a b", 3, ' ', 1},
};

TEST_P(TextPrimitives, WzstposCases)
{
    for (const PosCase &c : pos_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(p->wzstpos(c.text, c.length, c.character), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// wzstlen and min

TEST_P(TextPrimitives, WzstlenCases)
{
    EXPECT_EQ(p->wzstlen(nullptr), 0);
    EXPECT_EQ(p->wzstlen(""), 0);
    EXPECT_EQ(p->wzstlen("a"), 1);
    EXPECT_EQ(p->wzstlen("abc"), 3);
    // Counting stops at the first NUL, so the bytes cd are not seen. The next row shows that high
    // bytes and a trailing blank each count as one.
    EXPECT_EQ(p->wzstlen("ab\0cd"), 2);
    EXPECT_EQ(p->wzstlen("\xe9\xff "), 3);
    const std::string long_text(1000, 'x');
    EXPECT_EQ(p->wzstlen(long_text.c_str()), 1000);
}

TEST_P(TextPrimitives, MinCases)
{
    // The comparison must be signed: taken as unsigned, -1 would be greater than 0. The rows with
    // INT32_MIN and INT32_MAX would catch a version that subtracts, since their difference does
    // not fit in 32 bits.
    struct {
        int32_t a, b, expected;
    } const cases[] = {
        {1, 2, 1},   {2, 1, 1},   {5, 5, 5},          {-1, 0, -1},          {0, -1, -1},
        {-3, -7, -7}, {INT32_MIN, INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MIN, INT32_MIN},
        {40, 32, 32}, {-5, 32, -5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        EXPECT_EQ(p->min(c.a, c.b), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(text, TextPrimitives, ::testing::Values("monrdloc", "monrdint"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // The module name becomes the end of the test's name, so a failure
                             // tells which module it came from. GoogleTest accepts only letters,
                             // digits and underscores there.
                             return std::string(info.param);
                         });

}  // namespace
