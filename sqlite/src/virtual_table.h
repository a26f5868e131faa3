// An eponymous virtual table (usable by its name alone, as a table or as a table-valued
// function) over rows a cursor holds. A table gives its cursor: the schema, a noexcept
// best_index, filter (which fills the rows), rows() and column(); the SQLite routines around
// them are these, each behind the edge.
#pragma once

#include <cstddef>
#include <new>

#include "edge.h"

namespace monrd_sqlite {

struct RowCursor : sqlite3_vtab_cursor {
    std::size_t row = 0;
};

template <class Cursor>
struct EponymousTable {
    static int connect(sqlite3 *db, void *, int, const char *const *, sqlite3_vtab **out, char **) noexcept
    {
        if (int rc = sqlite3_declare_vtab(db, Cursor::kSchema); rc != SQLITE_OK)
            return rc;
        auto *table = static_cast<sqlite3_vtab *>(sqlite3_malloc(sizeof(sqlite3_vtab)));
        if (table == nullptr)
            return SQLITE_NOMEM;
        *table = sqlite3_vtab{};
        *out = table;
        return SQLITE_OK;
    }
    static int disconnect(sqlite3_vtab *table) noexcept
    {
        sqlite3_free(table);
        return SQLITE_OK;
    }
    static int open(sqlite3_vtab *, sqlite3_vtab_cursor **out) noexcept
    {
        Cursor *cursor = new (std::nothrow) Cursor();
        if (cursor == nullptr)
            return SQLITE_NOMEM;
        *out = cursor;
        return SQLITE_OK;
    }
    static int close(sqlite3_vtab_cursor *cursor) noexcept
    {
        delete static_cast<Cursor *>(cursor);
        return SQLITE_OK;
    }
    static int filter(sqlite3_vtab_cursor *base, int plan, const char *, int argc, sqlite3_value **argv) noexcept
    {
        auto *cursor = static_cast<Cursor *>(base);
        cursor->row = 0;
        return at_the_table_edge(base->pVtab, [&] { cursor->filter(plan, argc, argv); });
    }
    static int next(sqlite3_vtab_cursor *cursor) noexcept
    {
        ++static_cast<Cursor *>(cursor)->row;
        return SQLITE_OK;
    }
    static int eof(sqlite3_vtab_cursor *base) noexcept
    {
        auto *cursor = static_cast<Cursor *>(base);
        return cursor->row >= cursor->rows();
    }
    static int column(sqlite3_vtab_cursor *base, sqlite3_context *call, int n) noexcept
    {
        at_the_edge(call, [&] { static_cast<Cursor *>(base)->column(call, n); });
        return SQLITE_OK;  // an error is in the call's result, where SQLite looks for it
    }
    static int rowid(sqlite3_vtab_cursor *cursor, sqlite3_int64 *id) noexcept
    {
        *id = static_cast<sqlite3_int64>(static_cast<Cursor *>(cursor)->row) + 1;
        return SQLITE_OK;
    }
};

// No xCreate: the table exists by its name alone and cannot be made with CREATE VIRTUAL TABLE.
// Of the routines of writing and transactions, none.
template <class Cursor>
constexpr sqlite3_module make_eponymous_table()
{
    using T = EponymousTable<Cursor>;
    sqlite3_module m{};
    m.xConnect = T::connect;
    m.xBestIndex = Cursor::best_index;  // noexcept: it only weighs the constraints
    m.xDisconnect = T::disconnect;
    m.xOpen = T::open;
    m.xClose = T::close;
    m.xFilter = T::filter;
    m.xNext = T::next;
    m.xEof = T::eof;
    m.xColumn = T::column;
    m.xRowid = T::rowid;
    return m;
}

template <class Cursor>
inline constexpr sqlite3_module eponymous_table = make_eponymous_table<Cursor>();

}  // namespace monrd_sqlite
