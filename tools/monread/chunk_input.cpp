/*
 * Lengthens the caller's string by n, reads straight into that tail and cuts it back to what
 * arrived.
 */
#include "chunk_input.h"

#include <unistd.h>

#include <cerrno>

namespace monread {

std::size_t ChunkInput::read_more(std::string &to, std::size_t n)
{
    std::size_t had = to.size();
    to.resize(had + n);
    std::size_t got = 0;
    while (!ended_ && got == 0) {
        if (stopped()) {
            ended_ = true;
            break;
        }
        ssize_t r = ::read(fd_, to.data() + had, n);
        if (r > 0) {
            got = static_cast<std::size_t>(r);
        } else if (r < 0 && errno == EINTR) {
            // Back to the stop test: a signal that set the flag ends the input, another repeats
            // the read.
            continue;
        } else {
            error_ = r < 0 ? errno : 0;
            ended_ = true;
        }
    }
    to.resize(had + got);
    offset_ += got;
    return got;
}

}  // namespace monread
