// The symbol a read strips, rebuilt the way the module builds it, for explanations.
#pragma once

#include <string>

#include "api/catalogue.h"
#include "host/host_block.h"

namespace monrd::detail {

struct SymbolText {
    std::string bytes;   // in the host's encoding
    std::string source;  // as the currency table writes it
    bool fallback = false;  // the local symbol could not be transcoded: the code instead
};

// False when the entry's family is not one this runtime knows.
bool stripped_symbol(const CatalogueEntry &entry, HostBlock &host, SymbolText &out);

}  // namespace monrd::detail
