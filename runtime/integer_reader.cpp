// wzrlchr: decimal text to a 64-bit integer. The modules hand it the text of a numeric locale
// item ("1", "127"); it is strict so that anything but a plain integer shows as a failure
// instead of a guess: an optional sign, then digits to the end, no blanks, no overflow.
#include <charconv>
#include <cstring>
#include <system_error>

#include "runtime/host_services.h"

namespace {

// True when the whole text is an integer in range; *stop says where reading stopped.
bool read_integer(const char *text, std::int32_t length, std::int64_t *value, std::int32_t *stop)
{
    const char *first = text;
    const char *last = text + length;
    const char *digits = first;
    if (digits != last && (*digits == '+' || *digits == '-'))
        ++digits;
    if (digits == last || *digits < '0' || *digits > '9') {
        *stop = static_cast<std::int32_t>(digits - first);  // no digit after the sign
        return false;
    }
    // from_chars takes a "-" but no "+": start it at the "-" so that INT64_MIN reads too.
    const char *start = *first == '-' ? first : digits;
    auto [end, ec] = std::from_chars(start, last, *value);
    if (ec != std::errc{}) {
        *stop = 0;  // out of range: the whole text is the culprit
        return false;
    }
    *stop = static_cast<std::int32_t>(end - first);
    return end == last;
}

}  // namespace

extern "C" std::int32_t monrd_host_wzrlchr(const char *text, std::int32_t length,
                                           std::int32_t /*zero*/, std::int32_t *position,
                                           std::int64_t *value)
{
    if (text == nullptr || value == nullptr)
        return 1;
    // A negative length means a NUL-terminated text, as for the modules' own text routines.
    if (length < 0) {
        std::size_t n = std::strlen(text);
        if (n > INT32_MAX)
            return 1;
        length = static_cast<std::int32_t>(n);
    }
    std::int64_t read = 0;
    std::int32_t stop = 0;
    bool whole = read_integer(text, length, &read, &stop);
    if (position != nullptr)
        *position = stop;  // the modules do not read it; it says where reading stopped
    if (!whole)
        return 1;
    *value = read;
    return 0;
}
