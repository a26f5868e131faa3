// With our runtime's host, an allocation that fails during family registration ends the process
// through xexit with code 1016 (exit status 1016 & 0xFF).
#include <gtest/gtest.h>

#include "contract/family_records.h"
#include "host/host_block.h"
#include "support/loaded_module.h"

namespace {

using monrd::test::LoadedModule;

void register_with_failing_allocator(const char *module, int request)
{
    monrd::HostBlock host;
    LoadedModule m(module);
    m.get<const void *(*)(void *, void *)>("mcn_main")(host.gcb(), host.pidb());
    host.fail_next_allocation();
    m.get<void *(*)(int32_t)>(module)(request);
}

TEST(RegistrationDeathTest, AllocationFailureEndsTheProcessWith1016)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char *module : {"monrdloc", "monrdint"})
        for (int request : {FAMILY_ITEMS, FAMILY_ROUTINES})
            EXPECT_EXIT(register_with_failing_allocator(module, request), testing::ExitedWithCode(1016 & 0xFF),
                        "fatal error 1016")
                << module << " request " << request;
}

}  // namespace
