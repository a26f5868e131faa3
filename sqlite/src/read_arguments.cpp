#include "read_arguments.h"

#include <new>

#include "service/locale_rule.h"
#include "service/process_reader.h"
#include "service/read_settings.h"

namespace monrd_sqlite {
namespace {

using monrd::service::ProcessReader;

// Where a call keeps what an argument resolved to.
enum Position { kFormat = 1, kLocale = 2, kOptions = 3 };

std::string_view required(sqlite3_value *value, const char *when_null)
{
    std::optional<std::string_view> text = text_argument(value);
    if (!text)
        throw monrd::Error(when_null);
    return *text;
}

const monrd::InputFormat &input_format(sqlite3_context *call, sqlite3_value *value)
{
    if (call != nullptr)
        if (auto *kept = static_cast<const monrd::InputFormat *>(sqlite3_get_auxdata(call, kFormat)))
            return *kept;
    const monrd::InputFormat &format = ProcessReader::instance().input_format(required(value, "the input format is NULL"));
    // The process's cache owns it: nothing to free when SQLite lets it go.
    if (call != nullptr)
        sqlite3_set_auxdata(call, kFormat, const_cast<monrd::InputFormat *>(&format), nullptr);
    return format;
}

monrd::ReadOptions read_options(sqlite3_context *call, sqlite3_value *value)
{
    if (value == nullptr)
        return {};
    if (call != nullptr)
        if (auto *kept = static_cast<const monrd::ReadOptions *>(sqlite3_get_auxdata(call, kOptions)))
            return *kept;
    monrd::ReadOptions options = monrd::service::parse_read_settings(required(value, "the read options are NULL ('' reads with the default, lenient)"));
    // Without memory for the copy the words are parsed again on the next row.
    if (call != nullptr)
        if (auto *copy = static_cast<monrd::ReadOptions *>(sqlite3_malloc(sizeof options))) {
            *copy = options;
            sqlite3_set_auxdata(call, kOptions, copy, sqlite3_free);
        }
    return options;
}

const monrd::Locale &locale(sqlite3_context *call, sqlite3_value *value, monrd::Mode mode)
{
    ProcessReader &reader = ProcessReader::instance();
    if (mode == monrd::Mode::automatic) {
        static const monrd::Locale &none = reader.locale(monrd::service::locale_for_read({}, mode));
        return none;
    }
    // The environment may change between rows: looked up on each.
    if (value == nullptr)
        return reader.locale(monrd::service::locale_for_read({}, mode));
    if (call != nullptr)
        if (auto *kept = static_cast<const monrd::Locale *>(sqlite3_get_auxdata(call, kLocale)))
            return *kept;
    std::optional<std::string_view> name = text_argument(value);
    if (!name || name->empty())
        throw monrd::Error("the locale is NULL or empty: name one, or leave the argument out to "
                           "read in the environment's");
    const monrd::Locale &found = reader.locale(monrd::service::locale_for_read(*name, mode));
    if (call != nullptr)
        sqlite3_set_auxdata(call, kLocale, const_cast<monrd::Locale *>(&found), nullptr);
    return found;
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
    return std::string_view(reinterpret_cast<const char *>(text),
                            static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

ReadSetup resolve_read(sqlite3_context *call, sqlite3_value *format, sqlite3_value *locale_value,
                       sqlite3_value *options_value)
{
    ReadSetup setup;
    setup.format = &input_format(call, format);
    setup.options = read_options(call, options_value);
    setup.locale = &locale(call, locale_value, setup.options.mode);
    return setup;
}

}  // namespace monrd_sqlite
