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
    out = std::string_view(record->text, static_cast<std::size_t>(record->length));
    return true;
}

}  // namespace

void set_grouping(std::string_view grouping, Conventions &out) noexcept
{
    out.group_count = 0;
    out.last_group_repeats = true;
    for (char c : grouping) {
        auto size = static_cast<unsigned char>(c);
        if (size == 0)
            break;  // the previous size repeats
        if (size == CHAR_MAX || size == 0xFF || size > 9) {
            out.last_group_repeats = false;  // no further grouping
            break;
        }
        if (out.group_count == sizeof out.groups)
            break;
        out.groups[out.group_count++] = size;
    }
}

bool locale_conventions(std::uint64_t locale, Conventions &out) noexcept
{
    std::string_view grouping;
    if (!item(locale, LCITEM_MON_DECIMAL_POINT, out.point) ||
        !item(locale, LCITEM_MON_THOUSANDS_SEP, out.separator) ||
        !item(locale, LCITEM_MON_GROUPING, grouping))
        return false;
    set_grouping(grouping, out);
    return true;
}

}  // namespace monrd::detail
