// The SQLite extension monrd: its entry routine registers every function and table of the one
// list below on the connection that loads it.
//
//   .load /usr/lib/monrd/sqlite/monrd          (the sqlite3 shell)
//   connection.load_extension(".../monrd")     (Python's sqlite3)
//
// The forms that name their locale give the same result for the same arguments and are
// registered deterministic, so that they may stand in index expressions and generated columns;
// those that take it from the environment are not. None is innocuous: a locale the machine lacks
// is compiled with localedef into the user's cache on first use, a side effect of the query.
#include "entries.h"
#include "sqlite_api.h"

SQLITE_EXTENSION_INIT1

namespace monrd_sqlite {
namespace {

struct Registration {
    const char *name;
    int arguments;  // of a function
    int flags;      // of a function
    void (*function)(sqlite3_context *, int, sqlite3_value **) noexcept;
    const sqlite3_module *table;  // or an eponymous table
};

constexpr int kFromTheEnvironment = SQLITE_UTF8;
constexpr int kDeterministic = SQLITE_UTF8 | SQLITE_DETERMINISTIC;

const Registration kRegistrations[] = {
    {"monread", 2, kFromTheEnvironment, monread_function, nullptr},
    {"monread", 3, kDeterministic, monread_function, nullptr},
    {"monread", 4, kDeterministic, monread_function, nullptr},
    {"monread_minor_units", 2, kFromTheEnvironment, minor_units_function, nullptr},
    {"monread_minor_units", 3, kDeterministic, minor_units_function, nullptr},
    {"monread_minor_units", 4, kDeterministic, minor_units_function, nullptr},
    // Reads of any currency follow no environment: every form is deterministic (1 to 4 arguments).
    {"monread_any_value", -1, kDeterministic, any_value_function, nullptr},
    {"monread_any_currency", -1, kDeterministic, any_currency_function, nullptr},
    {"monread_explain", 0, 0, nullptr, &explain_table},
    {"monread_formats", 0, 0, nullptr, &formats_table},
};

}  // namespace
}  // namespace monrd_sqlite

extern "C" __attribute__((visibility("default"))) int sqlite3_monrd_init(sqlite3 *db, char **error,
                                                                          const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    for (const monrd_sqlite::Registration &r : monrd_sqlite::kRegistrations) {
        int rc = r.table != nullptr
                     ? sqlite3_create_module(db, r.name, r.table, nullptr)
                     : sqlite3_create_function_v2(db, r.name, r.arguments, r.flags, nullptr, r.function,
                                                  nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            *error = sqlite3_mprintf("monrd: %s could not be registered: %s", r.name, sqlite3_errmsg(db));
            return rc;
        }
    }
    return SQLITE_OK;
}
