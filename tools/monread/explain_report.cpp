// What a read asked of the host and what it got, in the order it happened (the steps every door
// shows): the locale's conventions, the transcoder's answers, the symbol stripped, each call of
// the numeric reader, the result.
#include "explain_report.h"

#include <cstdio>

#include "number_text.h"
#include "service/explanation_steps.h"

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

// The read's steps, one line each after the field's: "  stage: item", then what the step saw or
// gave and a status other than 0.
std::string explain_report(const ExplainContext &context, const monrd::Explanation &e)
{
    return explain_steps_report(context.number,
                                monrd::service::explanation_steps(e, context.format, context.locale, context.encoding));
}

std::string explain_steps_report(std::size_t number, const std::vector<monrd::service::ExplanationStep> &steps)
{
    std::string r;
    for (const auto &step : steps) {
        if (step.stage == "field") {
            r += "field " + std::to_string(number) + ": " + shown(step.content) + ", " + step.item + "\n";
            continue;
        }
        r += "  " + std::string(step.stage) + ": " + step.item;
        if (step.has_content)
            r += " " + (step.content_is_bytes ? shown(step.content) : step.content);
        if (step.has_status && step.status != 0)
            r += " (status " + std::to_string(step.status) + ")";
        r += "\n";
    }
    return r;
}

}  // namespace monread
