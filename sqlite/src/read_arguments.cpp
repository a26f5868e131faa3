#include "read_arguments.h"

#include "service/locale_rule.h"
#include "service/process_reader.h"
#include "service/read_settings.h"

namespace monrd_sqlite {
namespace {

using monrd::service::ProcessReader;

// Where a call keeps what an argument resolved to.
enum Position { kFormat = 1, kLocale = 2, kOptions = 3 };

// What make gives for the argument at position, kept while SQLite keeps the argument (for a
// constant, the statement). make gives an entry of the process's caches, which SQLite need
// not free.
template <class T, class Make>
const T &kept(sqlite3_context *call, Position position, Make make)
{
    if (call != nullptr)
        if (auto *entry = static_cast<const T *>(sqlite3_get_auxdata(call, position)))
            return *entry;
    const T &entry = make();
    if (call != nullptr)
        sqlite3_set_auxdata(call, position, const_cast<T *>(&entry), nullptr);
    return entry;
}

std::string_view required(sqlite3_value *value, const char *when_null)
{
    std::optional<std::string_view> text = text_argument(value);
    if (!text)
        throw monrd::Error(when_null);
    return *text;
}

monrd::ReadOptions read_options(sqlite3_context *call, sqlite3_value *value)
{
    if (value == nullptr)
        return {};
    return kept<monrd::ReadOptions>(call, kOptions, [&]() -> const monrd::ReadOptions & {
        return monrd::service::kept_read_settings(
            required(value, "the read options are NULL ('' reads with the default, lenient)"));
    });
}

const monrd::Locale &read_locale(sqlite3_context *call, sqlite3_value *value, monrd::Mode mode)
{
    ProcessReader &reader = ProcessReader::instance();
    if (mode == monrd::Mode::automatic) {
        static const monrd::Locale &none = reader.locale(monrd::service::locale_for_read({}, mode));
        return none;
    }
    // The environment may change between rows: looked up on each.
    if (value == nullptr)
        return reader.locale(monrd::service::locale_for_read({}, mode));
    return kept<monrd::Locale>(call, kLocale, [&]() -> const monrd::Locale & {
        std::optional<std::string_view> name = text_argument(value);
        if (!name || name->empty())
            throw monrd::Error("the locale is NULL or empty: name one, or leave the argument out to read "
                               "in the environment's");
        return reader.locale(monrd::service::locale_for_read(*name, mode));
    });
}

}  // namespace

const monrd::Runtime &runtime()
{
    // Made once; an initialiser that throws is tried again on the next call.
    static const monrd::Runtime &made = ProcessReader::instance().runtime();
    return made;
}

std::optional<std::string_view> text_argument(sqlite3_value *value)
{
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return std::nullopt;
    const unsigned char *text = sqlite3_value_text(value);
    // The text of a value that is not NULL is missing only when SQLite had no memory for it.
    if (text == nullptr)
        throw std::bad_alloc();
    return std::string_view(reinterpret_cast<const char *>(text), static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

ReadSetup resolve_read(sqlite3_context *call, sqlite3_value *format, sqlite3_value *locale, sqlite3_value *options)
{
    ReadSetup setup;
    setup.format = &kept<monrd::InputFormat>(call, kFormat, [&]() -> const monrd::InputFormat & {
        return ProcessReader::instance().input_format(required(format, "the input format is NULL"));
    });
    setup.options = read_options(call, options);
    setup.locale = &read_locale(call, locale, setup.options.mode);
    return setup;
}

const monrd::service::AnyRead &resolve_any(int argc, sqlite3_value **argv)
{
    auto text = [&](int i) { return i < argc ? text_argument(argv[i]).value_or("") : std::string_view(); };
    if (argc > 2 && sqlite3_value_type(argv[2]) == SQLITE_NULL)
        throw monrd::Error("the read options are NULL ('' reads with the default, lenient)");
    return monrd::service::any_read(text(1), text(2), text(3));
}

}  // namespace monrd_sqlite
