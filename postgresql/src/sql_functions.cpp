// The SQL functions of the extension: reading a text column with an input format, as a double
// or as a numeric, explaining a read as rows, the catalogue of input formats, and reads of a
// column of any currency as (value, currency) rows.
//
// The server reports errors with a long jump, which runs no C++ destructor and must not cross
// a C++ frame that catches. So every call into the runtime goes through backend_state, whose
// routines catch everything and hand back a Failure; the error is raised here, in frames that
// hold only plain records.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "backend_state.h"
#include "encoding_name.h"
#include "monrd/monrd.h"
#include "service/locale_rule.h"
#include "service/read_settings.h"

extern "C" {
#include "postgres.h"

#include "fmgr.h"
#include "access/htup_details.h"
#include "funcapi.h"
#include "mb/pg_wchar.h"
#include "utils/builtins.h"
#include "utils/guc.h"
#include "utils/numeric.h"
#include "utils/tuplestore.h"

PG_MODULE_MAGIC;

void _PG_init(void);
PG_FUNCTION_INFO_V1(monread_float8);
PG_FUNCTION_INFO_V1(monread_numeric);
PG_FUNCTION_INFO_V1(monread_explain);
PG_FUNCTION_INFO_V1(monread_formats);
PG_FUNCTION_INFO_V1(monread_settings);
PG_FUNCTION_INFO_V1(monread_any_float8);
PG_FUNCTION_INFO_V1(monread_any_numeric);
PG_FUNCTION_INFO_V1(monread_any_explain);
}

