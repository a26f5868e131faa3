/*
 * Lists the runtime's input formats as rows: filter borrows the runtime's list, rows() bounds the
 * scan, and column() reads the element at the row the shared table routines advance.
 */
#include "entries.h"

#include <vector>

#include "read_arguments.h"
#include "virtual_table.h"

namespace monrd_sqlite {
namespace {

struct FormatsCursor : RowCursor {
    // The column order here fixes the case numbers in column().
    static constexpr const char *kSchema =
        "CREATE TABLE x(name TEXT, currency TEXT, module TEXT, min_width INTEGER, max_width INTEGER, "
        "default_width INTEGER, default_decimals INTEGER)";

    // Not owned; null until filter has run, which rows() counts as no rows.
    const std::vector<monrd::FormatInfo> *formats = nullptr;

    // Claims no constraint, so SQLite applies any WHERE terms itself.
    static int best_index(sqlite3_vtab *, sqlite3_index_info *info) noexcept
    {
        info->estimatedCost = 100;  // a whole scan of a short list, whatever is asked
        return SQLITE_OK;
    }
    // A runtime that cannot be made throws here, and the caller's edge reports it.
    void filter(int, int, sqlite3_value **) { formats = &runtime().formats(); }
    std::size_t rows() const { return formats == nullptr ? 0 : formats->size(); }
    void column(sqlite3_context *call, int n) const
    {
        const monrd::FormatInfo &info = (*formats)[row];
        switch (n) {
        case 0: return result_text(call, info.name);
        case 1: return result_text(call, info.currency);
        case 2: return result_text(call, info.module);
        case 3: return sqlite3_result_int(call, info.min_width);
        case 4: return sqlite3_result_int(call, info.max_width);
        case 5: return sqlite3_result_int(call, info.default_width);
        case 6: return sqlite3_result_int(call, info.default_decimals);
        }
    }
};

}  // namespace

const sqlite3_module &formats_table = eponymous_table<FormatsCursor>;

}  // namespace monrd_sqlite
