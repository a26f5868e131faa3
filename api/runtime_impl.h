// The runtime's inside, which its source files share: the host block, the modules and their
// catalogue, the conventions of each locale for guarded reads, and the call of a routine as the
// host makes it.
#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/catalogue.h"
#include "api/module_loader.h"
#include "api/read_modes/conventions.h"
#include "api/read_modes/currency_index.h"
#include "api/read_modes/field_classes.h"
#include "api/read_modes/prepare.h"
#include "contract/ifmcall.h"
#include "host/host_block.h"
#include "monrd/monrd.h"

namespace monrd::detail {

// Decimals an input format name may give.
constexpr long kMaxDecimals = 31;

// Set-up errors of the host block reach users as the API's own.
template <class F>
inline auto host_call(F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (const HostError &e) {
        throw Error(e.what());
    }
}

// The charset a locale's own texts (its point, its separator) are written in.
inline Charset locale_charset(std::uint64_t locale) noexcept
{
    try {
        return charset_of(locale_codeset(locale));
    } catch (...) {
        return Charset::unsupported;
    }
}

inline std::int32_t clamp_length(std::size_t n)
{
    return n > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(n);
}

// What a routine's status and result say: 1 is an empty field (the host's missing value); 0 is
// a number, or a NaN for a field without one.
inline Reading reading_of(std::int32_t status, double result)
{
    if (status == 1)
        return {result, Missing::empty};
    if (std::isnan(result))
        return {result, Missing::no_number};
    return {result, Missing::none};
}

// A batch read writes one reading per field.
inline void check_room(std::size_t fields, std::size_t readings)
{
    if (readings != fields)
        throw Error("read: " + std::to_string(fields) + " fields but room for " +
                    std::to_string(readings) + " readings");
}

inline bool prepares(const ReadOptions &options) { return options.mode != Mode::strict || options.bank_markers; }

// Bank markers are a preparation: asked for alone, they come with a lenient read.
inline ReadOptions effective(ReadOptions options)
{
    if (options.mode == Mode::strict && options.bank_markers)
        options.mode = Mode::lenient;
    return options;
}

}  // namespace monrd::detail

namespace monrd {
inline namespace MONRD_ABI_NAMESPACE {

struct Runtime::Impl {
    explicit Impl(const std::string &encoding) : host(encoding)
    {
        plain_locale = open_locale("C");
        charset = detail::charset_of(host.encoding());
    }

    HostBlock host;  // outlives the modules, which keep pointers into it
    std::string locale_path;  // Options::locale_path
    LocaleNotice notice;      // Options::notice, or a line on standard error
    std::vector<std::unique_ptr<detail::ModuleFile>> modules;
    detail::Catalogue catalogue;
    std::once_flag tracing;
    // Automatic reads hand the input format a plain amount ("-1234.56") in the C locale, whose
    // conventions never vary.
    std::uint64_t plain_locale = 0;
    detail::Charset charset = detail::Charset::utf8;  // the host's encoding, as prepared reads take it

    // A locale's conventions for prepared reads, asked of the host once per locale handle (a
    // handle stands for the same locale for the whole process).
    struct LocaleConventions {
        std::atomic<bool> ready{false};
        bool found = false;
        detail::Conventions conventions;
        detail::ConventionBytes bytes;
    };
    static constexpr std::size_t kConventionSlots = 256;  // handles 1 to 256; others asked per read
    std::array<LocaleConventions, kConventionSlots> conventions_of;
    std::mutex conventions_mutex;  // filling a slot only

    // The slot of an open locale, filled on first use; null for a handle beyond the slots.
    const LocaleConventions *locale_conventions(std::uint64_t locale) noexcept
    {
        if (locale == 0 || locale > kConventionSlots)
            return nullptr;
        LocaleConventions &slot = conventions_of[locale - 1];
        if (!slot.ready.load(std::memory_order_acquire)) {
            std::lock_guard<std::mutex> lock(conventions_mutex);
            if (!slot.ready.load(std::memory_order_relaxed)) {
                slot.found = detail::locale_conventions(locale, slot.conventions);
                if (slot.found)
                    slot.bytes = detail::convention_bytes(slot.conventions, detail::locale_charset(locale));
                slot.ready.store(true, std::memory_order_release);
            }
        }
        return &slot;
    }

    // Reads of any currency (read_any.cpp): every currency the catalogue has input formats for,
    // with its forms, and its two input formats (either may be missing).
    struct AnyCurrency {
        const detail::CatalogueEntry *local = nullptr;  // NLMNL<code>
        const detail::CatalogueEntry *code = nullptr;   // NLMNI<code>
    };
    detail::CurrencyIndex currency_index;
    std::vector<AnyCurrency> any_currencies;  // by the index's currency
    // Made once the catalogue is frozen (its entries stay where they are from then on).
    void index_currencies();
    void read_any(std::string_view field, const Locale *locale, const AnyOptions &options,
                  CurrencyReading &out);

    // A read in a mode: prepared, guarded, then read by the input format. reason: why it was
    // refused.
    Reading prepared_read(const InputFormat &format, std::string_view field, std::uint64_t locale,
                          const ReadOptions &options, detail::Prepared &prepared,
                          const char *&reason) noexcept;

    // What every read with one input format in one locale hands the routine alike, worked out
    // once for a batch of reads.
    struct CallSetUp {
        input_format_fn routine;
        std::size_t limit;  // the most bytes of a field that are read
        std::int32_t width;  // the format's width; 0: w is the bytes read
        ifmcall record;      // d, locale and flags filled in, the rest zero
    };

    static CallSetUp set_up(const InputFormat &format, std::uint64_t locale) noexcept
    {
        CallSetUp s{format.entry_->routine, format.bytes_read(std::numeric_limits<std::size_t>::max()),
                    format.has_width() ? format.width() : 0, {}};
        s.record.d = format.decimals();
        s.record.locale = locale;
        s.record.flags = 0;
        return s;
    }

    // One read, as the host makes it: the record filled from the set-up and the field, the
    // routine called, the status and the result taken back.
    static std::int32_t call(const CallSetUp &s, std::string_view field, double &result,
                             ifmcall &record) noexcept
    {
        std::int32_t bytes = detail::clamp_length(field.size() < s.limit ? field.size() : s.limit);
        record = s.record;
        record.w = s.width != 0 ? s.width : bytes;
        record.text = field.data();
        record.textlen = bytes;
        record.result = &result;
        return s.routine(&record);
    }

    static std::int32_t call(const InputFormat &format, std::string_view field, std::uint64_t locale,
                             double &result, ifmcall &record) noexcept
    {
        return call(set_up(format, locale), field, result, record);
    }
};

}  // namespace MONRD_ABI_NAMESPACE
}  // namespace monrd
