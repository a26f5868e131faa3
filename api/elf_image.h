// A check of a module file's ELF image before it is mapped: dlopen maps the load segments as the
// program headers place them, and a page of a segment that lies past the end of a truncated file
// faults (SIGBUS) on the first access, long after dlopen has returned.
#pragma once

#include <string>

namespace monrd::detail {

// What makes the ELF file at path unfit to map, or "" when its load segments lie within the file.
// A file that is no 64-bit ELF file at all is left to dlopen, which says what it is not.
std::string elf_image_fault(const std::string &path);

}  // namespace monrd::detail
