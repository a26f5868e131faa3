// The transcoder's answers for every code point and every room a symbol can give, against the
// plain form of the same rules written out step by step: the status, the count, and every byte of
// the output, written or not.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "host/transcoder.h"

namespace {

using monrd::Encoding;
using monrd::Transcoder;

// The rules as first written: no encoding, a surrogate, the room, then the bytes.
std::int32_t reference_transcode(const Encoding *current, std::uint16_t c, char *out, std::int64_t *room)
{
    if (current == nullptr)
        return monrd::kNoRepresentation;
    if (c >= 0xD800 && c <= 0xDFFF)
        return monrd::kNoRepresentation;
    if (current->utf8) {
        std::int64_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (*room < length)
            return monrd::kNoRoom;
        if (length == 1) {
            out[0] = static_cast<char>(c);
        } else if (length == 2) {
            out[0] = static_cast<char>(0xC0 | (c >> 6));
            out[1] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out[0] = static_cast<char>(0xE0 | (c >> 12));
            out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[2] = static_cast<char>(0x80 | (c & 0x3F));
        }
        *room = length;
        return monrd::kTranscoded;
    }
    std::uint32_t first = current->start[c];
    std::int64_t length = current->start[c + 1u] - first;
    if (length == 0)
        return monrd::kNoRepresentation;
    if (*room < length)
        return monrd::kNoRoom;
    std::memcpy(out, current->bytes.data() + first, static_cast<std::size_t>(length));
    *room = length;
    return monrd::kTranscoded;
}

class transcoder_every_code_point : public ::testing::TestWithParam<const char *> {};

TEST_P(transcoder_every_code_point, AnswersAsTheRulesSay)
{
    Transcoder transcoder;
    transcoder.set_encoding(GetParam());
    const std::int64_t rooms[] = {-1, 0, 1, 2, 3, 4, 64};
    int mismatches = 0;
    for (std::uint32_t c = 0; c <= 0xFFFF && mismatches < 10; ++c) {
        for (std::int64_t given : rooms) {
            char got[8], want[8];
            std::memset(got, 0x5A, sizeof got);
            std::memset(want, 0x5A, sizeof want);
            std::int64_t got_room = given, want_room = given;
            std::int32_t got_status = transcoder.transcode(static_cast<std::uint16_t>(c), got, &got_room);
            std::int32_t want_status =
                reference_transcode(transcoder.current(), static_cast<std::uint16_t>(c), want, &want_room);
            if (got_status != want_status || got_room != want_room || std::memcmp(got, want, sizeof got) != 0) {
                ++mismatches;
                ADD_FAILURE() << GetParam() << " U+" << std::hex << c << std::dec << " room " << given
                              << ": status " << got_status << " (want " << want_status << "), count " << got_room
                              << " (want " << want_room << ")";
            }
        }
    }
}

// UTF-8 without a table; a one-byte and a two-byte table.
INSTANTIATE_TEST_SUITE_P(Encodings, transcoder_every_code_point, ::testing::Values("UTF-8", "ISO-8859-15", "UTF-16LE"),
                         [](const ::testing::TestParamInfo<const char *> &param) {
                             std::string name;
                             for (const char *p = param.param; *p != 0; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

}  // namespace
