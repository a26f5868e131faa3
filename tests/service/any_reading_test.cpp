/*
 * Checks reads in which the field itself, the locale or a default currency decides the currency.
 * It follows a request from its texts (locale name, settings, default currency) to a kept AnyRead,
 * on to the reading that gives, and to the steps that explain it. The tests share the one reader
 * of the process, so runtime() has to configure it before any_read is first used. Explaining needs
 * the same field, locale and options as the read itself. The last test checks how thrown
 * exceptions become plain records.
 */
#include "service/any_reading.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "service/caught.h"
#include "service/read_settings.h"

using namespace monrd::service;

namespace {

// Settings are refused once the runtime exists, so they are given only if it has not been made
// yet. That lets each test call this first, whether it runs alone or after others.
const monrd::Runtime &runtime()
{
    ProcessReader &r = ProcessReader::instance();
    if (!r.runtime_made()) {
        monrd::Options options;
        options.module_path = MONRD_TEST_MODULE_DIR;
        options.locale_path = MONRD_TEST_LOCALE_DIR;
        r.configure(options);
    }
    return r.runtime();
}

// Joins the stage names with commas, so that one comparison checks which steps there are and their
// order.
std::string stages(const std::vector<ExplanationStep> &steps)
{
    std::string s;
    for (const auto &step : steps)
        s += (s.empty() ? "" : ",") + std::string(step.stage);
    return s;
}

TEST(AnyReading, TheLocaleNamedElseNoneNeverTheEnvironments)
{
    // Set to a real locale on purpose: if an empty name fell back to the environment, the answer
    // would be "en_US.UTF-8" instead of "".
    setenv("LC_MONETARY", "en_US.UTF-8", 1);
    EXPECT_EQ(locale_for_any("en_AU.UTF-8", monrd::Mode::lenient), "en_AU.UTF-8");
    EXPECT_EQ(locale_for_any("", monrd::Mode::lenient), "");
    EXPECT_EQ(locale_for_any("en_AU.UTF-8", monrd::Mode::automatic), "");
    unsetenv("LC_MONETARY");
}

TEST(AnyReading, SettingsAndTheDefaultCurrency)
{
    const monrd::Runtime &rt = runtime();
    monrd::AnyOptions o = parse_any_options(rt, "Auto, bank_markers", "eur");
    EXPECT_EQ(o.read.mode, monrd::Mode::automatic);
    EXPECT_TRUE(o.read.bank_markers);
    EXPECT_EQ(o.default_currency, "EUR");
    EXPECT_EQ(parse_any_options(rt, "", "").default_currency, "");
    EXPECT_EQ(parse_any_options(rt, "", "").read.mode, monrd::Mode::lenient);

    struct Bad {
        const char *settings, *currency, *message_start;
    };
    // Strict is refused because it is not a guarded mode. The bytes 01 and FF are shown as
    // question marks, so the message stays printable.
    for (const Bad &b : {Bad{"strict", "", "a read of any currency is guarded"},
                         Bad{"", "XYZ", "unknown default currency \"XYZ\" (the currencies are AED, "},
                         Bad{"", "EURO", "unknown default currency \"EURO\""},
                         Bad{"", "\x01\xFF", "unknown default currency \"??\""},
                         Bad{"fuzzy", "", "unknown read option \"fuzzy\""}}) {
        try {
            parse_any_options(rt, b.settings, b.currency);
            ADD_FAILURE() << b.settings << " " << b.currency << ": taken";
        } catch (const monrd::Error &e) {
            // rfind with position 0 can match only at the very start, so this tests for a prefix
            // and leaves the rest of the message free.
            EXPECT_EQ(std::string(e.what()).rfind(b.message_start, 0), 0u) << e.what();
        }
    }
}

TEST(AnyReading, OneEntryPerMeaningWhateverTheSpelling)
{
    runtime();
    // Entries are compared by address. Case and spaces around a word make no difference, and empty
    // settings mean lenient, so the next two calls find this entry; another currency gets its own.
    const AnyRead &a = any_read("", "lenient", "eur");
    EXPECT_EQ(&a, &any_read("", " Lenient ", "EUR"));
    EXPECT_EQ(&a, &any_read("", "", "Eur"));
    EXPECT_NE(&a, &any_read("", "", "USD"));
    EXPECT_EQ(a.locale, nullptr);
    const AnyRead &au = any_read("en_AU.UTF-8", "", "");
    ASSERT_NE(au.locale, nullptr);
    EXPECT_EQ(au.locale->name(), "en_AU.UTF-8");
    // An automatic read consults no locale, whatever is named.
    EXPECT_EQ(any_read("en_AU.UTF-8", "auto", "").locale, nullptr);
    // A trailing comma adds nothing to the meaning.
    EXPECT_EQ(&kept_read_settings("lenient"), &kept_read_settings("LENIENT,"));
    EXPECT_THROW(any_read("", "strict", ""), monrd::Error);
}

TEST(AnyReading, StepsSayWhichFormsWereFoundAndWhy)
{
    runtime();
    const AnyRead &au = any_read("en_AU.UTF-8", "", "");
    // With a locale that decides "$", the currency is step 3 and the input format step 4.
    std::vector<ExplanationStep> decided = any_explanation_steps("$5.00", au.read("$5.00"), au.locale, au.options);
    EXPECT_EQ(stages(decided), "field,locale,form,currency,input format,result");
    EXPECT_EQ(decided[2].content, "$");
    EXPECT_TRUE(decided[2].content_is_bytes);
    EXPECT_EQ(decided[3].item.rfind("AUD (", 0), 0u) << decided[3].item;
    EXPECT_EQ(decided[4].item, "NLMNLAUD");
    EXPECT_EQ(decided.back().content, "5");

    const AnyRead &none = any_read("", "", "");
    // Without a locale, "$" stays open: a candidates step comes in at index 3, the currency moves
    // to 4, and no input format follows because none was chosen.
    std::vector<ExplanationStep> refused = any_explanation_steps("$5.00", none.read("$5.00"), none.locale, none.options);
    EXPECT_EQ(stages(refused), "field,locale,form,candidates,currency,result");
    EXPECT_NE(refused[3].item.find("USD"), std::string::npos);
    EXPECT_EQ(refused[4].item.rfind("none chosen: ", 0), 0u) << refused[4].item;
    EXPECT_EQ(refused.back().item.rfind("refused (", 0), 0u);

    const AnyRead &usd = any_read("", "", "USD");
    // The default currency adds a step at index 2, which moves the form to 3. The bare "12" has no
    // form, so the default decides.
    std::vector<ExplanationStep> plain = any_explanation_steps("12", usd.read("12"), usd.locale, usd.options);
    EXPECT_EQ(stages(plain), "field,locale,default currency,form,currency,input format,result");
    EXPECT_EQ(plain[3].item, "none found in the field");
}

TEST(AnyReading, TheCurrencyGoesWithAValueNeverAlone)
{
    runtime();
    const AnyRead &usd = any_read("", "", "USD");
    // All three fields name USD, which is also the default, yet it is shown only for the one that
    // has a value.
    EXPECT_EQ(shown_currency(usd.read("USD 5")), "USD");
    EXPECT_EQ(shown_currency(usd.read("USD")), "");
    EXPECT_EQ(shown_currency(usd.read("USD x")), "");
}

TEST(Caught, EveryFailureAsARecordWithItsMessage)
{
    EXPECT_FALSE(caught([] {}));
    EXPECT_EQ(caught([] { throw monrd::UnknownInputFormat("unknown input format \"X\"", {}); }).kind,
              Caught::unknown_input_format);
    Caught error = caught([] { throw monrd::Error("no such locale"); });
    EXPECT_EQ(error.kind, Caught::error);
    EXPECT_STREQ(error.message, "no such locale");
    EXPECT_EQ(caught([] { throw std::bad_alloc(); }).kind, Caught::out_of_memory);
    // An int is no std::exception and has no message to take, so it counts as internal.
    EXPECT_EQ(caught([] { throw 1; }).kind, Caught::internal);
    // 5000 characters are cut to fill the array, less one byte for the terminating zero.
    Caught long_one = caught([] { throw monrd::Error(std::string(5000, 'x')); });
    EXPECT_EQ(std::string(long_one.message).size(), sizeof long_one.message - 1);
}

}  // namespace
