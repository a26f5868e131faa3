// Options are read up to the input format (or "--"); every argument after the input format is a
// field, so that a negative amount such as -12,50 needs nothing special.
#include "command_line.h"

#include <algorithm>
#include <array>

#include "service/read_settings.h"

namespace monread {
namespace {

struct ValueOption {
    std::string_view name;
    std::optional<std::string> CommandLine::*target;
};

constexpr std::array<ValueOption, 7> kValueOptions = {{
    {"--locale", &CommandLine::locale},
    {"--encoding", &CommandLine::encoding},
    {"--input", &CommandLine::input},
    {"--modules", &CommandLine::modules},
    {"--output", &CommandLine::output},
    {"--default-currency", &CommandLine::default_currency},
    {"--jobs", &CommandLine::jobs_text},
}};

constexpr std::size_t kMostJobs = 1024;

// -j N: a whole number of threads from 1.
std::size_t jobs_of(const std::string &text)
{
    std::size_t n = 0;
    bool number = !text.empty() && text.size() <= 4;
    for (char c : text) {
        number = number && c >= '0' && c <= '9';
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    if (!number || n < 1 || n > kMostJobs)
        throw UsageError("-j/--jobs takes a number of threads from 1 to " + std::to_string(kMostJobs) + ", not \"" +
                         text + "\"");
    return n;
}

struct FlagOption {
    std::string_view name;
    bool CommandLine::*target;
};

constexpr std::array<FlagOption, 8> kFlagOptions = {{
    {"--help", &CommandLine::help},
    {"-h", &CommandLine::help},
    {"--version", &CommandLine::version},
    {"--list", &CommandLine::list},
    {"--explain", &CommandLine::explain},
    {"--progress", &CommandLine::progress},
    {"--no-progress", &CommandLine::no_progress},
    {"--any", &CommandLine::any},
}};

// The flag of a read setting: "--" and its name with "-" for "_" (--bank-markers).
std::string flag_of(const monrd::service::ReadSetting &setting)
{
    std::string flag = "--" + std::string(setting.name);
    std::replace(flag.begin(), flag.end(), '_', '-');
    return flag;
}

const monrd::service::ReadSetting *setting_of_flag(std::string_view arg)
{
    for (const monrd::service::ReadSetting &setting : monrd::service::read_settings())
        if (arg == flag_of(setting))
            return &setting;
    return nullptr;
}

// The settings given, as the library reads them; two modes, or options with the unguarded
// read they would turn guarded, are a usage error naming the flags.
monrd::ReadOptions read_options_of(const std::vector<const monrd::service::ReadSetting *> &given)
{
    std::vector<const monrd::service::ReadSetting *> modes, options;
    for (const monrd::service::ReadSetting &setting : monrd::service::read_settings())
        if (std::find(given.begin(), given.end(), &setting) != given.end())
            (setting.is_mode ? modes : options).push_back(&setting);
    if (modes.size() > 1)
        throw UsageError(flag_of(*modes[0]) + " and " + flag_of(*modes[1]) + " exclude each other");
    // Options are preparations, which the host's read of the text as it stands does not make.
    if (!modes.empty() && modes[0]->name == "strict" && !options.empty())
        throw UsageError(flag_of(*modes[0]) + " and " + flag_of(*options[0]) + " exclude each other");
    std::string words;
    for (const auto *setting : given)
        words += std::string(setting->name) + " ";
    return monrd::service::parse_read_settings(words);
}

// An argument that names one of the long options, with or without "=value".
bool names_option(std::string_view arg)
{
    if (arg.substr(0, 2) != "--")
        return false;
    std::string_view name = arg.substr(0, arg.find('='));
    for (const auto &option : kValueOptions)
        if (name == option.name)
            return true;
    for (const auto &option : kFlagOptions)
        if (arg == option.name)
            return true;
    return setting_of_flag(arg) != nullptr;
}

}  // namespace

CommandLine parse_command_line(int argc, char **argv)
{
    CommandLine line;
    std::vector<const monrd::service::ReadSetting *> settings;
    int i = 1;
    bool options_done = false;
    for (; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--") {
            options_done = true;
            ++i;
            break;
        }
        if (arg.size() < 2 || arg[0] != '-')
            break;  // the input format

        bool matched = false;
        if (const monrd::service::ReadSetting *setting = setting_of_flag(arg)) {
            settings.push_back(setting);
            matched = true;
        }
        for (const auto &option : kFlagOptions) {
            if (arg == option.name) {
                line.*option.target = true;
                matched = true;
            }
        }
        for (const auto &option : kValueOptions) {
            if (matched)
                break;
            std::string_view value;
            if (arg == option.name) {
                if (i + 1 >= argc)
                    throw UsageError("option " + std::string(option.name) + " needs a value");
                value = argv[++i];
            } else if (arg.size() > option.name.size() && arg.substr(0, option.name.size()) == option.name &&
                       arg[option.name.size()] == '=') {
                value = arg.substr(option.name.size() + 1);
            } else {
                continue;
            }
            if (line.*option.target)
                throw UsageError("option " + std::string(option.name) + " given twice");
            if (value.empty())
                throw UsageError("option " + std::string(option.name) + " needs a value");
            line.*option.target = std::string(value);
            matched = true;
        }
        if (!matched && arg.substr(0, 2) == "-j") {  // -j N or -jN, as make has it
            if (line.jobs_text)
                throw UsageError("option --jobs given twice");
            if (arg.size() == 2 && i + 1 >= argc)
                throw UsageError("option -j needs a value");
            line.jobs_text = std::string(arg.size() > 2 ? arg.substr(2) : std::string_view(argv[++i]));
            matched = true;
        }
        if (!matched)
            matched = parse_csv_option(argc, argv, i, line.csv);
        if (!matched)
            throw UsageError("unknown option \"" + std::string(arg) + "\" (monread --help lists them)");
    }

    // With --any no input format is named: every argument after the options is a field.
    if (i < argc && !(line.any && !line.csv.enabled))
        line.informat = std::string(argv[i++]);
    for (; i < argc; ++i) {
        std::string_view arg = argv[i];
        // An option written after the input format would otherwise be read as a field.
        if (!options_done && names_option(arg))
            throw UsageError("option " + std::string(arg.substr(0, arg.find('='))) +
                             (line.any ? " after the fields: options come first (monread --any [options] [FIELD...])"
                                       : " after the input format: options come first "
                                         "(monread [options] INFORMAT [FIELD...])"));
        line.fields.push_back(arg);
    }
    line.read_options = read_options_of(settings);
    if (line.default_currency && !line.reads_any())
        throw UsageError("--default-currency belongs to --any (or -c NAME=ANY)");
    if (line.reads_any() && line.read_options.mode == monrd::Mode::strict)
        throw UsageError(std::string(line.any ? "--any" : "-c NAME=ANY") +
                         " reads guarded: not with --strict (--lenient or --auto)");
    if (line.any && line.list)
        throw UsageError("--any and --list exclude each other");

    if (line.output && *line.output != "fixed" && *line.output != "shortest")
        throw UsageError("--output takes \"fixed\" or \"shortest\", not \"" + *line.output + "\"");
    if (line.jobs_text)
        line.jobs = jobs_of(*line.jobs_text);
    if (line.progress && line.no_progress)
        throw UsageError("--progress and --no-progress exclude each other");
    finish_csv_command_line(line);
    return line;
}

}  // namespace monread
