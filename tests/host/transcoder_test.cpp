// The transcoder at the end of the GCB chain: code points to the host's encoding, the room
// rule, the characters an encoding lacks, and encodings that change between reads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "gcb_bytes.h"
#include "host/host_block.h"

namespace {

using monrd::HostBlock;
using monrd::HostError;

// Compared as a pointer, not as text, so a row that expects no bytes stays distinct from the
// U+0000 row, whose expected string begins with a zero byte.
constexpr const char *kNone = nullptr;  // no representation

// The expected bytes carry no length of their own: the test takes it with strlen, which holds for
// every row but U+0000.
struct Case {
    const char *encoding;
    std::uint16_t code_point;
    const char *bytes;  // expected, or kNone
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.encoding << " U+" << std::hex << c.code_point;
}

// The UTF-8 rows stand on both sides of each length change (7F/80, 7FF/800) and at both ends of
// the two surrogate halves. For U+20AC the bits split 0010, 000010, 101100, which gives E2 82 AC.
// The view in the U+0000 row is a temporary, but its data() points into a string literal, so the
// pointer stays valid.
const Case kCases[] = {
    {"UTF-8", 0x0041, "A"},
    {"UTF-8", 0x0000, std::string_view("\0", 1).data()},
    {"UTF-8", 0x007F, "\x7F"},
    {"UTF-8", 0x0080, "\xC2\x80"},
    {"UTF-8", 0x00E9, "\xC3\xA9"},
    {"UTF-8", 0x010D, "\xC4\x8D"},
    {"UTF-8", 0x0440, "\xD1\x80"},
    {"UTF-8", 0x062F, "\xD8\xAF"},
    {"UTF-8", 0x07FF, "\xDF\xBF"},
    {"UTF-8", 0x0800, "\xE0\xA0\x80"},
    {"UTF-8", 0x20AC, "\xE2\x82\xAC"},
    {"UTF-8", 0xFFFD, "\xEF\xBF\xBD"},
    {"UTF-8", 0xD800, kNone},
    {"UTF-8", 0xDBFF, kNone},
    {"UTF-8", 0xDC00, kNone},
    {"UTF-8", 0xDFFF, kNone},
    {"ISO-8859-15", 0x0041, "A"},
    {"ISO-8859-15", 0x20AC, "\xA4"},
    {"ISO-8859-15", 0x0160, "\xA6"},
    {"ISO-8859-15", 0x00E9, "\xE9"},
    {"ISO-8859-15", 0x00A4, kNone},  // the currency sign gave its place to the euro
    {"ISO-8859-15", 0x0440, kNone},
    {"ISO-8859-15", 0xD800, kNone},
    {"ISO-8859-1", 0x00A4, "\xA4"},
    {"ISO-8859-1", 0x00E9, "\xE9"},
    {"ISO-8859-1", 0x20AC, kNone},
    {"ISO-8859-1", 0x010D, kNone},
    {"CP1252", 0x20AC, "\x80"},
    {"CP1252", 0x0160, "\x8A"},
    {"CP1252", 0x00E9, "\xE9"},
    {"CP1252", 0x0440, kNone},
    {"CP1251", 0x0440, "\xF0"},
    {"CP1250", 0x010D, "\xE8"},
    // a stateful encoding: each character from the initial state and back to it
    {"UTF-7", 0x20AC, "+IKw-"},
};

class runtime_transcoder : public ::testing::TestWithParam<Case> {};

TEST_P(runtime_transcoder, WritesTheEncodingsBytes)
{
    const Case &c = GetParam();
    HostBlock host(c.encoding);
    char out[64];
    // The filler shows which bytes were written: the first must survive a refusal, and the one
    // just after the character must survive a success.
    std::memset(out, '#', sizeof out);
    // Room goes both ways: the bytes available on the way in, the bytes written on the way out. A
    // refusal leaves it at 64.
    std::int64_t room = 64;
    std::int32_t status = monrd::test::transcode(host, c.code_point, out, &room);
    std::string where = std::string(c.encoding) + " U+" + std::to_string(c.code_point);
    if (c.bytes == kNone) {
        EXPECT_NE(status, 0) << where;
        EXPECT_EQ(room, 64) << where;
        EXPECT_EQ(out[0], '#') << where << ": wrote something";
        return;
    }
    // strlen would give 0 for U+0000, whose UTF-8 form is one zero byte.
    std::size_t length = c.code_point == 0 ? 1 : std::strlen(c.bytes);
    ASSERT_EQ(status, 0) << where;
    ASSERT_EQ(room, static_cast<std::int64_t>(length)) << where;
    EXPECT_EQ(std::string(out, length), std::string(c.bytes, length)) << where;
    EXPECT_EQ(out[length], '#') << where << ": wrote past its bytes";
}

INSTANTIATE_TEST_SUITE_P(Cases, runtime_transcoder, ::testing::ValuesIn(kCases));

TEST(runtime_transcoder_room, TooLittleRoomWritesNothing)
{
    HostBlock host;
    // The euro sign takes three bytes in UTF-8, so each of these is too small, and even the two
    // bytes that would fit must not be written.
    for (std::int64_t given : {0, 1, 2}) {
        char out[4] = {'#', '#', '#', '#'};
        std::int64_t room = given;
        EXPECT_NE(monrd::test::transcode(host, 0x20AC, out, &room), 0) << given;
        EXPECT_EQ(room, given);
        EXPECT_EQ(std::string(out, 4), "####") << given;
    }
    char out[3];
    std::int64_t room = 3;
    EXPECT_EQ(monrd::test::transcode(host, 0x20AC, out, &room), 0);  // exactly enough
    EXPECT_EQ(room, 3);
    room = 0;
    EXPECT_NE(monrd::test::transcode(host, 'A', out, &room), 0);
    // A negative room must count as too little; taken as unsigned it would look enormous.
    room = -1;
    EXPECT_NE(monrd::test::transcode(host, 'A', out, &room), 0);
}

TEST(runtime_transcoder_call, RefusesACallItDoesNotUnderstand)
{
    HostBlock host;
    void *t = monrd::test::transcoder(host);
    // Called directly, because the transcode helper takes only the code point, the output and the
    // room, and the other arguments are what this test varies.
    auto routine = reinterpret_cast<host_transcode_fn>(monrd::test::at(t, 32));
    std::uint16_t unit = 'A';
    char out[8];
    std::int64_t room = 8;
    // The accepted form. Each call below differs from it in one argument, so a refusal can only
    // come from that argument.
    EXPECT_EQ(routine(t, &unit, 2, out, 3, &room, 0), 0);
    // The accepted call left the count 1 here. Back at 8, the last check can show that no refusal
    // touched it.
    room = 8;
    EXPECT_NE(routine(t, &unit, 1, out, 3, &room, 0), 0);
    EXPECT_NE(routine(t, &unit, 4, out, 3, &room, 0), 0);
    EXPECT_NE(routine(t, &unit, 2, out, 2, &room, 0), 0);
    EXPECT_NE(routine(t, &unit, 2, out, 3, &room, 1), 0);
    EXPECT_NE(routine(t, nullptr, 2, out, 3, &room, 0), 0);
    EXPECT_NE(routine(t, &unit, 2, out, 3, nullptr, 0), 0);
    EXPECT_EQ(room, 8);
}

TEST(runtime_transcoder_encoding, AnUnknownOneIsAnErrorNamingIt)
{
    HostBlock host;
    for (const char *bad : {"NO-SUCH-ENCODING", "ISO-8859-1//TRANSLIT", ""}) {
        try {
            host.set_encoding(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const HostError &e) {
            // The quotes are part of the search: without them the empty name would be found in any
            // message.
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + bad + "\""), std::string::npos)
                << e.what();
        }
    }
    EXPECT_EQ(host.encoding(), "UTF-8");  // a refused encoding changes nothing
    EXPECT_THROW(HostBlock("KLINGON-8"), HostError);
}

