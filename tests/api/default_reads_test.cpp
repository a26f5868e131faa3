// The default read through the C++ API on tests/default_reads.tsv: whatever the overload, with
// no options or with ReadOptions{}, a field reads as "." or its one true value, never the wrong
// number the strict read gives; ReadOptions{Mode::strict} still gives the host's read.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "monrd/monrd.h"
#include "support/default_reads.h"

namespace {

using monrd::test::DefaultRead;

void expect_printed(const monrd::Reading &r, const std::string &printed, const std::string &where)
{
    if (!monrd::test::has_value(printed)) {
        EXPECT_FALSE(r.has_value()) << where << " read " << r.value;
        EXPECT_TRUE(std::isnan(r.value)) << where;
    } else {
        ASSERT_TRUE(r.has_value()) << where;
        EXPECT_EQ(r.value, monrd::test::value_of(printed)) << where;
    }
}

TEST(DefaultReads, EveryOverloadReadsGuarded)
{
    monrd::Runtime runtime;
    const std::vector<DefaultRead> cases = monrd::test::default_reads();
    for (const DefaultRead &c : cases) {
        monrd::InputFormat format = runtime.input_format(c.informat);
        monrd::Locale locale = runtime.locale(c.locale);
        const std::string where = c.where();

        expect_printed(runtime.read(format, c.field, locale), c.guarded, where + ", read()");
        expect_printed(runtime.read(format, c.field, locale, {}), c.guarded, where + ", ReadOptions{}");
        expect_printed(runtime.explain(format, c.field, locale).reading, c.guarded, where + ", explain()");
        const std::string_view one[] = {c.field};
        expect_printed(runtime.read(format, one, locale)[0], c.guarded, where + ", batch");
        monrd::Reading out[1];
        runtime.read(format, one, locale, out);
        expect_printed(out[0], c.guarded, where + ", batch into a span");

        const monrd::ReadOptions strict{monrd::Mode::strict, false};
        expect_printed(runtime.read(format, c.field, locale, strict), c.strict, where + ", strict");
        expect_printed(runtime.read(format, one, locale, strict)[0], c.strict, where + ", strict batch");
        expect_printed(runtime.explain(format, c.field, locale, strict).reading, c.strict,
                       where + ", strict explain()");
    }
}

}  // namespace
