// A module opened with dlopen, as a host opens it, for tests that call its routines by name.
#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <type_traits>

namespace monrd::test {

inline std::string module_path(const std::string &name)
{
    return std::string(MONRD_TEST_MODULE_DIR) + "/" + name + ".so";
}

class LoadedModule {
public:
    explicit LoadedModule(const std::string &name, int flags = RTLD_NOW | RTLD_LOCAL)
        : handle_(dlopen(module_path(name).c_str(), flags))
    {
        if (handle_ == nullptr)
            throw std::runtime_error("cannot open module " + name + ": " + dlerror());
    }
    ~LoadedModule() { dlclose(handle_); }
    LoadedModule(const LoadedModule &) = delete;
    LoadedModule &operator=(const LoadedModule &) = delete;

    void *address(const char *symbol) const
    {
        void *p = dlsym(handle_, symbol);
        if (p == nullptr)
            throw std::runtime_error(std::string("module does not export ") + symbol);
        return p;
    }

    // A routine by name when T is a function pointer; otherwise the value of the global of type T
    // (use address() for the address of a record).
    template <class T>
    T get(const char *symbol) const
    {
        if constexpr (std::is_function_v<std::remove_pointer_t<T>>)
            return reinterpret_cast<T>(address(symbol));
        else
            return *static_cast<T *>(address(symbol));
    }

private:
    void *handle_;
};

}  // namespace monrd::test