namespace {

// Settings. Both name files the server process loads (modules run as code, compiled locales
// are parsed by the C library), so only a superuser may set them.
char *module_path_setting = nullptr;
char *locale_path_setting = nullptr;

[[noreturn]] void raise(const monrd_pg::Failure &failure)
{
    int code = ERRCODE_INTERNAL_ERROR;
    switch (failure.fault) {
    case monrd_pg::Fault::unknown_format:
        code = ERRCODE_UNDEFINED_OBJECT;
        break;
    case monrd_pg::Fault::invalid_parameter:
        code = ERRCODE_INVALID_PARAMETER_VALUE;
        break;
    case monrd_pg::Fault::setup:
        code = ERRCODE_SYSTEM_ERROR;  // the runtime's files or the encoding, outside the server
        break;
    case monrd_pg::Fault::out_of_memory:
        code = ERRCODE_OUT_OF_MEMORY;
        break;
    case monrd_pg::Fault::none:
    case monrd_pg::Fault::internal:
        break;
    }
    ereport(ERROR, (errcode(code), errmsg("%s", failure.message)));
    pg_unreachable();
}

// A locale compiled for first use keeps the query waiting for seconds: the client is told at
// once (psql shows a NOTICE as it comes). This runs inside the runtime's C++ frames, so an error
// raised while reporting (out of memory) is caught here and dropped, never let unwind them.
void notice_client(const char *message)
{
    MemoryContext context = CurrentMemoryContext;
    PG_TRY();
    {
        ereport(NOTICE, (errmsg("%s", message)));
    }
    PG_CATCH();
    {
        MemoryContextSwitchTo(context);
        FlushErrorState();
    }
    PG_END_TRY();
}

const monrd::Runtime &the_runtime()
{
    char encoding[64];
    monrd_pg::runtime_encoding_name(GetDatabaseEncodingName(), encoding, sizeof encoding);
    monrd_pg::Settings settings{module_path_setting, locale_path_setting, encoding, notice_client};
    monrd_pg::Failure failure;
    const monrd::Runtime *runtime = monrd_pg::runtime(settings, failure);
    if (runtime == nullptr)
        raise(failure);
    return *runtime;
}

std::string_view text_view(text *t)
{
    return {VARDATA_ANY(t), VARSIZE_ANY_EXHDR(t)};
}

// An argument as the call site last saw it, kept in the function's own memory context.
struct KeptText {
    char *bytes;
    std::size_t size;
    bool same(std::string_view t) const { return bytes != nullptr && t == std::string_view(bytes, size); }
    void forget()
    {
        if (bytes != nullptr)
            pfree(bytes);
        bytes = nullptr;
    }
    void keep(MemoryContext context, std::string_view t)
    {
        forget();
        bytes = static_cast<char *>(MemoryContextAlloc(context, t.size() + 1));
        std::memcpy(bytes, t.data(), t.size());
        bytes[t.size()] = '\0';
        size = t.size();
    }
};

// What one call site resolved its format, locale and read settings arguments to. The arguments
// are nearly always constants: then they are resolved on the first row and never looked at
// again; otherwise a row costs three comparisons and, when an argument changed, one lookup.
struct CallSite {
    const monrd::Runtime *runtime;
    bool arguments_constant;  // format, locale and settings are the same on every row
    bool resolved;
    KeptText format_text, locale_text, settings_text;
    const monrd::InputFormat *format;
    const monrd::Locale *locale;
    monrd::ReadOptions options;
};

const monrd::Locale &resolve_locale(std::string_view name, monrd::Mode mode)
{
    // An empty name is the session's lc_monetary.
    const char *session = GetConfigOption("lc_monetary", false, false);
    monrd_pg::Failure failure;
    const monrd::Locale *locale = nullptr;
    try {
        std::string chosen = monrd::service::locale_for_read(name, mode, session != nullptr ? session : "");
        locale = monrd_pg::locale(chosen, failure);
    } catch (...) {
        failure.fault = monrd_pg::Fault::out_of_memory;
        std::strcpy(failure.message, "out of memory");
    }
    if (locale == nullptr)
        raise(failure);
    return *locale;
}

// Arguments 1, 2 and 3 of every read function: format, locale, read settings (the argument
// named mode: a mode, options, or both, "lenient, bank_markers").
CallSite &call_site(FunctionCallInfo fcinfo)
{
    FmgrInfo *flinfo = fcinfo->flinfo;
    auto *site = static_cast<CallSite *>(flinfo->fn_extra);
    if (site != nullptr && site->resolved && site->arguments_constant)
        return *site;
    if (site == nullptr) {
        site = static_cast<CallSite *>(MemoryContextAllocZero(flinfo->fn_mcxt, sizeof(CallSite)));
        site->runtime = &the_runtime();
        site->arguments_constant = get_fn_expr_arg_stable(flinfo, 1) &&
                                   get_fn_expr_arg_stable(flinfo, 2) &&
                                   get_fn_expr_arg_stable(flinfo, 3);
        flinfo->fn_extra = site;
    }
    site->resolved = false;  // until every argument is: an error on the way leaves it so

    std::string_view format = text_view(PG_GETARG_TEXT_PP(1));
    std::string_view locale = text_view(PG_GETARG_TEXT_PP(2));
    std::string_view settings = text_view(PG_GETARG_TEXT_PP(3));
    monrd_pg::Failure failure;

    if (!site->settings_text.same(settings)) {
        site->locale = nullptr;  // the mode decides which locale is read
        site->settings_text.forget();
        if (!monrd_pg::parse_read_settings(settings, site->options, failure))
            raise(failure);
        site->settings_text.keep(flinfo->fn_mcxt, settings);
    }
    if (site->format == nullptr || !site->format_text.same(format)) {
        site->format = nullptr;
        const monrd::InputFormat *found = monrd_pg::input_format(format, failure);
        if (found == nullptr)
            raise(failure);
        site->format_text.keep(flinfo->fn_mcxt, format);
        site->format = found;
    }
    if (site->locale == nullptr || !site->locale_text.same(locale)) {
        site->locale = nullptr;
        const monrd::Locale &found = resolve_locale(locale, site->options.mode);
        site->locale_text.keep(flinfo->fn_mcxt, locale);
        site->locale = &found;
    }
    site->resolved = true;
    return *site;
}

// The amount as far as a read looks at it: for a strict read, a field held compressed or out
// of line is fetched only up to the bytes the format reads, not whole. A guarded read refuses a
// field longer than it takes, so it must see the whole field.
std::string_view amount_argument(FunctionCallInfo fcinfo, const monrd::InputFormat &format,
                                 const monrd::ReadOptions &options)
{
    auto *raw = reinterpret_cast<varlena *>(DatumGetPointer(PG_GETARG_DATUM(0)));
    bool strict = options.mode == monrd::Mode::strict && !options.bank_markers;
    if (strict && (VARATT_IS_EXTERNAL(raw) || VARATT_IS_COMPRESSED(raw))) {
        auto limit = static_cast<int32>(format.bytes_read(static_cast<std::size_t>(INT32_MAX)));
        return text_view(DatumGetTextPSlice(PG_GETARG_DATUM(0), 0, limit));
    }
    return text_view(PG_GETARG_TEXT_PP(0));
}

monrd::Reading read_argument(FunctionCallInfo fcinfo, const CallSite *&site_out)
{
    CallSite &site = call_site(fcinfo);
    site_out = &site;
    return site.runtime->read(*site.format, amount_argument(fcinfo, *site.format, site.options),
                              *site.locale, site.options);
}

// The shortest text that reads back as the double, for numeric_in.
void shortest_text(double value, char (&buffer)[64])
{
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *(ec == std::errc{} ? end : buffer) = '\0';
}

// digits × 10^-places as a numeric with at least minor decimals, written out and read by
// numeric_in: exact whatever the digits, the zeros past the field's places added as text.
Datum exact_numeric(std::int64_t digits, int places, int minor)
{
    char text[64];
    char *end = std::to_chars(text, text + 24, digits < 0 ? -static_cast<std::uint64_t>(digits)
                                                          : static_cast<std::uint64_t>(digits)).ptr;
    std::size_t n = static_cast<std::size_t>(end - text);
    // Leading zeros so that there is a digit before the point.
    std::size_t pad = n <= static_cast<std::size_t>(places) ? static_cast<std::size_t>(places) + 1 - n : 0;
    std::memmove(text + pad, text, n);
    std::memset(text, '0', pad);
    n += pad;
    char out[80];
    std::size_t o = 0;
    if (digits < 0)
        out[o++] = '-';
    std::size_t integer = n - static_cast<std::size_t>(places);
    std::memcpy(out + o, text, integer);
    o += integer;
    int shown = places > minor ? places : minor;
    if (shown > 0) {
        out[o++] = '.';
        std::memcpy(out + o, text + integer, static_cast<std::size_t>(places));
        o += static_cast<std::size_t>(places);
        for (int k = places; k < shown; ++k)
            out[o++] = '0';
    }
    out[o] = '\0';
    return DirectFunctionCall3(numeric_in, CStringGetDatum(out), ObjectIdGetDatum(InvalidOid), Int32GetDatum(-1));
}

Datum text_or_null(std::string_view bytes, bool &is_null)
{
    // The bytes of a field cut inside a character, or a locale's texts in another encoding,
    // are no text of this database: the hexadecimal column still shows them.
    is_null = !pg_verifymbstr(bytes.data(), static_cast<int>(bytes.size()), true);
    return is_null ? Datum(0) : PointerGetDatum(cstring_to_text_with_len(bytes.data(), static_cast<int>(bytes.size())));
}

Datum text_datum(std::string_view bytes)
{
    return PointerGetDatum(cstring_to_text_with_len(bytes.data(), static_cast<int>(bytes.size())));
}

// What one call site of the reads of any currency resolved its locale, settings and default
// currency arguments to (the process's reader keeps the resolution), and the row type it
// returns. Constant arguments are resolved once per query, others on every row.
struct AnyCallSite {
    const monrd::service::AnyRead *read;
    bool arguments_constant;
    TupleDesc row_type;
};

AnyCallSite &any_call_site(FunctionCallInfo fcinfo, bool row)
{
    FmgrInfo *flinfo = fcinfo->flinfo;
    auto *site = static_cast<AnyCallSite *>(flinfo->fn_extra);
    if (site == nullptr) {
        the_runtime();
        site = static_cast<AnyCallSite *>(MemoryContextAllocZero(flinfo->fn_mcxt, sizeof(AnyCallSite)));
        site->arguments_constant = get_fn_expr_arg_stable(flinfo, 1) && get_fn_expr_arg_stable(flinfo, 2) &&
                                   get_fn_expr_arg_stable(flinfo, 3);
        if (row) {
            TupleDesc type;
            if (get_call_result_type(fcinfo, nullptr, &type) != TYPEFUNC_COMPOSITE)
                ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED), errmsg("monread_any: no row type to return")));
            MemoryContext was = MemoryContextSwitchTo(flinfo->fn_mcxt);
            site->row_type = BlessTupleDesc(CreateTupleDescCopy(type));
            MemoryContextSwitchTo(was);
        }
        flinfo->fn_extra = site;
    }
    if (site->read == nullptr || !site->arguments_constant) {
        monrd_pg::Failure failure;
        const monrd::service::AnyRead *read =
            monrd_pg::any_read(text_view(PG_GETARG_TEXT_PP(1)), text_view(PG_GETARG_TEXT_PP(2)),
                               text_view(PG_GETARG_TEXT_PP(3)), failure);
        if (read == nullptr)
            raise(failure);
        site->read = read;
    }
    return *site;
}

