// The records a module hands the host, read as raw bytes at their literal positions, so that a
// layout slip in a shared header cannot hide: vi_mcn, mcn_pcns, the pcn record, the version
// record through tkvercn1, and what mcn_main keeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "modules/binding/probe_host.h"
#include "support/loaded_module.h"

namespace {

using monrd::test::LoadedModule;
using monrd::test::ProbeHost;

// Loads a module and compares its exported records with expected bytes, using small helpers that
// read a number, a pointer or padded text at a byte offset. Pointers inside the records are
// checked against the addresses of the module's other exports, which ties the records together.
// The version record differs in that tkvercn1 fills a buffer of the caller's. Only the last test
// enters the module with a host; the records are readable without that.
struct ModuleFacts {
    const char *name;
    const char *pcn;
    const char *ident8;
    int64_t build_time;
    const char *build_time_text;
    uint64_t pcn_value;
};

const ModuleFacts kModules[] = {
    {"monrdloc", "pcn_MONRDLOC", "monrdloc", 1578682737, "Fri Jan 10 13:58:57 EST 2020", 5127},
    {"monrdint", "pcn_MONRDINT", "monrdint", 1578682731, "Fri Jan 10 13:58:51 EST 2020", 5128},
};

// Copies the bytes, so the record may have any alignment, and reads them in the machine's own byte
// order.
uint64_t u64_at(const void *record, size_t offset)
{
    uint64_t value;
    std::memcpy(&value, static_cast<const unsigned char *>(record) + offset, 8);
    return value;
}

const void *pointer_at(const void *record, size_t offset)
{
    return reinterpret_cast<const void *>(u64_at(record, offset));
}

// The bytes [offset, offset + size) hold text and then NULs only.
void expect_padded_text(const void *record, size_t offset, size_t size, const std::string &text)
{
    const auto *bytes = static_cast<const unsigned char *>(record) + offset;
    // A text longer than its field would be compared with bytes of the next one. The assertion
    // leaves just this helper; the calling test goes on.
    ASSERT_LE(text.size(), size);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes), text.size()), text) << "at byte " << offset;
    for (size_t i = text.size(); i < size; i++)
        EXPECT_EQ(bytes[i], 0) << "byte " << offset + i << " should be NUL";
}

// The end is exclusive: from 28 to 32 checks bytes 28 to 31.
void expect_zero(const void *record, size_t from, size_t to)
{
    const auto *bytes = static_cast<const unsigned char *>(record);
    for (size_t i = from; i < to; i++)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
}

class ModuleRecords : public testing::TestWithParam<ModuleFacts> {
protected:
    ModuleRecords() : module(GetParam().name) {}
    LoadedModule module;
};

TEST_P(ModuleRecords, ImageInformationRecord)
{
    const void *vi = module.address("vi_mcn");
    // The text has 22 characters, which leaves two NULs before the four fixed bytes at 24.
    expect_padded_text(vi, 0, 24, "VEK_Image_Information=");
    const auto *b = static_cast<const unsigned char *>(vi);
    EXPECT_EQ(b[24], 0xED);
    EXPECT_EQ(b[25], 0xEB);
    EXPECT_EQ(b[26], 0xBD);
    EXPECT_EQ(b[27], 0xB0);
    expect_zero(vi, 28, 32);
    EXPECT_EQ(u64_at(vi, 32), 8u);
    // The three texts lie back to back without alignment: 40 + 6 = 46, 46 + 20 = 66, 66 + 14 = 80.
    expect_padded_text(vi, 40, 6, "9.04");
    expect_padded_text(vi, 46, 20, "9.04.01M6P110718");
    expect_padded_text(vi, 66, 14, "Nov  7 2018");
    expect_zero(vi, 80, 96);
    EXPECT_EQ(pointer_at(vi, 96), module.address("mcn_pcns"));
    const char *notice = static_cast<const char *>(pointer_at(vi, 104));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(std::strlen(notice), 88u);
    EXPECT_EQ(std::strchr(notice, '\n'), nullptr);
    expect_padded_text(vi, 112, 8, "001");
}

TEST_P(ModuleRecords, PcnListHoldsTheModulesOwnRecordOnly)
{
    const void *list = module.address("mcn_pcns");
    EXPECT_EQ(pointer_at(list, 0), module.address(GetParam().pcn));
    // The null pointer ends the list, so a reader can walk it without a count.
    EXPECT_EQ(pointer_at(list, 8), nullptr);
}

TEST_P(ModuleRecords, PcnRecord)
{
    const void *pcn = module.address(GetParam().pcn);
    const auto *b = static_cast<const unsigned char *>(pcn);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 0);
    for (int i = 2; i < 8; i++)
        EXPECT_EQ(b[i], 0xFF) << "byte " << i;
    EXPECT_EQ(u64_at(pcn, 8), 1024u);
    EXPECT_EQ(u64_at(pcn, 16), 1024u);
    expect_padded_text(pcn, 24, 16, GetParam().name);
    // The record points at the family routine, which is exported under the module's own name.
    EXPECT_EQ(pointer_at(pcn, 40), module.address(GetParam().name));
    EXPECT_EQ(u64_at(pcn, 48), 1u);
    EXPECT_EQ(u64_at(pcn, 56), 9683u);
    EXPECT_EQ(u64_at(pcn, 64), GetParam().pcn_value);
    EXPECT_EQ(u64_at(pcn, 72), 15u);
}

