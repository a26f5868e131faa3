/*
 * Compares what a 64-bit ELF file's headers claim with the file's real size, using plain reads and
 * no mapping. The checks go from the identification bytes to the header, the program header table
 * and each load segment, and each step relies on the one before having passed. An empty result
 * also covers files left for dlopen to reject, so it does not promise that the file will load.
 */
#include "api/elf_image.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace monrd::detail {
namespace {

// Closes the descriptor on every return path. Copying is deleted because two owners would close
// the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// pread may deliver fewer bytes than asked, so the rest is requested until size reaches 0. End of
// file before that counts as failure.
bool read_at(int fd, void *to, std::size_t size, std::uint64_t offset)
{
    auto *bytes = static_cast<char *>(to);
    while (size > 0) {
        ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

std::string bytes(std::uint64_t n) { return std::to_string(n) + " bytes"; }

}  // namespace

std::string elf_image_fault(const std::string &path)
{
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
        return {};  // dlopen says why it cannot be opened
    auto size = static_cast<std::uint64_t>(st.st_size);

    unsigned char ident[EI_NIDENT] = {};
    if (!read_at(fd.get(), ident, sizeof ident, 0) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 ||
        ident[EI_CLASS] != ELFCLASS64)
        return {};

    Elf64_Ehdr header;
    if (size < sizeof header || !read_at(fd.get(), &header, sizeof header, 0))
        return "is truncated: " + bytes(size) + ", shorter than its ELF header";
    if (header.e_phnum == 0)
        return {};
    if (header.e_phentsize != sizeof(Elf64_Phdr))
        return "has program headers of " + bytes(header.e_phentsize) + ", not " +
               bytes(sizeof(Elf64_Phdr));
    // e_phoff is tested by itself because a huge one could wrap the sum to a small table_end. With
    // 9 headers of 56 bytes at offset 64, the table ends at byte 568.
    std::uint64_t table_end = header.e_phoff + std::uint64_t{header.e_phnum} * sizeof(Elf64_Phdr);
    if (header.e_phoff > size || table_end > size)
        return "is truncated: " + bytes(size) + ", but its program headers end at byte " +
               std::to_string(table_end);

    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (!read_at(fd.get(), segments.data(), segments.size() * sizeof(Elf64_Phdr), header.e_phoff))
        return "cannot be read: its program headers";
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Elf64_Phdr &s = segments[i];
        if (s.p_type != PT_LOAD)
            continue;
        // p_filesz counts, not p_memsz, since memory beyond the file's bytes is zero-filled. An
        // end below p_offset means the sum wrapped.
        std::uint64_t end = s.p_offset + s.p_filesz;
        if (end < s.p_offset || end > size)
            return "is truncated: " + bytes(size) + ", but its load segment " + std::to_string(i) +
                   " ends at byte " + std::to_string(end);
    }
    return {};
}

}  // namespace monrd::detail
