// Reading a field of any currency: the currency the field's forms name (found by their lead
// bytes in one pass over the field, never by trying every input format), then one guarded read
// with that currency's input format.
#include <algorithm>
#include <bit>
#include <cstring>

#include "api/read_modes/currency_choice.h"
#include "api/read_modes/field_classes.h"
#include "api/read_modes/byte_scan.h"
#include "api/runtime_impl.h"

namespace monrd {
// Finds the forms in a classified copy of the field, lets choose_currency weigh them against the
// default and the locale's currency, and hands the original field to prepared_read with the chosen
// currency's input format. index_currencies must have run first: it fills currency_index and
// any_currencies, which share one numbering. The public read_any wraps the work so that an
// exception becomes a bare refusal.
inline namespace MONRD_ABI_NAMESPACE {

using namespace detail;

namespace {

constexpr Reading kRefused{std::bit_cast<double>(kHostMissingBits), Missing::refused};

std::string quoted(std::string_view form) { return "«" + std::string(form) + "»"; }

// «$», or «$» and «USD».
std::string forms_text(const CurrencyIndex &index, std::span<const FoundForm> found)
{
    std::string out;
    for (std::size_t k = 0; k < found.size(); ++k)
        out += (k == 0 ? "" : " and ") + quoted(index.form(found[k].form).form);
    return out;
}

// The codes of a set, in alphabetical order.
std::vector<std::string> codes_of(const CurrencyIndex &index, CurrencySet set)
{
    // Bit k of the set stands for currency k of the index, so a set with bits 0 and 2 gives two
    // codes. They come out in index order, hence the sort.
    std::vector<std::string> out;
    for (std::size_t k = 0; k < index.size(); ++k)
        if (set >> k & 1)
            out.emplace_back(index.code(k));
    std::sort(out.begin(), out.end());
    return out;
}

// "AUD, CAD or USD".
std::string either(const std::vector<std::string> &codes, const char *last = " or ")
{
    // The last separator is used only before the final code, and a single code stands alone.
    // Passing ", " as last gives a plain list, as the two-currencies refusal does.
    std::string out;
    for (std::size_t k = 0; k < codes.size(); ++k)
        out += (k == 0 ? "" : k + 1 == codes.size() ? last : ", ") + codes[k];
    return out;
}

// "EUR" from "eur": three ASCII letters in upper case; anything else stays as it is (and is
// then no currency of the index).
std::string upper_code(std::string_view code)
{
    // An empty code stays empty, which Impl::read_any takes as no default currency.
    std::string out(code);
    if (out.size() == 3)
        for (char &c : out)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool blanks_only(const char *text, std::size_t size)
{
    for (std::size_t k = 0; k < size; ++k)
        if (text[k] != ' ')
            return false;
    return true;
}

}  // namespace

// Takes the currencies that have an NLMNL or NLMNI input format, a five-letter prefix and a
// three-letter code, and known aliases. One with both formats is put in codes twice.
void Runtime::Impl::index_currencies()
{
    std::vector<std::string_view> codes;
    for (const FormatInfo &info : catalogue.infos()) {
        std::string_view name = info.name;
        if (name.size() == 8 && (name.starts_with("NLMNL") || name.starts_with("NLMNI")) &&
            !currency_aliases(info.currency).empty())
            codes.push_back(currency_of(name));
    }
    currency_index.build(all_currency_aliases(), codes);
    any_currencies.assign(currency_index.size(), {});
    for (std::size_t k = 0; k < currency_index.size(); ++k) {
        std::string code(currency_index.code(k));
        // Either pointer may be null when the currency has only one of the two formats;
        // Impl::read_any falls back to the other.
        any_currencies[k].local = catalogue.find("NLMNL" + code);
        any_currencies[k].code = catalogue.find("NLMNI" + code);
    }
}

void Runtime::Impl::read_any(std::string_view field, const Locale *locale, const AnyOptions &options,
                             CurrencyReading &out)
{
    // Set first, so an early return that only fills in refusal still leaves a refused reading.
    out.reading = kRefused;
    if (field.empty()) {
        out.reading.missing = Missing::empty;
        return;
    }
    // This limit also sizes the buffers below, so it must be tested before anything is widened or
    // classified into them.
    if (field.size() > kMaxPreparedField) {
        out.refusal = "the field is longer than a prepared read takes";
        return;
    }
    if (charset == Charset::unsupported) {
        out.refusal = kUnsupportedCharsetReason;
        return;
    }

    // Step 1 of a prepared read, as the read itself will make it, for the forms to be found in.
    char wide[kMaxPreparedField * kWidenedMax];
    char text[kMaxPreparedField * kWidenedMax + kScanBlock];
    std::string_view utf8 = field;
    if (charset != Charset::utf8)
        utf8 = std::string_view(wide, widen_to_utf8(charset, field, wide));
    std::size_t size = classify_field(utf8, text);
    // One place more than an amount may have, so that an excess form shows. count can be larger
    // than the array, which is why kept is clamped while choose_currency gets the full count.
    FoundForm found[kMaxAmountForms + 1];
    std::size_t count = currency_index.find(text, size, found);
    std::span<const FoundForm> kept(found, std::min(count, std::size(found)));
    for (const FoundForm &f : kept)
        out.forms.emplace_back(currency_index.form(f.form).form);

    std::string default_code = upper_code(options.default_currency);
    int default_currency = default_code.empty() ? -1 : currency_index.find_code(default_code);
    int locale_currency = -1;
    if (locale != nullptr) {
        Conventions own;
        const LocaleConventions *slot = locale_conventions(locale->handle());
        // A slot settles the matter even when its found is false: the conventions are then not
        // worked out again and the locale's currency stays -1. Without a slot they are worked out
        // into own.
        if (slot != nullptr ? slot->found : detail::locale_conventions(locale->handle(), own))
            locale_currency = currency_index.find_code(slot != nullptr ? slot->conventions.currency : own.currency);
    }

    using Outcome = CurrencyChoice::Outcome;
    using By = CurrencyChoice::By;
    CurrencyChoice choice = choose_currency(currency_index, found, count, default_currency, locale_currency);
    switch (choice.outcome) {
    case Outcome::chosen: break;
    case Outcome::no_form:
        // A blank field is a missing value, not a refusal, so it gets no refusal text.
        if (blanks_only(text, size)) {
            out.reading.missing = Missing::no_number;
            return;
        }
        out.refusal = default_code.empty()
                          ? "no currency form in the field, and no default currency"
                          : "no currency form in the field, and the default currency " + default_code +
                                " is none of the input formats' currencies";
        return;
    case Outcome::several:
        out.candidates = codes_of(currency_index, choice.candidates);
        out.refusal = forms_text(currency_index, kept) + " could be " + either(out.candidates) +
                      ": neither a default currency nor the locale decides";
        return;
    case Outcome::twins:
        out.candidates = codes_of(currency_index, choice.candidates);
        out.refusal = forms_text(currency_index, kept) + " could be " + either(out.candidates) +
                      ", currencies that write the same forms: only a default currency decides";
        return;
    case Outcome::two_currencies: {
        // Gives for example «€» (EUR), with all the currencies of a form that several share.
        auto of = [&](const FoundForm &f) {
            return quoted(currency_index.form(f.form).form) + " (" +
                   either(codes_of(currency_index, currency_index.form(f.form).currencies), ", ") + ")";
        };
        out.refusal = "forms of two currencies: " + of(found[0]) + " and " + of(found[1]);
        return;
    }
    case Outcome::too_many_forms:
        out.refusal = "more currency forms than an amount has";
        return;
    }

    // The other outcomes have returned, so choice.currency is a real index from here on.
    auto k = static_cast<std::size_t>(choice.currency);
    const AnyCurrency &formats = any_currencies[k];
    // A field with only the code prefers the NLMNI format, other fields the NLMNL one, and each
    // falls back to the other. One of them exists, since index_currencies took the currencies from
    // those names.
    const CatalogueEntry *entry = choice.code_only && formats.code != nullptr ? formats.code
                                  : formats.local != nullptr                  ? formats.local
                                                                              : formats.code;
    out.currency = currency_index.code(k);
    out.input_format = entry->info.name;
    std::string forms = forms_text(currency_index, kept);
    switch (choice.by) {
    case By::only_currency: out.decided_by = "the only currency of " + forms; break;
    case By::default_currency: out.decided_by = "the default currency, one of those of " + forms; break;
    case By::locale_currency: out.decided_by = "the locale's currency, one of those of " + forms; break;
    case By::default_no_form: out.decided_by = "the default currency: the field writes no currency form"; break;
    }

    // In the locale's conventions when there is a locale (strict is read so too), else worked
    // out from the field.
    ReadOptions read = options.read;
    // The mode matters for "1.234" in a currency with decimals: automatic refuses it as ambiguous,
    // while lenient with a locale that groups with "." reads 1234.
    if (locale == nullptr)
        read.mode = Mode::automatic;
    else if (read.mode == Mode::strict)
        read.mode = Mode::lenient;
    InputFormat format(entry, 0, entry->info.default_decimals, false);
    Prepared prepared;
    const char *reason = nullptr;
    // The read starts again from the original field, not from text, and applies the whole amount
    // grammar: a currency being chosen does not yet mean a value.
    out.reading = prepared_read(format, field, locale != nullptr ? locale->handle() : plain_locale, read,
                                prepared, reason);
    // currency, input_format and decided_by stay set on a refusal, so the caller can see which
    // format refused the field.
    if (out.reading.missing == Missing::refused && reason != nullptr)
        out.refusal = reason;
}

CurrencyReading Runtime::read_any(std::string_view field, const Locale *locale, const AnyOptions &options) const
{
    CurrencyReading out;
    try {
        impl_->read_any(field, locale, options, out);
    } catch (...) {
        // Only the texts allocate: without room for them, the field is refused bare.
        out = CurrencyReading{};
        // The result was reset because an exception can leave it half filled; the refused reading
        // itself needs no allocation.
        out.reading = kRefused;
    }
    return out;
}

}  // namespace MONRD_ABI_NAMESPACE
}  // namespace monrd
