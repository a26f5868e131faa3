// monrd._monrd: the shared runtime's reads for Python. The package's Python side (monrd/*.py)
// takes the caller's kind of input and gives the same kind back; here every loop over fields
// runs in C++, the reading ones without the GIL.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "field_batch.h"
#include "parallel_parts.h"
#include "service/any_reading.h"
#include "service/explanation_steps.h"
#include "service/locale_rule.h"
#include "service/process_reader.h"
#include "service/read_settings.h"

namespace py = pybind11;
using namespace monrd;
using monrd::python::FieldBatch;
using monrd::service::ProcessReader;

namespace {

// Why a field gave no number, in the package's terms; the names are what errors="raise" says.
enum class Reason : std::uint8_t { none, empty, no_number, refused, inexact, absent };
constexpr std::array<const char *, 6> kReasonNames = {
    "", "empty", "no number", "refused", "not exact in minor units", "missing"};

Reason reason_of(Missing missing)
{
    switch (missing) {
    case Missing::none: return Reason::none;
    case Missing::empty: return Reason::empty;
    case Missing::no_number: return Reason::no_number;
    case Missing::refused: return Reason::refused;
    }
    return Reason::no_number;
}

// Raises the package's exception class `name` (monrd._errors) with the API's message.
[[noreturn]] void raise_as(const char *name, const std::string &message, py::object extra = py::none())
{
    py::object type = py::module_::import("monrd._errors").attr(name);
    py::object error = extra.is_none() ? type(message) : type(message, extra);
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

// The process's one runtime (a module file can be entered by one runtime at a time), made on
// first use. Callers hold the GIL; reads may then run on any thread without it.
const Runtime &runtime()
{
    try {
        return ProcessReader::instance().runtime();
    } catch (const Error &e) {
        raise_as("Error", e.what());
    }
}

const InputFormat &input_format(const std::string &name)
{
    try {
        return ProcessReader::instance().input_format(name);
    } catch (const UnknownInputFormat &e) {
        raise_as("UnknownInputFormat", e.what(), py::cast(e.suggestions()));
    } catch (const Error &e) {
        raise_as("InputFormatError", e.what());
    }
}

// Opening a locale may compile it, and the notice of that, written to sys.stderr, may let
// other threads run: they queue for their own open here without the GIL, never on a lock of the
// runtime's with it (which the writer would then wait for).
std::mutex &opening()
{
    static std::mutex *mutex = new std::mutex;
    return *mutex;
}

// The locale named, else the environment's; none for an automatic read.
const Locale &locale(const std::string &name, Mode mode)
{
    std::unique_lock<std::mutex> lock(opening(), std::defer_lock);
    {
        py::gil_scoped_release unlocked;
        lock.lock();
    }
    try {
        return ProcessReader::instance().locale(service::locale_for_read(name, mode));
    } catch (const Error &e) {
        raise_as("LocaleError", e.what());
    }
}

// The line a compile for first use is announced with, on sys.stderr so that a notebook shows
// it under its cell. Whichever thread opens the locale takes the GIL for it; a write that fails
// is no reason to fail the read.
void notice_on_sys_stderr(std::string_view message)
{
    py::gil_scoped_acquire gil;
    try {
        py::object err = py::module_::import("sys").attr("stderr");
        if (err.is_none())
            return;
        err.attr("write")(std::string(message) + "\n");
        if (py::hasattr(err, "flush"))
            err.attr("flush")();
    } catch (const py::error_already_set &) {
        // dropped with the exception object
    }
}

// The read settings as words ("lenient, bank_markers"), which the package's keyword arguments
// are written into.
ReadOptions read_options(const std::string &settings)
{
    try {
        return service::parse_read_settings(settings);
    } catch (const Error &e) {
        throw py::value_error(e.what());
    }
}

// Fields read by one call of the runtime, and the most a numpy array's block converts at once.
constexpr std::size_t kBlock = 1024;

// Reads the batch in blocks without the GIL, its parts on up to `threads` threads;
// store(i, reading) files each reading, each field's by one thread only.
template <class Store>
void read_blocks(const Runtime &rt, const InputFormat &format, const Locale &loc,
                 const ReadOptions &options, const FieldBatch &batch, std::size_t threads, Store store)
{
    py::gil_scoped_release unlocked;
    python::for_each_part(batch.size(), threads, [&](std::size_t begin, std::size_t end) {
        std::vector<Reading> out(std::min(kBlock, end - begin));
        python::FieldScratch scratch;
        for (std::size_t start = begin; start < end; start += kBlock) {
            std::size_t count = std::min(kBlock, end - start);
            std::span<Reading> block(out.data(), count);
            rt.read(format, batch.block(start, count, scratch), loc, block, options);
            for (std::size_t k = 0; k < count; ++k)
                store(start + k, block[k]);
        }
    });
}

struct Request {
    const Runtime &rt;
    InputFormat format;
    Locale loc;
    ReadOptions options;
};

Request request(const std::string &format, const std::string &locale_name, const std::string &settings)
{
    ReadOptions options = read_options(settings);
    const Runtime &rt = runtime();
    return {rt, input_format(format), locale(locale_name, options.mode), options};
}

py::tuple read_batch(py::handle values, const std::string &format, const std::string &locale_name,
                     const std::string &settings, py::handle is_missing, std::size_t threads)
{
    Request r = request(format, locale_name, settings);
    FieldBatch batch(values, is_missing);
    const auto n = static_cast<py::ssize_t>(batch.size());
    py::array_t<double> numbers(n);
    py::array_t<std::uint8_t> reasons(n);
    double *number = numbers.mutable_data();
    std::uint8_t *reason = reasons.mutable_data();
    read_blocks(r.rt, r.format, r.loc, r.options, batch, threads, [&](std::size_t i, const Reading &reading) {
        if (batch.absent(i)) {
            number[i] = std::numeric_limits<double>::quiet_NaN();
            reason[i] = static_cast<std::uint8_t>(Reason::absent);
        } else {
            number[i] = reading.value;
            reason[i] = static_cast<std::uint8_t>(reason_of(reading.missing));
        }
    });
    return py::make_tuple(numbers, reasons);
}

py::tuple read_minor_batch(py::handle values, const std::string &format,
                           const std::string &locale_name, const std::string &settings,
                           py::handle is_missing, std::size_t threads)
{
    Request r = request(format, locale_name, settings);
    FieldBatch batch(values, is_missing);
    const auto n = static_cast<py::ssize_t>(batch.size());
    py::array_t<std::int64_t> units(n);
    py::array_t<std::uint8_t> reasons(n);
    std::int64_t *unit = units.mutable_data();
    std::uint8_t *reason = reasons.mutable_data();
    const InputFormat &fmt = r.format;
    read_blocks(r.rt, r.format, r.loc, r.options, batch, threads, [&](std::size_t i, const Reading &reading) {
        unit[i] = 0;
        if (batch.absent(i)) {
            reason[i] = static_cast<std::uint8_t>(Reason::absent);
        } else if (!reading.has_value()) {
            reason[i] = static_cast<std::uint8_t>(reason_of(reading.missing));
        } else if (std::optional<std::int64_t> exact = fmt.minor_units(reading)) {
            unit[i] = *exact;
            reason[i] = static_cast<std::uint8_t>(Reason::none);
        } else {
            reason[i] = static_cast<std::uint8_t>(Reason::inexact);
        }
    });
    return py::make_tuple(units, reasons);
}

// Bytes of the host's encoding as str, undecodable bytes replaced, for people to read.
py::str text(const std::string &bytes)
{
    PyObject *s = PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "replace");
    if (s == nullptr)
        throw py::error_already_set();
    return py::reinterpret_steal<py::str>(s);
}

// The steps of an explanation as dicts: stage, item, content (text), bytes, status.
py::list step_dicts(const std::vector<service::ExplanationStep> &steps)
{
    py::list out;
    for (const auto &step : steps) {
        py::object content = py::none();
        if (step.has_content)
            content = text(step.content);
        out.append(py::dict(py::arg("stage") = std::string(step.stage), py::arg("item") = text(step.item),
                            py::arg("content") = content,
                            py::arg("bytes") = step.content_is_bytes ? py::object(py::bytes(step.content)) : py::none(),
                            py::arg("status") = step.has_status ? py::object(py::int_(step.status)) : py::none()));
    }
    return out;
}

const char *missing_name(Missing missing)
{
    switch (missing) {
    case Missing::none: return "none";
    case Missing::empty: return "empty";
    case Missing::no_number: return "no_number";
    case Missing::refused: return "refused";
    }
    return "no_number";
}

py::dict explain(py::handle value, const std::string &format, const std::string &locale_name,
                 const std::string &settings)
{
    Request r = request(format, locale_name, settings);
    std::string field = python::field_bytes(value);
    Explanation e;
    try {
        e = r.rt.explain(r.format, field, r.loc, r.options);
    } catch (const Error &error) {
        raise_as("Error", error.what());
    }

    py::list conventions;
    for (const auto &c : e.conventions)
        conventions.append(py::dict(py::arg("item") = c.item, py::arg("member") = std::string(c.member),
                                    py::arg("status") = c.status, py::arg("text") = text(c.text)));
    py::list transcoder_calls;
    for (const auto &call : e.transcoder_calls)
        transcoder_calls.append(py::dict(py::arg("code_point") = call.code_point,
                                         py::arg("status") = call.status,
                                         py::arg("bytes") = py::bytes(call.bytes)));
    py::list numeric_calls;
    for (const auto &call : e.numeric_calls)
        numeric_calls.append(py::dict(py::arg("text") = text(call.text), py::arg("w") = call.w,
                                      py::arg("d") = call.d, py::arg("status") = call.status,
                                      py::arg("stored") = call.stored));
    // The read's steps in order, as every door shows them.
    py::list steps = step_dicts(service::explanation_steps(e, r.format, r.loc, r.rt.encoding()));

    py::dict d;
    d["steps"] = steps;
    d["input_format"] = r.format.name();
    d["locale"] = r.loc.name();
    d["encoding"] = r.rt.encoding();
    d["field"] = text(e.field);
    d["field_bytes"] = py::bytes(e.field);
    d["field_size"] = e.field_size;
    d["w"] = e.w;
    d["d"] = e.d;
    d["conventions"] = conventions;
    d["transcoder_calls"] = transcoder_calls;
    d["symbol_known"] = e.symbol_known;
    d["symbol_stripped"] = e.symbol_stripped;
    d["symbol"] = text(e.symbol);
    d["symbol_bytes"] = py::bytes(e.symbol);
    d["mode"] = std::string(service::mode_name(e.mode));
    d["settings"] = service::read_settings_text(r.options);
    d["prepared"] = text(e.prepared);
    d["guard_reason"] = e.guard_reason;
    d["numeric_calls"] = numeric_calls;
    d["status"] = e.status;
    d["value"] = e.reading.value;
    d["missing"] = missing_name(e.reading.missing);
    return d;
}

// A read of any currency's settings, as the package's arguments give them; ValueError for bad
// settings or currency, LocaleError for a locale that cannot be had.
const service::AnyRead &any_request(const std::string &locale_name, const std::string &settings,
                                    const std::string &default_currency)
{
    runtime();
    std::unique_lock<std::mutex> lock(opening(), std::defer_lock);
    {
        py::gil_scoped_release unlocked;
        lock.lock();
    }
    // The settings and currency first, so that their error is not taken for the locale's.
    try {
        service::parse_any_options(runtime(), settings, default_currency);
    } catch (const Error &e) {
        throw py::value_error(e.what());
    }
    try {
        return service::any_read(locale_name, settings, default_currency);
    } catch (const Error &e) {
        raise_as("LocaleError", e.what());
    }
}

// Values (NaN where missing), currencies (None where there is no value) and reasons.
py::tuple read_any_batch(py::handle values, const std::string &locale_name, const std::string &settings,
                         const std::string &default_currency, py::handle is_missing,
                         std::size_t threads)
{
    const service::AnyRead &any = any_request(locale_name, settings, default_currency);
    FieldBatch batch(values, is_missing);
    const std::size_t n = batch.size();
    py::array_t<double> numbers(static_cast<py::ssize_t>(n));
    py::array_t<std::uint8_t> reasons(static_cast<py::ssize_t>(n));
    double *number = numbers.mutable_data();
    std::uint8_t *reason = reasons.mutable_data();
    std::vector<std::string> currencies(n);
    {
        py::gil_scoped_release unlocked;
        python::for_each_part(n, threads, [&](std::size_t begin, std::size_t end) {
            python::FieldScratch scratch;
            for (std::size_t start = begin; start < end; start += kBlock) {
                std::size_t count = std::min(kBlock, end - start);
                std::span<const std::string_view> fields = batch.block(start, count, scratch);
                for (std::size_t k = 0; k < count; ++k) {
                    const std::size_t i = start + k;
                    number[i] = std::numeric_limits<double>::quiet_NaN();
                    if (batch.absent(i)) {
                        reason[i] = static_cast<std::uint8_t>(Reason::absent);
                        continue;
                    }
                    CurrencyReading r = any.read(fields[k]);
                    reason[i] = static_cast<std::uint8_t>(reason_of(r.reading.missing));
                    if (r.reading.has_value()) {
                        number[i] = r.reading.value;
                        currencies[i] = r.currency;
                    }
                }
            }
        });
    }
    // One str per currency, shared by its fields.
    py::list out(static_cast<py::ssize_t>(n));
    std::map<std::string, py::object> made;
    for (std::size_t i = 0; i < n; ++i) {
        py::object code = py::none();
        if (!currencies[i].empty()) {
            auto it = made.find(currencies[i]);
            if (it == made.end())
                it = made.emplace(currencies[i], py::str(currencies[i])).first;
            code = it->second;
        }
        out[static_cast<py::ssize_t>(i)] = code;
    }
    return py::make_tuple(numbers, out, reasons);
}

// One field: the reading with why it was refused, and its steps.
py::dict explain_any(py::handle value, const std::string &locale_name, const std::string &settings,
                     const std::string &default_currency)
{
    const service::AnyRead &any = any_request(locale_name, settings, default_currency);
    std::string field = python::field_bytes(value);
    CurrencyReading r = any.read(field);
    py::list steps = step_dicts(service::any_explanation_steps(field, r, any.locale, any.options));
    py::list forms;
    for (const std::string &form : r.forms)
        forms.append(text(form));
    py::dict d;
    d["steps"] = steps;
    d["value"] = r.reading.value;
    d["missing"] = missing_name(r.reading.missing);
    d["currency"] = service::shown_currency(r).empty() ? py::object(py::none()) : py::object(py::str(r.currency));
    d["input_format"] = r.input_format;
    d["forms"] = forms;
    d["candidates"] = r.candidates;
    d["decided_by"] = text(r.decided_by);
    d["refusal"] = text(r.refusal);
    d["locale"] = any.locale != nullptr ? py::object(py::str(any.locale->name())) : py::object(py::none());
    d["default_currency"] = any.options.default_currency;
    return d;
}

py::list formats()
{
    py::list out;
    for (const FormatInfo &f : runtime().formats())
        out.append(py::dict(py::arg("name") = f.name, py::arg("currency") = f.currency,
                            py::arg("module") = f.module, py::arg("min_width") = f.min_width,
                            py::arg("max_width") = f.max_width,
                            py::arg("default_width") = f.default_width,
                            py::arg("default_decimals") = f.default_decimals));
    return out;
}

}  // namespace

