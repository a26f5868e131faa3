// wzsxglc and the locale store: the fifteen monetary items of real glibc locales, compared with
// what glibc itself says (nl_langinfo_l, and localeconv for the lconv order), a few facts
// written out, the failures, and the records' lasting stability.
#include <gtest/gtest.h>

#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "build_locales.h"
#include "gcb_bytes.h"
#include "host/shown_text.h"
#include "host/host_block.h"

namespace {

using monrd::HostBlock;
using monrd::HostError;

// Every locale the build provides.
const char *const kLocales[] = {MONRD_BUILD_LOCALES};

// Item number to glibc's item, written out here rather than taken from the runtime's list.
struct ItemSpec {
    int item;
    nl_item glibc;
    // True where glibc hands out one raw byte instead of a string. The test then turns that byte
    // into decimal text before comparing, since the records hold text for both kinds.
    bool number;
};
// The numbers run from 155 to 169 without a gap: seven strings (155 to 161), then eight numbers
// (162 to 169). FollowTheLconvOrder counts up from 155 and 162 and does not read this table, so a
// change of numbering has to be made in both places.
const ItemSpec kItems[] = {
    {155, __INT_CURR_SYMBOL, false},  {156, __CURRENCY_SYMBOL, false},
    {157, __MON_DECIMAL_POINT, false}, {158, __MON_THOUSANDS_SEP, false},
    {159, __MON_GROUPING, false},     {160, __POSITIVE_SIGN, false},
    {161, __NEGATIVE_SIGN, false},    {162, __INT_FRAC_DIGITS, true},
    {163, __FRAC_DIGITS, true},       {164, __P_CS_PRECEDES, true},
    {165, __P_SEP_BY_SPACE, true},    {166, __N_CS_PRECEDES, true},
    {167, __N_SEP_BY_SPACE, true},    {168, __P_SIGN_POSN, true},
    {169, __N_SIGN_POSN, true},
};

// glibc's own copy of a build locale, opened with LOCPATH pointing at the build's directory
// (set only for this load, so that the runtime's own search is not helped by it).
class GlibcLocale {
public:
    // Throws when glibc cannot load the locale, which ends the test before a null locale_t can
    // reach nl_langinfo_l or uselocale. The destructor does not run in that case, and there is
    // nothing to free.
    explicit GlibcLocale(const std::string &name)
    {
        setenv("LOCPATH", MONRD_TEST_LOCALE_DIR, 1);
        locale_ = newlocale(LC_ALL_MASK, name.c_str(), locale_t{});
        // Comes before the check so that the throwing path leaves no LOCPATH behind either. The
        // variable is removed, not put back to an earlier value, so a test that needs its own
        // LOCPATH has to set it after building this object.
        unsetenv("LOCPATH");
        if (locale_ == locale_t{})
            throw std::runtime_error("glibc cannot open " + name);
    }
    // The locale must not be the thread's current one at this point. FollowTheLconvOrder switches
    // back with uselocale before its object goes out of scope.
    ~GlibcLocale() { freelocale(locale_); }
    // The object owns its locale_t; a copy would free the same locale twice.
    GlibcLocale(const GlibcLocale &) = delete;
    GlibcLocale &operator=(const GlibcLocale &) = delete;
    locale_t get() const { return locale_; }

private:
    locale_t locale_ = locale_t{};
};

std::string record_text(const lcitem *record)
{
    // The text is taken by its length and not up to a NUL, so a wrong length shows up as a wrong
    // string in the comparisons. The record must not be null.
    return std::string(record->text, static_cast<std::size_t>(record->length));
}

const lcitem *query(HostBlock &host, std::uint64_t locale, int item)
{
    const lcitem *record = nullptr;
    // A nonzero result is recorded as a failure without ending the test, because gtest's ASSERT
    // macros cannot be used in a function that returns a value. The pointer starts as null, so a
    // call that fails and leaves its output alone makes this return null.
    EXPECT_EQ(monrd::test::wzsxglc_of(host)(locale, item, &record), 0) << "item " << item;
    return record;
}

std::string item(HostBlock &host, const char *locale, int number)
{
    const lcitem *record = query(host, monrd::open_locale(locale), number);
    // The marker keeps a missing record apart from an item whose text is empty, such as item 157
    // of the C locale.
    return record != nullptr ? record_text(record) : "<none>";
}

class runtime_locale_items : public ::testing::TestWithParam<const char *> {};

TEST_P(runtime_locale_items, AreWhatGlibcSays)
{
    const char *name = GetParam();
    HostBlock host;
    std::uint64_t handle = monrd::open_locale(name);
    GlibcLocale glibc(name);
    for (const ItemSpec &spec : kItems) {
        const lcitem *record = query(host, handle, spec.item);
        // Has to be an ASSERT: the lines below read through the record.
        ASSERT_NE(record, nullptr);
        // For the numeric items this points at a single byte holding the value itself, not at
        // digits. Two fraction digits are the byte 2, which becomes the text "2" below; an
        // unspecified value is the byte 0xFF, which becomes CHAR_MAX and then "127" where char is
        // signed.
        const char *value = nl_langinfo_l(spec.glibc, glibc.get());
        // glibc keeps "unspecified" as -1; the records say CHAR_MAX, as localeconv does
        int number = static_cast<unsigned char>(value[0]) == 0xFF ? CHAR_MAX : value[0];
        std::string expected = spec.number ? std::to_string(number) : value;
        EXPECT_EQ(record_text(record), expected) << name << " item " << spec.item;
        // strlen stops at the first NUL, so this catches a terminator that comes before or after
        // the stated length, which the comparison by length alone could miss.
        EXPECT_EQ(record->length, static_cast<std::int32_t>(std::strlen(record->text)))
            << name << " item " << spec.item << ": the length and the NUL disagree";
    }
}

// The items in the order of the POSIX lconv record, as localeconv gives it.
TEST_P(runtime_locale_items, FollowTheLconvOrder)
{
    const char *name = GetParam();
    HostBlock host;
    std::uint64_t handle = monrd::open_locale(name);
    GlibcLocale glibc(name);
    // localeconv has no variant that takes a locale, so the glibc locale is made current, for this
    // thread alone, while its values are read.
    locale_t previous = uselocale(glibc.get());
    const lconv *lc = localeconv();
    // Copied into strings while the locale is current, because the lconv and what it points at
    // belong to glibc and may change with a later localeconv or locale switch.
    const std::string texts[] = {lc->int_curr_symbol, lc->currency_symbol, lc->mon_decimal_point,
                                 lc->mon_thousands_sep, lc->mon_grouping, lc->positive_sign,
                                 lc->negative_sign};
    const char numbers[] = {lc->int_frac_digits, lc->frac_digits, lc->p_cs_precedes,
                            lc->p_sep_by_space, lc->n_cs_precedes, lc->n_sep_by_space,
                            lc->p_sign_posn, lc->n_sign_posn};
    // Back to the former locale before the runtime is queried, so that its answers cannot come
    // from the thread's current locale, and before the GlibcLocale is freed.
    uselocale(previous);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(record_text(query(host, handle, 155 + i)), texts[i]) << name << " item " << 155 + i;
    // localeconv already gives CHAR_MAX for an unspecified number, so no mapping from 0xFF is
    // needed here. Index 0 is item 162 and index 7 is item 169.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(record_text(query(host, handle, 162 + i)), std::to_string(static_cast<int>(numbers[i])))
            << name << " item " << 162 + i;
}

INSTANTIATE_TEST_SUITE_P(BuildLocales, runtime_locale_items, ::testing::ValuesIn(kLocales),
                         [](const auto &param_info) {
                             // gtest accepts only letters, digits and underscores in these names,
                             // so "de_DE.ISO-8859-15" becomes "de_DE_ISO_8859_15". The results
                             // must also be unique: two locales that differ in punctuation alone
                             // would clash.
                             std::string n = param_info.param;
                             for (char &c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

TEST(runtime_locale_facts, AFewValuesWrittenOut)
{
    HostBlock host;
    // The fourth character of the international symbol is the separator between symbol and amount,
    // so the trailing space belongs to the value.
    EXPECT_EQ(item(host, "en_US.UTF-8", 155), "USD ");
    EXPECT_EQ(item(host, "en_US.UTF-8", 156), "$");
    EXPECT_EQ(item(host, "en_US.UTF-8", 157), ".");
    EXPECT_EQ(item(host, "en_US.UTF-8", 158), ",");
    EXPECT_EQ(item(host, "en_US.UTF-8", 161), "-");
    EXPECT_EQ(item(host, "en_US.UTF-8", 163), "2");
    EXPECT_EQ(item(host, "en_US.UTF-8", 169), "1");
    EXPECT_EQ(item(host, "de_DE.UTF-8", 155), "EUR ");
    EXPECT_EQ(item(host, "de_DE.UTF-8", 156), "\xE2\x82\xAC");  // the euro sign in UTF-8
    EXPECT_EQ(item(host, "de_DE.UTF-8", 157), ",");
    EXPECT_EQ(item(host, "de_DE.UTF-8", 158), ".");
    EXPECT_EQ(item(host, "fr_FR.UTF-8", 157), ",");
    EXPECT_EQ(item(host, "fr_FR.UTF-8", 158), "\xE2\x80\xAF");  // U+202F narrow no-break space
    EXPECT_EQ(item(host, "de_CH.UTF-8", 155), "CHF ");
    EXPECT_EQ(item(host, "de_CH.UTF-8", 158), "\xE2\x80\x99");  // U+2019 right single quote
    EXPECT_EQ(item(host, "ja_JP.UTF-8", 155), "JPY ");
    EXPECT_EQ(item(host, "ja_JP.UTF-8", 163), "0");
    // the single-byte locale has the euro sign in its own charset
    EXPECT_EQ(item(host, "de_DE.ISO-8859-15", 156), "\xA4");
    EXPECT_EQ(monrd::locale_codeset(monrd::open_locale("de_DE.ISO-8859-15")), "ISO-8859-15");
    EXPECT_EQ(monrd::locale_codeset(monrd::open_locale("fr_FR.UTF-8")), "UTF-8");
}

TEST(runtime_locale_facts, UnspecifiedNumbersAreCharMax)
{
    // the C locale leaves every monetary number unspecified
    HostBlock host;
    EXPECT_EQ(item(host, "C", 162), std::to_string(CHAR_MAX));
    // Written as digits where the line above uses CHAR_MAX, which pins the text itself and holds
    // only where char is signed.
    EXPECT_EQ(item(host, "C", 169), "127");
    EXPECT_EQ(item(host, "C", 157), "");
}

TEST(runtime_locale_failures, UnknownItemOrHandleLeavesTheOutputAlone)
{
    HostBlock host;
    std::uint64_t handle = monrd::open_locale("en_US.UTF-8");
    // Its address serves as a mark: if the output pointer still equals it after a failed call,
    // nothing was written there.
    const lcitem sentinel{};
    // 154 and 170 are the direct neighbours of the valid range 155 to 169; the others cover zero,
    // small numbers and both ends of int.
    for (int bad_item : {154, 170, 0, -1, 1, INT_MIN, INT_MAX}) {
        const lcitem *out = &sentinel;
        EXPECT_NE(monrd::test::wzsxglc_of(host)(handle, bad_item, &out), 0) << bad_item;
        EXPECT_EQ(out, &sentinel) << bad_item;
    }
    // 0 and 257 lie just outside the handle range of 1 to 256. 255 and 256 lie inside it and are
    // refused because no locale has been given them, so this counts on the process having opened
    // far fewer locales than that.
    for (std::uint64_t bad_handle : {UINT64_C(0), UINT64_C(255), UINT64_C(256), UINT64_C(257),
                                     UINT64_C(1) << 32, UINT64_MAX}) {
        const lcitem *out = &sentinel;
        EXPECT_NE(monrd::test::wzsxglc_of(host)(bad_handle, 157, &out), 0) << bad_handle;
        EXPECT_EQ(out, &sentinel) << bad_handle;
    }
    // These two report a bad handle by throwing, while wzsxglc reports it through its return
    // value.
    EXPECT_THROW(monrd::locale_name(0), HostError);
    EXPECT_THROW(monrd::locale_codeset(UINT64_MAX), HostError);
}

TEST(runtime_locale_failures, ALocaleNobodyHasIsAnErrorNamingIt)
{
    try {
        monrd::open_locale("xx_NOWHERE.UTF-8");
        FAIL() << "opened a locale that does not exist";
    } catch (const HostError &e) {
        std::string message = e.what();
        EXPECT_NE(message.find("xx_NOWHERE.UTF-8"), std::string::npos) << message;
        // The message has to give the searched directory as well as the name, so that a user can
        // see where the locale was looked for.
        EXPECT_NE(message.find(monrd::locale_directory()), std::string::npos) << message;
    }
}

TEST(runtime_locale_failures, NamesThatCouldSteerThePathAreRefused)
{
    for (const char *bad : {"", "../etc", "fr_FR/../../x", "/etc/passwd", ".hidden", "..",
                            "de DE", "de_DE.UTF-8\n", "a;b", "fr_FR.UTF-8%00"}) {
        try {
            monrd::open_locale(bad);
            // Does not leave the loop, so one accepted name does not hide the results for the
            // rest.
            ADD_FAILURE() << "accepted «" << bad << "»";
        } catch (const HostError &e) {
            // Named as it can stand in one line: "de_DE.UTF-8\x0A".
            EXPECT_NE(std::string(e.what()).find("\"" + monrd::shown_text(bad) + "\""), std::string::npos)
                << e.what();
        }
    }
    // Made of plain letters, so the characters give no reason for refusal. Only the exception type
    // is checked, not its wording.
    EXPECT_THROW(monrd::open_locale(std::string(300, 'a')), HostError);
}

TEST(runtime_locale_store, HandlesAreInternedAndSmall)
{
    std::uint64_t a = monrd::open_locale("de_DE.UTF-8");
    std::uint64_t b = monrd::open_locale("de_DE.UTF-8");
    std::uint64_t c = monrd::open_locale("fr_FR.UTF-8");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Zero is never a valid handle, which lets TheEnvironmentChoosesIt use it for "not opened".
    EXPECT_GE(a, 1u);
    EXPECT_LE(a, 256u);
    EXPECT_EQ(monrd::locale_name(a), "de_DE.UTF-8");
    EXPECT_EQ(monrd::locale_name(c), "fr_FR.UTF-8");
}

TEST(runtime_locale_store, RecordsStayTheSameOnEveryQuery)
{
    HostBlock host;
    std::uint64_t handle = monrd::open_locale("fr_FR.UTF-8");
    std::vector<const lcitem *> first;
    std::vector<std::string> bytes;
    for (int i = 155; i <= 169; ++i) {
        first.push_back(query(host, handle, i));
        // The bytes are copied as well as the pointers, since a record rewritten in place would
        // keep its address and pass a check of pointers alone.
        bytes.push_back(record_text(first.back()));
    }
    // other locales opened in between change nothing
    monrd::open_locale("ja_JP.UTF-8");
    monrd::open_locale("he_IL.UTF-8");
    {
        HostBlock other;  // nor does another HostBlock, nor its end
        // Index 3 is item 158, as the list starts at 155. Equal pointers show that the records
        // belong to the store and not to the HostBlock that was asked.
        EXPECT_EQ(query(other, handle, 158), first[3]);
    }
    for (int i = 155; i <= 169; ++i) {
        const lcitem *again = query(host, handle, i);
        EXPECT_EQ(again, first[static_cast<std::size_t>(i - 155)]) << "item " << i;
        EXPECT_EQ(record_text(again), bytes[static_cast<std::size_t>(i - 155)]) << "item " << i;
    }
}

TEST(runtime_locale_store, ManyThreadsSeeTheSameRecords)
{
    HostBlock host;
    std::vector<std::uint64_t> handles;
    for (const char *name : {"en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "de_CH.UTF-8", "ja_JP.UTF-8"})
        handles.push_back(monrd::open_locale(name));
    // One flat list, fifteen records per handle in the order of handles: item 158 of fr_FR, the
    // third handle, is at 2 * 15 + 3 = 33. The threads walk it with the same two loops, so both
    // orders must stay alike.
    std::vector<const lcitem *> expected;
    for (std::uint64_t h : handles)
        for (int i = 155; i <= 169; ++i)
            expected.push_back(query(host, h, i));

    auto wzsxglc = monrd::test::wzsxglc_of(host);
    // One slot per thread, so the counters need no lock. The threads only count, and the main
    // thread reports after the joins.
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        // The index is captured by value because the loop goes on changing it; the rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 2000; ++round) {
                std::size_t k = 0;
                for (std::uint64_t h : handles) {
                    for (int i = 155; i <= 169; ++i, ++k) {
                        const lcitem *out = nullptr;
                        // The order matters: a failed call or a differing pointer ends the
                        // condition before the record is read.
                        if (wzsxglc(h, i, &out) != 0 || out != expected[k] ||
                            out->length != expected[k]->length)
                            ++mismatches[t];
                    }
                }
                // opening (an interned name) may run alongside the reads
                if (round % 500 == 0 && monrd::open_locale("de_DE.UTF-8") != handles[1])
                    ++mismatches[t];
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    for (std::size_t t = 0; t < mismatches.size(); ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(runtime_locale_store, ThreadsOpeningOneNameGetOneHandle)
{
    std::vector<std::uint64_t> got(8, 0);
    std::vector<std::thread> threads;
    // Each thread writes its own element, and the vector is never resized while they run. An
    // exception from open_locale would leave the thread uncaught and end the whole process.
    for (std::size_t t = 0; t < got.size(); ++t)
        threads.emplace_back([&, t] { got[t] = monrd::open_locale("ko_KR.UTF-8"); });
    for (auto &thread : threads)
        thread.join();
    for (std::uint64_t h : got)
        EXPECT_EQ(h, got[0]);
}

// MONRD_LOCALE_PATH points the search elsewhere: a directory whose own name holds "_" and ".",
// with a locale under a name that no other test opens (the store is process-wide), or a list.
TEST(runtime_locale_directory, TheEnvironmentChoosesIt)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("monrd_env.test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The link gives the fr_FR data a new name, so the separator expected from xx_ENV below is the
    // one of fr_FR.
    fs::create_directory_symlink(fs::path(MONRD_TEST_LOCALE_DIR) / "fr_FR.UTF-8", dir / "xx_ENV.UTF-8");

    EXPECT_EQ(monrd::locale_directory(), fs::path(MONRD_TEST_LOCALE_DIR).lexically_normal().string());
    ASSERT_EQ(setenv("MONRD_LOCALE_PATH", dir.c_str(), 1), 0);
    EXPECT_EQ(monrd::locale_directory(), dir.string());
    HostBlock host;
    // Stays 0 if the open throws, and the query is then skipped.
    std::uint64_t handle = 0;
    EXPECT_NO_THROW(handle = monrd::open_locale("xx_ENV.UTF-8"));
    if (handle != 0) {
        EXPECT_EQ(record_text(query(host, handle, 158)), "\xE2\x80\xAF");
    }

    // a build locale is not found where the setting points instead
    try {
        monrd::open_locale("xx_ENV2.UTF-8");
        ADD_FAILURE() << "opened a locale that is nowhere";
    } catch (const HostError &e) {
        EXPECT_NE(std::string(e.what()).find(dir.string()), std::string::npos) << e.what();
    }
    // a list of folders, searched in order; empty entries and trailing "/" are dropped
    std::string list = "/nonexistent/monrd::" + dir.string() + "/";
    ASSERT_EQ(setenv("MONRD_LOCALE_PATH", list.c_str(), 1), 0);
    // From "/nonexistent/monrd::DIR/" the empty middle entry and the last slash go, leaving
    // "/nonexistent/monrd:DIR". The folder that does not exist stays in the list and must not stop
    // the search from reaching the second one.
    EXPECT_EQ(monrd::locale_directory(), "/nonexistent/monrd:" + dir.string());
    // A fresh name, because xx_ENV is already in the store and could be answered without a search.
    // Its data is that of de_CH, so item 158 must now be U+2019.
    fs::create_directory_symlink(fs::path(MONRD_TEST_LOCALE_DIR) / "de_CH.UTF-8", dir / "xx_ENV4.UTF-8");
    EXPECT_NO_THROW(handle = monrd::open_locale("xx_ENV4.UTF-8"));
    if (handle != 0) {
        EXPECT_EQ(record_text(query(host, handle, 158)), "\xE2\x80\x99");
    }
    // The variable is process-wide, and tests that run later need the build's directory again.
    unsetenv("MONRD_LOCALE_PATH");
    // Removes the links themselves and does not follow them, so the build's locales stay.
    fs::remove_all(dir);
}

// The search sets LOCPATH for one load only: the environment is as it was, set or not.
TEST(runtime_locale_directory, LocpathIsPutBack)
{
    unsetenv("LOCPATH");
    EXPECT_NO_THROW(monrd::open_locale("fi_FI.UTF-8"));
    // The failing load is tried too, as it leaves the search by another path that must also
    // restore the variable.
    EXPECT_THROW(monrd::open_locale("xx_LOCPATH1.UTF-8"), HostError);
    EXPECT_EQ(getenv("LOCPATH"), nullptr);

    ASSERT_EQ(setenv("LOCPATH", "/nonexistent/monrd", 1), 0);
    // A different name from the first half, since one already in the store could be returned
    // without any load.
    EXPECT_NO_THROW(monrd::open_locale("da_DK.UTF-8"));  // the build's, though LOCPATH says otherwise
    EXPECT_THROW(monrd::open_locale("xx_LOCPATH2.UTF-8"), HostError);
    ASSERT_NE(getenv("LOCPATH"), nullptr);
    EXPECT_STREQ(getenv("LOCPATH"), "/nonexistent/monrd");
    unsetenv("LOCPATH");
}

}  // namespace
