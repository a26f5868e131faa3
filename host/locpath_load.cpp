#include "host/locpath_load.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/host_block.h"

namespace monrd {
namespace {

// LOCPATH set for the length of one newlocale call, which reads it on every call: an absolute
// path as the name does not do (glibc 2.36 puts "/usr/lib/locale/" in front of it). The
// previous setting comes back afterwards, or none if there was none.
class ScopedLocpath {
public:
    explicit ScopedLocpath(const std::string &dir)
    {
        if (const char *previous = std::getenv("LOCPATH")) {
            previous_ = previous;
            had_previous_ = true;
        }
        if (setenv("LOCPATH", dir.c_str(), 1) != 0)
            throw HostError("cannot set LOCPATH to " + dir + ": " + std::strerror(errno));
    }
    ~ScopedLocpath()
    {
        if (had_previous_)
            setenv("LOCPATH", previous_.c_str(), 1);
        else
            unsetenv("LOCPATH");
    }
    ScopedLocpath(const ScopedLocpath &) = delete;
    ScopedLocpath &operator=(const ScopedLocpath &) = delete;

private:
    std::string previous_;
    bool had_previous_ = false;
};

}  // namespace

locale_t load_with_locpath(const std::string &dir, const std::string &name, int &error)
{
    ScopedLocpath locpath(dir);
    locale_t locale = newlocale(LC_ALL_MASK, name.c_str(), locale_t{});
    error = errno;
    return locale;
}

}  // namespace monrd
