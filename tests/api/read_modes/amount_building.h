// What the generator's parts share: the case being built with its stream of choices, and the
// small texts every part draws (blanks, dashes, apostrophes, digits in a script).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "amount_facts.h"
#include "amount_pieces.h"
#include "character_rules.h"
#include "choices.h"

namespace monrd::property::building {

struct Context {
    Choices &ch;
    const Facts &facts;
    AmountCase &c;
    std::vector<const char *> *features = nullptr;
    bool width_cut = false;  // faults applied once the text is whole
    bool too_long = false;

    bool automatic() const { return c.mode == monrd::Mode::automatic; }
};

inline std::string blank_text(Choices &ch) { return ch.one_in(4) ? utf8(ch.one_of(kBlanks)) : " "; }
inline std::string minus_text(Choices &ch) { return ch.one_in(3) ? utf8(ch.one_of(kDashes)) : "-"; }
inline std::string apostrophe_text(Choices &ch) { return ch.one_in(2) ? utf8(ch.one_of(kApostrophes)) : "'"; }

inline std::string digits_in(const std::string &ascii, unsigned script)
{
    std::string out;
    for (char d : ascii)
        out += utf8(kDigitScripts[script].zero + static_cast<char32_t>(d - '0'));
    return out;
}

inline std::string random_digits(Choices &ch, std::size_t n, bool first_nonzero)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += static_cast<char>('0' + (i == 0 && first_nonzero ? 1 + ch.below(9) : ch.below(10)));
    return out;
}

inline bool same_after_rules(std::string_view a, std::string_view b) { return normal_text(a) == normal_text(b); }

}  // namespace monrd::property::building
