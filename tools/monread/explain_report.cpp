// What a read asked of the host and what it got, in the order it happened: the locale's
// conventions, the transcoder's answers, the symbol stripped, each call of the numeric reader, the result.
#include "explain_report.h"

#include <cmath>
#include <cstdio>

#include "number_text.h"

namespace monread {
namespace {

bool plain_ascii(std::string_view bytes)
{
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7F)
            return false;
    }
    return true;
}

// Quoted, and in hexadecimal as well when the bytes are not all printable ASCII.
std::string shown(std::string_view bytes)
{
    std::string text = quoted(bytes);
    if (!plain_ascii(bytes))
        text += " (" + hex_bytes(bytes) + ")";
    return text;
}

std::string transcoder_lines(const monrd::Explanation &e)
{
    std::string lines;
    for (const auto &call : e.transcoder_calls) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(call.code_point));
        lines += std::string("  transcoder asked for ") + code + ": ";
        lines += call.status == 0 ? "gave " + shown(call.bytes)
                                  : "no bytes (status " + std::to_string(call.status) + ")";
        lines += "\n";
    }
    return lines;
}

std::string symbol_line(const monrd::Explanation &e)
{
    if (e.status == 1)
        return "  symbol: none stripped (an empty field is not read)\n";
    if (!e.symbol_known)
        return "  symbol: none found in the field\n";
    std::string bytes = quoted(e.symbol) + " (" + hex_bytes(e.symbol) + ")";
    if (e.symbol_stripped)
        return "  symbol stripped: " + bytes + "\n";
    return "  symbol: " + bytes + ", not in the field\n";
}

}  // namespace

std::string quoted(std::string_view bytes)
{
    std::string out = "\"";
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string hex_bytes(std::string_view bytes)
{
    std::string out;
    for (char ch : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(ch));
        if (!out.empty())
            out += ' ';
        out += hex;
    }
    return out;
}

std::string shortest(double value)
{
    char buffer[kNumberRoom];
    return std::string(buffer, static_cast<std::size_t>(write_number(value, buffer) - buffer));
}

std::string explain_report(const ExplainContext &context, const monrd::Explanation &e)
{
    std::string r;
    r += "field " + std::to_string(context.number) + ": " + shown(e.field);
    if (e.field_size > e.field.size())
        r += ", the first " + std::to_string(e.field.size()) + " of " + std::to_string(e.field_size) +
             " bytes (the field is cut)";
    else
        r += ", " + std::to_string(e.field_size) + (e.field_size == 1 ? " byte" : " bytes");
    r += "\n";
    r += "  input format " + context.format.name() + " (w " + std::to_string(e.w) + ", d " +
         std::to_string(e.d) + "), locale " + context.locale.name() + ", encoding " +
         context.encoding + "\n";

    if (e.mode != monrd::Mode::strict) {
        bool automatic = e.mode == monrd::Mode::automatic;
        bool refused = e.reading.missing == monrd::Missing::refused;
        r += automatic ? "  mode automatic: point and grouping from the text itself\n"
                       : "  mode lenient: the text prepared in the locale's conventions\n";
        if (!e.prepared.empty())
            r += "  prepared text " + shown(e.prepared) +
                 (automatic ? ", read as a plain amount in the C locale\n" : "\n");
        if (refused) {
            r += "  guard: refused, " + e.guard_reason + "\n";
            r += "  result: refused (" + e.guard_reason + ")\n";
            return r;
        }
        if (e.reading.missing == monrd::Missing::none)
            r += "  guard: passed, a plain amount\n";
    }

    r += "  locale conventions asked for:\n";
    for (const auto &c : e.conventions) {
        char head[48];
        std::snprintf(head, sizeof head, "    %d %-18s ", c.item, std::string(c.member).c_str());
        r += head;
        r += c.status == 0 ? shown(c.text) : "not found (status " + std::to_string(c.status) + ")";
        r += "\n";
    }

    r += transcoder_lines(e);
    // A prepared read removed every form of the symbol before the input format saw the text.
    if (e.mode == monrd::Mode::strict)
        r += symbol_line(e);

    if (e.numeric_calls.empty()) {
        r += e.status == 1 ? "  numeric reader: not called (empty field)\n"
                           : "  numeric reader: not called (nothing left to read)\n";
    }
    for (const auto &call : e.numeric_calls) {
        r += "  numeric reader given " + shown(call.text) + " (w " + std::to_string(call.w) + ", d " +
             std::to_string(call.d) + "): status " + std::to_string(call.status);
        if (call.status == 0)
            r += std::isnan(call.stored) ? ", stored a missing value" : ", stored " + shortest(call.stored);
        r += "\n";
    }

    switch (e.reading.missing) {
    case monrd::Missing::none:
        r += "  result: " + shortest(e.reading.value) + "\n";
        break;
    case monrd::Missing::empty:
        r += "  result: missing (an empty field: the host's missing value)\n";
        break;
    case monrd::Missing::no_number:
        r += "  result: missing (no number in the field)\n";
        break;
    case monrd::Missing::refused:
        r += "  result: refused (" + e.guard_reason + ")\n";
        break;
    }
    return r;
}

}  // namespace monread
