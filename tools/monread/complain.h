// monread's messages: one line on standard error, beginning "monread: ".
#pragma once

#include <cstdio>
#include <string>

namespace monread {

inline void complain(const std::string &message)
{
    std::fprintf(stderr, "monread: %s\n", message.c_str());
}

}  // namespace monread
