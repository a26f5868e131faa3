// Family registration as the host sees it: requests 1 and 2 give fresh host-allocated blocks
// (16 bytes with count and item table, 328 bytes with the routines in item order), other
// requests allocate nothing, the item records carry their bytes, and an allocation failure goes
// to xexit(1016, 0).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "modules/binding/probe_host.h"
#include "support/currencies.h"
#include "support/loaded_module.h"

namespace {

using monrd::test::LoadedModule;
using monrd::test::ProbeHost;

// Enters each module through mcn_main with a ProbeHost, calls its family routine with a request
// number, and reads the returned block byte by byte. The host's counters show what was asked of
// the allocator. Service calls go through the probe to record_exit, which leaves its arguments in
// the global exit_call, so that state is reset for each test and before each expected failure.
struct Family {
    const char *module;
    const char *entry;
    const char *prefix;  // item name prefix
};

const Family kFamilies[] = {
    {"monrdloc", "monrdloc", "NLMNL"},
    {"monrdint", "monrdint", "NLMNI"},
};

// The codes in item order, from the one currency list.
std::vector<std::string> codes()
{
    return {
#define CURRENCY(CODE, code) #CODE,
#include "modules/currency/currency_list.def"
#undef CURRENCY
    };
}

// Fraction digits per code, as the currencies are known to use them.
int expected_decimals(const std::string &code)
{
    for (const char *c : {"JPY", "KRW"})
        if (code == c)
            return 0;
    for (const char *c : {"AED", "EGP"})
        if (code == c)
            return 3;
    for (const char *c : {"CZK", "EEK", "ILS", "LTL", "LVL", "ROL", "SKK", "TRY"})
        if (code == c)
            return 4;
    return 2;
}

// Reads the low byte first: 1C 00 gives 28.
uint16_t u16_at(const unsigned char *p, size_t offset) { return uint16_t(p[offset] | p[offset + 1] << 8); }
uint64_t u64_at(const void *p, size_t offset)
{
    // Copying avoids any demand on the alignment of p + offset.
    uint64_t v;
    std::memcpy(&v, static_cast<const unsigned char *>(p) + offset, 8);
    return v;
}

// A global, because the routine the probe jumps to is a plain function without a closure. The -1
// defaults keep an absent call from looking like a second argument of 0.
struct ExitCall {
    int calls = 0;
    int64_t code = -1, second = -1;
} exit_call;

// Returns to the module, which lets the tests see what the module does once xexit comes back.
extern "C" void record_exit(int32_t code, int32_t second)
{
    exit_call.calls++;
    exit_call.code = code;
    exit_call.second = second;
}

class FamilyRegistration : public testing::TestWithParam<Family> {
protected:
    FamilyRegistration() : module(GetParam().module)
    {
        // The module has to be entered before its family routine is called, since entering is what
        // gives it the host's GCB, and with it the allocator and the service slots.
        module.get<const void *(*)(void *, void *)>("mcn_main")(host.gcb(), nullptr);
        entry = module.get<void *(*)(int32_t)>(GetParam().entry);
        probe_target = reinterpret_cast<void *>(&record_exit);
        exit_call = {};
    }
    // Declared before host so that it is destroyed after it: the host frees its blocks first.
    LoadedModule module;
    ProbeHost host;
    void *(*entry)(int32_t) = nullptr;
};

TEST_P(FamilyRegistration, ItemBlockOnEveryRequestOne)
{
    // Two calls in a row show that the block is made anew each time, while the item table behind
    // it is shared.
    void *first = entry(1);
    void *second = entry(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    ASSERT_EQ(host.allocations, 2);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(host.sizes[i], 16u);
        EXPECT_EQ(host.alloc_flags[i], 0x2006u);
    }
    for (void *block : {first, second}) {
        int32_t count;
        std::memcpy(&count, block, 4);
        EXPECT_EQ(count, monrd::test::kCurrencies);
        EXPECT_EQ(u64_at(block, 8), u64_at(first, 8)) << "both point at the one item table";
    }
    // Bytes 4-7 are not written: they keep what the allocator left.
    EXPECT_EQ(static_cast<unsigned char *>(first)[4], 0xCD);
}

TEST_P(FamilyRegistration, ItemRecords)
{
    auto *block = static_cast<unsigned char *>(entry(1));
    ASSERT_NE(block, nullptr);
    const auto *items = reinterpret_cast<const unsigned char *>(u64_at(block, 8));
    std::vector<std::string> all = codes();
    ASSERT_EQ(all.size(), static_cast<size_t>(monrd::test::kCurrencies));
    for (size_t k = 0; k < all.size(); k++) {
        // An item is 54 bytes: a 38-byte name field and eight 16-bit numbers at bytes 38 to 52.
        // Item 2 therefore starts at byte 108.
        const unsigned char *item = items + 54 * k;
        std::string name = std::string("@").append(GetParam().prefix).append(all[k]);
        SCOPED_TRACE(name);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(item)), name);
        // The name must be padded with NULs to the end of its field: "@NLMNLJPY" takes 9 bytes, so
        // bytes 9 to 37 are checked.
        for (size_t i = name.size(); i < 38; i++)
            EXPECT_EQ(item[i], 0) << "byte " << i;
        // Six numbers are the same in all items; the last of them, 28, sits at byte 38 + 2 * 5 =
        // 48. The one after, at byte 50, varies with the currency.
        const uint16_t fixed[] = {8, 32, 12, 1, 0, 28};
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(u16_at(item, 38 + 2 * i), fixed[i]) << "bytes " << 38 + 2 * i;
        EXPECT_EQ(u16_at(item, 50), expected_decimals(all[k]));
        EXPECT_EQ(u16_at(item, 52), 0);
    }
}

