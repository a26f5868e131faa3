// Code points to the host's encoding (see transcoder.h for the design).
#include "host/transcoder.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "host/host_block.h"
#include "host/shown_text.h"

namespace monrd {
namespace {

bool is_surrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// UTF-8, and its spellings, is encoded without a table.
bool names_utf8(std::string_view name)
{
    std::string folded;
    for (char c : name)
        if (c != '-' && c != '_')
            folded += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return folded == "UTF8";
}

// UTF-8 straight into the output, once the room is known to hold it: the longest form first, as
// the symbols' characters mostly are. A surrogate (three bytes' worth) has no bytes of its own.
[[gnu::always_inline]] inline std::int32_t utf8_encode(std::uint32_t c, char *out, std::int64_t *room)
{
    if (c >= 0x800) {
        if (is_surrogate(c))
            return kNoRepresentation;
        if (*room < 3)
            return kNoRoom;
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        *room = 3;
        return kTranscoded;
    }
    if (c >= 0x80) {
        if (*room < 2)
            return kNoRoom;
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        *room = 2;
        return kTranscoded;
    }
    if (*room < 1)
        return kNoRoom;
    out[0] = static_cast<char>(c);
    *room = 1;
    return kTranscoded;
}

// The work of Transcoder::transcode on the current encoding, for the routine to take in line.
[[gnu::always_inline]] inline std::int32_t transcode_with(const Encoding *current, std::uint16_t code_point,
                                                          char *out, std::int64_t *room)
{
    if (current == nullptr)
        return kNoRepresentation;  // no encoding set: cannot happen after construction
    if (current->utf8)
        return utf8_encode(code_point, out, room);
    // A table holds no bytes for a surrogate: its length of 0 answers for it.
    std::uint32_t first = current->start[code_point];
    std::int64_t length = current->start[code_point + 1u] - first;
    if (length == 0)
        return kNoRepresentation;
    if (*room < length)
        return kNoRoom;
    // A few bytes: a loop costs less than a call into memcpy.
    const char *bytes = current->bytes.data() + first;
    for (std::int64_t i = 0; i < length; ++i)
        out[i] = bytes[i];
    *room = length;
    return kTranscoded;
}

// The routine at T+32. The code unit comes as (pointer, 2); the 3 says "text bytes of the host's
// encoding" and the last argument is a flag word that must be 0: anything else is a call this
// host does not understand, refused rather than guessed at. The encoding's work is done here,
// in line, rather than in a second call: every read of a local symbol comes through it.
std::int32_t transcode_routine(void *transcoder, const std::uint16_t *code_unit,
                               std::int64_t unit_bytes, char *out, std::int64_t three,
                               std::int64_t *room, std::int64_t zero)
{
    if (transcoder == nullptr || code_unit == nullptr || out == nullptr || room == nullptr)
        return kBadTranscodeCall;
    if (((unit_bytes ^ 2) | (three ^ 3) | zero) != 0)
        return kBadTranscodeCall;
    std::uint16_t code_point;
    std::memcpy(&code_point, code_unit, sizeof code_point);  // the unit need not be aligned
    const Transcoder *owner = static_cast<TranscoderObject *>(transcoder)->owner;
    return transcode_with(owner->current(), code_point, out, room);
}

class IconvHandle {
public:
    explicit IconvHandle(iconv_t cd) : cd_(cd) {}
    ~IconvHandle() { iconv_close(cd_); }
    IconvHandle(const IconvHandle &) = delete;
    IconvHandle &operator=(const IconvHandle &) = delete;
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// The bytes of count letters "A" from the initial state; -1 when iconv fails.
long converted_size(iconv_t cd, int count)
{
    char in[4] = {'A', 0, 'A', 0};  // UTF-16LE
    char out[64];
    char *in_p = in;
    char *out_p = out;
    std::size_t in_left = static_cast<std::size_t>(count) * 2, out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in_p, &in_left, &out_p, &out_left) == static_cast<std::size_t>(-1) ||
        iconv(cd, nullptr, nullptr, &out_p, &out_left) == static_cast<std::size_t>(-1))
        return -1;
    return out_p - out;
}

// An encoding whose converter puts bytes before the text (UTF-16 and UTF-32 write a byte-order
// mark) would put them before every code point of a symbol: two letters then take less than
// twice the bytes of one.
bool writes_a_prefix(iconv_t cd)
{
    long one = converted_size(cd, 1), two = converted_size(cd, 2);
    return one > 0 && two > 0 && two < 2 * one;
}

// Every code point through iconv, one at a time from the initial shift state and back to it,
// so that the bytes of consecutive code points can be put side by side. A conversion iconv
// calls irreversible (a substitute) counts as no representation.
std::unique_ptr<Encoding> build_table(std::string_view name)
{
    std::string tocode(name);
    iconv_t cd = iconv_open(tocode.c_str(), "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        int error = errno;
        if (error == EINVAL)
            throw HostError("unknown encoding \"" + shown_text(tocode) + "\": iconv cannot convert to it");
        throw HostError("cannot set up encoding \"" + shown_text(tocode) + "\": iconv_open: " +
                        std::strerror(error));
    }
    IconvHandle handle(cd);
    if (writes_a_prefix(handle.get()))
        throw HostError("encoding \"" + shown_text(tocode) + "\" starts its text with a byte-order " +
                        "mark, which no field holds before a symbol: give the form without one " +
                        "(UTF-16LE, UTF-16BE, UTF-32LE, UTF-32BE)");

    auto table = std::make_unique<Encoding>();
    table->name = tocode;
    table->start.resize(0x10000 + 1);
    table->bytes.reserve(0x10000 * 2);
    for (std::uint32_t c = 0; c <= 0xFFFF; ++c) {
        table->start[c] = static_cast<std::uint32_t>(table->bytes.size());
        if (is_surrogate(c))
            continue;
        char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        char out[64];
        char *in_p = in;
        char *out_p = out;
        std::size_t in_left = sizeof in, out_left = sizeof out;
        iconv(handle.get(), nullptr, nullptr, nullptr, nullptr);  // initial state
        std::size_t converted = iconv(handle.get(), &in_p, &in_left, &out_p, &out_left);
        if (converted != 0 || in_left != 0)
            continue;  // failed (EILSEQ) or substituted
        if (iconv(handle.get(), nullptr, nullptr, &out_p, &out_left) == static_cast<std::size_t>(-1))
            continue;  // cannot return to the initial state
        table->bytes.insert(table->bytes.end(), out, out_p);
    }
    table->start[0x10000] = static_cast<std::uint32_t>(table->bytes.size());
    table->bytes.shrink_to_fit();
    return table;
}

}  // namespace

