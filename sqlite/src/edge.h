// The edge between SQLite and C++: nothing thrown may unwind into SQLite's C frames, so every
// routine SQLite calls runs its body through one of these, which turn a failure into the
// call's SQL error (the API's message as it stands) or into SQLITE_NOMEM.
#pragma once

#include <exception>
#include <new>

#include "sqlite_api.h"

namespace monrd_sqlite {

inline constexpr const char *kUnexpected = "monrd: an unexpected failure";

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
        sqlite3_result_error(call, kUnexpected, -1);
    }
}

// For a virtual table's method: the error is the table's message and the return code.
inline void table_message(sqlite3_vtab *table, const char *text) noexcept
{
    sqlite3_free(table->zErrMsg);
    table->zErrMsg = sqlite3_mprintf("%s", text);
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
        table_message(table, e.what());
    } catch (...) {
        table_message(table, kUnexpected);
    }
    return SQLITE_ERROR;
}

}  // namespace monrd_sqlite
