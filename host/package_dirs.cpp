// The package's folders, relative to the library that holds this code. The relative paths come
// from the build (the install layout); the anchor is the library's own folder, asked of the
// dynamic loader, or, for the build's own test and benchmark programs that link this code
// statically, the build tree's library folder given at compile time.
#include "host/package_dirs.h"

#include <dlfcn.h>

#include <filesystem>

#if !defined(MONRD_MODULES_FROM_LIBDIR) || !defined(MONRD_LOCALES_FROM_LIBDIR)
#error "MONRD_MODULES_FROM_LIBDIR, MONRD_LOCALES_FROM_LIBDIR: the install layout must be given"
#endif

namespace monrd {
namespace {

std::filesystem::path library_dir()
{
#ifdef MONRD_LIBDIR_ANCHOR
    return MONRD_LIBDIR_ANCHOR;
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&library_dir), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::error_code error;
    std::filesystem::path file = std::filesystem::canonical(info.dli_fname, error);
    return error ? std::filesystem::path(info.dli_fname).parent_path() : file.parent_path();
#endif
}

// Empty when the library's folder cannot be known: a relative path would then name a folder
// of the working directory, where nothing of the package is to be loaded from.
std::string below_library(const char *relative)
{
    std::filesystem::path dir = library_dir();
    if (dir.empty())
        return {};
    return (dir / relative).lexically_normal().string();
}

}  // namespace

std::string package_module_dir() { return below_library(MONRD_MODULES_FROM_LIBDIR); }

std::string package_locale_dir() { return below_library(MONRD_LOCALES_FROM_LIBDIR); }

}  // namespace monrd
