// Step 1 of a prepared read: a field's characters as the few classes an amount is made of.
// Marks are dropped, digits of every script become ASCII digits, every space one blank, dashes
// "-", apostrophes "'", the Arabic decimal and thousands signs two private bytes, and a control
// byte a byte that no amount holds. Everything else keeps its UTF-8 bytes.
#pragma once

#include <cstddef>
#include <string_view>

#include "api/read_modes/single_byte_charsets.h"
#include "api/read_modes/unicode_classes.h"

namespace monrd::detail {

// The bytes step 1 writes that a field's own text cannot leave behind.
inline constexpr char kArabicPoint = '\x01';
inline constexpr char kArabicGroup = '\x02';
inline constexpr char kNoAmountByte = '\x7F';  // a control byte of the field

// The byte a code point stands for after step 1; 0 for a mark (dropped) and for a character
// kept as it is.
char class_byte(const CodePoint &cp) noexcept;

// Step 1 over text into out (never longer than text).
std::size_t classify_text(std::string_view text, char *out) noexcept;

// Step 1 over a field in out, which has room for the field and kScanBlock bytes past it.
std::size_t classify_field(std::string_view field, char *out) noexcept;

// Where a field cut after its first kept bytes may end instead: the start of the character the
// cut falls in, when all from there on is blanks and marks (nothing of an amount is lost); npos
// when the cut loses something else.
std::size_t end_before_blank_tail(std::string_view field, std::size_t kept, Charset charset) noexcept;

}  // namespace monrd::detail
