// What the extension registers (extension.cpp): the functions, one reading per call, and the
// eponymous tables.
#pragma once

#include "sqlite_api.h"

namespace monrd_sqlite {

// monread(amount, format[, locale[, options]]): REAL, the reading's value; NULL when the field
// has no amount (empty, no number, refused by the guard) or is NULL.
void monread_function(sqlite3_context *call, int argc, sqlite3_value **argv) noexcept;
// monread_minor_units(...): INTEGER, the reading in its currency's minor units (cents, yen,
// fils), exact, or NULL.
void minor_units_function(sqlite3_context *call, int argc, sqlite3_value **argv) noexcept;

// monread_any_value(amount[, locale[, options[, default_currency]]]): REAL, the value of an
// amount of any currency; monread_any_currency(...): TEXT, its currency ("EUR"). Both NULL when
// the field gives no value (the currency or the amount not sure, no number, empty, NULL).
void any_value_function(sqlite3_context *call, int argc, sqlite3_value **argv) noexcept;
void any_currency_function(sqlite3_context *call, int argc, sqlite3_value **argv) noexcept;

// monread_explain(amount, format[, locale[, options]]): the steps of one read as rows, a
// table-valued function whose arguments are its hidden columns.
extern const sqlite3_module &explain_table;
// monread_formats: the input formats of the loaded modules, in module order and item order.
extern const sqlite3_module &formats_table;

}  // namespace monrd_sqlite
