// wzrlchr: decimal text to a 64-bit integer. The modules hand it the text of a numeric locale
// item ("1", "127"); it is strict so that anything but a plain integer shows as a failure
// instead of a guess: an optional sign, then digits to the end, no blanks, no overflow.
#include <charconv>
#include <cstring>
#include <system_error>

#include "host/host_services.h"

namespace {

// So few digits cannot overflow an int64, so a locale item ("1", "127") is read right here
// rather than through from_chars.
constexpr std::ptrdiff_t kDirectDigits = 18;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct Outcome {
    bool whole;          // the whole text is an integer in range
    std::int32_t stop;   // where reading stopped
    std::int64_t value;  // the integer, when whole
};

// Longer texts, through from_chars, which knows where the int64 range ends. Out of line, so that
// the short texts of every read pay nothing for it.
[[gnu::noinline]] Outcome read_long_integer(const char *first, const char *digits, const char *last)
{
    // from_chars takes a "-" but no "+": start it at the "-" so that INT64_MIN reads too.
    const char *start = *first == '-' ? first : digits;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(start, last, value);
    if (ec != std::errc{})
        return {false, 0, 0};  // out of range: the whole text is the culprit
    return {end == last, static_cast<std::int32_t>(end - first), value};
}

Outcome read_integer(const char *text, std::int32_t length)
{
    const char *first = text;
    const char *last = text + length;
    const char *digits = first;
    if (digits != last && (*digits == '+' || *digits == '-'))
        ++digits;
    if (digits == last || !is_digit(*digits))
        return {false, static_cast<std::int32_t>(digits - first), 0};  // no digit after the sign
    if (last - digits > kDirectDigits)
        return read_long_integer(first, digits, last);
    std::int64_t value = 0;
    const char *p = digits;
    for (; p != last && is_digit(*p); ++p)
        value = value * 10 + (*p - '0');
    return {p == last, static_cast<std::int32_t>(p - first), *first == '-' ? -value : value};
}

}  // namespace

namespace {

// Everything but the one-digit text, out of line: its registers and stack are not set up for the
// one-digit read that every monetary read makes twice.
[[gnu::noinline]] std::int32_t read_any_integer(const char *text, std::int32_t length, std::int32_t *position,
                                                std::int64_t *value)
{
    // A negative length means a NUL-terminated text, as for the modules' own text routines.
    if (length < 0) {
        std::size_t n = std::strlen(text);
        if (n > INT32_MAX)
            return 1;
        length = static_cast<std::int32_t>(n);
    }
    Outcome read = read_integer(text, length);
    if (position != nullptr)
        *position = read.stop;  // the modules do not read it; it says where reading stopped
    if (!read.whole)
        return 1;
    *value = read.value;
    return 0;
}

}  // namespace

extern "C" std::int32_t monrd_host_wzrlchr(const char *text, std::int32_t length,
                                           std::int32_t /*zero*/, std::int32_t *position,
                                           std::int64_t *value)
{
    if (text == nullptr || value == nullptr)
        return 1;
    // The locale items every read converts are one digit ("1", "4"): read it straight away, the
    // byte taken once (a store through position could otherwise be the text's own byte).
    if (length == 1) {
        auto digit = static_cast<unsigned>(static_cast<unsigned char>(text[0])) - unsigned{'0'};
        if (digit <= 9) {
            if (position != nullptr)
                *position = 1;
            *value = digit;
            return 0;
        }
    }
    return read_any_integer(text, length, position, value);
}
