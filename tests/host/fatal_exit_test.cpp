// xexit: the message and the exit status; a code never ends the process as success.
#include <gtest/gtest.h>

#include <errno.h>

#include "gcb_bytes.h"
#include "host/host_block.h"

namespace {

using monrd::HostBlock;

// Fetches xexit from the host's vector table, runs it in a death-test child for each code, and
// matches both the exit status and the whole line on stderr.
struct Case {
    int code;
    int status;
};

class runtime_fatal_exit_DeathTest : public ::testing::TestWithParam<Case> {};

TEST_P(runtime_fatal_exit_DeathTest, EndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Case c = GetParam();
    HostBlock host;
    auto xexit = monrd::test::xexit_of(host);
    EXPECT_EXIT(xexit(c.code, 0), ::testing::ExitedWithCode(c.status),
                std::string("^") + program_invocation_short_name + ": fatal error " +
                    std::to_string(c.code) + "\n$");
}

// The expected status is the code's low eight bits, or 1 where those are zero: 1016 is 3 * 256 +
// 248, giving 248, while 256 gives 1.
INSTANTIATE_TEST_SUITE_P(Codes, runtime_fatal_exit_DeathTest,
                         ::testing::Values(Case{1016, 248}, Case{7, 7}, Case{255, 255}, Case{256, 1},
                                           Case{0, 1}, Case{-1, 255}));

}  // namespace
