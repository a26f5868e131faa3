// An eponymous virtual table (usable by its name alone, as a table or as a table-valued
// function) over rows a cursor holds. A table gives its cursor: the schema, a noexcept
// best_index, filter (which fills the rows), rows() and column(); the SQLite routines around
// them are these, each behind the edge.
#pragma once

#include <cstddef>
#include <new>
#include <string_view>

#include "edge.h"

namespace monrd_sqlite {

inline void result_text(sqlite3_context *call, std::string_view text)
{
    sqlite3_result_text64(call, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

struct RowCursor : sqlite3_vtab_cursor {
    std::size_t row = 0;
};

// No xCreate: the table exists by its name alone and cannot be made with CREATE VIRTUAL TABLE.
// Of the routines of writing and transactions, none.
template <class Cursor>
constexpr sqlite3_module make_eponymous_table()
{
    sqlite3_module m{};
    m.xConnect = [](sqlite3 *db, void *, int, const char *const *, sqlite3_vtab **out, char **) noexcept {
        if (int rc = sqlite3_declare_vtab(db, Cursor::kSchema); rc != SQLITE_OK)
            return rc;
        *out = static_cast<sqlite3_vtab *>(sqlite3_malloc(sizeof(sqlite3_vtab)));
        if (*out != nullptr)
            **out = sqlite3_vtab{};
        return *out != nullptr ? SQLITE_OK : SQLITE_NOMEM;
    };
    m.xBestIndex = Cursor::best_index;  // noexcept: it only weighs the constraints
    m.xDisconnect = [](sqlite3_vtab *table) noexcept { return sqlite3_free(table), SQLITE_OK; };
    m.xOpen = [](sqlite3_vtab *, sqlite3_vtab_cursor **out) noexcept {
        *out = new (std::nothrow) Cursor();
        return *out != nullptr ? SQLITE_OK : SQLITE_NOMEM;
    };
    m.xClose = [](sqlite3_vtab_cursor *c) noexcept {
        delete static_cast<Cursor *>(c);
        return SQLITE_OK;
    };
    m.xFilter = [](sqlite3_vtab_cursor *c, int plan, const char *, int argc, sqlite3_value **argv) noexcept {
        auto *cursor = static_cast<Cursor *>(c);
        cursor->row = 0;
        return at_the_table_edge(c->pVtab, [&] { cursor->filter(plan, argc, argv); });
    };
    m.xNext = [](sqlite3_vtab_cursor *c) noexcept { return ++static_cast<Cursor *>(c)->row, SQLITE_OK; };
    m.xEof = [](sqlite3_vtab_cursor *c) noexcept {
        return static_cast<int>(static_cast<Cursor *>(c)->row >= static_cast<Cursor *>(c)->rows());
    };
    // An error is left in the call's result, where SQLite looks for it.
    m.xColumn = [](sqlite3_vtab_cursor *c, sqlite3_context *call, int n) noexcept {
        return at_the_edge(call, [&] { static_cast<Cursor *>(c)->column(call, n); }), SQLITE_OK;
    };
    m.xRowid = [](sqlite3_vtab_cursor *c, sqlite3_int64 *id) noexcept {
        return *id = static_cast<sqlite3_int64>(static_cast<Cursor *>(c)->row) + 1, SQLITE_OK;
    };
    return m;
}

template <class Cursor>
inline constexpr sqlite3_module eponymous_table = make_eponymous_table<Cursor>();

}  // namespace monrd_sqlite
