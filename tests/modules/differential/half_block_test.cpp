// Fields of 16 bytes or fewer are compared and rewritten in one half of the block, longer ones in
// both: each piece a reader looks for (separators, points, signs, parentheses, decorations,
// symbols) put on either side of byte 16, in fields of 14 to 18 bytes, must read as the
// reference readers read it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_block.h"
#include "modules/differential/side_by_side.h"

namespace {

using monrd::differential::Case;
using monrd::differential::SideBySide;
using monrd::test::kCurrencyCodes;
using monrd::test::kCurrencies;

SideBySide &side_by_side()
{
    static SideBySide *both = new SideBySide(MONRD_TEST_MODULE_DIR, MONRD_REFERENCE_MODULE_DIR);
    return *both;
}

int currency_index(const std::string &code)
{
    for (int k = 0; k < kCurrencies; k++)
        if (code == kCurrencyCodes[k])
            return k;
    return -1;
}

struct LocaleCase {
    const char *locale;
    const char *currency;
};

const LocaleCase kLocales[] = {
    {"en_US.UTF-8", "USD"}, {"de_DE.UTF-8", "EUR"}, {"fr_FR.UTF-8", "EUR"}, {"ar_AE.UTF-8", "AED"},
};

// What the readers look for, the multi-byte separators and symbols among them.
const char *const kPieces[] = {
    ",", ".", "-", "(", ")", " ", "$", "%", "+", "\xE2\x80\xAF", "\xC2\xA0", "\xE2\x82\xAC",
    "EUR", "USD", "AED", "\xD8\xAF.\xD8\xA5.", "(-", "-)", ",.", "..",
};

TEST(HalfBlock, PiecesOnEitherSideOfByteSixteenReadAsTheReference)
{
    const std::string digits = "123456789012345678";
    int differing = 0, shown = 0, cases = 0;
    for (const LocaleCase &l : kLocales) {
        SCOPED_TRACE(l.locale);
        std::uint64_t handle = monrd::open_locale(l.locale);
        side_by_side().host().set_encoding(monrd::locale_codeset(handle));
        int currency = currency_index(l.currency);
        ASSERT_GE(currency, 0);
        for (const char *piece : kPieces) {
            std::string p = piece;
            for (std::size_t length = 14; length <= 18; length++) {
                if (p.size() >= length)
                    continue;
                for (std::size_t at = 12; at + p.size() <= length; at++) {
                    std::string field = digits.substr(0, at) + p + digits.substr(0, length - at - p.size());
                    for (int family = 0; family < 2; family++) {
                        for (int32_t d : {0, 2}) {
                            Case c;
                            c.routine = family * kCurrencies + currency;
                            c.field = field;
                            c.w = static_cast<int32_t>(field.size());
                            c.d = d;
                            c.host.locale = handle;
                            cases++;
                            std::string difference = side_by_side().compare(c);
                            if (difference.empty())
                                continue;
                            differing++;
                            if (shown++ < 5)
                                ADD_FAILURE() << difference;
                        }
                    }
                }
            }
        }
    }
    side_by_side().host().set_encoding("UTF-8");
    EXPECT_EQ(differing, 0) << "of " << cases << " cases";
}

}  // namespace
