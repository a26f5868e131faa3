/*
 * Reads a locale's monetary conventions from the host, one numbered item at a time, and turns them
 * into the form a lenient read uses. The point, separator and grouping must be obtainable or the
 * whole read fails, while a missing currency or decimal count leaves an empty or -1 value. Group
 * sizes are decoded from raw bytes, and decimal counts from digit text.
 */
#include "api/read_modes/conventions.h"

#include <climits>

#include "contract/services.h"
#include "host/host_services.h"

namespace monrd::detail {
namespace {

bool item(std::uint64_t locale, std::int32_t number, std::string_view &out) noexcept
{
    const lcitem *record = nullptr;
    if (monrd_host_wzsxglc(locale, number, &record) != 0 || record == nullptr || record->length < 0)
        return false;
    // The view points into the host's record and copies nothing, so it lasts no longer than that
    // text does.
    out = std::string_view(record->text, static_cast<std::size_t>(record->length));
    return true;
}

// A frac_digits item: its digits as a number; -1 when it has none (CHAR_MAX in the C locale).
int digits_item(std::uint64_t locale, std::int32_t number) noexcept
{
    std::string_view text;
    if (!item(locale, number, text) || text.empty() || text.size() > 2)
        return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

GroupSizes grouping_of(std::string_view grouping) noexcept
{
    GroupSizes out;
    for (char c : grouping) {
        auto size = static_cast<unsigned char>(c);
        if (size == 0)
            break;  // the previous size repeats
        // The bytes "\3\177" give one group of three and no more: 1234567 is grouped as 1234,567.
        if (size == CHAR_MAX || size == 0xFF || size > 9) {
            out.repeats = false;  // no further grouping
            break;
        }
        // A fifth size is dropped, and repeats stays true.
        if (out.count == sizeof out.sizes)
            break;
        out.sizes[out.count++] = size;
    }
    return out;
}

bool locale_conventions(std::uint64_t locale, Conventions &out) noexcept
{
    std::string_view grouping;
    // On failure, out may already hold a new point or separator.
    if (!item(locale, LCITEM_MON_DECIMAL_POINT, out.point) ||
        !item(locale, LCITEM_MON_THOUSANDS_SEP, out.separator) ||
        !item(locale, LCITEM_MON_GROUPING, grouping))
        return false;
    out.grouping = grouping_of(grouping);
    std::string_view code;
    out.currency = item(locale, LCITEM_INT_CURR_SYMBOL, code) && code.size() >= 3 ? code.substr(0, 3)
                                                                                 : std::string_view{};
    int frac = digits_item(locale, LCITEM_FRAC_DIGITS);
    int int_frac = digits_item(locale, LCITEM_INT_FRAC_DIGITS);
    // With -1 for a missing item, the larger value is whichever one exists.
    out.decimals = frac > int_frac ? frac : int_frac;
    return true;
}

}  // namespace monrd::detail
