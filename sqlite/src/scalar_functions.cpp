/*
 * Implements the SQL functions that return one value per call. Two wrappers share the work: each
 * takes the amount, resolves the other arguments, reads, and passes the reading to a small lambda
 * that sets the result. Everything runs inside at_the_edge, so an exception becomes the call's SQL
 * error.
 */
#include "edge.h"
#include "entries.h"
#include "read_arguments.h"

namespace monrd_sqlite {
namespace {

// Reads the call's amount and hands the reading to give; a NULL amount is a NULL result.
template <class Give>
void with_reading(sqlite3_context *call, int argc, sqlite3_value **argv, Give give) noexcept
{
    at_the_edge(call, [&] {
        std::optional<std::string_view> amount = text_argument(argv[0]);
        // Returns before the other arguments are resolved, so a NULL amount gives NULL even beside
        // an unknown format.
        if (!amount)
            return sqlite3_result_null(call);
        // A null pointer means the argument was left out, which resolve_read treats differently
        // from an SQL NULL.
        ReadSetup setup = resolve_read(call, argv[1], argc > 2 ? argv[2] : nullptr, argc > 3 ? argv[3] : nullptr);
        give(runtime().read(*setup.format, *amount, *setup.locale, setup.options), *setup.format);
    });
}

// The same for a read of any currency; the currency goes with a value, never alone.
template <class Give>
void with_any_reading(sqlite3_context *call, int argc, sqlite3_value **argv, Give give) noexcept
{
    at_the_edge(call, [&] {
        // These functions are registered with -1, any number of arguments, so the count is checked
        // here.
        if (argc < 1 || argc > 4)
            throw monrd::Error("monread_any_value and monread_any_currency take 1 to 4 arguments: "
                               "(amount[, locale[, options[, default_currency]]])");
        std::optional<std::string_view> amount = text_argument(argv[0]);
        if (!amount)
            return sqlite3_result_null(call);
        monrd::CurrencyReading r = resolve_any(argc, argv).read(*amount);
        r.reading.has_value() ? give(r) : sqlite3_result_null(call);
    });
}

}  // namespace

void any_value_function(sqlite3_context *call, int argc, sqlite3_value **argv) noexcept
{
    with_any_reading(call, argc, argv, [call](const auto &r) { sqlite3_result_double(call, r.reading.value); });
}

void any_currency_function(sqlite3_context *call, int argc, sqlite3_value **argv) noexcept
{
    // SQLITE_TRANSIENT makes SQLite copy the text, as r is gone once the wrapper returns.
    with_any_reading(call, argc, argv, [call](const auto &r) { sqlite3_result_text(call, r.currency.c_str(), -1, SQLITE_TRANSIENT); });
}

void monread_function(sqlite3_context *call, int argc, sqlite3_value **argv) noexcept
{
    with_reading(call, argc, argv, [call](const monrd::Reading &reading, const monrd::InputFormat &) {
        reading.has_value() ? sqlite3_result_double(call, reading.value) : sqlite3_result_null(call);
    });
}

void minor_units_function(sqlite3_context *call, int argc, sqlite3_value **argv) noexcept
{
    with_reading(call, argc, argv, [call](const monrd::Reading &reading, const monrd::InputFormat &format) {
        // No units means NULL, not an error.
        std::optional<std::int64_t> units = format.minor_units(reading);
        units ? sqlite3_result_int64(call, *units) : sqlite3_result_null(call);
    });
}

}  // namespace monrd_sqlite
