#include "host/locale_source.h"

#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "host/host_block.h"

namespace monrd {
namespace {

namespace fs = std::filesystem;

struct NameParts {
    std::string base;      // language[_territory]
    std::string codeset;   // empty when the name has none
    std::string modifier;  // with its "@", or empty
};

NameParts split_name(std::string_view name)
{
    NameParts parts;
    std::string_view rest = name;
    if (std::size_t at = rest.find('@'); at != std::string_view::npos) {
        parts.modifier = std::string(rest.substr(at));
        rest = rest.substr(0, at);
    }
    if (std::size_t dot = rest.find('.'); dot != std::string_view::npos) {
        parts.codeset = std::string(rest.substr(dot + 1));
        rest = rest.substr(0, dot);
    }
    parts.base = std::string(rest);
    return parts;
}

[[noreturn]] void no_such_locale(const std::string &what)
{
    throw HostError("no such locale in the system's locale sources: " + what +
                    " (the sources come with the package \"locales\")");
}

// The charmap file whose name is the codeset in glibc's spelling: "utf8" finds UTF-8.gz.
std::string find_charmap(const std::string &codeset, const fs::path &dir)
{
    std::string wanted = normalize_codeset(codeset);
    std::vector<std::string> found;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir, error)) {
        std::string file = entry.path().filename().string();
        if (file.size() > 3 && file.ends_with(".gz"))
            file.resize(file.size() - 3);
        if (!file.empty() && normalize_codeset(file) == wanted)
            found.push_back(file);
    }
    if (found.empty())
        no_such_locale("no charmap for the codeset \"" + codeset + "\" in " + dir.string());
    // The spelling as given first, then any other, in a fixed order.
    std::sort(found.begin(), found.end());
    auto exact = std::find(found.begin(), found.end(), codeset);
    return exact != found.end() ? *exact : found.front();
}

// The charmap SUPPORTED gives a name without a codeset ("en_AU ISO-8859-1"), or empty.
std::string supported_charmap(const std::string &name, const fs::path &supported)
{
    std::ifstream in(supported);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string locale, charmap;
        if (fields >> locale >> charmap && locale == name)
            return charmap;
    }
    return {};
}

// A name the C library's converters know a character set by, in the same spelling rules
// (any case) as its locale loader compares codesets with.
bool converters_know(const std::string &codeset)
{
    iconv_t converter = iconv_open("UTF-8", codeset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(converter);
    return true;
}

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

bool codeset_spelling_resolves(std::string_view spelling, std::string_view charmap)
{
    if (equal_ignoring_case(spelling, charmap))
        return true;
    // Two names the converters know and that normalize alike name one character set.
    return converters_know(std::string(spelling)) && converters_know(std::string(charmap));
}

std::string normalize_codeset(std::string_view codeset)
{
    std::string out;
    bool digits_only = true;
    for (char c : codeset) {
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
            digits_only = false;
        } else if (c >= 'a' && c <= 'z') {
            out += c;
            digits_only = false;
        } else if (c >= '0' && c <= '9') {
            out += c;
        }
    }
    return digits_only && !out.empty() ? "iso" + out : out;
}

LocaleSource find_locale_source(std::string_view name, const std::string &sources_dir)
{
    NameParts parts = split_name(name);
    fs::path root(sources_dir);
    LocaleSource source;
    source.input = parts.base + parts.modifier;
    if (parts.base.empty() || !fs::is_regular_file(root / "locales" / source.input))
        no_such_locale("no locale source " + (root / "locales" / source.input).string());

    std::string codeset = parts.codeset;
    if (codeset.empty()) {
        codeset = supported_charmap(std::string(name), root / "SUPPORTED");
        if (codeset.empty())
            no_such_locale("no codeset in the name, and none listed for it in " +
                                     (root / "SUPPORTED").string() + " (name one: \"" +
                                     parts.base + ".UTF-8" + parts.modifier + "\")");
        source.directory = std::string(name);
    } else {
        source.directory = parts.base + "." + normalize_codeset(codeset) + parts.modifier;
    }
    source.charmap = find_charmap(codeset, root / "charmaps");
    // The folder would be compiled, and glibc would still not take the name for it.
    if (!parts.codeset.empty() && !codeset_spelling_resolves(parts.codeset, source.charmap))
        throw HostError("the C library does not resolve the codeset spelling \"" + parts.codeset +
                        "\" (write it \"" + source.charmap + "\": \"" + parts.base + "." +
                        source.charmap + parts.modifier + "\")");
    return source;
}

}  // namespace monrd
