// Fields of any currency as other software writes them, read with Runtime::read_any: strfmon_l
// ("%n", "%i") and ICU (symbol and code) in every glibc locale whose currency is one of the
// list, the same amounts with the symbol or code replaced by every form of every other
// currency, Babel's amounts where Babel is installed, and all of them in one column. A reading
// is right (its currency and value), refused, or wrong: a wrong value or a wrong currency must
// never happen. The currency expected is the writer's where the field's forms name it alone;
// where they are shared, the default's or the locale's where that decides, and a refusal where
// nothing does.
#include <gtest/gtest.h>

#include <langinfo.h>
#include <locale.h>
#include <monetary.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "api/read_modes/currency_aliases.h"
#include "api/read_modes/currency_facts.h"
#include "monrd/monrd.h"
#include "other_software.h"

namespace {

using namespace monrd::other_software;

monrd::Runtime &runtime()
{
    static monrd::Runtime r;
    return r;
}

// The alias table as the test reads it: who writes each form.
const std::map<std::string, std::set<std::string>> &writers()
{
    static const auto table = [] {
        std::map<std::string, std::set<std::string>> out;
        for (const monrd::detail::CurrencyAlias &a : monrd::detail::all_currency_aliases())
            out[std::string(a.form)].insert(std::string(a.code));
        return out;
    }();
    return table;
}

// The currencies that write every one of forms.
std::set<std::string> common_writers(const std::vector<std::string> &forms)
{
    std::set<std::string> out;
    for (std::size_t k = 0; k < forms.size(); ++k) {
        auto at = writers().find(forms[k]);
        std::set<std::string> these = at != writers().end() ? at->second : std::set<std::string>{};
        if (k == 0) {
            out = these;
        } else {
            std::set<std::string> both;
            std::set_intersection(out.begin(), out.end(), these.begin(), these.end(), std::inserter(both, both.end()));
            out = both;
        }
    }
    return out;
}

// A refusal's reason without the forms and codes it names, so that causes can be counted.
std::string cause(const std::string &refusal)
{
    std::string out;
    bool inside = false;
    for (std::size_t k = 0; k < refusal.size(); ++k) {
        if (refusal.compare(k, 2, "«") == 0) {
            inside = true;
            out += "«…";
        } else if (refusal.compare(k, 2, "»") == 0) {
            inside = false;
        }
        if (!inside)
            out += refusal[k];
    }
    std::size_t could = out.find(" could be ");
    if (could != std::string::npos)
        out = out.substr(0, could + 10) + "…" + out.substr(out.find(':', could));
    std::size_t paren = out.find(" (");
    if (out.starts_with("forms of two currencies") && paren != std::string::npos)
        out = "forms of two currencies";
    return out;
}

struct Tally {
    std::size_t fields = 0, read = 0, refused = 0, missing = 0, wrong_value = 0, wrong_currency = 0;
    std::size_t unshared = 0, unshared_read = 0;  // fields whose forms only one currency writes
    std::size_t decided = 0, decided_read = 0;    // shared forms the default or the locale decides
    std::size_t undecided = 0;                    // shared forms nothing decides: to be refused
    std::map<std::string, std::size_t> causes;
    std::vector<std::string> wrong_examples;

    // expected: the currency the rules give the field ("" : none, to be refused); value: what
    // the writer wrote.
    void add(const monrd::CurrencyReading &r, const std::string &expected, bool shared, double value,
             const std::string &where, const std::string &text)
    {
        ++fields;
        bool unshared_form = !expected.empty() && !shared;
        unshared += unshared_form;
        decided += !expected.empty() && shared;
        undecided += expected.empty();
        if (r.reading.missing == monrd::Missing::empty || r.reading.missing == monrd::Missing::no_number) {
            ++missing;
            return;
        }
        if (!r.reading.has_value()) {
            ++refused;
            ++causes[cause(r.refusal)];
            return;
        }
        bool right_currency = r.currency == expected;
        bool right_value = r.reading.value == value;
        if (right_currency && right_value) {
            ++read;
            unshared_read += unshared_form;
            decided_read += !unshared_form;
            return;
        }
        (right_currency ? wrong_value : wrong_currency) += 1;
        if (wrong_examples.size() < 20)
            wrong_examples.push_back(where + " «" + text + "» read " + r.currency + " " +
                                     std::to_string(r.reading.value) + ", not " +
                                     (expected.empty() ? "(refused)" : expected) + " " + std::to_string(value) +
                                     " (" + r.decided_by + ")");
    }

