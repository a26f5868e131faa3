// The services as a module reaches them: through the modules' own stubs (modules/binding/service_stubs.S,
// linked into this test), which clear the vector's flag byte, put the selector in %rax and
// jump to the slot.
#include <gtest/gtest.h>

#include <cstring>

#include "gcb_bytes.h"
#include "modules/binding/module_globals.h"
#include "contract/services.h"
#include "host/host_block.h"

// The anchor the stubs read, as mcn_main would set it in a module.
void *v_global_gcb_anchor;

namespace {

using monrd::HostBlock;
using monrd::test::bits_of;

class runtime_service_stubs : public ::testing::Test {
protected:
    void SetUp() override { v_global_gcb_anchor = host.gcb(); }
    void TearDown() override { v_global_gcb_anchor = nullptr; }
    HostBlock host;
};

TEST_F(runtime_service_stubs, LocaleItemsAndIntegers)
{
    std::uint64_t locale = monrd::open_locale("en_US.UTF-8");
    host.flag(4) = 1;
    const lcitem *record = nullptr;
    ASSERT_EQ(wzsxglc(locale, LCITEM_N_SIGN_POSN, &record), 0);
    EXPECT_EQ(host.flag(4), 0);  // the stub cleared its vector's flag
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->text, "1");

    host.flag(0) = 1;
    std::int64_t value = -1;
    std::int32_t position = 0;
    EXPECT_EQ(wzrlchr(record->text, record->length, 0, &position, &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(host.flag(0), 0);

    EXPECT_NE(wzsxglc(locale, 170, &record), 0);
}

TEST_F(runtime_service_stubs, NumericReaderAndMissingValue)
{
    double result = 0;
    ifmcall call{};
    call.w = 3;
    call.d = 2;
    call.text = "123";
    call.textlen = 3;
    call.result = &result;
    EXPECT_EQ(wzifmn(&call), 0);
    EXPECT_EQ(bits_of(result), bits_of(1.23));

    host.flag(39) = 1;
    zfmmiss(&call);
    EXPECT_EQ(bits_of(result), monrd::kHostMissingBits);
    EXPECT_EQ(host.flag(39), 0);
}

TEST_F(runtime_service_stubs, AnEmptiedSlotReportsTheStubsSelector)
{
    host.set_slot(0, 305, HostBlock::unexpected_service());
    double result = 0;
    ifmcall call{};
    call.w = 1;
    call.text = "1";
    call.result = &result;
    ::testing::internal::CaptureStderr();
    std::int32_t status = wzifmn(&call);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "unexpected host service 0/305\n");
    EXPECT_NE(status, 0);
    EXPECT_EQ(result, 0.0);
}

TEST(runtime_service_stubs_DeathTest, XexitEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HostBlock host;
    v_global_gcb_anchor = host.gcb();
    EXPECT_EXIT(xexit(HOST_FATAL_NO_MEMORY, 0), ::testing::ExitedWithCode(248), "fatal error 1016");
    v_global_gcb_anchor = nullptr;
}

}  // namespace