TEST(runtime_transcoder_encoding, ChangesBetweenReads)
{
    HostBlock host("ISO-8859-15");
    EXPECT_EQ(host.encoding(), "ISO-8859-15");
    // Holds the host by reference, so each call answers in whatever encoding is set at that
    // moment.
    auto euro = [&] {
        char out[8] = {};
        std::int64_t room = 8;
        if (monrd::test::transcode(host, 0x20AC, out, &room) != 0)
            return std::string("fails");
        return std::string(out, static_cast<std::size_t>(room));
    };
    EXPECT_EQ(euro(), "\xA4");
    host.set_encoding("ISO-8859-1");
    EXPECT_EQ(euro(), "fails");
    host.set_encoding("UTF-8");
    EXPECT_EQ(euro(), "\xE2\x82\xAC");
    host.set_encoding("CP1252");
    EXPECT_EQ(euro(), "\x80");
    host.set_encoding("ISO-8859-15");  // set before: its table again
    EXPECT_EQ(euro(), "\xA4");
    EXPECT_EQ(host.encoding(), "ISO-8859-15");
}

// Readers on many threads while the encoding changes under them: every answer is the euro sign
// of one of the two encodings, never a mix, and nothing is freed while in use.
TEST(runtime_transcoder_encoding, ReadersSurviveAChange)
{
    HostBlock host("UTF-8");
    host.set_encoding("ISO-8859-15");
    host.set_encoding("UTF-8");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 6; ++t) {
        readers.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed)) {
                char out[8];
                // Set afresh on every pass, since a success overwrites it with the count: a 1 left
                // from ISO-8859-15 would make the next UTF-8 read fail for lack of room.
                std::int64_t room = 8;
                if (monrd::test::transcode(host, 0x20AC, out, &room) != 0) {
                    ++wrong;
                    // After a failure out holds nothing to compare, and room is no byte count.
                    continue;
                }
                std::string got(out, static_cast<std::size_t>(room));
                if (got != "\xE2\x82\xAC" && got != "\xA4")
                    ++wrong;
            }
        });
    }
    // Even passes set ISO-8859-15 and odd ones UTF-8, so the last pass, 199, ends on UTF-8.
    for (int i = 0; i < 200; ++i)
        host.set_encoding(i % 2 ? "UTF-8" : "ISO-8859-15");
    // Must come before the joins, as the readers loop until they see it. Relaxed loads are enough
    // because the flag guards no other data.
    stop = true;
    for (auto &reader : readers)
        reader.join();
    // Read only after every join, so all the readers' increments are counted.
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
