// The routine in every slot no service fills: it reads the vector and slot from the selector in
// %rax, as the modules' stubs deliver it, reports them and fails.
#include <gtest/gtest.h>

#include <cstdint>

#include "gcb_bytes.h"
#include "host/host_block.h"

// Calls the host's default routine through a helper that passes a chosen selector, then compares
// the text on stderr with the numbers sent in. Other tests walk the whole table of vectors and
// slots, and check that set_slot, slot and flag reject numbers outside it. Each test builds its
// own HostBlock, so a slot changed in one cannot affect another.
extern "C" std::int32_t monrd_test_call_with_selector(monrd::HostBlock::Routine routine,
                                                      std::uint64_t selector);

namespace {

using monrd::HostBlock;
using monrd::HostError;

// The vector goes in the upper 32 bits and the slot in the lower: selector(7, 9) is 0x700000009.
// The parameters are 64 bits wide because shifting a 32-bit value by 32 is undefined.
std::uint64_t selector(std::uint64_t vector, std::uint64_t slot) { return vector << 32 | slot; }

TEST(runtime_unexpected_service, ReportsTheSelectorAndFails)
{
    HostBlock host;
    auto routine = monrd::test::service<HostBlock::Routine>(host, 7, 9);
    EXPECT_EQ(routine, HostBlock::unexpected_service());
    ::testing::internal::CaptureStderr();
    std::int32_t status = monrd_test_call_with_selector(routine, selector(7, 9));
    std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(status, 0);
    EXPECT_EQ(message, "unexpected host service 7/9\n");
}

TEST(runtime_unexpected_service, FillsEverySlotTheServicesLeave)
{
    HostBlock host;
    // A service added to the host needs a pair here and a matching change to the 5 in the final
    // count.
    const std::pair<int, int> services[] = {{4, 84}, {0, 305}, {0, 320}, {39, 4}, {39, 186}};
    int unexpected = 0;
    for (int v = 0; v < HostBlock::kVectors; ++v) {
        for (int s = 0; s < HostBlock::kSlots; ++s) {
            bool is_service = false;
            for (auto [sv, ss] : services)
                is_service |= sv == v && ss == s;
            auto routine = monrd::test::service<HostBlock::Routine>(host, v, s);
            EXPECT_EQ(routine, host.slot(v, s));
            // Listed slots are checked one by one, the others are only counted, so an unlisted
            // slot that holds something else shows up as a low total.
            if (is_service)
                EXPECT_NE(routine, HostBlock::unexpected_service()) << v << "/" << s;
            else
                unexpected += routine == HostBlock::unexpected_service();
        }
    }
    // With 40 vectors of 512 slots this is 20480 - 5 = 20475.
    EXPECT_EQ(unexpected, HostBlock::kVectors * HostBlock::kSlots - 5);
}

TEST(runtime_unexpected_service, TheLastSlotOfTheLastVectorToo)
{
    HostBlock host;
    ::testing::internal::CaptureStderr();
    std::int32_t status = monrd_test_call_with_selector(host.slot(39, 511), selector(39, 511));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "unexpected host service 39/511\n");
    EXPECT_NE(status, 0);
}

TEST(runtime_slots, SetSlotReplacesAndNullRestores)
{
    HostBlock host;
    // The unary plus turns the lambda into a plain function pointer, which the cast needs. The
    // routine is compared but not called here, so its signature does not matter.
    auto mine = reinterpret_cast<HostBlock::Routine>(+[] { return 0; });
    host.set_slot(3, 17, mine);
    EXPECT_EQ(host.slot(3, 17), mine);
    EXPECT_EQ(monrd::test::service<HostBlock::Routine>(host, 3, 17), mine);
    host.set_slot(3, 17, nullptr);
    EXPECT_EQ(host.slot(3, 17), HostBlock::unexpected_service());
}

TEST(runtime_slots, OutOfRangeIsAnError)
{
    HostBlock host;
    // The limits are tried from both sides: -1 lies just below the range, 40 and 512 just past the
    // last vector 39 and the last slot 511.
    EXPECT_THROW(host.set_slot(-1, 0, nullptr), HostError);
    EXPECT_THROW(host.set_slot(40, 0, nullptr), HostError);
    EXPECT_THROW(host.set_slot(0, 512, nullptr), HostError);
    EXPECT_THROW(host.set_slot(0, -1, nullptr), HostError);
    EXPECT_THROW((void)host.slot(40, 0), HostError);
    EXPECT_THROW((void)host.flag(40), HostError);
    EXPECT_THROW((void)host.flag(-1), HostError);
    try {
        host.set_slot(41, 2, nullptr);
    } catch (const HostError &e) {
        EXPECT_NE(std::string(e.what()).find("41"), std::string::npos) << e.what();
    }
}

}  // namespace
