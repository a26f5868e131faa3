// monread_explain(amount, format[, locale[, options]]): the steps of one read as rows, a
// table-valued function whose arguments are its hidden columns.
#pragma once

#include "sqlite_api.h"

namespace monrd_sqlite {

extern const sqlite3_module &explain_table;

}  // namespace monrd_sqlite