PYBIND11_MODULE(_monrd, m)
{
    m.doc() = "The shared runtime's reads; use the functions of the monrd package.";
    py::tuple names(kReasonNames.size());
    for (std::size_t i = 0; i < kReasonNames.size(); ++i)
        names[i] = kReasonNames[i];
    m.attr("REASONS") = names;
    m.attr("ABSENT") = static_cast<int>(Reason::absent);

    m.def("configure", [](const std::string &module_path, const std::string &locale_path) {
        try {
            Options options;
            options.module_path = module_path;
            options.locale_path = locale_path;
            options.notice = notice_on_sys_stderr;
            ProcessReader::instance().configure(options);
        } catch (const Error &e) {
            raise_as("Error", std::string("configure: ") + e.what());
        }
    }, py::arg("module_path"), py::arg("locale_path"));
    m.def("runtime_made", [] { return ProcessReader::instance().runtime_made(); });
    m.def("read_batch", &read_batch, py::arg("values"), py::arg("input_format"), py::arg("locale"),
          py::arg("settings"), py::arg("is_missing"), py::arg("threads") = 1);
    m.def("read_minor_batch", &read_minor_batch, py::arg("values"), py::arg("input_format"),
          py::arg("locale"), py::arg("settings"), py::arg("is_missing"), py::arg("threads") = 1);
    m.def("explain", &explain, py::arg("field"), py::arg("input_format"), py::arg("locale"),
          py::arg("settings"));
    m.def("read_any_batch", &read_any_batch, py::arg("values"), py::arg("locale"), py::arg("settings"),
          py::arg("default_currency"), py::arg("is_missing"), py::arg("threads") = 1);
    m.def("explain_any", &explain_any, py::arg("field"), py::arg("locale"), py::arg("settings"),
          py::arg("default_currency"));
    m.def("formats", &formats);
    m.def("module_files", [] { return runtime().module_files(); });
    m.def("mode_name", [](const std::string &word) {
        const service::ReadSetting *setting = service::find_read_setting(word);
        if (setting == nullptr || !setting->is_mode)
            throw py::value_error("mode: one of \"strict\", \"lenient\", \"auto\", not \"" + word + "\"");
        return std::string(setting->name);
    });
    m.def("read_settings", [] {
        py::list out;
        for (const service::ReadSetting &setting : service::read_settings())
            out.append(py::make_tuple(std::string(setting.name), setting.is_mode, std::string(setting.summary)));
        return out;
    });
}