// The row (value, currency) of a read of any currency; both NULL when the field gives no value.
Datum any_row(FunctionCallInfo fcinfo, bool exact)
{
    AnyCallSite &site = any_call_site(fcinfo, true);
    monrd_pg::AnyResult result;
    monrd_pg::Failure failure;
    if (!monrd_pg::read_any(*site.read, text_view(PG_GETARG_TEXT_PP(0)), result, failure))
        raise(failure);
    Datum values[2] = {Datum(0), Datum(0)};
    bool nulls[2] = {true, true};
    if (result.reading.has_value() && (!exact || result.reading.exact())) {
        values[0] = exact ? exact_numeric(result.reading.digits, result.reading.places, result.minor_unit_digits)
                          : Float8GetDatum(result.reading.value);
        values[1] = text_datum(result.currency);
        nulls[0] = nulls[1] = false;
    }
    return HeapTupleGetDatum(heap_form_tuple(site.row_type, values, nulls));
}

}  // namespace

extern "C" void _PG_init(void)
{
    DefineCustomStringVariable(
        "monrd.module_path",
        "Directories the input format modules are loaded from, separated by \":\".",
        "Empty: the MONRD_MODULE_PATH environment variable, else the installed modules. "
        "Read when a session first reads an amount.",
        &module_path_setting, "", PGC_SUSET, 0, nullptr, nullptr, nullptr);
    DefineCustomStringVariable(
        "monrd.locale_path",
        "Directories compiled locales are looked for in when the system lacks one.",
        "Empty: the MONRD_LOCALE_PATH environment variable, else the installed locales. "
        "Read when a session first reads an amount.",
        &locale_path_setting, "", PGC_SUSET, 0, nullptr, nullptr, nullptr);
    MarkGUCPrefixReserved("monrd");
}

