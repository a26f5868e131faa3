// What each module file shows the dynamic linker: exactly the export list (from the currency
// list and the fixed names), no allocation or C++ runtime among what it needs, and mcn_main as
// the ELF entry address.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "support/loaded_module.h"

namespace {

// name -> address, as `nm -D` lists the module's defined or undefined symbols.
std::map<std::string, uint64_t> dynamic_symbols(const std::string &path, bool defined)
{
    std::string command = std::string("nm -D ") + (defined ? "--defined-only " : "--undefined-only ") + path;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run " + command);
    std::map<std::string, uint64_t> symbols;
    char line[512];
    while (fgets(line, sizeof line, pipe) != nullptr) {
        // A defined symbol has three fields: "00001130 T mcn_main" stores 0x1130 under mcn_main.
        // An undefined one has no address, so its name lands in second and third stays empty.
        // Names are cut at the @ of a version suffix; without one, find gives npos and substr
        // keeps the whole name.
        std::istringstream in(line);
        std::string first, second, third;
        in >> first >> second >> third;
        if (third.empty()) // undefined: "U name"
            symbols[second.substr(0, second.find('@'))] = 0;
        else
            symbols[third.substr(0, third.find('@'))] = std::stoull(first, nullptr, 16);
    }
    // Without this check a failing nm would yield an empty map, and the test of undefined symbols
    // would pass with nothing to look at.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return symbols;
}

std::set<std::string> expected_exports(const std::string &module, char family)
{
    std::set<std::string> names = {
        "mcn_main", "himodcn", "tkvercn1", "vi_mcn", "mcn_pcns",
        "v_global_gcb_anchor", "v_global_pidb_anchor", "Exported_TKHandle",
        "wzsxglc", "_wzsxglc_4_84", "wzifmn", "_wzifmn_0_305", "wzrlchr", "_wzrlchr_0_320",
        "xexit", "_xexit_39_4", "zfmmiss", "_zfmmiss_39_186",
        "wzstdel", "wzstjls", "wzstlen", "wzstndx", "wzstpos", "min", "zifmcma", "xfmfent",
    };
    // The record's name carries the module name in capitals: monrdloc gives pcn_MONRDLOC.
    std::string upper;
    for (char c : module)
        upper += static_cast<char>(toupper(c));
    names.insert(module);
    names.insert("pcn_" + upper);
    names.insert(family == 'l' ? "nlmnyloc" : "nlmnyint");
// Each list entry expands to one insert, so a code jpy in family 'l' adds nlmnljpy. The
// std::string is needed because adding a char to a bare literal would move the pointer instead of
// appending.
#define CURRENCY(CODE, code) names.insert(std::string("nlmn") + family + #code);
#include "modules/currency/currency_list.def"
#undef CURRENCY
    return names;
}

struct Module {
    const char *name;
    char family;
};

class ModuleFile : public testing::TestWithParam<Module> {};

TEST_P(ModuleFile, ExportsExactlyTheList)
{
    std::set<std::string> exported;
    for (const auto &[name, address] : dynamic_symbols(monrd::test::module_path(GetParam().name), true))
        exported.insert(name);
    std::set<std::string> expected = expected_exports(GetParam().name, GetParam().family);
    // Comparing in both directions, one name at a time, makes a failure name the missing or extra
    // symbol.
    for (const auto &name : expected)
        EXPECT_TRUE(exported.count(name)) << "not exported: " << name;
    for (const auto &name : exported)
        EXPECT_TRUE(expected.count(name)) << "exported but not in the list: " << name;
}

TEST_P(ModuleFile, NeedsNoAllocatorAndNoCxxRuntime)
{
    // What a module may take from the C library; sanitizer builds add their own runtime.
    const std::set<std::string> allowed = {
        "memcpy", "memmove", "memset", "memcmp", "bcmp", "memchr", "strlen", "__stack_chk_fail", "__cxa_finalize",
        "__gmon_start__", "_ITM_deregisterTMCloneTable", "_ITM_registerTMCloneTable",
    };
    for (const auto &[name, address] : dynamic_symbols(monrd::test::module_path(GetParam().name), false)) {
        // Searching backwards from position 0 can match at the start alone, so each of these is a
        // prefix test.
        bool sanitizer = name.rfind("__asan", 0) == 0 || name.rfind("__ubsan", 0) == 0 ||
                         name.rfind("__sanitizer", 0) == 0 || name.rfind("__lsan", 0) == 0 ||
                         name.rfind("__tsan", 0) == 0;
        if (!sanitizer) {
            EXPECT_TRUE(allowed.count(name)) << "module needs " << name;
        }
    }
}

TEST_P(ModuleFile, ElfEntryIsMcnMain)
{
    std::string path = monrd::test::module_path(GetParam().name);
    std::ifstream file(path, std::ios::binary);
    // Zero-filled, so a missing or short file fails the check of the ELF letters below instead of
    // reading indeterminate bytes.
    unsigned char header[64] = {};
    file.read(reinterpret_cast<char *>(header), sizeof header);
    ASSERT_EQ(std::string(reinterpret_cast<char *>(header) + 1, 3), "ELF");
    uint64_t entry = 0;
    // The entry address is the eight-byte little-endian field at offset 24. Starting at the
    // highest byte, 30 11 00 00 00 00 00 00 becomes 0x1130.
    for (int i = 7; i >= 0; i--)
        entry = entry << 8 | header[24 + i];
    auto symbols = dynamic_symbols(path, true);
    ASSERT_TRUE(symbols.count("mcn_main"));
    // Both numbers come from the file itself, before any load address is added, so they can be
    // compared directly.
    EXPECT_EQ(entry, symbols["mcn_main"]);
    // ELF uses 0 for a file without an entry point, so equality alone would not be enough.
    EXPECT_NE(entry, 0u);
}

INSTANTIATE_TEST_SUITE_P(BothModules, ModuleFile,
                         testing::Values(Module{"monrdloc", 'l'}, Module{"monrdint", 'i'}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
