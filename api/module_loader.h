// Loading one input format module: dlopen, entry through mcn_main with the runtime's host
// block, and the walk from vi_mcn to the family's item and routine blocks, each step checked.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contract/family_records.h"
#include "host/host_block.h"

namespace monrd::detail {

// The most input formats a module's item block may declare: far more than any family holds, few
// enough that a corrupt count is refused before the item table is walked.
inline constexpr int kMaxFamilyItems = 4096;

class ModuleFile {
public:
    // Loads the module at path and enters it with host. Throws Error naming the file and what is
    // wrong with it. A module file is entered by one live ModuleFile at a time in a process:
    // mcn_main keeps one host block, so a second entry would steal the first one's.
    ModuleFile(const std::string &path, HostBlock &host);
    ~ModuleFile();
    ModuleFile(const ModuleFile &) = delete;
    ModuleFile &operator=(const ModuleFile &) = delete;

    const std::string &path() const noexcept { return path_; }
    const std::string &name() const noexcept { return name_; }  // the file's module name
    std::span<const fmtitem> items() const noexcept { return {items_, routines_.size()}; }
    std::span<const input_format_fn> routines() const noexcept { return routines_; }

private:
    void enter(HostBlock &host);

    std::string path_;
    std::string name_;
    void *handle_ = nullptr;
    const fmtitem *items_ = nullptr;
    std::vector<input_format_fn> routines_;
};

// The module name of a file: its name up to the first ".", "monrdloc" for ".../monrdloc.so".
std::string module_name_of(std::string_view path);

// The file of module name: <dir>/<name>.so in the first directory of module_path that has it.
// where_from says how the path was chosen ("from MONRD_MODULE_PATH"), for the error when no
// directory has the file.
std::string find_module(std::string_view name, std::string_view module_path,
                        std::string_view where_from);

}  // namespace monrd::detail
