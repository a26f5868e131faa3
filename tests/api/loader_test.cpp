// The loader against stand-in modules: each phase of loading that can fail names the file and
// what is wrong with it, and a module that passes every check is read through its own routines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/currencies.h"
#include "monrd/monrd.h"

namespace {

std::string fixture(const std::string &fault)
{
    return std::string(MONRD_TEST_FIXTURE_DIR) + "/fx_" + fault + ".so";
}

// The number the stand-in routine of a currency code stores.
double code_value(const char *code)
{
    return (code[0] - 'A') * 676.0 + (code[1] - 'A') * 26.0 + (code[2] - 'A');
}

// The stand-in routines store their code's number whatever the field says, which a guarded read
// would refuse as not the amount written: they are read as the host reads them.
const monrd::ReadOptions kStrict{monrd::Mode::strict, false};

monrd::Options only(const std::string &file)
{
    monrd::Options options;
    options.modules = {file};
    return options;
}

// The message of the Error that loading options gives, or "" when it loads.
std::string load_error(const monrd::Options &options)
{
    try {
        monrd::Runtime runtime(options);
    } catch (const monrd::Error &e) {
        return e.what();
    }
    return "";
}

// A scratch directory, removed with what is in it.
class ScratchDir {
public:
    ScratchDir()
    {
        char pattern[] = "/tmp/monrd-loader-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~ScratchDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    const std::string &path() const { return path_; }
    std::string write(const std::string &name, const std::string &content) const
    {
        std::string file = path_ + "/" + name;
        std::ofstream(file) << content;
        return file;
    }

private:
    std::string path_;
};

struct Phase {
    const char *fault;
    std::string says;  // part of the message that names what is wrong
};

class LoaderPhase : public testing::TestWithParam<Phase> {};

TEST_P(LoaderPhase, NamesTheFileAndTheFault)
{
    std::string file = fixture(GetParam().fault);
    std::string message = load_error(only(file));
    EXPECT_NE(message.find("module file " + file + ": "), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Faults, LoaderPhase, testing::Values(
    Phase{"noentry", "is not an input format module: it has no entry routine mcn_main"},
    Phase{"nullvi", "mcn_main gave no image information record"},
    Phase{"marker", "has the marker \"VEK_Image_Informatio!=\", not \"VEK_Image_Information=\""},
    Phase{"magic", "has the magic number 0xB0BDEBEE, not 0xB0BDEBED"},
    Phase{"nopcns", "its pcn list (mcn_pcns) is empty"},
    Phase{"wrongname", "its pcn records name the module \"someother\", not \"fx_wrongname\""},
    Phase{"nofamily", "its pcn record has no family entry routine"},
    Phase{"noitems", "its family entry gave no item block (request 1)"},
    Phase{"nocount", "its item block declares 0 input formats"},
    Phase{"hugecount", "its item block declares 1048576 input formats, more than the 4096 a module may offer"},
    Phase{"baditem", "item record 3 (at byte 162 of the item table) is not a 54-byte input format record: its name \"NLMNXBRL\" does not begin with \"@\""},
    Phase{"widths", "item record 5 (at byte 270 of the item table) is not a 54-byte input format record: its widths (minimum 20, default 12, maximum 32)"},
    Phase{"noroutines", "its family entry gave no routine block (request 2)"},
    Phase{"nullroutine", "its routine block has no routine for item 7 (NLMNX" +
                             std::string(monrd::test::kCurrencyCodes[7]) + ")"}),
    [](const testing::TestParamInfo<Phase> &info) { return std::string(info.param.fault); });

TEST(Loader, AbsentFileAndFileThatIsNoLibrary)
{
    ScratchDir dir;
    std::string absent = dir.path() + "/monrdnone.so";
    EXPECT_EQ(load_error(only(absent)),
              "module file " + absent + ": cannot be opened: No such file or directory");

    std::string text = dir.write("monrdtext.so", "not a shared library\n");
    std::string message = load_error(only(text));
    EXPECT_EQ(message.rfind("module file " + text + ": is not a loadable module: ", 0), 0u) << message;

    EXPECT_EQ(load_error(only(dir.path())), "module file " + dir.path() + ": is not a regular file");
}

TEST(Loader, ModuleNotInThePath)
{
    ScratchDir a, b;
    monrd::Options options;
    options.module_path = a.path() + "::" + b.path();
    options.modules = {"monrdloc"};
    EXPECT_EQ(load_error(options), "module monrdloc not found: no monrdloc.so in " + a.path() +
                                       ", " + b.path() + " (module path as given)");

    options.modules = {"monrdloc.so"};  // a name, not a file: a file is given with a "/"
    EXPECT_NE(load_error(options).find("invalid module name \"monrdloc.so\""), std::string::npos);
}

TEST(Loader, FirstDirectoryOfThePathThatHasTheModuleWins)
{
    ScratchDir empty;
    monrd::Options options;
    options.module_path = empty.path() + ":" + MONRD_TEST_FIXTURE_DIR + ":" + MONRD_TEST_MODULE_DIR;
    options.modules = {"fx_ok"};
    monrd::Runtime runtime(options);
    EXPECT_EQ(runtime.module_files(), std::vector<std::string>{fixture("ok")});
}

TEST(Loader, ModuleThatPassesEveryCheckIsReadThroughItsOwnRoutines)
{
    monrd::Runtime runtime(only(fixture("ok")));
    ASSERT_EQ(runtime.formats().size(), static_cast<size_t>(monrd::test::kCurrencies));
    auto locale = runtime.locale("C");
    // Routine k of the routine block serves item k: each stores its own code's number.
    for (const char *code : {"AED", "CZK", "USD", "ZAR"}) {
        auto format = runtime.input_format(std::string("NLMNX") + code);
        EXPECT_EQ(runtime.read(format, "1", locale, kStrict).value, code_value(code)) << code;
    }
}

TEST(Loader, FamilyOfAnySizeIsTakenFromItsItemRecords)
{
    // One item short, the last currency's left out: the catalogue holds what the records
    // declare, and the currency of each format is the code its name ends with.
    using monrd::test::kCurrencies;
    using monrd::test::kCurrencyCodes;
    monrd::Runtime runtime(only(fixture("count39")));
    ASSERT_EQ(runtime.formats().size(), static_cast<std::size_t>(kCurrencies - 1));
    EXPECT_EQ(runtime.formats().front().name, std::string("NLMNX") + kCurrencyCodes[0]);
    EXPECT_EQ(runtime.formats().front().currency, kCurrencyCodes[0]);
    EXPECT_EQ(runtime.formats().back().name, std::string("NLMNX") + kCurrencyCodes[kCurrencies - 2]);
    EXPECT_THROW(runtime.input_format(std::string("NLMNX") + kCurrencyCodes[kCurrencies - 1]),
                 monrd::UnknownInputFormat);
    EXPECT_EQ(runtime.read(runtime.input_format("NLMNXUSD"), "1", runtime.locale("C"), kStrict).value,
              code_value("USD"));
}

TEST(Loader, NameOfferedByTwoModulesIsRefused)
{
    monrd::Options options;
    options.modules = {"monrdloc", fixture("duplicate")};
    EXPECT_EQ(load_error(options),
              "input format NLMNLAED is offered by module monrdloc and by module fx_duplicate");
}

TEST(Loader, ModuleFileIsEnteredByOneRuntimeAtATime)
{
    std::string file = fixture("ok");
    {
        monrd::Runtime first(only(file));
        std::string message = load_error(only(file));
        EXPECT_NE(message.find("module file " + file + ": is already entered by another runtime"),
                  std::string::npos)
            << message;
        // The first runtime is untouched by the refused one.
        EXPECT_EQ(first.read(first.input_format("NLMNXAED"), "1", first.locale("C"), kStrict).value,
                  code_value("AED"));
    }
    EXPECT_EQ(load_error(only(file)), "");  // free again once the first has ended
}

TEST(Loader, DefaultModulePathFollowsTheEnvironment)
{
    ScratchDir dir;
    const char *saved = std::getenv("MONRD_MODULE_PATH");
    std::string restore = saved != nullptr ? saved : "";
    ::setenv("MONRD_MODULE_PATH", dir.path().c_str(), 1);
    EXPECT_EQ(monrd::default_module_path(), dir.path());
    EXPECT_EQ(load_error({}), "module monrdloc not found: no monrdloc.so in " + dir.path() +
                                  " (module path from MONRD_MODULE_PATH)");
    ::unsetenv("MONRD_MODULE_PATH");
    EXPECT_EQ(monrd::default_module_path(), MONRD_TEST_MODULE_DIR);
    EXPECT_EQ(load_error({}), "");
    if (saved != nullptr)
        ::setenv("MONRD_MODULE_PATH", restore.c_str(), 1);
}

}  // namespace

// A module file cut short (a copy that stopped, a full disk) would map, and its first access to
// a page past the end would kill the process with SIGBUS: it is refused before dlopen.
TEST(Loader, TruncatedModuleFileIsRefusedBeforeItIsMapped)
{
    ScratchDir dir;
    std::string whole = std::string(MONRD_TEST_MODULE_DIR) + "/monrdloc.so";
    std::ifstream in(whole, std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(image.size(), 4096u);

    struct Case {
        std::size_t size;
        std::string says;
    };
    const Case cases[] = {
        {4096, ", but its load segment 0 ends at byte "},  // the first segment is longer than a page
        {40, ", shorter than its ELF header"},
        {100, ", but its program headers end at byte "},
    };
    for (const Case &c : cases) {
        std::string file = dir.path() + "/monrdloc.so";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << image.substr(0, c.size);
        std::string message = load_error(only(file));
        SCOPED_TRACE(c.size);
        EXPECT_EQ(message.rfind("module file " + file + ": is truncated: " + std::to_string(c.size) +
                                    " bytes" + c.says, 0),
                  0u)
            << message;
    }
}
