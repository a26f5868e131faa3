// The symbol an explanation reports is the one the read strips, for every input format of both
// modules, in UTF-8 and in a single-byte encoding: a field written with the reported symbol reads
// as the amount, and the same field with any one byte of the symbol changed does not.
#include <gtest/gtest.h>

#include <string>

#include "monrd/monrd.h"
#include "support/local_symbols.h"

namespace {

using monrd::test::kLocalSymbols;
using monrd::test::LocalSymbol;

constexpr const char *kEncodings[] = {"UTF-8", "ISO-8859-15"};
constexpr const char *kAmount = "1234.56";
// What the modules strip shows in the host's own read of the text as it stands.
const monrd::ReadOptions kStrict{monrd::Mode::strict, false};

struct Format {
    std::string name;
    std::string symbol;  // what it must strip in the encoding
};

std::vector<Format> every_format(const char *encoding)
{
    std::vector<Format> formats;
    for (const LocalSymbol &s : kLocalSymbols)
        formats.push_back({std::string("NLMNL") + s.code, monrd::test::stripped_in(s, encoding)});
    for (const LocalSymbol &s : kLocalSymbols)
        formats.push_back({std::string("NLMNI") + s.code, s.code});
    return formats;
}

class ExplainedSymbol : public testing::TestWithParam<const char *> {
protected:
    monrd::Runtime runtime;
    monrd::Locale us = runtime.locale("en_US.UTF-8");  // plain ASCII conventions: "." and ","
};

TEST_P(ExplainedSymbol, IsWhatTheReadStrips)
{
    runtime.set_encoding(GetParam());
    for (const Format &f : every_format(GetParam())) {
        SCOPED_TRACE(f.name + " in " + GetParam());
        monrd::InputFormat format = runtime.input_format(f.name);

        // The field holds the symbol: the explanation finds it and says it was stripped.
        monrd::Explanation e = runtime.explain(format, f.symbol + kAmount, us, kStrict);
        ASSERT_TRUE(e.symbol_known);
        EXPECT_EQ(e.symbol, f.symbol);
        EXPECT_TRUE(e.symbol_stripped);
        EXPECT_EQ(e.reading.value, 1234.56);

        // The reported symbol and the read agree: written before the amount it is stripped...
        EXPECT_EQ(runtime.read(format, e.symbol + kAmount, us, kStrict).value, 1234.56);
        // ...and a symbol with any one byte changed is not.
        for (std::size_t i = 0; i < e.symbol.size(); ++i) {
            std::string wrong = e.symbol;
            wrong[i] = wrong[i] == 'x' ? 'y' : 'x';
            monrd::Reading r = runtime.read(format, wrong + kAmount, us, kStrict);
            EXPECT_FALSE(r.has_value()) << "byte " << i << " changed: " << r.value;
        }
    }
}

TEST_P(ExplainedSymbol, IsKnownWithoutTheFieldWhenTheReadShowsIt)
{
    // A field without the symbol: the code and the transcoder's bytes are all there is to go by.
    // Whatever is reported must be the symbol; the code forms are always found.
    runtime.set_encoding(GetParam());
    for (const Format &f : every_format(GetParam())) {
        SCOPED_TRACE(f.name + " in " + GetParam());
        monrd::Explanation e = runtime.explain(runtime.input_format(f.name), kAmount, us, kStrict);
        EXPECT_FALSE(e.symbol_stripped);
        if (f.name.rfind("NLMNI", 0) == 0) {
            EXPECT_TRUE(e.symbol_known);
        }
        if (e.symbol_known) {
            EXPECT_EQ(e.symbol, f.symbol);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, ExplainedSymbol, testing::ValuesIn(kEncodings),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param) == "UTF-8" ? "Utf8" : "Iso8859_15";
                         });

TEST(ExplainedSymbol, TranscoderCallsAreTheSymbolsCharacters)
{
    // Every character of a local symbol outside ASCII is asked of the host's encoding, in order.
    monrd::Runtime runtime;
    monrd::Locale us = runtime.locale("en_US.UTF-8");
    monrd::Explanation rub = runtime.explain(runtime.input_format("NLMNLRUB"), "руб12", us, kStrict);
    ASSERT_EQ(rub.transcoder_calls.size(), 3u);
    const std::uint16_t expected[] = {0x0440, 0x0443, 0x0431};
    std::string joined;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rub.transcoder_calls[i].code_point, expected[i]);
        EXPECT_EQ(rub.transcoder_calls[i].status, 0);
        joined += rub.transcoder_calls[i].bytes;
    }
    EXPECT_EQ(joined, "руб");
    EXPECT_EQ(rub.symbol, "руб");

    // The transcoder's bytes are not the whole symbol: a plain byte between two characters
    // («ש"ח») is only seen in what the read strips.
    monrd::Explanation ils = runtime.explain(runtime.input_format("NLMNLILS"), "ש\"ח12", us, kStrict);
    ASSERT_EQ(ils.transcoder_calls.size(), 2u);
    EXPECT_EQ(ils.transcoder_calls[0].bytes + ils.transcoder_calls[1].bytes, "שח");
    EXPECT_EQ(ils.symbol, "ש\"ח");
    EXPECT_EQ(ils.reading.value, 12);

    // The code form asks nothing of the transcoder.
    EXPECT_TRUE(runtime.explain(runtime.input_format("NLMNIRUB"), "RUB12", us, kStrict).transcoder_calls.empty());

    // A read that does not explain records nothing, and an explanation only its own read's calls.
    runtime.read(runtime.input_format("NLMNLRUB"), "руб12", us, kStrict);
    EXPECT_EQ(runtime.explain(runtime.input_format("NLMNLEUR"), "€12", us, kStrict).transcoder_calls.size(), 1u);
}

}  // namespace