Transcoder::Transcoder() noexcept : object_{{}, transcode_routine, this} {}

void Transcoder::set_encoding(std::string_view name)
{
    // A plain charset name only: iconv's "//TRANSLIT" and the like would hand out substitutes
    // where the encoding has no character, and the modules must see that as failure.
    if (name.empty() || name.find('/') != std::string_view::npos)
        throw HostError("unknown encoding \"" + shown_text(name) +
                        "\": give a plain charset name such as UTF-8 or ISO-8859-15");

    std::lock_guard lock(mutex_);
    for (const auto &table : tables_) {
        if (table->name == name) {  // set before: its table is still here
            current_.store(table.get(), std::memory_order_release);
            return;
        }
    }
    std::unique_ptr<Encoding> table;
    if (names_utf8(name)) {
        table = std::make_unique<Encoding>();
        table->name = std::string(name);
        table->utf8 = true;
    } else {
        table = build_table(name);
    }
    tables_.push_back(std::move(table));
    current_.store(tables_.back().get(), std::memory_order_release);
}

std::string Transcoder::encoding() const
{
    const Encoding *current = current_.load(std::memory_order_acquire);
    return current != nullptr ? current->name : std::string();
}

std::int32_t Transcoder::transcode(std::uint16_t code_point, char *out, std::int64_t *room) const noexcept
{
    return transcode_with(current_.load(std::memory_order_acquire), code_point, out, room);
}

}  // namespace monrd
