// The runtime and its caches for one server process, and the explanation of a read as rows.
#include "backend_state.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

namespace monrd_pg {
namespace {

void fail(Failure &failure, Fault fault, std::string_view message) noexcept
{
    failure.fault = fault;
    std::size_t n = message.size() < sizeof failure.message - 1 ? message.size()
                                                                 : sizeof failure.message - 1;
    message.copy(failure.message, n);
    failure.message[n] = '\0';
}

// Runs f, turning every exception into a failure of the given kind: nothing is thrown past
// this frame.
template <class F>
bool guarded(Failure &failure, Fault fault, F &&f) noexcept
{
    try {
        f();
        return true;
    } catch (const monrd::UnknownInputFormat &e) {
        fail(failure, Fault::unknown_format, e.what());
    } catch (const monrd::Error &e) {
        fail(failure, fault, e.what());
    } catch (const std::bad_alloc &) {
        fail(failure, Fault::out_of_memory, "out of memory");
    } catch (const std::exception &e) {
        fail(failure, Fault::internal, e.what());
    } catch (...) {
        fail(failure, Fault::internal, "unexpected failure");
    }
    return false;
}

// Lookups by a string_view key without making a string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept
    {
        return std::hash<std::string_view>{}(text);
    }
};
template <class T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

struct State {
    std::unique_ptr<monrd::Runtime> runtime;
    // Node-based: the values keep their addresses while the maps grow.
    TextMap<monrd::InputFormat> formats;
    TextMap<monrd::Locale> locales;
    // The last explanation's texts; a deque keeps every string in place as it grows.
    std::deque<std::string> explain_texts;
    std::vector<ExplainRow> explain_rows;
};

// Made on first use and never destroyed: the process ends without running it down, and no
// constructor runs when the library is loaded.
State &state()
{
    static State *s = new State;
    return *s;
}

std::string hex_bytes(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string shortest(double value)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}

class RowWriter {
public:
    explicit RowWriter(State &s) : s_(s)
    {
        s_.explain_rows.clear();
        s_.explain_texts.clear();
    }

    std::string_view keep(std::string text)
    {
        s_.explain_texts.push_back(std::move(text));
        return s_.explain_texts.back();
    }

    // A row whose content is the given bytes, shown in hexadecimal too.
    void bytes(const char *stage, std::string item, std::string_view content, bool has_status = false,
               int status = 0)
    {
        std::string_view kept = keep(std::string(content));
        add(stage, std::move(item), kept, true, keep(hex_bytes(content)), true, has_status, status);
    }

    void note(const char *stage, std::string item, bool has_status = false, int status = 0)
    {
        add(stage, std::move(item), {}, false, {}, false, has_status, status);
    }

    void add(const char *stage, std::string item, std::string_view content, bool has_content,
             std::string_view hex, bool has_hex, bool has_status, int status)
    {
        int step = static_cast<int>(s_.explain_rows.size()) + 1;
        s_.explain_rows.push_back({step, stage, keep(std::move(item)), content, has_content, hex,
                                   has_hex, has_status, status});
    }

private:
    State &s_;
};

std::string code_point_text(std::uint16_t code_point)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "U+";
    for (int shift = 12; shift >= 0; shift -= 4)
        text += digits[(code_point >> shift) & 0xF];
    return text;
}

void write_rows(RowWriter &w, const monrd::Explanation &e, const monrd::InputFormat &format,
                const monrd::Locale &locale, const std::string &encoding)
{
    std::string field_item = std::to_string(e.field_size) + (e.field_size == 1 ? " byte" : " bytes");
    if (e.field_size > e.field.size())
        field_item = "the first " + std::to_string(e.field.size()) + " of " + field_item +
                     " (the field is cut)";
    w.bytes("field", field_item, e.field);
    w.note("input format", format.name() + " (w " + std::to_string(e.w) + ", d " +
                               std::to_string(e.d) + "), locale " + locale.name() +
                               ", encoding " + encoding);

    for (const auto &c : e.conventions) {
        std::string item = std::to_string(c.item) + " " + std::string(c.member);
        if (c.status == 0)
            w.bytes("convention", item, c.text, true, c.status);
        else
            w.note("convention", item + ": not found", true, c.status);
    }

    for (const auto &call : e.transcoder_calls) {
        std::string item = "asked for " + code_point_text(call.code_point);
        if (call.status == 0)
            w.bytes("transcoder", item, call.bytes, true, call.status);
        else
            w.note("transcoder", item + ": no bytes in " + encoding, true, call.status);
    }

    if (e.status == 1)
        w.note("symbol", "none stripped (an empty field is not read)");
    else if (!e.symbol_known)
        w.note("symbol", "none found in the field");
    else if (e.symbol_stripped)
        w.bytes("symbol", "stripped", e.symbol);
    else
        w.bytes("symbol", "not in the field", e.symbol);

    if (e.mode != monrd::Mode::strict)
        w.bytes("prepared", e.guard_reason.empty() ? "the text read" : "refused: " + e.guard_reason,
                e.prepared);

    if (e.numeric_calls.empty())
        w.note("numeric reader", e.status == 1 ? "not called (empty field)"
                                               : "not called (nothing left to read)");
    for (const auto &call : e.numeric_calls) {
        std::string item = "w " + std::to_string(call.w) + ", d " + std::to_string(call.d);
        if (call.status == 0)
            item += std::isnan(call.stored) ? ", stored a missing value"
                                            : ", stored " + shortest(call.stored);
        w.bytes("numeric reader", item, call.text, true, call.status);
    }

    switch (e.reading.missing) {
    case monrd::Missing::none:
        w.add("result", "a number", w.keep(shortest(e.reading.value)), true, {}, false, true,
              e.status);
        break;
    case monrd::Missing::empty:
        w.note("result", "missing (an empty field)", true, e.status);
        break;
    case monrd::Missing::no_number:
        w.note("result", "missing (no number in the field)", true, e.status);
        break;
    case monrd::Missing::refused:
        w.note("result", "refused (" + e.guard_reason + ")", true, e.status);
        break;
    }
}

}  // namespace

