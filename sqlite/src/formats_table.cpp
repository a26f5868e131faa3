#include "formats_table.h"

#include <vector>

#include "read_arguments.h"
#include "virtual_table.h"

namespace monrd_sqlite {
namespace {

struct FormatsCursor : RowCursor {
    static constexpr const char *kSchema =
        "CREATE TABLE x(name TEXT, currency TEXT, module TEXT, min_width INTEGER, max_width INTEGER, "
        "default_width INTEGER, default_decimals INTEGER)";

    const std::vector<monrd::FormatInfo> *formats = nullptr;

    static int best_index(sqlite3_vtab *, sqlite3_index_info *info) noexcept
    {
        info->estimatedCost = 100;  // a whole scan of a short list, whatever is asked
        return SQLITE_OK;
    }
    void filter(int, int, sqlite3_value **) { formats = &runtime().formats(); }
    std::size_t rows() const { return formats == nullptr ? 0 : formats->size(); }
    void column(sqlite3_context *call, int n) const
    {
        const monrd::FormatInfo &info = (*formats)[row];
        auto text = [call](const std::string &t) {
            sqlite3_result_text(call, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        };
        switch (n) {
        case 0: text(info.name); break;
        case 1: text(info.currency); break;
        case 2: text(info.module); break;
        case 3: sqlite3_result_int(call, info.min_width); break;
        case 4: sqlite3_result_int(call, info.max_width); break;
        case 5: sqlite3_result_int(call, info.default_width); break;
        case 6: sqlite3_result_int(call, info.default_decimals); break;
        }
    }
};

}  // namespace

const sqlite3_module &formats_table = eponymous_table<FormatsCursor>;

}  // namespace monrd_sqlite
