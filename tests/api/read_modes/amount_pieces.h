// Amount texts built from pieces, for the guarded-read property (guarded_property_test and the
// fuzz target guarded_property_fuzz). A stream of choices picks the mode, the currency, the
// locale and the input format, then the pieces: signs, currency forms of the currency and of
// others, blanks of every kind, digits in one script, separators and group sizes, a decimal
// point with a fraction, a dash or nothing after it, marks; and, where the stream asks for them,
// faults put in by construction (garbage, two amounts, a form between digits, two signs, a cut
// by the width, ...). The case records how it was made, for the reference (amount_reference.h)
// to decide from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "amount_facts.h"
#include "choices.h"
#include "monrd/monrd.h"

namespace monrd::property {

enum class PieceKind : std::uint8_t {
    blank,         // blanks between parts, of any kind
    mark,          // a format or bidi mark, dropped before anything else
    sign,          // "-" in any of its forms, "+"
    parenthesis,   // "(" or ")"
    bank_marker,   // CR, DR, DB in any case
    form,          // a written form of the input format's currency
    foreign_form,  // a form of another currency
    digits,        // a run of digits, in one script
    separator,     // a group separator, as the generator meant it
    point,         // a decimal point, as the generator meant it
    dash,          // the dash after a point: no decimals («12,–»)
    garbage,       // letters, symbols, stray punctuation
};
inline constexpr std::size_t kPieceKinds = 12;
const char *piece_kind_name(PieceKind kind);

struct Piece {
    PieceKind kind;
    std::string text;           // UTF-8, marks put inside it included
    bool number_start = false;  // the first piece of the amount's own number
};

// Faults put in by construction; each one alone makes the field refused under the grammar.
enum class Fault : std::uint8_t {
    garbage_letter,          // a letter of no currency form, anywhere
    garbage_symbol,          // a symbol of no currency form, anywhere
    stray_punctuation,       // ".", "," or "'" standing alone at an end, or doubled in the number
    two_amounts,             // a second amount beside the first
    form_between_digits,     // a form of the currency inside a run of digits
    sign_between_digits,     // a sign inside a run of digits
    foreign_form,            // a form of another currency (one that is not also this one's)
    forms_on_one_side,       // two forms of the currency before the number, or two after it
    form_at_both_ends,       // one form of the currency before and after the number
    two_forms_without_code,  // two forms at opposite ends, neither of them the code
    two_signs,               // two of: a leading or trailing sign, parentheses, a bank marker
    unbalanced_parentheses,  // "(" or ")" alone, twice, or the wrong way round
    marker_without_option,   // CR/DR/DB written but bank markers not asked for
    no_digits,               // a sign or a form and no digits (other than the accounting zero)
    width_cut,               // the width of the input format ends inside the amount
    too_long,                // more than the 128 bytes a guarded read takes
};
inline constexpr std::size_t kFaults = 16;
const char *fault_name(Fault fault);

// What follows a decimal point written after the last run of digits.
enum class Tail : std::uint8_t {
    none,     // no such point (the last run is the integer's, or the fraction)
    dash,     // «12,–»: no decimals
    nothing,  // «12,»: refused
};

// The amount's number as written: runs of digits and the text between them, left to right.
struct NumberPieces {
    std::vector<std::string> runs;     // ASCII digits; runs[0] empty: the number starts with its point
    std::vector<std::string> joiners;  // joiners[i] stands between runs[i] and runs[i + 1], as written
    Tail tail = Tail::none;
    std::string tail_joiner;           // the point written after the last run, for a tail
    std::string dash;                  // the dash written after it, for Tail::dash
    unsigned script = 0;               // kDigitScripts index
    int point = -1;                    // the joiner the generator meant as the point (for showing)
};

enum class Shape : std::uint8_t {
    number,           // an amount with digits
    blanks_only,      // no number (not refused)
    accounting_zero,  // «$ -»: 0
    no_digits,        // a sign or a form without digits: refused
};

struct AmountCase {
    monrd::Mode mode = monrd::Mode::lenient;
    bool bank_markers = false;
    const CurrencyFacts *currency = nullptr;
    const LocaleFacts *locale = nullptr;  // lenient cases; automatic ones read in "C"
    std::string format;                   // the input format name: "NLMNLEUR", "NLMNIUSD12.3", ...
    int width = 0;                        // the width the name gives; 0: none

    Shape shape = Shape::number;
    NumberPieces number;                  // Shape::number
    bool negative = false;                // what the one sign says, when there is one
    std::vector<Fault> faults;
    std::vector<Piece> pieces;
    std::vector<const char *> features;   // what else it was made with, for summaries

    std::string text() const;
    std::string locale_name() const { return locale != nullptr ? locale->name : "C"; }
};

// One case from the stream; mode, when given, is not taken from it.
AmountCase generate(Choices &choices, const Facts &facts, std::optional<monrd::Mode> mode = {});

}  // namespace monrd::property
