// Where the package's own files are when no setting names them: found from the folder of the
// library that holds this code, as the install lays them out (the build tree is laid out the
// same way), so that an installed tree works wherever it is put.
#pragma once

#include <string>

namespace monrd {

// The folder the modules are loaded from by default ("<libdir>/monrd/modules").
std::string package_module_dir();
// The folder of the package's compiled locales ("<prefix>/share/monrd/locales").
std::string package_locale_dir();

}  // namespace monrd