const monrd::Runtime *runtime(const Settings &settings, Failure &failure) noexcept
{
    State *s = nullptr;
    if (!guarded(failure, Fault::setup, [&] { s = &state(); }))
        return nullptr;
    if (s->runtime)
        return s->runtime.get();
    guarded(failure, Fault::setup, [&] {
        monrd::Options options;
        options.module_path = settings.module_path != nullptr ? settings.module_path : "";
        options.locale_path = settings.locale_path != nullptr ? settings.locale_path : "";
        // Locales are opened from the folder MONRD_LOCALE_PATH names when it is set; a server
        // process has one thread, so the setting may go into its environment.
        if (!options.locale_path.empty() &&
            setenv("MONRD_LOCALE_PATH", options.locale_path.c_str(), 1) != 0)
            throw monrd::Error("cannot set MONRD_LOCALE_PATH to " + options.locale_path);
        if (settings.encoding != nullptr && *settings.encoding != '\0')
            options.encoding = settings.encoding;
        if (settings.notice != nullptr)
            options.notice = [notice = settings.notice](std::string_view message) {
                notice(std::string(message).c_str());
            };
        s->runtime = std::make_unique<monrd::Runtime>(options);
    });
    return s->runtime.get();
}

const monrd::InputFormat *input_format(const monrd::Runtime &runtime, std::string_view name,
                                       Failure &failure) noexcept
{
    const monrd::InputFormat *found = nullptr;
    guarded(failure, Fault::invalid_parameter, [&] {
        auto &formats = state().formats;
        auto it = formats.find(name);
        if (it == formats.end())
            it = formats.emplace(std::string(name), runtime.input_format(name)).first;
        found = &it->second;
    });
    return found;
}

const monrd::Locale *locale(const monrd::Runtime &runtime, std::string_view name,
                            Failure &failure) noexcept
{
    const monrd::Locale *found = nullptr;
    guarded(failure, Fault::invalid_parameter, [&] {
        auto &locales = state().locales;
        auto it = locales.find(name);
        if (it == locales.end())
            it = locales.emplace(std::string(name), runtime.locale(name)).first;
        found = &it->second;
    });
    return found;
}

bool parse_mode(std::string_view text, monrd::Mode &mode, Failure &failure) noexcept
{
    static constexpr struct {
        std::string_view name;
        monrd::Mode mode;
    } modes[] = {
        {"strict", monrd::Mode::strict},
        {"lenient", monrd::Mode::lenient},
        {"auto", monrd::Mode::automatic},
        {"automatic", monrd::Mode::automatic},
    };
    for (const auto &m : modes) {
        if (m.name.size() != text.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < text.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(text[i])) == m.name[i];
        if (same) {
            mode = m.mode;
            return true;
        }
    }
    guarded(failure, Fault::internal, [&] {
        std::string shown;
        for (char ch : text.substr(0, 64))
            shown += static_cast<unsigned char>(ch) >= 0x20 && static_cast<unsigned char>(ch) < 0x7F
                         ? std::string(1, ch) : "?";
        fail(failure, Fault::invalid_parameter,
             "unknown read mode \"" + shown + "\" (modes: strict, lenient, auto)");
    });
    return false;
}

bool explain(const monrd::Runtime &runtime, const monrd::InputFormat &format,
             std::string_view field, const monrd::Locale &locale, monrd::Mode mode,
             const std::vector<ExplainRow> *&rows, Failure &failure) noexcept
{
    return guarded(failure, Fault::internal, [&] {
        State &s = state();
        monrd::ReadOptions options;
        options.mode = mode;
        monrd::Explanation e = runtime.explain(format, field, locale, options);
        RowWriter w(s);
        write_rows(w, e, format, locale, runtime.encoding());
        rows = &s.explain_rows;
    });
}

}  // namespace monrd_pg
