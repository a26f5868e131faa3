// The allocator behind GCB byte 80: zero-filled blocks that belong to the HostBlock, and the
// switch that makes the next allocation fail. (The sanitizer builds check that the blocks are
// freed with the HostBlock.)
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "gcb_bytes.h"
#include "host/host_block.h"

namespace {

using monrd::HostBlock;
using monrd::test::allocate;

TEST(runtime_allocator, GivesZeroedAlignedBlocks)
{
    HostBlock host;
    EXPECT_EQ(host.allocation_count(), 0u);
    auto *block = static_cast<unsigned char *>(allocate(host, 16));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(block[i], 0) << i;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    block[15] = 1;  // writable to its end
    void *other = allocate(host, 320);
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, block);
    EXPECT_EQ(host.allocation_count(), 2u);
    EXPECT_NE(allocate(host, 0), nullptr);  // a block of nothing is still a block
    EXPECT_EQ(host.allocation_count(), 3u);
}

TEST(runtime_allocator, FailsOnceWhenAsked)
{
    HostBlock host;
    host.fail_next_allocation();
    EXPECT_EQ(allocate(host, 16), nullptr);
    EXPECT_EQ(host.allocation_count(), 0u);
    EXPECT_NE(allocate(host, 16), nullptr);  // only the next one
    EXPECT_EQ(host.allocation_count(), 1u);
}

TEST(runtime_allocator, AnImpossibleSizeIsNull)
{
    HostBlock host;
    EXPECT_EQ(allocate(host, UINT64_MAX), nullptr);
    EXPECT_EQ(allocate(host, (UINT64_C(1) << 30) + 1), nullptr);  // over the host's 1 GiB limit
    EXPECT_EQ(host.allocation_count(), 0u);
}

TEST(runtime_allocator, ServesManyThreads)
{
    HostBlock host;
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (std::size_t t = 0; t < failures.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i)
                if (allocate(host, 24) == nullptr)
                    ++failures[t];
        });
    for (auto &thread : threads)
        thread.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
    EXPECT_EQ(host.allocation_count(), 8u * 500u);
}

TEST(runtime_allocator, EachHostBlockHasItsOwn)
{
    HostBlock a, b;
    EXPECT_NE(monrd::test::at(a.gcb(), 80), monrd::test::at(b.gcb(), 80));
    a.fail_next_allocation();
    EXPECT_NE(allocate(b, 8), nullptr);
    EXPECT_EQ(allocate(a, 8), nullptr);
    EXPECT_EQ(b.allocation_count(), 1u);
}

}  // namespace