TEST_P(FamilyRegistration, RoutineBlockInItemOrder)
{
    void *block = entry(2);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(host.allocations, 1);
    // Eight bytes the host keeps, then one routine pointer per currency.
    EXPECT_EQ(host.sizes[0], 8u + sizeof(void *) * monrd::test::kCurrencies);
    EXPECT_EQ(host.alloc_flags[0], 0x2006u);
    EXPECT_EQ(u64_at(block, 0), 0xCDCDCDCDCDCDCDCDull) << "bytes 0-7 are not written";
    std::vector<std::string> all = codes();
    for (size_t k = 0; k < all.size(); k++) {
        // Item names and exported routines differ in case alone: prefix NLMNL and code JPY lead to
        // nlmnljpy. Entry k is at byte 8 + 8 * k, so the routine order has to follow the currency
        // list just as the items do.
        std::string routine = GetParam().prefix + all[k];
        for (char &c : routine)
            c = static_cast<char>(tolower(c));
        EXPECT_EQ(reinterpret_cast<void *>(u64_at(block, 8 + 8 * k)), module.address(routine.c_str()))
            << "entry " << k << " should be " << routine;
    }
}

TEST_P(FamilyRegistration, OtherRequestsAllocateNothing)
{
    // 0 and 3 are the direct neighbours of the two valid requests.
    for (int request : {0, 3, -1, 1000})
        EXPECT_EQ(entry(request), nullptr) << "request " << request;
    EXPECT_EQ(host.allocations, 0);
}

TEST_P(FamilyRegistration, AllocationFailureGoesToXexit)
{
    // The host still counts the request but answers null.
    host.fail_allocations = true;
    for (int request : {1, 2}) {
        exit_call = {};
        EXPECT_EQ(entry(request), nullptr) << "xexit came back, so the request answers null";
        EXPECT_EQ(exit_call.calls, 1);
        EXPECT_EQ(exit_call.code, 1016);
        EXPECT_EQ(exit_call.second, 0);
        // All slots of this host lead to the same target, so the selector is what proves that the
        // call went through vector 39, slot 4.
        EXPECT_EQ(probe_last_selector, (uint64_t(39) << 32) | 4);
    }
}

TEST_P(FamilyRegistration, XfmfentCopiesWhatItIsGiven)
{
    auto xfmfent = module.get<void *(*)(int32_t, int32_t, const void *, const void *const *)>("xfmfent");
    // The addresses serve as recognisable values to find again in the block. Three pointers after
    // the 8-byte head make 8 + 3 * 8 = 32 bytes.
    const void *list[3] = {&host, &exit_call, nullptr};
    void *three = xfmfent(2, 3, nullptr, list);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(host.sizes.back(), 32u);
    EXPECT_EQ(u64_at(three, 8), reinterpret_cast<uint64_t>(&host));
    EXPECT_EQ(u64_at(three, 16), reinterpret_cast<uint64_t>(&exit_call));
    // A count of 0 or less copies nothing, but still allocates the 8-byte head.
    void *none = xfmfent(2, 0, nullptr, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(host.sizes.back(), 8u);
    int before = host.allocations;
    // The list is null although the count is 40, so an unknown request must be turned down before
    // the list is read.
    EXPECT_EQ(xfmfent(7, 40, nullptr, nullptr), nullptr);
    EXPECT_EQ(host.allocations, before);
}

INSTANTIATE_TEST_SUITE_P(BothModules, FamilyRegistration, testing::ValuesIn(kFamilies),
                         [](const auto &info) { return std::string(info.param.module); });

}  // namespace
