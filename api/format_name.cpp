// Input format names as users write them: the name, then an optional width ending in ".",
// then optional decimals. Only the syntax is read here; the catalogue says what the name is.
#include <cstdio>

#include "api/catalogue.h"
#include "host/shown_text.h"

namespace monrd::detail {
namespace {

// Digits beyond this many give a value that is out of range whatever the range.
constexpr std::size_t kMaxDigits = 6;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_name_char(char c)
{
    return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

long number(std::string_view digits)
{
    // Leading zeros add nothing: 0000012 is 12, however many there are.
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    if (digits.size() > kMaxDigits)
        return 999999;
    long value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

FormatName split_format_name(std::string_view text)
{
    if (text.empty())
        throw Error("empty input format name");

    // From the end: decimals, ".", width; what is left in front is the name.
    std::size_t end = text.size();
    std::size_t digits = end;
    while (digits > 0 && is_digit(text[digits - 1]))
        --digits;

    FormatName parsed;
    std::size_t name_end = digits;
    if (digits > 0 && text[digits - 1] == '.') {
        std::size_t dot = digits - 1;
        std::size_t width = dot;
        while (width > 0 && is_digit(text[width - 1]))
            --width;
        parsed.width_given = width < dot;
        parsed.width_text = std::string(text.substr(width, dot - width));
        parsed.width = number(parsed.width_text);
        parsed.decimals_given = digits < end;
        parsed.decimals_text = std::string(text.substr(digits));
        parsed.decimals = number(parsed.decimals_text);
        name_end = width;
    } else if (digits < end && digits > 0) {
        // A width ends with "."; where more than a name stands before the digits ("EUR12.-1"),
        // adding one would not make a valid name, so the forms are named instead.
        for (char c : text.substr(0, digits))
            if (!is_name_char(c))
                throw Error("input format \"" + shown_text(text) +
                            "\" is not written NAME, NAMEw. or NAMEw.d (such as NLMNLEUR12.2)");
        throw Error("input format \"" + shown_text(text) + "\": a width ends with \".\" (" +
                    shown_text(text) + ".)");
    }

    parsed.name = upper(text.substr(0, name_end));
    if (parsed.name.empty())
        throw Error("input format \"" + shown_text(text) + "\" has no name before its width");
    return parsed;
}

}  // namespace monrd::detail
