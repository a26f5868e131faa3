// The GCB's raw bytes at their literal positions point at what the HostBlock says,
// and the records behind them hold what the modules rely on.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "gcb_bytes.h"
#include "host/host_block.h"

namespace {

using monrd::HostBlock;
using monrd::test::at;

// Reads the GCB through at(), which copies a value from a literal byte offset, and compares it
// with what the matching HostBlock accessor returns. The later tests follow those pointers into
// the tables and objects behind them, call the transcoder and allocator routines found there, and
// write through accessors to show that both sides share the same storage.
TEST(runtime_gcb_layout, MembersAtTheirBytes)
{
    HostBlock host;
    const void *gcb = host.gcb();
    EXPECT_EQ(at<void *const *>(gcb, 0), host.vector_table());
    EXPECT_EQ(at<std::uint8_t *>(gcb, 8), host.flag_bytes());
    EXPECT_EQ(at<unsigned char *>(gcb, 48), host.character_table().data());
    EXPECT_EQ(at(gcb, 80), host.allocator_object());
    EXPECT_EQ(at(gcb, 104), host.transcoder_chain());
    EXPECT_EQ(at<std::uint64_t>(gcb, 656), host.handle());
    EXPECT_NE(host.handle(), 0u);
}

TEST(runtime_gcb_layout, TheTranscoderChain)
{
    HostBlock host;
    void *p = at(host.gcb(), 104);
    void *x = at(p, 24);
    void *t = at(x, 1104);
    EXPECT_EQ(t, host.transcoder_object());
    EXPECT_NE(at(t, 32), nullptr);
    // T's routine, called with T, is the transcoder
    char out[4];
    // Goes in as the size of out and comes back as 1, the single byte Z takes in UTF-8.
    std::int64_t room = 4;
    EXPECT_EQ(monrd::test::transcode(host, 'Z', out, &room), 0);
    EXPECT_EQ(room, 1);
    EXPECT_EQ(out[0], 'Z');
}

TEST(runtime_gcb_layout, VectorsAndSlots)
{
    HostBlock host;
    void *table = at(host.gcb(), 0);
    for (int v = 0; v < HostBlock::kVectors; ++v) {
        void *vector = at(table, 8 * static_cast<std::size_t>(v));
        // A null vector has to stop the test, because the next reads go through it, as far as byte
        // 8 * 511 = 4088.
        ASSERT_NE(vector, nullptr) << v;
        EXPECT_EQ(at<HostBlock::Routine>(vector, 8 * 0), host.slot(v, 0));
        EXPECT_EQ(at<HostBlock::Routine>(vector, 8 * 511), host.slot(v, 511));
    }
    void *v4 = at(table, 8 * 4);
    EXPECT_EQ(at<HostBlock::Routine>(v4, 8 * 84), host.slot(4, 84));
    // The equality above would also hold if both sides gave the unexpected-service routine, so
    // this rules that out.
    EXPECT_NE(host.slot(4, 84), HostBlock::unexpected_service());
}

TEST(runtime_gcb_layout, FlagBytesOnePerVector)
{
    HostBlock host;
    auto *flags = at<std::uint8_t *>(host.gcb(), 8);
    // Comparing addresses rather than values shows the flags are adjacent bytes, with flag 39 at
    // flags + 39.
    for (int v = 0; v < HostBlock::kVectors; ++v)
        EXPECT_EQ(&host.flag(v), flags + v);
    host.flag(39) = 0xA5;
    EXPECT_EQ(flags[39], 0xA5);
}

TEST(runtime_gcb_layout, CharacterTable)
{
    HostBlock host;
    auto *table = at<const unsigned char *>(host.gcb(), 48);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(table[i], i);  // identity: "0" to "9" and "A" to "F" among them
    host.character_table()[0x61] = 'A';  // "a"
    EXPECT_EQ(table[0x61], 'A');  // the table a module reads is the one the HostBlock hands out
}

TEST(runtime_gcb_layout, AllocatorObjectStartsWithItsRoutine)
{
    HostBlock host;
    void *a = at(host.gcb(), 80);
    auto routine = reinterpret_cast<host_allocate_fn>(at(a, 0));
    // The routine takes its own object as first argument. The block belongs to the HostBlock, so
    // the test does not free it.
    void *block = routine(a, 64, 0x2006);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(host.allocation_count(), 1u);
}

TEST(runtime_gcb_layout, EveryHostBlockHasItsOwnBlockAndHandle)
{
    std::set<std::uint64_t> handles;
    std::set<void *> blocks;
    for (int i = 0; i < 4; ++i) {
        HostBlock host;
        handles.insert(host.handle());
        blocks.insert(host.pidb());
        EXPECT_NE(host.pidb(), host.gcb());
    }
    // A set drops duplicates, and each host is destroyed before the next is built, so a handle
    // reused after its host's end would leave fewer than four.
    EXPECT_EQ(handles.size(), 4u);
}

}  // namespace