extern "C" Datum monread_float8(PG_FUNCTION_ARGS)
{
    const CallSite *site;
    monrd::Reading reading = read_argument(fcinfo, site);
    if (!reading.has_value())
        PG_RETURN_NULL();
    PG_RETURN_FLOAT8(reading.value);
}

// The amount as the field wrote it, at least at its currency's minor units: in a guarded read
// exact from its digits (1.234,5 € is 1234.50, AED 1.505 stays 1.505), and null rather than a
// double's rounding where they do not fit in 63 bits. A strict read knows only its double: at
// the currency's minor units where that is exact, else the shortest decimal that reads back as
// the double.
extern "C" Datum monread_numeric(PG_FUNCTION_ARGS)
{
    const CallSite *site;
    monrd::Reading reading = read_argument(fcinfo, site);
    if (!reading.has_value())
        PG_RETURN_NULL();
    if (reading.exact())
        return exact_numeric(reading.digits, reading.places, site->format->minor_unit_digits());
    if (site->options.mode != monrd::Mode::strict || site->options.bank_markers)
        PG_RETURN_NULL();
    if (auto units = site->format->minor_units(reading))
        PG_RETURN_NUMERIC(int64_div_fast_to_numeric(*units, site->format->minor_unit_digits()));
    if (!std::isfinite(reading.value))
        return DirectFunctionCall1(float8_numeric, Float8GetDatum(reading.value));
    char buffer[64];
    shortest_text(reading.value, buffer);
    return DirectFunctionCall3(numeric_in, CStringGetDatum(buffer), ObjectIdGetDatum(InvalidOid),
                               Int32GetDatum(-1));
}

