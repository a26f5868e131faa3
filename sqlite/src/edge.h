// The edge between SQLite and C++: every routine SQLite calls runs its body through one of
// these, which turn a failure (monrd::service::caught) into the call's SQL error (the API's
// message as it stands) or into SQLITE_NOMEM.
#pragma once

#include "service/caught.h"
#include "sqlite_api.h"

namespace monrd_sqlite {

using monrd::service::Caught;

// For a function call: the error becomes the call's result.
template <class Body>
void at_the_edge(sqlite3_context *call, Body &&body) noexcept
{
    Caught c = monrd::service::caught(body);
    if (c.kind == Caught::out_of_memory)
        sqlite3_result_error_nomem(call);
    else if (c)
        sqlite3_result_error(call, c.message, -1);
}

// For a virtual table's method: the error is the table's message and the return code.
inline int table_error(sqlite3_vtab *table, const char *message) noexcept
{
    sqlite3_free(table->zErrMsg);
    table->zErrMsg = sqlite3_mprintf("%s", message);
    return SQLITE_ERROR;
}

template <class Body>
int at_the_table_edge(sqlite3_vtab *table, Body &&body) noexcept
{
    Caught c = monrd::service::caught(body);
    return c.kind == Caught::out_of_memory ? SQLITE_NOMEM : c ? table_error(table, c.message) : SQLITE_OK;
}

}  // namespace monrd_sqlite
