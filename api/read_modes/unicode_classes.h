// The few classes of characters a prepared read tells apart in UTF-8 text written by people and
// by other software: marks that carry no meaning for an amount, spaces, dashes, apostrophes,
// digits of other scripts and the Arabic decimal and thousands signs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace monrd::detail {

enum class CharClass : std::uint8_t {
    other,
    mark,           // format and bidi marks (U+200E, U+200F, U+061C, U+2066…): dropped
    space,          // any Unicode space
    dash,           // U+2212 MINUS SIGN and the usual dashes: the negative sign
    apostrophe,     // ' ’ ʼ: a thousands separator in some locales
    digit,          // a decimal digit of any script; value holds it
    arabic_point,   // U+066B ARABIC DECIMAL SEPARATOR
    arabic_group,   // U+066C ARABIC THOUSANDS SEPARATOR
};

struct CodePoint {
    char32_t value = 0;
    std::uint8_t size = 1;  // bytes it takes; 1 for a byte that is no valid UTF-8
    CharClass kind = CharClass::other;
    std::uint8_t digit = 0;
};

// The code point that starts at text[0] (size > 0) and its class.
CodePoint next_code_point(const char *text, std::size_t size) noexcept;

}  // namespace monrd::detail
