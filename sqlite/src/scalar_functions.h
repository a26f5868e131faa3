// monread(amount, format[, locale[, options]]) and monread_minor_units(...): one reading per
// call, NULL when the field has no amount (empty, no number, refused by the guard) or is NULL.
#pragma once

#include "sqlite_api.h"

namespace monrd_sqlite {

// REAL: the reading's value.
void monread_function(sqlite3_context *call, int argc, sqlite3_value **argv) noexcept;
// INTEGER: the reading in its currency's minor units (cents, yen, fils), exact or NULL.
void minor_units_function(sqlite3_context *call, int argc, sqlite3_value **argv) noexcept;

}  // namespace monrd_sqlite