TEST_P(ModuleRecords, VersionRecordIsExactly208Bytes)
{
    unsigned char buffer[216];
    // The fill exposes writes past byte 207 in the eight spare bytes, and it proves that the zeros
    // at 136 to 207 were written by tkvercn1 and not simply left there.
    std::memset(buffer, 0xEE, sizeof buffer);
    module.get<void (*)(void *)>("tkvercn1")(buffer);
    for (size_t i = 208; i < sizeof buffer; i++)
        EXPECT_EQ(buffer[i], 0xEE) << "tkvercn1 wrote byte " << i;
    expect_zero(buffer, 136, 208);

    // Slot n is the pointer at byte 8 * n, so slot 16 is at byte 128 and ends where the zeros
    // begin. Slot 3 holds the build time as a number and must not be read through this. A null
    // pointer gets a visible text, since building a string from one is undefined.
    auto text = [&](int slot) {
        const char *p = static_cast<const char *>(pointer_at(buffer, 8 * slot));
        return p == nullptr ? std::string("<null>") : std::string(p);
    };
    const ModuleFacts &m = GetParam();
    EXPECT_EQ(text(0), "9.04.01M6P11072018");
    EXPECT_EQ(text(1), MONRD_TEST_BUILD_TREE);
    EXPECT_EQ(text(2), "");
    EXPECT_EQ(static_cast<int64_t>(u64_at(buffer, 24)), m.build_time);
    EXPECT_EQ(text(4), "base");
    EXPECT_EQ(text(5), m.ident8);
    EXPECT_EQ(text(6), "fnc");
    EXPECT_EQ(text(7).size(), 19u);
    EXPECT_EQ(text(8), "");
    EXPECT_EQ(text(9), "version");
    EXPECT_EQ(text(10), "::");
    EXPECT_EQ(text(11), "");
    // Keyword and blanks together make 26 + 39 = 65 characters here and 25 + 40 = 65 in slot 14,
    // so a change to either text has to keep the padding in step.
    EXPECT_EQ(text(12), "VEK_VERSION_HOTFIX_NUMBER=" + std::string(39, ' '));
    EXPECT_EQ(text(13).size(), 36u);
    EXPECT_EQ(text(14), "VERCON_IMAGE_DESCRIPTION=" + std::string(40, ' '));
    EXPECT_EQ(text(15), MONRD_TEST_BUILD_MACHINE);
    EXPECT_EQ(text(16), m.build_time_text);
}

TEST_P(ModuleRecords, BuildTimeTextAndNumberAreTheSameMoment)
{
    unsigned char buffer[208];
    module.get<void (*)(void *)>("tkvercn1")(buffer);
    // Shifting by five hours and formatting as UTC keeps the result independent of the test
    // machine's time zone. For monrdloc 1578682737 - 18000 = 1578664737, which is 13:58:57 on Jan
    // 10 2020.
    time_t t = static_cast<time_t>(u64_at(buffer, 24)) - 5 * 3600;  // the text is in EST
    struct tm tm;
    gmtime_r(&t, &tm);
    char formatted[64];
    strftime(formatted, sizeof formatted, "%a %b %e %H:%M:%S EST %Y", &tm);
    EXPECT_STREQ(formatted, static_cast<const char *>(pointer_at(buffer, 128)));
}

TEST_P(ModuleRecords, MainKeepsBothAnchorsAndTheHandle)
{
    ProbeHost host;
    // Its address alone matters: the module is expected to keep the pointer, and the test compares
    // it.
    int pidb = 0;
    auto entry = module.get<const void *(*)(void *, void *)>("mcn_main");
    EXPECT_EQ(entry(host.gcb(), &pidb), module.address("vi_mcn"));
    EXPECT_EQ(module.get<void *>("v_global_gcb_anchor"), host.gcb());
    EXPECT_EQ(module.get<void *>("v_global_pidb_anchor"), &pidb);
    // The handle is the value the host placed at byte 656 of its GCB.
    EXPECT_EQ(reinterpret_cast<uint64_t>(module.get<void *>("Exported_TKHandle")), host.handle);

    // A second entry overwrites all three.
    ProbeHost other;
    // A different handle and a null second argument make sure that nothing from the first entry
    // can pass for the result of the second.
    other.set_handle(42);
    entry(other.gcb(), nullptr);
    EXPECT_EQ(module.get<void *>("v_global_gcb_anchor"), other.gcb());
    EXPECT_EQ(module.get<void *>("v_global_pidb_anchor"), nullptr);
    EXPECT_EQ(reinterpret_cast<uint64_t>(module.get<void *>("Exported_TKHandle")), 42u);
}

// Runs each test once per row of kModules, with the module name as the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(BothModules, ModuleRecords, testing::ValuesIn(kModules),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
