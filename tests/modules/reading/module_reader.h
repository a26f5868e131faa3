// Both modules entered with one of our runtime's hosts, as a host would enter them, and their
// input formats reached through the routine block of the family entry.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "contract/family_records.h"
#include "contract/ifmcall.h"
#include "host/host_block.h"
#include "support/currencies.h"
#include "support/loaded_module.h"

namespace monrd::test {


struct Reading {
    int32_t status;
    double value;
    uint64_t bits() const { return std::bit_cast<uint64_t>(value); }
    bool modules_missing() const { return bits() == MONRD_MISSING_BITS; }
    bool host_missing() const { return bits() == monrd::kHostMissingBits; }
};

class ModuleReader {
public:
    explicit ModuleReader(const char *module, std::string_view encoding = "UTF-8")
        : host_(encoding), module_(module)
    {
        module_.get<const void *(*)(void *, void *)>("mcn_main")(host_.gcb(), host_.pidb());
        auto entry = module_.get<void *(*)(int32_t)>(module);
        routines_ = static_cast<routine_block *>(entry(FAMILY_ROUTINES));
        if (routines_ == nullptr)
            throw std::runtime_error("no routine block");
    }

    input_format_fn routine(std::string_view code) const { return routines_->routines[currency_position(code)]; }

    // Reads field with the input format of code, width w (the field's length, at most 32, when 0)
    // and d decimals, in the locale given by handle.
    Reading read(std::string_view code, std::string_view field, uint64_t locale, int32_t w = 0, int32_t d = 2)
    {
        double result = 0;
        ifmcall call = {};
        call.w = w > 0 ? w : static_cast<int32_t>(field.size() < 32 ? field.size() : 32);
        call.d = d;
        call.text = field.data();
        call.textlen = static_cast<int32_t>(field.size());
        call.result = &result;
        call.locale = locale;
        int32_t status = routine(code)(&call);
        return {status, result};
    }

    HostBlock &host() { return host_; }
    const LoadedModule &module() const { return module_; }

private:
    HostBlock host_;
    LoadedModule module_;
    routine_block *routines_ = nullptr;
};

}  // namespace monrd::test
