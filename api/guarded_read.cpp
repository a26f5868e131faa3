// A read in a mode: the field prepared, guarded, and read by the input format, whose result
// must be the amount the guard found.
#include <bit>
#include <cstring>

#include "api/read_modes/currency_facts.h"
#include "api/runtime_impl.h"
#include "host/host_services.h"

namespace monrd {
inline namespace MONRD_ABI_NAMESPACE {

using namespace detail;

// The most decimals a guarded read takes for a currency: its ISO minor units, or more where the
// locale's own currency is this one and writes more (ar_AE: 3 for AED); in an automatic read,
// where any glibc locale of the currency writes more.
int allowed_decimals(const detail::CurrencyFacts *facts, const detail::Conventions *locale,
                     std::string_view code, bool automatic)
{
    int decimals = facts != nullptr ? facts->minor_units : 2;
    int more = automatic ? (facts != nullptr ? facts->most_locale_decimals : -1)
               : locale != nullptr && code.size() == 3 && locale->currency.size() == 3 &&
                         std::memcmp(locale->currency.data(), code.data(), 3) == 0
                   ? locale->decimals
                   : -1;
    return more > decimals ? more : decimals;
}

Reading Runtime::Impl::prepared_read(const InputFormat &format, std::string_view field,
                                     std::uint64_t locale, const ReadOptions &options,
                                     detail::Prepared &prepared, const char *&reason) noexcept
{
    const Reading refused{std::bit_cast<double>(kHostMissingBits), Missing::refused};
    double result = 0;
    ifmcall record;
    if (field.empty()) {
        // The host's own missing value, as in any read.
        prepared.verdict = detail::Verdict::no_number;
        call(format, field, locale, result, record);
        return {result, Missing::empty};
    }
    const FormatInfo &info = format.info();
    const detail::CatalogueEntry &entry = *format.entry_;
    detail::Conventions conventions;
    detail::PrepareRequest request;
    request.field = field;
    if (format.has_width() && field.size() > static_cast<std::size_t>(format.width())) {
        // A field cut by the width is read only where all it loses is blanks.
        std::size_t end = detail::end_before_blank_tail(field, format.bytes_read(field.size()), charset);
        if (end == std::string_view::npos) {
            prepared.verdict = detail::Verdict::refused;
            reason = "the field is longer than the input format's width";
            return refused;
        }
        request.field = field.substr(0, end);
    }
    request.leads = &entry.currency_forms;
    request.limit = static_cast<std::size_t>(format.has_width() ? format.width() : info.max_width);
    request.automatic = options.mode == Mode::automatic;
    request.bank_markers = options.bank_markers;
    request.charset = charset;
    if (request.automatic && entry.facts != nullptr)
        request.groupings = entry.facts->groupings;
    if (!request.automatic) {
        if (const LocaleConventions *slot = locale_conventions(locale)) {
            if (slot->found) {
                request.conventions = &slot->conventions;
                request.convention_bytes = &slot->bytes;
            }
        } else if (detail::locale_conventions(locale, conventions)) {
            request.conventions = &conventions;
            request.locale_charset = locale_charset(locale);
        }
    }
    request.decimals = allowed_decimals(entry.facts, request.conventions, info.currency, request.automatic);
    detail::prepare(request, prepared);

    if (prepared.verdict == detail::Verdict::no_number)
        return {std::bit_cast<double>(kHostMissingBits), Missing::no_number};
    if (prepared.verdict == detail::Verdict::refused) {
        reason = prepared.reason;
        return refused;
    }
    std::uint64_t read_in = request.automatic ? plain_locale : locale;
    std::string_view text = prepared.prepared();
    call(format, text, read_in, result, record);

    // The guard knows the amount; a read that gives anything else is not trusted.
    double expected = prepared.value;
    std::string_view plain = prepared.plain_text();
    if ((!prepared.value_known &&
         read_standard_numeric(plain.data(), static_cast<std::int32_t>(plain.size()), 0, &expected) != 0) ||
        std::isnan(result) || result != expected) {
        reason = "the input format read the prepared text otherwise";
        return refused;
    }
    Reading reading{result, Missing::none};
    if (prepared.places >= 0) {
        reading.digits = prepared.digits;
        reading.places = static_cast<std::int8_t>(prepared.places);
    }
    return reading;
}

}  // namespace MONRD_ABI_NAMESPACE
}  // namespace monrd
