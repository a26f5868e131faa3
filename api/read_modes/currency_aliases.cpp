#include "api/read_modes/currency_aliases.h"

#include <algorithm>
#include <array>

namespace monrd::detail {
namespace {

struct Alias {
    std::string_view code;
    std::string_view form;
};

constexpr Alias kAliases[] = {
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

// One currency's rows stand together, each currency once: a lookup is one range.
static_assert([] {
    for (std::size_t i = 1; i < kCount; ++i)
        if (kAliases[i].code != kAliases[i - 1].code)
            for (std::size_t j = 0; j < i; ++j)
                if (kAliases[j].code == kAliases[i].code)
                    return false;
    return true;
}(), "currency_aliases.def keeps each currency's forms together");

static_assert([] {
    for (std::size_t i = 1; i < kCount; ++i)
        if (kAliases[i].code < kAliases[i - 1].code)
            return false;
    return true;
}(), "currency_aliases.def lists the currencies in ascending code order");

static_assert([] {
    for (std::size_t i = 1; i < kCount; ++i)
        if (kAliases[i].code == kAliases[i - 1].code &&
            kAliases[i].form.size() > kAliases[i - 1].form.size())
            return false;
    return true;
}(), "currency_aliases.def lists each currency's forms longest first");

// Codes are three letters: compared byte by byte, without a library call.
bool before(std::string_view a, std::string_view b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return a[i] < b[i];
    return a.size() < b.size();
}

bool same(std::string_view a, std::string_view b) { return a.size() == b.size() && !before(a, b) && !before(b, a); }

}  // namespace

std::span<const std::string_view> currency_aliases(std::string_view code) noexcept
{
    // Rows are in currency-list order, which is ascending by code: the first row of the code
    // is found by halving.
    std::size_t first = 0, end = kCount;
    while (first < end) {
        std::size_t middle = first + (end - first) / 2;
        if (before(kAliases[middle].code, code))
            first = middle + 1;
        else
            end = middle;
    }
    std::size_t last = first;
    while (last < kCount && same(kAliases[last].code, code))
        ++last;
    return std::span<const std::string_view>(kForms.data() + first, last - first);
}

}  // namespace monrd::detail
