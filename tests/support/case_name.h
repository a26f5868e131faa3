// Names parameterised cases after their description, in the characters test names allow.
#pragma once

#include <cctype>
#include <string>

namespace monrd::test {

struct NameByWhat {
    template <class Info>
    std::string operator()(const Info &info) const
    {
        std::string name;
        for (const char *p = info.param.what; *p; p++)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    }
};

}  // namespace monrd::test
