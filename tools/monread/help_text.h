/*
 * Shares one usage text among its includers without copying it.
 */
#pragma once

#include <string_view>

namespace monread {

extern const std::string_view kHelpText;

}  // namespace monread
