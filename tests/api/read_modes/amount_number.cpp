/*
 * Draws the number of a generated amount and turns it into pieces. make_number picks a script, a
 * shape and what follows the integer, bends those picks to suit the requested fault, builds runs
 * of ASCII digits with joiners between them, and then applies the damage the fault still needs.
 * number_pieces walks runs and joiners in turn and writes the digits in the chosen script. The
 * draws come from the Choices in the Context, whose case supplies mode, locale and currency; a
 * lenient case must have its locale set, since the helpers dereference it.
 */
#include "amount_number.h"

#include <algorithm>
#include <iterator>

#include "amount_reference.h"

namespace monrd::property::building {
namespace {

using monrd::Mode;

constexpr std::size_t kMostDigits = 13;  // integer digits: the value stays exact in a double
constexpr const char *kPointDashes[] = {"-", "\u2013", "\u2014"};

// The kinds of group separator a number may be written with.
enum class SepKind : unsigned char { locale, blank, arabic_group, other_mark, dot, comma, apostrophe };

// In lenient reads the "." or "," that is not the point is let in as other_mark only when the
// locale's own separator is neither of them. With point "," and separator U+202F, "." is let in;
// with point "." and separator "," there is no other_mark. The kind locale is listed only for a
// non-empty separator, which separator_text relies on when it reads the first character.
std::vector<SepKind> valid_separators(const Context &x)
{
    if (x.automatic())
        return {SepKind::blank, SepKind::dot, SepKind::comma, SepKind::apostrophe, SepKind::arabic_group};
    const LocaleFacts &l = *x.c.locale;
    std::vector<SepKind> out;
    if (!l.separator.empty())
        out.push_back(SepKind::locale);
    out.push_back(SepKind::blank);
    out.push_back(SepKind::arabic_group);
    if (l.separator != "." && l.separator != "," && (l.point == "." || l.point == ","))
        out.push_back(SepKind::other_mark);
    return out;
}

std::string separator_text(Context &x, SepKind kind)
{
    switch (kind) {
    case SepKind::locale: {
        const std::string &s = x.c.locale->separator;
        // Another character of the same class now and then: U+2019 as "'", U+202F as a space.
        if (x.ch.one_in(4)) {
            char32_t n = normal_character(code_points(s)[0]);
            if (n == U' ')
                return blank_text(x.ch);
            if (n == U'\'')
                return apostrophe_text(x.ch);
        }
        return s;
    }
    case SepKind::blank: return blank_text(x.ch);
    case SepKind::arabic_group: return utf8(kArabicGroup);
    // valid_separators offers this kind only when the point is "." or ",", so the answer is the
    // other one of the two.
    case SepKind::other_mark: return x.c.locale->point == "," ? "." : ",";
    case SepKind::dot: return ".";
    case SepKind::comma: return ",";
    case SepKind::apostrophe: return apostrophe_text(x.ch);
    }
    return " ";
}

// A decimal point for a number grouped with kind (or not grouped).
std::string point_text(Context &x, std::optional<SepKind> grouped_with)
{
    if (!x.automatic())
        return x.ch.one_in(8) ? utf8(kArabicPoint) : x.c.locale->point;
    // In automatic reads no locale settles the point, so it must differ from the mark that groups:
    // 1.234 goes on with ",", and 1,234 with ".". With another separator, or none, either will do.
    if (grouped_with == SepKind::dot)
        return ",";
    if (grouped_with == SepKind::comma)
        return ".";
    unsigned k = x.ch.weighted({4, 4, 1});
    return k == 0 ? "." : k == 1 ? "," : utf8(kArabicPoint);
}

// Group sizes: the size each place calls for, from the rightmost group (place 0) leftwards;
// 0 where the grouping allows no group.
int size_at(const Grouping &g, std::size_t place)
{
    // Needs a grouping with at least one size, because back() is read below. With sizes {3, 2}
    // that repeat, places 0, 1, 2 and 3 give 3, 2, 2 and 2; with {3} that does not repeat, place 1
    // gives 0.
    if (place < g.sizes.size())
        return g.sizes[place];
    return g.repeats ? g.sizes.back() : 0;
}

// The runs of a grouped integer in grouping g: k groups, the leftmost 1 to its size.
std::vector<std::size_t> group_sizes(Choices &ch, const Grouping &g)
{
    // Starts with two, three or four groups and drops one at a time until the grouping allows them
    // all and the digits fit kMostDigits. Sizes of 4 with k = 4 would take 16 digits, so k falls
    // to 3 and 12 digits.
    std::size_t k = 2 + ch.weighted({5, 3, 1});
    for (;;) {
        std::vector<std::size_t> sizes(k);
        std::size_t total = 0;
        bool possible = true;
        for (std::size_t i = 0; i < k; ++i) {
            // sizes runs from left to right but places count from the right, hence k - 1 - i: with
            // k = 3, index 0 is place 2.
            int need = size_at(g, k - 1 - i);
            possible = possible && need > 0;
            sizes[i] = need > 0 ? static_cast<std::size_t>(need) : 1;
            total += sizes[i];
        }
        if (possible && (total <= kMostDigits || k == 2)) {
            // The leftmost group may be shorter than its full size but keeps at least one digit.
            // The total was checked with the full size, so shortening it cannot break the limit.
            sizes[0] = 1 + ch.below(static_cast<unsigned>(sizes[0]));
            return sizes;
        }
        --k;
    }
}

}  // namespace

NumberPieces make_number(Context &x, std::optional<NumberFault> fault)
{
    Choices &ch = x.ch;
    NumberPieces n;
    // Index 0 is the script of four numbers in five; the others draw from index 1 up.
    n.script = ch.one_in(5) ? 1 + ch.below(static_cast<unsigned>(std::size(kDigitScripts) - 1)) : 0;
    DecimalBounds bounds = decimal_bounds(x.c);

    enum { ungrouped, grouped, zero, leading_point } shape;
    shape = static_cast<decltype(shape)>(ch.weighted({6, 6, 1, 1}));
    enum { none, fraction, dash } after;
    after = static_cast<decltype(after)>(ch.weighted({4, 5, 1}));
    // Without a fraction a number that starts with its point would have no digits.
    if (shape == leading_point)
        after = fraction;

    // The shape must leave room for the damage done further down: the group faults need separators
    // to spoil, and point_not_last also needs a point to copy. separator_first and lone_mark_three
    // throw the number away and build their own, so the shape does not matter to them.
    if (fault) {
        switch (*fault) {
        case NumberFault::group_sizes:
        case NumberFault::leading_zero_group:
        case NumberFault::mixed_separators: shape = grouped; break;
        case NumberFault::point_not_last: shape = grouped, after = fraction; break;
        case NumberFault::point_nothing: after = none; break;
        case NumberFault::too_many_decimals:
        case NumberFault::neither:
            if (shape == leading_point || shape == zero)
                shape = ungrouped;
            after = fraction;
            break;
        case NumberFault::separator_first:
        case NumberFault::lone_mark_three: break;
        }
    }
    // A currency that takes no decimals gets no fraction, unless having too many is the fault
    // asked for. A leading point then has nothing to stand before, so the number falls back to
    // plain digits.
    if (after == fraction && bounds.valid_most == 0 && (!fault || *fault != NumberFault::too_many_decimals)) {
        after = none;
        if (shape == leading_point)
            shape = ungrouped;
    }

    std::optional<SepKind> sep;
    std::vector<std::size_t> sizes;
    if (shape == grouped) {
        // g refers to an element of this vector, so the vector has to stay alive as long as g is
        // used.
        std::vector<Grouping> groupings = allowed_groupings(x.c);
        const Grouping &g = ch.one_of(std::span<const Grouping>(groupings));
        sizes = group_sizes(ch, g);
        // Mixing needs two separators, and so three runs. Sizes {2, 3} become {2, 3, 3}; the new
        // group goes in after the leftmost, which keeps its length.
        while (fault == NumberFault::mixed_separators && sizes.size() < 3)
            sizes.insert(sizes.begin() + 1, 3);
        std::vector<SepKind> kinds = valid_separators(x);
        sep = ch.one_of(std::span<const SepKind>(kinds));
        // In automatic reads one "." or "," before three digits, with nothing after, is not plain:
        // write it another way unless that is the point of the case.
        if (x.automatic() && (sep == SepKind::dot || sep == SepKind::comma) && sizes.size() == 2 &&
            after == none && !fault)
            sep = SepKind::blank;
        for (std::size_t i = 0; i < sizes.size(); ++i)
            n.runs.push_back(random_digits(ch, sizes[i], i == 0));
        for (std::size_t i = 0; i + 1 < sizes.size(); ++i)
            n.joiners.push_back(separator_text(x, *sep));
        if (x.features)
            x.features->push_back(std::all_of(g.sizes.begin(), g.sizes.end(), [](int k) { return k == 3; })
                                      ? "grouped in threes"
                                  : x.automatic()         ? "grouped as a glibc locale of the currency"
                                                          : "grouped as the locale groups");
    } else if (shape == zero) {
        n.runs.push_back("0");
    } else if (shape == leading_point) {
        // The empty run keeps the rule that joiner i follows run i, so the point becomes joiner 0.
        // number_pieces writes nothing for the empty run.
        n.runs.push_back("");
        if (x.features)
            x.features->push_back("leading point");
    } else {
        std::size_t count = 1 + ch.below(12);
        std::string digits = random_digits(ch, count, false);
        if (ch.one_in(5)) {
            digits.insert(0, std::string(1 + ch.below(3), '0'));
            if (x.features)
                x.features->push_back("leading zeros");
        }
        n.runs.push_back(digits);
    }

    if (after == fraction) {
        // At least 1, so that the draw has a range even when the currency takes no decimals and
        // too_many_decimals kept the fraction.
        int most = std::max(bounds.valid_most, 1);
        std::size_t length = 1 + ch.below(static_cast<unsigned>(most));
        // With refused_from at 3 this gives 3, 4 or 5 decimals; the cap of 7 keeps the length at 9
        // or less.
        if (fault == NumberFault::too_many_decimals)
            length = static_cast<std::size_t>(std::min(bounds.refused_from, 7)) + ch.below(3);
        n.joiners.push_back(point_text(x, sep));
        // Index of the point among the joiners: for 1,234.56 the runs are 1, 234, 56, the joiners
        // "," and ".", and point is 1.
        n.point = static_cast<int>(n.joiners.size()) - 1;
        n.runs.push_back(random_digits(ch, length, false));
    } else if (after == dash) {
        n.tail = Tail::dash;
        // Kept out of joiners, because no run of digits follows it; number_pieces writes it after
        // the last run.
        n.tail_joiner = point_text(x, sep);
        n.dash = ch.one_of(kPointDashes);
        if (x.features)
            x.features->push_back("point dash");
    }

    if (!fault)
        return n;
    // Leaves the fraction's run out, so that the group faults damage the integer alone.
    std::size_t integer_runs = after == fraction ? n.runs.size() - 1 : n.runs.size();
    switch (*fault) {
    case NumberFault::group_sizes: {
        std::size_t i = ch.below(static_cast<unsigned>(integer_runs));
        std::size_t size = n.runs[i].size();
        std::size_t wrong = i == 0 ? sizes[0] + 2 + ch.below(2) : size > 1 && ch.below(2) ? size - 1 : size + 1;
        n.runs[i] = random_digits(ch, wrong, i == 0);
        break;
    }
    // Overwrites the digit in place, so the group keeps its length. This works because runs hold
    // ASCII digits until number_pieces converts them.
    case NumberFault::leading_zero_group: n.runs[0][0] = '0'; break;
    case NumberFault::mixed_separators: {
        std::vector<SepKind> kinds = valid_separators(x);
        // Never joiner 0, which is the one compared with, and never the point: with three integer
        // runs, at is 1.
        std::size_t at = 1 + ch.below(static_cast<unsigned>(integer_runs - 2));
        for (std::size_t tries = 0; tries < kinds.size(); ++tries) {
            std::string other = separator_text(x, kinds[(ch.below(static_cast<unsigned>(kinds.size())) + tries) % kinds.size()]);
            // Two spellings that the character rules make equal would not be a mixture, so such a
            // draw is passed over. The kind is drawn afresh each time, and if no try differs the
            // number stays as it was.
            if (!same_after_rules(other, n.joiners[0])) {
                n.joiners[at] = other;
                break;
            }
        }
        break;
    }
    case NumberFault::point_nothing:
        n.tail = Tail::nothing;
        n.tail_joiner = point_text(x, sep);
        break;
    case NumberFault::too_many_decimals: break;
    case NumberFault::point_not_last:
        n.joiners[ch.below(static_cast<unsigned>(integer_runs - 1))] = n.joiners.back();
        break;
    case NumberFault::neither: {
        // A mark the locale uses neither as its point nor as a separator (en_US: "'").
        const LocaleFacts &l = *x.c.locale;
        std::vector<std::string> spare;
        // other marks the "." or "," that valid_separators would let in as other_mark. With point
        // "." and separator "'", the first is the point, "," is let in and "'" is the separator,
        // so nothing is spare and the number is left alone.
        for (const char *mark : {".", ",", "'"}) {
            bool other = l.separator != "." && l.separator != "," && (l.point == "." || l.point == ",") &&
                         mark != l.point && std::string_view(mark) != "'";
            if (!same_after_rules(mark, l.point) && !same_after_rules(mark, l.separator) && !other)
                spare.push_back(mark);
        }
        if (spare.empty())
            break;
        std::string mark = ch.one_of(std::span<const std::string>(spare));
        if (n.joiners.empty()) {
            n.joiners.push_back(mark);
            n.runs.push_back(random_digits(ch, 2, false));
        } else {
            n.joiners.back() = mark;
        }
        break;
    }
    case NumberFault::separator_first: {
        // Starting afresh also drops the old point index, which could otherwise turn this
        // separator into a point.
        n = NumberPieces{};
        n.runs = {"", random_digits(ch, 3, false)};
        // In automatic reads "." and "," are left out, since either could be read as a leading
        // point before three decimals.
        std::vector<SepKind> kinds = x.automatic() ? std::vector<SepKind>{SepKind::apostrophe, SepKind::arabic_group}
                                                   : valid_separators(x);
        // Not a blank: a blank before the first digit is only a blank between parts.
        std::string text;
        for (unsigned tries = 0; tries < 4 && (text.empty() || normal_text(text) == U" "); ++tries)
            text = separator_text(x, ch.one_of(std::span<const SepKind>(kinds)));
        // After four blank draws in a row the Arabic group mark is used instead.
        n.joiners = {normal_text(text) == U" " ? utf8(kArabicGroup) : text};
        break;
    }
    case NumberFault::lone_mark_three:
        n = NumberPieces{};
        n.runs = {random_digits(ch, 1 + ch.below(3), true), random_digits(ch, 3, false)};
        n.joiners = {ch.below(2) ? "," : "."};
        break;
    }
    return n;
}

std::vector<Piece> number_pieces(const NumberPieces &n)
{
    std::vector<Piece> out;
    // Run i comes first, then joiner i if there is one. Runs "", "5" with joiner "." and point 0
    // give a point piece and a digits piece.
    for (std::size_t i = 0; i < n.runs.size(); ++i) {
        if (!n.runs[i].empty())
            out.push_back({PieceKind::digits, digits_in(n.runs[i], n.script)});
        if (i < n.joiners.size()) {
            bool point = static_cast<int>(i) == n.point;  // as the generator meant it
            out.push_back({point ? PieceKind::point : PieceKind::separator, n.joiners[i]});
        }
    }
    if (n.tail != Tail::none) {
        out.push_back({PieceKind::point, n.tail_joiner});
        if (n.tail == Tail::dash)
            out.push_back({PieceKind::dash, n.dash});
    }
    // Needs at least one piece. The first one need not be digits: for .5 it is the point that
    // carries the mark.
    out.front().number_start = true;
    return out;
}

}  // namespace monrd::property::building
