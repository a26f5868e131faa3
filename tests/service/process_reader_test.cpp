/*
 * Checks the reader shared by the whole process: a format or locale is opened on first request and
 * the same object is returned afterwards, to other threads as well. Entries are compared by
 * address, since an equal copy would not show that they are kept.
 */
#include "service/process_reader.h"

#include "build_reader.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using monrd::service::ProcessReader;

namespace {

ProcessReader &reader() { return monrd::test::build_reader(); }

TEST(ProcessReader, ANameIsOpenedOnceAndKept)
{
    ProcessReader &r = reader();
    const monrd::InputFormat &eur = r.input_format("NLMNLEUR");
    EXPECT_EQ(&eur, &r.input_format("NLMNLEUR"));
    EXPECT_NE(&eur, &r.input_format("NLMNLEUR12.2"));
    EXPECT_EQ(r.input_format("NLMNLEUR12.2").width(), 12);
    const monrd::Locale &de = r.locale("de_DE.UTF-8");
    EXPECT_EQ(&de, &r.locale("de_DE.UTF-8"));
    EXPECT_DOUBLE_EQ(r.runtime().read(eur, "1.234,56 €", de).value, 1234.56);
}

TEST(ProcessReader, SettingsComeBeforeTheRuntimeAndFailuresAreTheAPIs)
{
    ProcessReader &r = reader();
    // Makes sure the runtime exists, whatever ran before, because only then is configure refused.
    r.runtime();
    EXPECT_THROW(r.configure({}), monrd::Error);
    EXPECT_THROW(r.input_format("NLMNLXXX"), monrd::UnknownInputFormat);
    EXPECT_THROW(r.locale("xx_YY.NOPE"), monrd::Error);
}

TEST(ProcessReader, ThreadsThatAskAtOnceGetTheSameEntries)
{
    ProcessReader &r = reader();
    constexpr int kThreads = 8;
    // Sized beforehand, so each thread writes only its own element and no lock is needed.
    std::vector<const monrd::InputFormat *> formats(kThreads);
    std::vector<const monrd::Locale *> locales(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            formats[i] = &r.input_format("NLMNIUSD15.");
            locales[i] = &r.locale("en_US.UTF-8");
        });
    // The results may be read only after every thread has ended.
    for (auto &t : threads)
        t.join();
    for (int i = 1; i < kThreads; ++i) {
        EXPECT_EQ(formats[i], formats[0]);
        EXPECT_EQ(locales[i], locales[0]);
    }
}

}  // namespace
