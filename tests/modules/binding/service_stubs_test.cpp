// The host service stubs: each clears its vector's flag byte, hands the host the selector
// v*2^32+s in %rax, and reaches slot s of vector v with the arguments and the result unchanged;
// under both of its names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "contract/ifmcall.h"
#include "modules/binding/probe_host.h"
#include "support/loaded_module.h"

namespace {

using monrd::test::LoadedModule;
using monrd::test::ProbeHost;

// What the probe's target saw.
struct Seen {
    int calls = 0;
    uint64_t a[5] = {};
} seen;

extern "C" int64_t record_five(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e)
{
    seen.calls++;
    seen.a[0] = a;
    seen.a[1] = b;
    seen.a[2] = c;
    seen.a[3] = d;
    seen.a[4] = e;
    return 0x0BADF00D5EEDll;
}

struct StubCase {
    const char *name;
    const char *long_name;
    int vector;
    int slot;
    int arguments;
};

const StubCase kStubs[] = {
    {"wzsxglc", "_wzsxglc_4_84", 4, 84, 3},
    {"wzifmn", "_wzifmn_0_305", 0, 305, 1},
    {"wzrlchr", "_wzrlchr_0_320", 0, 320, 5},
    {"xexit", "_xexit_39_4", 39, 4, 2},
    {"zfmmiss", "_zfmmiss_39_186", 39, 186, 1},
};

using AnyStub = int64_t (*)(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t);

struct Param {
    const char *module;
    StubCase stub;
};

class ServiceStub : public testing::TestWithParam<Param> {};

TEST_P(ServiceStub, ClearsFlagPassesSelectorAndForwards)
{
    const auto &[module_name, stub] = GetParam();
    LoadedModule module(module_name);
    ProbeHost host;
    module.get<const void *(*)(void *, void *)>("mcn_main")(host.gcb(), nullptr);
    probe_target = reinterpret_cast<void *>(&record_five);

    for (const char *name : {stub.name, stub.long_name}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(module.address(name), module.address(stub.name)) << "one routine under both names";
        for (int v = 0; v < ProbeHost::kVectors; v++)
            host.set_flag(v, 0xA5);
        seen = {};
        probe_last_selector = 0;

        auto call = module.get<AnyStub>(name);
        int64_t result = call(0x1111, 0x2222, 0x3333, 0x4444, 0x5555);

        EXPECT_EQ(probe_last_selector, (uint64_t(stub.vector) << 32) | uint64_t(stub.slot));
        EXPECT_EQ(seen.calls, 1);
        const uint64_t expected[5] = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555};
        for (int i = 0; i < stub.arguments; i++)
            EXPECT_EQ(seen.a[i], expected[i]) << "argument " << i;
        if (std::string(stub.name) != "xexit") {
            EXPECT_EQ(result, 0x0BADF00D5EEDll) << "the host routine's result is the stub's";
        }
        for (int v = 0; v < ProbeHost::kVectors; v++)
            EXPECT_EQ(host.flag(v), v == stub.vector ? 0 : 0xA5) << "flag byte of vector " << v;
    }
}

std::vector<Param> all_stubs()
{
    std::vector<Param> params;
    for (const char *m : {"monrdloc", "monrdint"})
        for (const StubCase &s : kStubs)
            params.push_back({m, s});
    return params;
}

INSTANTIATE_TEST_SUITE_P(BothModules, ServiceStub, testing::ValuesIn(all_stubs()), [](const auto &info) {
    return std::string(info.param.module) + "_" + info.param.stub.name;
});

// Each module binds its references to its own definitions: loaded into one process with
// RTLD_GLOBAL and entered with a GCB each, a module's stubs read its own anchor and reach its
// own host. Without symbolic binding the second module's stubs would read the first's anchor.
struct HostTag {
    int calls = 0;
};
HostTag tag_a, tag_b;
extern "C" int64_t host_a(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t) { return ++tag_a.calls, 0xA; }
extern "C" int64_t host_b(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t) { return ++tag_b.calls, 0xB; }

TEST(SymbolicBinding, EachModuleReachesOnlyItsOwnHost)
{
    for (int flags : {RTLD_NOW | RTLD_LOCAL, RTLD_NOW | RTLD_GLOBAL}) {
        SCOPED_TRACE(flags & RTLD_GLOBAL ? "RTLD_GLOBAL" : "RTLD_LOCAL");
        LoadedModule loc("monrdloc", flags);
        LoadedModule in("monrdint", flags);
        ProbeHost a, b;
        // Distinct hosts: every slot of a leads to host_a, of b to host_b.
        for (int v = 0; v < ProbeHost::kVectors; v++)
            for (int s = 0; s < ProbeHost::kSlots; s++) {
                a.set_slot(v, s, reinterpret_cast<void *>(&host_a));
                b.set_slot(v, s, reinterpret_cast<void *>(&host_b));
            }
        loc.get<const void *(*)(void *, void *)>("mcn_main")(a.gcb(), nullptr);
        in.get<const void *(*)(void *, void *)>("mcn_main")(b.gcb(), nullptr);
        EXPECT_EQ(loc.get<void *>("v_global_gcb_anchor"), a.gcb());
        EXPECT_EQ(in.get<void *>("v_global_gcb_anchor"), b.gcb());

        tag_a = {};
        tag_b = {};
        EXPECT_EQ(loc.get<AnyStub>("wzsxglc")(0, 0, 0, 0, 0), 0xA);
        EXPECT_EQ(in.get<AnyStub>("wzsxglc")(0, 0, 0, 0, 0), 0xB);
        EXPECT_EQ(in.get<AnyStub>("zfmmiss")(0, 0, 0, 0, 0), 0xB);
        EXPECT_EQ(tag_a.calls, 1);
        EXPECT_EQ(tag_b.calls, 2);
        EXPECT_EQ(a.flag(4), 0);
        EXPECT_EQ(b.flag(39), 0);
        EXPECT_NE(a.flag(39), 0) << "monrdint's zfmmiss cleared a flag in monrdloc's host";
    }
}

}  // namespace