extern "C" Datum monread_explain(PG_FUNCTION_ARGS)
{
    const CallSite &site = call_site(fcinfo);
    const std::vector<monrd_pg::ExplainRow> *rows = nullptr;
    monrd_pg::Failure failure;
    if (!monrd_pg::explain(*site.runtime, *site.format, text_view(PG_GETARG_TEXT_PP(0)), *site.locale,
                           site.options, rows, failure))
        raise(failure);

    InitMaterializedSRF(fcinfo, 0);
    auto *rsinfo = reinterpret_cast<ReturnSetInfo *>(fcinfo->resultinfo);
    for (const monrd_pg::ExplainRow &row : *rows) {
        Datum values[6];
        bool nulls[6] = {false, false, false, false, false, false};
        values[0] = Int32GetDatum(row.step);
        values[1] = text_datum(row.stage);
        values[2] = text_or_null(row.item, nulls[2]);
        if (row.has_content)
            values[3] = text_or_null(row.content, nulls[3]);
        else
            nulls[3] = true;
        if (row.has_hex)
            values[4] = text_datum(row.hex);
        else
            nulls[4] = true;
        values[5] = Int32GetDatum(row.status);
        nulls[5] = !row.has_status;
        tuplestore_putvalues(rsinfo->setResult, rsinfo->setDesc, values, nulls);
    }
    return Datum(0);
}

extern "C" Datum monread_formats(PG_FUNCTION_ARGS)
{
    const monrd::Runtime &runtime = the_runtime();
    InitMaterializedSRF(fcinfo, 0);
    auto *rsinfo = reinterpret_cast<ReturnSetInfo *>(fcinfo->resultinfo);
    for (const monrd::FormatInfo &info : runtime.formats()) {
        Datum values[7] = {text_datum(info.name),          text_datum(info.currency),
                           text_datum(info.module),        Int32GetDatum(info.min_width),
                           Int32GetDatum(info.max_width),  Int32GetDatum(info.default_width),
                           Int32GetDatum(info.default_decimals)};
        bool nulls[7] = {};
        tuplestore_putvalues(rsinfo->setResult, rsinfo->setDesc, values, nulls);
    }
    return Datum(0);
}

extern "C" Datum monread_settings(PG_FUNCTION_ARGS)
{
    InitMaterializedSRF(fcinfo, 0);
    auto *rsinfo = reinterpret_cast<ReturnSetInfo *>(fcinfo->resultinfo);
    for (const monrd::service::ReadSetting &setting : monrd::service::read_settings()) {
        Datum values[3] = {text_datum(setting.name), BoolGetDatum(setting.is_mode), text_datum(setting.summary)};
        bool nulls[3] = {};
        tuplestore_putvalues(rsinfo->setResult, rsinfo->setDesc, values, nulls);
    }
    return Datum(0);
}

// A field of any currency: (value float8, currency text).
extern "C" Datum monread_any_float8(PG_FUNCTION_ARGS)
{
    return any_row(fcinfo, false);
}

// The same with the value as a numeric, exact from the field's digits at least at the
// currency's minor units (12,5 € is 12.50); NULL beyond 63 bits of digits.
extern "C" Datum monread_any_numeric(PG_FUNCTION_ARGS)
{
    return any_row(fcinfo, true);
}

extern "C" Datum monread_any_explain(PG_FUNCTION_ARGS)
{
    const AnyCallSite &site = any_call_site(fcinfo, false);
    const std::vector<monrd_pg::ExplainRow> *rows = nullptr;
    monrd_pg::Failure failure;
    if (!monrd_pg::explain_any(*site.read, text_view(PG_GETARG_TEXT_PP(0)), rows, failure))
        raise(failure);
    InitMaterializedSRF(fcinfo, 0);
    auto *rsinfo = reinterpret_cast<ReturnSetInfo *>(fcinfo->resultinfo);
    for (const monrd_pg::ExplainRow &row : *rows) {
        Datum values[6] = {Int32GetDatum(row.step), text_datum(row.stage)};
        bool nulls[6] = {false, false, false, !row.has_content, !row.has_hex, !row.has_status};
        values[2] = text_or_null(row.item, nulls[2]);
        if (row.has_content)
            values[3] = text_or_null(row.content, nulls[3]);
        if (row.has_hex)
            values[4] = text_datum(row.hex);
        values[5] = Int32GetDatum(row.status);
        tuplestore_putvalues(rsinfo->setResult, rsinfo->setDesc, values, nulls);
    }
    return Datum(0);
}
