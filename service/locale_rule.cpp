/*
 * Settles a read's locale name in a fixed order: automatic mode overrides every name, and an empty
 * name counts as not given.
 */
#include "service/locale_rule.h"

namespace monrd::service {

std::string locale_for_read(std::string_view named, Mode mode, std::string_view door_default)
{
    if (mode == Mode::automatic)
        return std::string(kNoLocale);
    if (!named.empty())
        return std::string(named);
    if (!door_default.empty())
        return std::string(door_default);
    return monetary_locale_from_environment();
}

}  // namespace monrd::service
