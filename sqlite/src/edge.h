// The edge between SQLite and C++: nothing thrown may unwind into SQLite's C frames, so every
// routine SQLite calls runs its body through one of these, which turn a failure into the
// call's SQL error (the API's message as it stands) or into SQLITE_NOMEM.
#pragma once

#include <exception>
#include <new>

#include "sqlite_api.h"

namespace monrd_sqlite {

// For a function call: the error becomes the call's result.
template <class Body>
void at_the_edge(sqlite3_context *call, Body &&body) noexcept
{
    try {
        body();
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(call);
    } catch (const std::exception &e) {
        sqlite3_result_error(call, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(call, "monrd: an unexpected failure", -1);
    }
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
    try {
        body();
        return SQLITE_OK;
    } catch (const std::bad_alloc &) {
        return SQLITE_NOMEM;
    } catch (const std::exception &e) {
        return table_error(table, e.what());
    } catch (...) {
        return table_error(table, "monrd: an unexpected failure");
    }
}

}  // namespace monrd_sqlite
