// The host allocator failing under family registration: the one fatal condition. On the fake
// host with our runtime's xexit the process ends with code 1016, which an exit status shows as
// 1016 & 0xFF, 248; with an xexit that returns, the request answers null.
#include <gtest/gtest.h>

#include <string>

#include "contract/family_records.h"
#include "contract/gcb_layout.h"
#include "contract/services.h"
#include "support/fake_host/fake_host.h"
#include "support/loaded_module.h"

namespace {

using monrd::fake::FakeHost;
using monrd::test::LoadedModule;
using Entry = void *(*)(int32_t);

constexpr int kExitStatusOf1016 = 1016 & 0xFF;
static_assert(kExitStatusOf1016 == 248);

struct AllocationFault {
    int32_t request;        // the request whose allocation fails
    int32_t earlier;        // a request answered first, 0 for none
};

const AllocationFault kFaults[] = {
    {FAMILY_ITEMS, 0},
    {FAMILY_ROUTINES, 0},
    {FAMILY_ITEMS, FAMILY_ROUTINES},
    {FAMILY_ROUTINES, FAMILY_ITEMS},
};

void register_until_allocation_fails(const char *module, AllocationFault fault)
{
    FakeHost host({.answers = monrd::fake::Answers::Runtime});
    LoadedModule m(module);
    m.get<const void *(*)(void *, void *)>("mcn_main")(host.gcb(), host.pidb());
    auto entry = m.get<Entry>(module);
    if (fault.earlier != 0 && entry(fault.earlier) == nullptr)
        return;  // the earlier request must succeed: this returns normally and the test fails
    host.fail_next_allocation();
    entry(fault.request);
}

TEST(AllocationFaultDeathTest, EndsTheProcessWith1016)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char *module : {"monrdloc", "monrdint"})
        for (AllocationFault fault : kFaults)
            EXPECT_EXIT(register_until_allocation_fails(module, fault), testing::ExitedWithCode(kExitStatusOf1016),
                        "fatal error 1016")
                << module << ": request " << fault.request << " after request " << fault.earlier;
}

TEST(AllocationFault, AnXexitThatReturnsLeavesTheRequestNull)
{
    for (const char *module : {"monrdloc", "monrdint"}) {
        for (int32_t request : {FAMILY_ITEMS, FAMILY_ROUTINES}) {
            SCOPED_TRACE(std::string(module) + " request " + std::to_string(request));
            // An xexit that comes back, recording what it was given.
            FakeHost host({.answers = monrd::fake::Answers::Runtime});
            host.xexit_returns = true;
            LoadedModule m(module);
            m.get<const void *(*)(void *, void *)>("mcn_main")(host.gcb(), host.pidb());
            auto entry = m.get<Entry>(module);
            host.fail_next_allocation();
            EXPECT_EQ(entry(request), nullptr);
            ASSERT_EQ(host.exits.size(), 1u);
            EXPECT_EQ(host.exits[0].code, 1016);
            EXPECT_EQ(host.exits[0].zero, 0);
            EXPECT_EQ(host.allocation_count(), 0u) << "nothing was allocated";
            // The host recovers: the next request is answered.
            EXPECT_NE(entry(request), nullptr);
            EXPECT_EQ(host.exits.size(), 1u);
        }
    }
}

}  // namespace
