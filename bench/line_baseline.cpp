// The plain line baseline monread is measured against: what any C++ program must do to turn a
// file of numbers into a file of numbers, and nothing more. Reads the file named by its argument
// in large blocks, splits it into lines, converts each with std::from_chars and writes it back
// with std::to_chars, one line each, to standard output ("." where a line holds no number).
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBlock = 1 << 16;

bool write_all(const char *p, std::size_t n)
{
    return std::fwrite(p, 1, n, stdout) == n;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: monrd_line_baseline FILE\n");
        return 2;
    }
    std::FILE *in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<char> buffer(kBlock * 2);
    std::vector<char> out(kBlock * 2);
    std::size_t kept = 0;  // the start of a line carried over from the last block
    std::size_t written = 0;
    for (;;) {
        std::size_t got = std::fread(buffer.data() + kept, 1, kBlock, in);
        std::size_t end = kept + got;
        std::size_t start = 0;
        for (;;) {
            const char *line = buffer.data() + start;
            const char *newline = static_cast<const char *>(std::memchr(line, '\n', end - start));
            if (newline == nullptr) {
                if (got != 0)
                    break;  // the rest waits for the next block
                if (start == end)
                    break;
                newline = buffer.data() + end;  // a last line without a newline
            }
            double value;
            auto [stop, ec] = std::from_chars(line, newline, value);
            char *to = out.data() + written;
            if (ec == std::errc{}) {
                to = std::to_chars(to, out.data() + out.size(), value).ptr;
            } else {
                *to++ = '.';
            }
            *to++ = '\n';
            written = static_cast<std::size_t>(to - out.data());
            if (written > kBlock) {
                if (!write_all(out.data(), written))
                    return 1;
                written = 0;
            }
            start = static_cast<std::size_t>(newline - buffer.data()) + 1;
            if (start > end)
                start = end;
        }
        if (got == 0)
            break;
        kept = end - start;
        std::memmove(buffer.data(), buffer.data() + start, kept);
    }
    std::fclose(in);
    return write_all(out.data(), written) && std::fflush(stdout) == 0 ? 0 : 1;
}
