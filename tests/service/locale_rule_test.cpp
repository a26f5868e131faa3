/*
 * Checks which locale name a read uses: the one named, then the caller's fallback, then the
 * environment, and "C" if nothing is set or the mode is automatic. The fixture clears the three
 * variables before each test and puts them back afterwards, so the machine's own settings cannot
 * change the answers.
 */
#include "service/locale_rule.h"

#include <gtest/gtest.h>
#include <stdlib.h>

using monrd::Mode;
using monrd::service::locale_for_read;

namespace {

// The environment for the test's length, as it was afterwards.
class MonetaryEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *name : {"LC_ALL", "LC_MONETARY", "LANG"}) {
            const char *value = getenv(name);
            // The value is copied before unsetenv, which may invalidate getenv's pointer. The flag
            // keeps a variable that was set but empty apart from one that was not set.
            saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
            unsetenv(name);
        }
    }
    void TearDown() override
    {
        for (const auto &s : saved_)
            s.set ? setenv(s.name, s.value.c_str(), 1) : unsetenv(s.name);
    }

private:
    struct Saved {
        const char *name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved_;
};

TEST_F(MonetaryEnvironment, TheNamedLocaleThenTheDoorsThenTheEnvironments)
{
    setenv("LC_MONETARY", "fr_FR.UTF-8", 1);
    EXPECT_EQ(locale_for_read("de_DE.UTF-8", Mode::lenient), "de_DE.UTF-8");
    EXPECT_EQ(locale_for_read("de_DE.UTF-8", Mode::strict, "en_US.UTF-8"), "de_DE.UTF-8");
    EXPECT_EQ(locale_for_read("", Mode::strict, "en_US.UTF-8"), "en_US.UTF-8");
    EXPECT_EQ(locale_for_read("", Mode::lenient), "fr_FR.UTF-8");
    // LC_ALL wins over LC_MONETARY, which is still set to fr_FR here.
    setenv("LC_ALL", "sv_SE.UTF-8", 1);
    EXPECT_EQ(locale_for_read("", Mode::lenient), "sv_SE.UTF-8");
    unsetenv("LC_ALL");
    unsetenv("LC_MONETARY");
    EXPECT_EQ(locale_for_read("", Mode::lenient), "C");
}

TEST_F(MonetaryEnvironment, AnAutomaticReadFollowsNoLocale)
{
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(locale_for_read("ja_JP.UTF-8", Mode::automatic), "C");
    EXPECT_EQ(locale_for_read("", Mode::automatic, "en_US.UTF-8"), "C");
}

}  // namespace
