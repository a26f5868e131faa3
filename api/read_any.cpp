// Reading a field of any currency: the currency the field's forms name, then one guarded read
// with that currency's input format.
#include "api/runtime_impl.h"

namespace monrd {
inline namespace MONRD_ABI_NAMESPACE {

CurrencyReading Runtime::read_any(std::string_view field, const Locale *locale, const AnyOptions &options) const
{
    (void)field;
    (void)locale;
    (void)options;
    CurrencyReading r;
    r.reading.missing = Missing::refused;
    r.refusal = "not yet read";
    return r;
}

}  // namespace MONRD_ABI_NAMESPACE
}  // namespace monrd
