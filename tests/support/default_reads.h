// The amounts of tests/default_reads.tsv, which every door's tests read: fields the strict read
// gets wrong and plain ones, each with what the strict read and the default (guarded) read give.
#pragma once

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace monrd::test {

struct DefaultRead {
    std::string locale;
    std::string informat;
    std::string field;
    std::string strict;   // as monread prints it: the value in its shortest form, "." for none
    std::string guarded;  // the same for the default read
    std::string note;

    std::string where() const { return informat + " «" + field + "» in " + locale; }
};

// "." is no value; anything else is the number it writes.
inline bool has_value(const std::string &printed) { return printed != "."; }
inline double value_of(const std::string &printed) { return std::strtod(printed.c_str(), nullptr); }

inline std::vector<DefaultRead> default_reads()
{
    const std::string path = std::string(MONRD_TEST_SOURCE_DIR) + "/tests/default_reads.tsv";
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::vector<DefaultRead> cases;
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::vector<std::string> columns;
        for (std::size_t start = 0;;) {
            std::size_t tab = line.find('\t', start);
            columns.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        if (columns.size() != 6)
            throw std::runtime_error(path + ": not 6 columns: " + line);
        cases.push_back({columns[0], columns[1], columns[2], columns[3], columns[4], columns[5]});
    }
    if (cases.empty())
        throw std::runtime_error(path + ": no cases");
    return cases;
}

}  // namespace monrd::test
