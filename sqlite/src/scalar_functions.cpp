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
        if (!amount)
            return sqlite3_result_null(call);
        ReadSetup setup = resolve_read(call, argv[1], argc > 2 ? argv[2] : nullptr, argc > 3 ? argv[3] : nullptr);
        give(runtime().read(*setup.format, *amount, *setup.locale, setup.options), *setup.format);
    });
}

}  // namespace

void monread_function(sqlite3_context *call, int argc, sqlite3_value **argv) noexcept
{
    with_reading(call, argc, argv, [call](const monrd::Reading &reading, const monrd::InputFormat &) {
        reading.has_value() ? sqlite3_result_double(call, reading.value) : sqlite3_result_null(call);
    });
}

void minor_units_function(sqlite3_context *call, int argc, sqlite3_value **argv) noexcept
{
    with_reading(call, argc, argv, [call](const monrd::Reading &reading, const monrd::InputFormat &format) {
        std::optional<std::int64_t> units = format.minor_units(reading);
        units ? sqlite3_result_int64(call, *units) : sqlite3_result_null(call);
    });
}

}  // namespace monrd_sqlite
