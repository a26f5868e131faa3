/*
 * Builds one table of currency and locale facts from the alias list, ICU's minor units and glibc's
 * locale data. load first makes an entry for each listed currency, then merges in the conventions
 * of the locales that use it, then reads the property locales and collects the characters of the
 * forms. The table is built once and shared: load_facts must run before facts, and the arguments
 * of its first successful call fix the contents.
 */
#include "amount_facts.h"

#include <unicode/ucurr.h>
#include <unicode/ustring.h>

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "character_rules.h"

namespace monrd::property {
namespace {

struct Alias {
    const char *code;
    const char *form;
};
constexpr Alias kAliases[] = {
#define CURRENCY_ALIAS(code, form) {#code, form},
#include "api/read_modes/currency_aliases.def"
#undef CURRENCY_ALIAS
};

constexpr const char *kCodes[] = {
#define CURRENCY(code, lower) #code,
#include "modules/currency/currency_list.def"
#undef CURRENCY
};

constexpr const char *kPropertyLocales[] = {
#define PROPERTY_LOCALE(source) #source ".UTF-8",
#include "tests/api/read_modes/property_locales.def"
#undef PROPERTY_LOCALE
};

int iso_digits(const std::string &code)
{
    // Three letters and the terminating null, which the count of 4 copies too; code must therefore
    // have exactly three letters.
    UChar ucode[4];
    u_charsToUChars(code.c_str(), ucode, 4);
    UErrorCode status = U_ZERO_ERROR;
    int32_t digits = ucurr_getDefaultFractionDigits(ucode, &status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU has no minor units for " + code);
    return digits;
}

// Each byte is a group size, counted from the point leftwards, and the last one repeats if the
// text simply ends. Bytes 3, 2 give 12,34,567; CHAR_MAX or a negative byte means no grouping
// beyond the sizes so far.
Grouping grouping_of(const char *text)
{
    Grouping g;
    for (const char *p = text; *p != 0; ++p) {
        if (*p == CHAR_MAX || *p < 0) {
            g.repeats = false;
            break;
        }
        g.sizes.push_back(*p);
    }
    return g;
}

using LocaleHandle = std::unique_ptr<std::remove_pointer_t<locale_t>, decltype(&freelocale)>;

// glibc's own conventions of a locale, from the build's locale directory first.
LocaleFacts glibc_facts(const std::string &name, const std::string &locale_dir)
{
    std::string path = locale_dir + ":/usr/lib/locale";
    // newlocale looks up LOCPATH while opening the locale, so it is set just around that call.
    setenv("LOCPATH", path.c_str(), 1);
    LocaleHandle handle(newlocale(LC_ALL_MASK, name.c_str(), nullptr), &freelocale);
    unsetenv("LOCPATH");
    if (!handle)
        throw std::runtime_error("locale " + name + " cannot be opened (looked in " + path + ")");
    locale_t l = handle.get();
    LocaleFacts f;
    f.name = name;
    // The international symbol is the code followed by a separator, as in "USD ", so only three
    // characters are kept.
    f.currency = std::string(nl_langinfo_l(__INT_CURR_SYMBOL, l)).substr(0, 3);
    f.point = nl_langinfo_l(__MON_DECIMAL_POINT, l);
    f.separator = nl_langinfo_l(__MON_THOUSANDS_SEP, l);
    f.grouping = grouping_of(nl_langinfo_l(__MON_GROUPING, l));
    // The byte itself is the count, not a digit character.
    f.frac_digits = *nl_langinfo_l(__FRAC_DIGITS, l);
    f.int_frac_digits = *nl_langinfo_l(__INT_FRAC_DIGITS, l);
    return f;
}

Facts load(const std::string &locale_dir, const std::string &currency_locales)
{
    Facts facts;
    for (const char *code : kCodes) {
        CurrencyFacts c;
        c.code = code;
        for (const Alias &a : kAliases)
            if (c.code == a.code)
                c.forms.push_back(a.form);
        if (c.forms.empty())
            throw std::runtime_error("the alias table has no forms of " + c.code);
        c.iso_digits = iso_digits(c.code);
        facts.currencies.push_back(std::move(c));
    }
    for (std::size_t start = 0; start < currency_locales.size();) {
        std::size_t end = currency_locales.find(',', start);
        if (end == std::string::npos)
            end = currency_locales.size();
        std::string entry = currency_locales.substr(start, end - start);
        start = end + 1;
        std::size_t colon = entry.find(':');
        // Only the part before the colon is used; an entry without a colon is taken whole, since
        // find then gives npos.
        std::string name = entry.substr(0, colon) + ".UTF-8";
        LocaleFacts l = glibc_facts(name, locale_dir);
        // Matched by the currency glibc gives for the locale, not by what the entry says after the
        // colon.
        auto c = std::find_if(facts.currencies.begin(), facts.currencies.end(),
                              [&](const CurrencyFacts &x) { return x.code == l.currency; });
        if (c == facts.currencies.end())
            continue;
        // The largest count among the currency's locales wins, while groupings are collected once
        // each.
        c->glibc_digits = std::max({c->glibc_digits, l.frac_digits, l.int_frac_digits});
        if (!l.grouping.sizes.empty() &&
            std::find(c->glibc_groupings.begin(), c->glibc_groupings.end(), l.grouping) == c->glibc_groupings.end())
            c->glibc_groupings.push_back(l.grouping);
        c->glibc_locales.push_back(name);
    }
    for (const char *name : kPropertyLocales)
        facts.locales.push_back(glibc_facts(name, locale_dir));
    // Collects each character once, in the form normal_text gives it.
    for (const CurrencyFacts &c : facts.currencies)
        for (const std::string &form : c.forms)
            for (char32_t ch : normal_text(form))
                if (facts.form_characters.find(ch) == std::u32string::npos)
                    facts.form_characters.push_back(ch);
    return facts;
}

const Facts *loaded = nullptr;

}  // namespace

const CurrencyFacts &Facts::currency(std::string_view code) const
{
    for (const CurrencyFacts &c : currencies)
        if (c.code == code)
            return c;
    throw std::runtime_error("no facts for currency " + std::string(code));
}

const Facts &load_facts(const std::string &locale_dir, const std::string &currency_locales)
{
    // Later calls return this same table whatever their arguments. If load throws, nothing is kept
    // and the next call tries again.
    static const Facts facts = load(locale_dir, currency_locales);
    loaded = &facts;
    return facts;
}

const Facts &facts()
{
    if (loaded == nullptr)
        throw std::logic_error("load_facts has not been called");
    return *loaded;
}

}  // namespace monrd::property
