// The catalogue: every input format of the loaded modules, found by name, with its routine.
// All it knows of a format is what the module's item record and routine block say.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/read_modes/currency_facts.h"
#include "api/read_modes/prepare.h"
#include "contract/family_records.h"
#include "monrd/monrd.h"

namespace monrd::detail {

struct CatalogueEntry {
    FormatInfo info;
    input_format_fn routine = nullptr;
    FormLeads currency_forms;  // the currency's written forms, for prepared reads
    const CurrencyFacts *facts = nullptr;  // its minor units and how glibc's locales write it
};

class Catalogue {
public:
    // Adds the items of one module; throws Error when a name is offered twice.
    void add(std::string_view module, std::span<const fmtitem> items,
             std::span<const input_format_fn> routines);
    // Entries stay where they are once every module is added: input formats point at them.
    void freeze();

    const CatalogueEntry *find(std::string_view upper_name) const noexcept;
    // The known names closest to an unknown one, best first; empty when none is close.
    std::vector<std::string> closest(std::string_view upper_name) const;
    const std::vector<FormatInfo> &infos() const noexcept { return infos_; }

private:
    std::vector<CatalogueEntry> entries_;
    std::vector<FormatInfo> infos_;
};

// The parts of an input format name as written, before the catalogue is asked.
// The currency an input format name stands for: the three letters it ends with, or "".
std::string_view currency_of(std::string_view name) noexcept;

struct FormatName {
    std::string name;  // upper case
    bool width_given = false;
    long width = 0;
    std::string width_text;  // the digits as written
    bool decimals_given = false;
    long decimals = 0;
    std::string decimals_text;
};


// Reads "NAME", "NAME.", "NAME.d", "NAMEw." and "NAMEw.d"; throws Error naming the problem.
FormatName split_format_name(std::string_view text);

}  // namespace monrd::detail
