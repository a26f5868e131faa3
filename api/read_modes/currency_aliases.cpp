#include "api/read_modes/currency_aliases.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace monrd::detail {
namespace {

constexpr CurrencyAlias kAliases[] = {
#define CURRENCY_ALIAS(code, form) {#code, form},
#include "api/read_modes/currency_aliases.def"
#undef CURRENCY_ALIAS
};

constexpr std::size_t kCount = std::size(kAliases);

// The forms alone, in table order, so that a currency's forms are one contiguous span.
constexpr std::array<std::string_view, kCount> kForms = [] {
    std::array<std::string_view, kCount> forms{};
    for (std::size_t i = 0; i < kCount; ++i)
        forms[i] = kAliases[i].form;
    return forms;
}();

static_assert([] {
    for (std::size_t i = 1; i < kCount; ++i)
        if (kAliases[i].code == kAliases[i - 1].code &&
            kAliases[i].form.size() > kAliases[i - 1].form.size())
            return false;
    return true;
}(), "currency_aliases.def lists each currency's forms longest first");

// A code as one integer, so that a lookup compares integers: "EUR" is 0x455552.
constexpr std::uint32_t key_of(std::string_view code)
{
    std::uint32_t key = 0;
    for (char c : code)
        key = key << 8 | static_cast<unsigned char>(c);
    return code.size() == 3 ? key : 0;
}

constexpr std::array<std::uint32_t, kCount> kKeys = [] {
    std::array<std::uint32_t, kCount> keys{};
    for (std::size_t i = 0; i < kCount; ++i)
        keys[i] = key_of(kAliases[i].code);
    return keys;
}();

static_assert([] {
    for (std::size_t i = 0; i < kCount; ++i)
        if (kKeys[i] == 0 || (i > 0 && kKeys[i] < kKeys[i - 1]))
            return false;
    return true;
}(), "currency_aliases.def has three-letter codes in ascending order, so that each "
     "currency's forms stand together");

}  // namespace

std::span<const std::string_view> currency_aliases(std::string_view code) noexcept
{
    std::uint32_t key = key_of(code);
    if (key == 0)
        return {};
    // Rows are in ascending order of code: the first row of the code is found by halving.
    std::size_t first = 0, end = kCount;
    while (first < end) {
        std::size_t middle = first + (end - first) / 2;
        if (kKeys[middle] < key)
            first = middle + 1;
        else
            end = middle;
    }
    std::size_t last = first;
    while (last < kCount && kKeys[last] == key)
        ++last;
    return std::span<const std::string_view>(kForms.data() + first, last - first);
}

std::span<const CurrencyAlias> all_currency_aliases() noexcept { return kAliases; }

}  // namespace monrd::detail
