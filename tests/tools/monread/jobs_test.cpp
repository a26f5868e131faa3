// How many threads monread takes without -j: the cores it may run on, not the machine's.
#include "jobs.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Restores the process's cores and closes its files after each case.
class JobsFor : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::sched_getaffinity(0, sizeof saved_, &saved_), 0); }
    void TearDown() override
    {
        ::sched_setaffinity(0, sizeof saved_, &saved_);
        for (int fd : fds_)
            ::close(fd);
    }
    int file_of(std::uint64_t bytes)
    {
        std::FILE *f = std::tmpfile();
        EXPECT_NE(f, nullptr);
        int fd = ::dup(::fileno(f));
        std::fclose(f);
        EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(bytes)), 0);
        fds_.push_back(fd);
        return fd;
    }
    // Pins this thread to the first n cores it may run on now; false when it has fewer.
    bool pin_to(int n)
    {
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < n; ++cpu)
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &pinned);
                ++taken;
            }
        return taken == n && ::sched_setaffinity(0, sizeof pinned, &pinned) == 0;
    }
    cpu_set_t saved_{};
    std::vector<int> fds_;
};

TEST_F(JobsFor, ALargeFileTakesTheCoresTheProcessMayRunOn)
{
    int fd = file_of(monread::kParallelFromBytes);
    ASSERT_TRUE(pin_to(1));
    EXPECT_EQ(monread::jobs_for(0, fd), 1u);
    if (pin_to(2)) {
        EXPECT_EQ(monread::jobs_for(0, fd), 2u);
    }
}

TEST_F(JobsFor, AskedForIsTakenAndSmallInputsOrPipesGetOne)
{
    ASSERT_TRUE(pin_to(1));
    EXPECT_EQ(monread::jobs_for(6, file_of(1)), 6u);
    ::sched_setaffinity(0, sizeof saved_, &saved_);
    EXPECT_EQ(monread::jobs_for(0, file_of(monread::kParallelFromBytes - 1)), 1u);
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    fds_.push_back(pipe_fds[0]);
    fds_.push_back(pipe_fds[1]);
    EXPECT_EQ(monread::jobs_for(0, pipe_fds[0]), 1u);
}

}  // namespace
