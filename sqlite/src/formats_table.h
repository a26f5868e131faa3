// monread_formats: the input formats of the loaded modules, in module order and item order.
#pragma once

#include "sqlite_api.h"

namespace monrd_sqlite {

extern const sqlite3_module &formats_table;

}  // namespace monrd_sqlite
