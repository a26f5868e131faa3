// The text primitives and zifmcma on their own, called by name in a module as the host loads it,
// each against a plain model of what it must do. Every text is a heap block of exactly its
// length (plus the NUL of a NUL-terminated one), so AddressSanitizer sees any access past it.
//
// Input layout: byte 0 picks the routine (bits 0-2, value % 7: wzstlen, min, wzstpos, wzstndx,
// wzstdel, wzstjls, zifmcma) and the module (bit 7: monrdint, else monrdloc); then, per routine,
// the bytes read below in order, the text being the rest of the input (at most 512 bytes).
// A length byte is signed: negative stands as it is (-128 as INT32_MIN), 127 takes every byte
// there is, any other value at most the bytes there are.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_modules.h"
#include "fuzz/guarded.h"
#include "support/fake_host/fuzz_scenario.h"
#include "modules/comma_reader/zifmcma.h"
#include "modules/text/text.h"

using namespace monrd::fuzz;
using namespace monrd::fake;

namespace {

// Limits the text of the six text primitives; zifmcma takes a shorter one of its own.
constexpr size_t kTextMax = 512;
constexpr uint64_t kResultBefore = 0x0123456789ABCDEFull;
constexpr int32_t kResultlenBefore = 0x5EEDBEEF;

// The pointer types are taken from the declarations in the headers, so a changed signature changes
// the calls here as well. bind fills the members by position, so their order must match its
// initializer list.
struct Primitives {
    decltype(&wzstlen) len;
    decltype(&min) minimum;
    decltype(&wzstpos) pos;
    decltype(&wzstndx) ndx;
    decltype(&wzstdel) del;
    decltype(&wzstjls) jls;
    decltype(&zifmcma) cma;
};

FakeHost *g_host = nullptr;
// Index 0 is monrdloc and 1 is monrdint, the value of bit 7 of the first input byte.
Primitives g_modules[2];

// Enters the module first, then looks up each routine by its exported name in that same module, so
// both modules' own copies are tested rather than one linked into the target.
Primitives bind(const char *module)
{
    enter_module(module, *g_host);
    auto get = [&](const char *symbol) { return module_symbol(module, symbol); };
    return {reinterpret_cast<decltype(&wzstlen)>(get("wzstlen")), reinterpret_cast<decltype(&min)>(get("min")),
            reinterpret_cast<decltype(&wzstpos)>(get("wzstpos")), reinterpret_cast<decltype(&wzstndx)>(get("wzstndx")),
            reinterpret_cast<decltype(&wzstdel)>(get("wzstdel")), reinterpret_cast<decltype(&wzstjls)>(get("wzstjls")),
            reinterpret_cast<decltype(&zifmcma)>(get("zifmcma"))};
}

// With 10 bytes available, -128 gives INT32_MIN, -5 stays -5, 7 stays 7, and both 40 and 127 give
// 10. A result of 0 or more therefore never exceeds the bytes there are, which the callers rely on
// when they cut the text.
int32_t length_choice(int8_t choice, size_t available)
{
    if (choice < 0)
        return choice == -128 ? INT32_MIN : choice;
    if (choice == 127 || static_cast<size_t>(choice) > available)
        return static_cast<int32_t>(available);
    return choice;
}

// A text of the given length: exactly length bytes, or for a negative length all the bytes
// there are followed by a NUL.
std::vector<uint8_t> text_bytes(std::span<const uint8_t> bytes, int32_t length)
{
    // Needs length to be at most bytes.size(), which length_choice ensures.
    if (length >= 0)
        return {bytes.begin(), bytes.begin() + length};
    // The input may hold NULs of its own, so the string can end before the one added here. Such
    // texts check that a routine stops at the first NUL.
    std::vector<uint8_t> t(bytes.begin(), bytes.end());
    t.push_back(0);
    return t;
}

// Counts null as an empty string. Any other text must hold a NUL, since nothing else ends the
// loop.
int32_t model_len(const uint8_t *t)
{
    if (t == nullptr)
        return 0;
    int32_t n = 0;
    while (t[n] != 0)
        n++;
    return n;
}

void fuzz_wzstlen(const Primitives &m, Input &in)
{
    bool null = in.byte() & 1;
    // The length of -1 asks text_bytes for the NUL-terminated form, the only one wzstlen can be
    // given.
    std::vector<uint8_t> bytes = text_bytes(in.rest(kTextMax), -1);
    ExactBytes text(bytes);
    const char *p = null ? nullptr : text.data();
    require(m.len(p) == model_len(reinterpret_cast<const uint8_t *>(p)), "wzstlen: wrong length");
    require(text.same(), "wzstlen: wrote its text");
}

void fuzz_min(const Primitives &m, Input &in)
{
    int32_t a = in.int32(), b = in.int32();
    require(m.minimum(a, b) == (a < b ? a : b), "min: not the smaller");
}

// Here a null text may come with any length, even a positive one, and the expected answer is then
// -1. A negative length also finds nothing; it does not mean NUL-terminated.
void fuzz_wzstpos(const Primitives &m, Input &in)
{
    bool null = in.byte() & 1;
    int8_t length_byte = in.signed_byte();
    // A full 32-bit value is passed although only its low byte counts: 0x141 must find 'A' (0x41)
    // just as 0x41 does.
    int32_t character = in.int32();
    auto rest = in.rest(kTextMax);
    int32_t length = length_choice(length_byte, rest.size());
    ExactBytes text(length >= 0 ? rest.first(static_cast<size_t>(length)) : rest);
    const uint8_t *t = null ? nullptr : reinterpret_cast<const uint8_t *>(text.data());

    int32_t expected = -1;
    for (int32_t i = 0; t != nullptr && i < length; i++)
        if (t[i] == static_cast<uint8_t>(character)) {
            expected = i;
            break;
        }
    require(m.pos(reinterpret_cast<const char *>(t), length, character) == expected, "wzstpos: wrong position");
    require(text.same(), "wzstpos: wrote its text");
}

// The two lengths follow different rules: a negative pattern length means a NUL-terminated
// pattern, while a negative text length means an empty text. That is why only the pattern goes
// through text_bytes.
void fuzz_wzstndx(const Primitives &m, Input &in)
{
    uint8_t nulls = in.byte();
    int8_t length_byte = in.signed_byte();
    int8_t pattern_length_byte = in.signed_byte();
    // Takes 0 to 16 bytes for the pattern before the text takes the rest, so short patterns that
    // can match stay likely.
    auto pattern_source = in.take(in.byte() % 17);
    auto rest = in.rest(kTextMax);
    int32_t length = length_choice(length_byte, rest.size());
    int32_t pattern_length = length_choice(pattern_length_byte, pattern_source.size());
    ExactBytes text(length >= 0 ? rest.first(static_cast<size_t>(length)) : rest);
    std::vector<uint8_t> pattern_bytes = text_bytes(pattern_source, pattern_length);
    ExactBytes pattern(pattern_bytes);
    // NULL only where the routine allows it: a length of 0 or less.
    const uint8_t *t = (nulls & 1) && length <= 0 ? nullptr : reinterpret_cast<const uint8_t *>(text.data());
    const uint8_t *p = (nulls & 2) && pattern_length <= 0 ? nullptr : reinterpret_cast<const uint8_t *>(pattern.data());

    int32_t expected;
    // A null pattern with a negative length counts as empty, because model_len gives 0 for null.
    int32_t plen = pattern_length < 0 ? model_len(p) : pattern_length;
    // This test must come before the length test: an empty pattern is found at 0 even in an empty
    // or null text, where any other pattern gives -1.
    if (plen == 0) {
        expected = 0;
    } else if (length <= 0 || length < plen) {
        expected = -1;
    } else {
        expected = -1;
        // The last start tried is length - plen. In a text of 5 bytes, "abcab", the pattern "ca"
        // is found at 2, and "ab" at 0 rather than 3, as the first match wins.
        for (int32_t i = 0; i + plen <= length; i++)
            if (std::memcmp(t + i, p, static_cast<size_t>(plen)) == 0) {
                expected = i;
                break;
            }
    }
    int32_t got = m.ndx(reinterpret_cast<const char *>(t), length, reinterpret_cast<const char *>(p), pattern_length);
    require(got == expected, "wzstndx: wrong position");
    require(text.same() && pattern.same(), "wzstndx: wrote its text or pattern");
}

// Checks both forms of the text: a fixed length, where the freed tail becomes blanks, and a
// NUL-terminated string for a negative length, where a new NUL is set. The whole block is
// compared, not just the kept part.
void fuzz_wzstdel(const Primitives &m, Input &in)
{
    uint8_t nulls = in.byte();
    int8_t length_byte = in.signed_byte();
    int8_t set_length_byte = in.signed_byte();
    auto set_source = in.take(in.byte() % 17);
    auto rest = in.rest(kTextMax);
    int32_t length = length_choice(length_byte, rest.size());
    int32_t set_length = length_choice(set_length_byte, set_source.size());
    // Both the routine's block and the model start from this one vector, so they begin with the
    // same bytes.
    std::vector<uint8_t> text_source = text_bytes(rest, length);
    std::vector<uint8_t> set_bytes = text_bytes(set_source, set_length);
    ExactBytes text(text_source);
    ExactBytes set(set_bytes);
    uint8_t *t = (nulls & 1) && length <= 0 ? nullptr : reinterpret_cast<uint8_t *>(text.data());
    const uint8_t *s = (nulls & 2) && set_length <= 0 ? nullptr : reinterpret_cast<const uint8_t *>(set.data());

    // The model works on its own copy, in place, exactly as the routine is described.
    std::vector<uint8_t> model = text_source;
    bool nul_mode = length < 0;
    // A null text has length 0 in either form, so nothing is modelled as written and 0 is
    // expected.
    int32_t n = nul_mode ? model_len(t == nullptr ? nullptr : model.data()) : length;
    int32_t slen = set_length < 0 ? model_len(s) : set_length;
    int32_t expected = n;
    // An empty or null set deletes nothing: the text stays as it is and its full length is
    // returned. Position n already holds the NUL in the NUL-terminated form.
    if (n > 0 && slen == 0) {
        if (nul_mode)
            model[static_cast<size_t>(n)] = 0;
    } else if (n > 0) {
        // kept never runs ahead of i, so compacting in place overwrites no byte still to be read.
        // Deleting "," from "1,234" at length 5 leaves "1234 " and returns 4. In the
        // NUL-terminated form the bytes behind the new NUL keep their old values, and the
        // comparison below includes them.
        int32_t kept = 0;
        for (int32_t i = 0; i < n; i++)
            if (std::memchr(s, model[static_cast<size_t>(i)], static_cast<size_t>(slen)) == nullptr)
                model[static_cast<size_t>(kept++)] = model[static_cast<size_t>(i)];
        if (nul_mode)
            model[static_cast<size_t>(kept)] = 0;
        else
            std::memset(model.data() + kept, ' ', static_cast<size_t>(n - kept));
        expected = kept;
    }
    int32_t got = m.del(reinterpret_cast<char *>(t), length, reinterpret_cast<const char *>(s), set_length);
    require(got == expected, "wzstdel: wrong length");
    // The guard keeps memcmp from being handed the pointer of an empty vector.
    require(model.empty() || std::memcmp(text.data(), model.data(), model.size()) == 0, "wzstdel: wrong text");
    require(set.same(), "wzstdel: wrote its set");
}

// The length is always the whole text, so negative lengths are not tried here. Each output pointer
// may be null on its own; the text may be null only when it is empty.
void fuzz_wzstjls(const Primitives &m, Input &in)
{
    uint8_t nulls = in.byte();
    int32_t code = in.byte();
    auto rest = in.rest(kTextMax);
    auto length = static_cast<int32_t>(rest.size());
    ExactBytes text(rest);
    Guarded length_out(sizeof(int32_t)), offset_out(sizeof(int32_t));
    // The known fill shows afterwards whether an output slot was written although the routine was
    // given null for it.
    std::memset(length_out.data(), 0x77, sizeof(int32_t));
    std::memset(offset_out.data(), 0x77, sizeof(int32_t));
    char *t = (nulls & 4) && length == 0 ? nullptr : text.data();
    auto *lp = (nulls & 1) ? nullptr : reinterpret_cast<int32_t *>(length_out.data());
    auto *op = (nulls & 2) ? nullptr : reinterpret_cast<int32_t *>(offset_out.data());

    std::vector<uint8_t> model(rest.begin(), rest.end());
    int32_t lead = 0;
    while (lead < length && model[static_cast<size_t>(lead)] == ' ')
        lead++;
    // An empty or all-blank field keeps these zeros whatever the code is, and its text must stay
    // unchanged.
    int32_t trimmed = 0, start = 0;
    if (lead < length) {
        int32_t end = length;
        // Needs no lower bound: lead stopped at a byte that is not blank, so the loop ends there
        // at the latest.
        while (model[static_cast<size_t>(end - 1)] == ' ')
            end--;
        // For "  ab " (length 5), lead is 2, end is 4 and trimmed is 2. L then starts at 0, R at 3
        // and C at 1, the odd blank going to the right. Any other code keeps the start at 2, which
        // leaves the field as it was.
        trimmed = end - lead;
        if (code == 'L' || code == 'l')
            start = 0;
        else if (code == 'R' || code == 'r')
            start = length - trimmed;
        else if (code == 'C' || code == 'c')
            start = (length - trimmed) / 2;
        else
            start = lead;
        // Built in a fresh blank vector from the original bytes, since the old and new places of
        // the text may overlap.
        std::vector<uint8_t> moved(static_cast<size_t>(length), ' ');
        std::memcpy(moved.data() + start, rest.data() + lead, static_cast<size_t>(trimmed));
        model = moved;
    }
    m.jls(t, length, code, lp, op);
    require(model.empty() || std::memcmp(text.data(), model.data(), model.size()) == 0, "wzstjls: wrong field");
    require(lp == nullptr || *lp == trimmed, "wzstjls: wrong trimmed length");
    require(op == nullptr || *op == start, "wzstjls: wrong offset");
    if (lp == nullptr)
        require(std::memcmp(length_out.data(), "\x77\x77\x77\x77", 4) == 0, "wzstjls: wrote a NULL output");
    if (op == nullptr)
        require(std::memcmp(offset_out.data(), "\x77\x77\x77\x77", 4) == 0, "wzstjls: wrote a NULL output");
    require(length_out.canaries_intact() && offset_out.canaries_intact(), "wzstjls: wrote past an output");
}

// What zifmcma must hand wzifmn, or the status it must stop with before calling it.
struct CommaModel {
    // The defaults together describe a field with nothing left after cleaning: no call, status 0
    // and the missing value as result.
    bool calls = false;
    int32_t stop_status = 0;  // when it does not call
    // Set only when a range check stops the routine; in the other cases without a call the result
    // must become the missing value.
    bool result_untouched = false;
    bool negative = false;
    // The text of the first wzifmn call, and the one to try if that call fails.
    std::string first, second;
};

// Follows the routine's order of decisions, as the first rule that applies settles the status:
// range checks, cleaning, sign, misplaced parenthesis, then a sign without digits.
CommaModel model_zifmcma(const ifmcall &call, const char *text)
{
    CommaModel out;
    // Without this flag w and d are not checked. With it w comes before d, so w = 0 with d = -1
    // gives ZIFMCMA_W_TOO_SMALL. The comma in each return assigns the status and then returns out.
    if (call.flags & IFMCALL_CHECK_RANGE) {
        out.result_untouched = true;
        if (call.w <= 0) return out.stop_status = ZIFMCMA_W_TOO_SMALL, out;
        if (call.w > 32) return out.stop_status = ZIFMCMA_W_TOO_LARGE, out;
        if (call.d < 0) return out.stop_status = ZIFMCMA_D_TOO_SMALL, out;
        if (call.d > 31) return out.stop_status = ZIFMCMA_D_TOO_LARGE, out;
        out.result_untouched = false;
    }
    // A zero or negative w or textlen makes n zero or negative; the loop then takes nothing and
    // the field counts as blank.
    int32_t n = std::min(std::min(call.w, call.textlen), 32);
    std::string cleaned;
    // strchr also finds the terminator of its string, so a NUL byte would look like a character to
    // drop; the second test keeps it in the text.
    for (int32_t i = 0; i < n; i++)
        if (std::strchr(",$%) ", text[i]) == nullptr || text[i] == 0)
            cleaned += text[i];
    if (cleaned.empty())
        return out;
    // The closing parenthesis is already gone, so "(1,234)" arrives here as "(1234" and gives a
    // negative with the first text "1234".
    size_t at = 0;
    if (cleaned[0] == '(' || cleaned[0] == '-') {
        out.negative = true;
        at = 1;
    }
    // The search starts behind a leading sign, so "(5" passes, while "1(2" and "-(5" are refused.
    if (cleaned.find('(', at) != std::string::npos)
        return out.stop_status = ZIFMCMA_MISPLACED_PAREN, out;
    // Further minus signs are skipped and do not turn the sign back: "--5" is still negative with
    // the text "5". If nothing follows, as in "-", the text is a sign only.
    while (at < cleaned.size() && cleaned[at] == '-')
        at++;
    if (at == cleaned.size())
        return out.stop_status = ZIFMCMA_SIGN_ONLY, out;
    out.calls = true;
    out.first = cleaned.substr(at);
    // Gives the second attempt without inner minus signs: "1-2" is tried first as "1-2" and then
    // as "12".
    for (char c : out.first)
        if (c != '-' && c != '(')
            out.second += c;
    return out;
}

// Predicts the outcome with model_zifmcma, runs the routine under the fake host, then checks
// memory, services and result. What wzifmn stores comes from the scenario, so the model predicts
// only the texts and the sign, and the value is taken from what the host observed.
void fuzz_zifmcma(const Primitives &m, Input &in)
{
    Guarded record_block(sizeof(ifmcall));
    Guarded result_block(sizeof(double));
    std::memset(record_block.data(), 0x3C, sizeof(ifmcall));
    auto *call = reinterpret_cast<ifmcall *>(record_block.data());
    // Signed bytes reach both sides of the limits, 1 to 32 for w and 0 to 31 for d.
    call->w = in.signed_byte();
    call->d = in.signed_byte();
    call->flags = in.byte();
    int8_t textlen_byte = in.signed_byte();
    // The host byte's wzifmn bits and the wzifmn parameter, as a read input has them.
    uint8_t host = in.byte();
    Scenario scenario = scenario_from_host_bytes(host & 3, in.byte(), 0);
    // Longer than the 32 characters the routine may read, so its cap is tested as well.
    auto rest = in.rest(64);
    call->textlen = length_choice(textlen_byte, rest.size());
    ExactBytes field(call->textlen >= 0 ? rest.first(static_cast<size_t>(call->textlen)) : rest);
    call->text = field.data();
    call->result = reinterpret_cast<double *>(result_block.data());
    call->resultlen = kResultlenBefore;
    std::memcpy(result_block.data(), &kResultBefore, sizeof kResultBefore);
    unsigned char before[sizeof(ifmcall)];
    std::memcpy(before, call, sizeof before);
    // Worked out before the call, from the record exactly as the routine receives it.
    CommaModel model = model_zifmcma(*call, field.data());

    g_host->begin(scenario, call, WzifmnCheck::CommaStyle);
    int32_t status = m.cma(call);
    const Observed seen = g_host->end();

    require(record_block.canaries_intact() && result_block.canaries_intact(), "zifmcma: wrote next to the record or result");
    require(field.same(), "zifmcma: wrote the caller's text");
    const auto *after = reinterpret_cast<const unsigned char *>(call);
    for (size_t i = 0; i < sizeof(ifmcall); i++) {
        // Stricter than for a whole read: zifmcma may change resultlen but not d.
        bool may_change = i >= offsetof(ifmcall, resultlen) && i < offsetof(ifmcall, host40);
        require(may_change || after[i] == before[i], "zifmcma: a record byte other than resultlen changed");
    }
    require(seen.wzsxglc_calls == 0 && seen.zfmmiss_calls == 0 && seen.transcode_calls == 0,
            "zifmcma: called a service other than wzifmn");
    uint64_t result;
    std::memcpy(&result, result_block.data(), sizeof result);

    // The model says the routine must stop by itself, so the host must have seen no call and
    // resultlen must keep its marker.
    if (!model.calls) {
        require(seen.wzifmn_calls == 0, "zifmcma: called wzifmn on a text it must refuse");
        require(status == model.stop_status, "zifmcma: wrong status without a wzifmn call");
        require(call->resultlen == kResultlenBefore, "zifmcma: set resultlen without a wzifmn call");
        require(result == (model.result_untouched ? kResultBefore : MONRD_MISSING_BITS),
                "zifmcma: wrong result without a wzifmn call");
        return;
    }
    require(seen.wzifmn_calls >= 1 && seen.wzifmn_texts[0] == model.first, "zifmcma: wrong text for the first wzifmn call");
    // A second call is made only after the first text failed, so two calls mean the retry text
    // must have been used.
    bool first_failed = seen.wzifmn_calls == 2;
    if (first_failed)
        require(seen.wzifmn_texts[1] == model.second, "zifmcma: wrong text for the second wzifmn call");
    require(status == seen.last_wzifmn_status, "zifmcma: the status is not the last wzifmn call's");
    require(call->resultlen == 8, "zifmcma: resultlen is not 8 after a wzifmn call");
    if (status == 0) {
        uint64_t expected = seen.last_stored_bits;
        double v;
        std::memcpy(&v, &expected, sizeof v);
        // The negation is a subtraction from 0.0, so "(0)" gives +0 and not -0. A NaN is expected
        // back with its bits unchanged, whatever the sign of the text.
        if (model.negative && !std::isnan(v)) {
            v = 0.0 - v;
            std::memcpy(&expected, &v, sizeof v);
        }
        require(result == expected, "zifmcma: wrong result after a successful read");
    } else {
        // A value wzifmn stored in spite of failing stays as it is, without negation; if it stored
        // nothing, the missing value is expected.
        require(result == (seen.stored ? seen.last_stored_bits : MONRD_MISSING_BITS),
                "zifmcma: after two failed reads the result is not what wzifmn left");
    }
}

}  // namespace

// Both modules are bound while the host is still registering; that state ends before the first
// input runs.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_host = new FakeHost(fuzz_host_options());
    g_modules[0] = bind("monrdloc");
    g_modules[1] = bind("monrdint");
    g_host->registering = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in(data, size);
    // For example 0x86 picks zifmcma in monrdint: bit 7 gives module 1 and the low bits give 6. A
    // low value of 7 wraps to 0, so wzstlen is reached by two of the eight values. Bits 3 to 6
    // have no effect.
    uint8_t pick = in.byte();
    const Primitives &m = g_modules[pick >> 7];
    switch ((pick & 7) % 7) {
    case 0: fuzz_wzstlen(m, in); break;
    case 1: fuzz_min(m, in); break;
    case 2: fuzz_wzstpos(m, in); break;
    case 3: fuzz_wzstndx(m, in); break;
    case 4: fuzz_wzstdel(m, in); break;
    case 5: fuzz_wzstjls(m, in); break;
    case 6: fuzz_zifmcma(m, in); break;
    }
    return 0;
}