    void add(const Tally &t)
    {
        fields += t.fields, read += t.read, refused += t.refused, missing += t.missing;
        wrong_value += t.wrong_value, wrong_currency += t.wrong_currency;
        unshared += t.unshared, unshared_read += t.unshared_read;
        decided += t.decided, decided_read += t.decided_read, undecided += t.undecided;
        for (const auto &[c, n] : t.causes)
            causes[c] += n;
        for (const std::string &e : t.wrong_examples)
            if (wrong_examples.size() < 20)
                wrong_examples.push_back(e);
    }

    double unshared_rate() const { return unshared == 0 ? 0 : static_cast<double>(unshared_read) / unshared; }
    double decided_rate() const { return decided == 0 ? 1 : static_cast<double>(decided_read) / decided; }
};

void report(const char *what, const Tally &t, std::size_t causes_shown = 0)
{
    std::printf("%-46s %7zu fields: %7zu read, %6zu refused, %zu missing; %zu wrong values, %zu wrong "
                "currencies; one currency's forms %.2f%% read (%zu of %zu), shared forms decided "
                "%.2f%% read (%zu of %zu), %zu undecided\n",
                what, t.fields, t.read, t.refused, t.missing, t.wrong_value, t.wrong_currency,
                100 * t.unshared_rate(), t.unshared_read, t.unshared, 100 * t.decided_rate(), t.decided_read,
                t.decided, t.undecided);
    std::vector<std::pair<std::size_t, std::string>> causes;
    for (const auto &[c, n] : t.causes)
        causes.emplace_back(n, c);
    std::sort(causes.rbegin(), causes.rend());
    for (std::size_t k = 0; k < causes.size() && k < causes_shown; ++k)
        std::printf("    %7zu refused: %s\n", causes[k].first, causes[k].second.c_str());
    for (const std::string &e : t.wrong_examples)
        std::printf("  wrong: %s\n", e.c_str());
}

// How a field is read: its locale (or none), and the default currency given (or none).
struct Reader {
    bool in_locale;                // in the writer's locale; else in none
    std::string default_currency;  // "=": the writer's
    const char *name;
};

// The currency the rules give a field whose forms are forms, read with this default currency
// and in a locale of this currency (empty: none); shared: the forms are more than one currency's.
std::string expected_currency(const std::vector<std::string> &forms, const std::string &default_currency,
                              const std::string &locale_currency, bool &shared)
{
    std::set<std::string> candidates = common_writers(forms);
    shared = candidates.size() > 1;
    if (forms.empty())
        return default_currency;
    if (candidates.size() == 1)
        return *candidates.begin();
    if (candidates.count(default_currency) != 0)
        return default_currency;
    if (candidates.count(locale_currency) != 0)
        return locale_currency;
    return "";
}

struct Field {
    std::string locale;  // the writer's: "de_DE"
    std::string code;    // the currency written
    double value;
    std::string text;
};

// Reads each field as each reader reads it, into tally (one per reader).
void read_fields(const std::vector<Field> &fields, const std::vector<Reader> &readers, std::vector<Tally> &tallies)
{
    std::map<std::string, monrd::Locale> locales;
    for (const Field &f : fields) {
        std::string name = f.locale + ".UTF-8";
        auto at = locales.find(name);
        if (at == locales.end())
            at = locales.emplace(name, runtime().locale(name)).first;
        for (std::size_t k = 0; k < readers.size(); ++k) {
            const Reader &reader = readers[k];
            const monrd::Locale *locale = reader.in_locale ? &at->second : nullptr;
            monrd::AnyOptions options;
            options.default_currency = reader.default_currency == "=" ? f.code : reader.default_currency;
            monrd::CurrencyReading r = runtime().read_any(f.text, locale, options);
            bool shared = false;
            std::string expected = expected_currency(r.forms, options.default_currency,
                                                     reader.in_locale ? f.code : "", shared);
            // A form of one currency must be the writer's, when the writer's is known.
            if (!shared && !expected.empty() && !r.forms.empty() && expected != f.code)
                expected = "(" + f.code + ", yet the forms say " + expected + ")";
            tallies[k].add(r, expected, shared, f.value, f.locale + " " + reader.name, f.text);
        }
    }
}

std::vector<CurrencyLocale> all_locales() { return currency_locales(MONRD_TEST_CURRENCY_LOCALES); }

locale_t open_glibc_locale(const std::string &name)
{
    std::string path = std::string(MONRD_TEST_LOCALE_DIR) + ":/usr/lib/locale";
    setenv("LOCPATH", path.c_str(), 1);
    locale_t l = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
    unsetenv("LOCPATH");
    return l;
}

// strfmon_l's amounts in every currency locale, "%n" and "%i"; with the symbol it wrote too.
struct StrfmonField {
    Field field;
    std::string symbol;  // as the locale writes it in this form, blanks at its ends removed
    int digits;          // the decimals written
};

// The most decimals any writer gives a currency: its minor units, or more where a glibc locale
// of it writes more.
int most_decimals(const std::string &code)
{
    const monrd::detail::CurrencyFacts *facts = monrd::detail::currency_facts(code);
    return facts == nullptr ? 2 : std::max(facts->minor_units, facts->most_locale_decimals);
}

std::vector<StrfmonField> strfmon_fields(const std::vector<double> &values)
{
    std::vector<StrfmonField> out;
    for (const CurrencyLocale &cl : all_locales()) {
        std::string name = cl.source + ".UTF-8";
        locale_t formatting = open_glibc_locale(name);
        if (formatting == nullptr) {
            ADD_FAILURE() << name;
            continue;
        }
        for (auto [spec, digits_item, symbol_item] : {std::tuple{"%n", __FRAC_DIGITS, __CURRENCY_SYMBOL},
                                                      std::tuple{"%i", __INT_FRAC_DIGITS, __INT_CURR_SYMBOL}}) {
            int digits = *nl_langinfo_l(digits_item, formatting);
            std::string symbol = nl_langinfo_l(symbol_item, formatting);
            while (!symbol.empty() && symbol.back() == ' ')
                symbol.pop_back();
            for (double v : values) {
                char text[128];
                if (strfmon_l(text, sizeof text, formatting, spec, v) <= 0)
                    continue;
                char decimal[64];
                std::snprintf(decimal, sizeof decimal, "%.*f", digits < 0 || digits > 9 ? 2 : digits, v);
                out.push_back({{cl.source, cl.code, std::strtod(decimal, nullptr), text}, symbol, digits});
            }
        }
        freelocale(formatting);
    }
    return out;
}

std::vector<Field> icu_fields(const std::vector<double> &values)
{
    std::vector<Field> out;
    for (const CurrencyLocale &cl : all_locales())
        for (UNumberFormatStyle style : {UNUM_CURRENCY, UNUM_CURRENCY_ISO}) {
            IcuFormatter icu(cl.source, cl.code, style);
            if (!icu.ok())
                continue;
            for (double v : values) {
                Written w = icu.write(v);
                out.push_back({cl.source, cl.code, w.value, w.text});
            }
        }
    return out;
}

// Babel's fields, from babel_amounts.py --print; empty when Babel is not installed.
std::vector<Field> babel_fields()
{
    std::string command = std::string("/usr/bin/python3 ") + MONRD_TEST_SOURCE_DIR +
                          "/tests/api/read_modes/babel_amounts.py --print '" + MONRD_TEST_CURRENCY_LOCALES + "'";
    std::vector<Field> out;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        std::size_t a = s.find('\t'), b = s.find('\t', a + 1), c = s.find('\t', b + 1);
        if (c == std::string::npos)
            continue;
        out.push_back({s.substr(0, a), s.substr(a + 1, b - a - 1), std::strtod(s.substr(b + 1, c - b - 1).c_str(), nullptr),
                       s.substr(c + 1)});
    }
    int status = pclose(pipe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        out.clear();
    return out;
}

// The readers of fields written in their own locale: that locale, none, none with the writer's
// currency as the default ("=").
std::vector<Reader> own_readers()
{
    return {{true, "", "in the writer's locale"},
            {false, "", "with no locale"},
            {false, "=", "with no locale, the default the writer's"}};
}

// Everything read, for the closing counts.
Tally &overall()
{
    static Tally t;
    return t;
}

void check(const char *what, const std::vector<Tally> &tallies, const std::vector<Reader> &readers)
{
    Tally all;
    for (std::size_t k = 0; k < tallies.size(); ++k) {
        std::string name = std::string(what) + ", " + readers[k].name;
        report(name.c_str(), tallies[k]);
        all.add(tallies[k]);
    }
    overall().add(all);
    EXPECT_EQ(all.wrong_value, 0u) << what;
    EXPECT_EQ(all.wrong_currency, 0u) << what;
    EXPECT_GE(all.unshared_rate(), 0.95) << what;
}

void read_StrfmonAmountsInEveryCurrencyLocale()
{
    std::vector<Field> fields;
    for (StrfmonField &f : strfmon_fields(amounts()))
        fields.push_back(f.field);
    ASSERT_GT(fields.size(), 1000u);
    std::vector<Reader> readers = own_readers();
    std::vector<Tally> tallies(readers.size());
    read_fields(fields, readers, tallies);
    check("strfmon_l", tallies, readers);
    // In its own locale the C library's amounts are all read, shared symbols included.
    EXPECT_GE(tallies[0].decided_rate(), 0.99);
    EXPECT_GE(tallies[2].decided_rate(), 0.99);
}

void read_IcuAmountsInEveryCurrencyLocale()
{
    std::vector<Field> fields = icu_fields(amounts());
    ASSERT_GT(fields.size(), 1000u);
    std::vector<Reader> readers = own_readers();
    std::vector<Tally> tallies(readers.size());
    read_fields(fields, readers, tallies);
    check("ICU", tallies, readers);
}

void read_BabelAmountsInEveryCurrencyLocale()
{
    std::vector<Field> fields = babel_fields();
    if (fields.empty()) {
        std::printf("Babel is not installed: its amounts are not read\n");
        return;
    }
    std::vector<Reader> readers = own_readers();
    std::vector<Tally> tallies(readers.size());
    read_fields(fields, readers, tallies);
    check("Babel", tallies, readers);
}

// strfmon_l's amounts with the symbol (or code) replaced by every form of every other currency:
// the field is then of the form's currency, or of none where the form is shared and nothing
// decides.
void read_EveryOtherCurrencysForms()
{
    const std::vector<double> values = {1234.56, -0.5, 1000000, 12};
    std::vector<std::string_view> forms;
    for (const monrd::detail::CurrencyAlias &a : monrd::detail::all_currency_aliases())
        forms.push_back(a.form);
    std::vector<Reader> readers = {{true, "", "in the writer's locale"}, {false, "", "with no locale"}};
    std::vector<Tally> tallies(readers.size());
    std::vector<Field> fields;
    for (const StrfmonField &f : strfmon_fields(values)) {
        std::size_t at = f.symbol.empty() ? std::string::npos : f.field.text.find(f.symbol);
        if (at == std::string::npos)
            continue;
        for (std::string_view form : forms) {
            std::set<std::string> by = common_writers({std::string(form)});
            if (by.count(f.field.code) != 0)
                continue;  // the writer's own
            // Decimals no writer gives the form's currency («JP¥ 12.000» from ar_AE's 12.000) make
            // no field of it: what such a text means is not the writer's amount.
            if (by.size() == 1 && f.digits > most_decimals(*by.begin()))
                continue;
            Field replaced = f.field;
            replaced.text.replace(at, f.symbol.size(), form);
            // The writer's currency is no longer known: the form's, where it is one currency's.
            replaced.code = by.size() == 1 ? *by.begin() : "";
            fields.push_back(replaced);
        }
    }
    ASSERT_GT(fields.size(), 10000u);
    std::map<std::string, monrd::Locale> locales;
    for (const Field &f : fields) {
        std::string name = f.locale + ".UTF-8";
        auto at = locales.find(name);
        if (at == locales.end())
            at = locales.emplace(name, runtime().locale(name)).first;
        std::string writer_currency;
        for (const CurrencyLocale &cl : all_locales())
            if (cl.source == f.locale)
                writer_currency = cl.code;
        for (std::size_t k = 0; k < readers.size(); ++k) {
            const monrd::Locale *locale = readers[k].in_locale ? &at->second : nullptr;
            monrd::CurrencyReading r = runtime().read_any(f.text, locale, {});
            bool shared = false;
            std::string expected = expected_currency(r.forms, "", readers[k].in_locale ? writer_currency : "", shared);
            if (!shared && !f.code.empty() && !expected.empty() && expected != f.code)
                expected = "(" + f.code + ", yet the forms say " + expected + ")";
            tallies[k].add(r, expected, shared, f.value, f.locale + " " + readers[k].name, f.text);
        }
    }
    check("strfmon_l, other currencies' forms", tallies, readers);
}

// Every writer's fields in one column, in no order, read with no locale.
void read_AllInOneColumn()
{
    std::vector<Field> column = icu_fields(amounts());
    for (StrfmonField &f : strfmon_fields(amounts()))
        column.push_back(f.field);
    for (Field &f : babel_fields())
        column.push_back(f);
    std::shuffle(column.begin(), column.end(), std::mt19937_64(20261219));
    std::vector<Reader> readers = {{false, "", "with no locale"}};
    std::vector<Tally> tallies(1);
    read_fields(column, readers, tallies);
    check("one mixed column", tallies, readers);
}

TEST(AnyCurrency, StrfmonAmountsInEveryCurrencyLocale) { read_StrfmonAmountsInEveryCurrencyLocale(); }
TEST(AnyCurrency, IcuAmountsInEveryCurrencyLocale) { read_IcuAmountsInEveryCurrencyLocale(); }
TEST(AnyCurrency, BabelAmountsInEveryCurrencyLocale) { read_BabelAmountsInEveryCurrencyLocale(); }
TEST(AnyCurrency, EveryOtherCurrencysForms) { read_EveryOtherCurrencysForms(); }
TEST(AnyCurrency, AllInOneColumn) { read_AllInOneColumn(); }

// The counts over everything above, and the commonest causes of refusal: 0 wrong values and 0
// wrong currencies, and 95% of the fields whose forms are one currency's read.
TEST(AnyCurrency, CountsOverEverything)
{
    overall() = Tally{};
    read_StrfmonAmountsInEveryCurrencyLocale();
    read_IcuAmountsInEveryCurrencyLocale();
    read_BabelAmountsInEveryCurrencyLocale();
    read_EveryOtherCurrencysForms();
    read_AllInOneColumn();
    const Tally &t = overall();
    report("everything", t, 12);
    EXPECT_EQ(t.wrong_value, 0u);
    EXPECT_EQ(t.wrong_currency, 0u);
    EXPECT_GT(t.unshared, 100000u);
    EXPECT_GE(t.unshared_rate(), 0.95);
}

}  // namespace
