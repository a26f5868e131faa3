#include "amount_pieces.h"

#include <algorithm>
#include <iterator>

#include "amount_reference.h"
#include "character_rules.h"

namespace monrd::property {
namespace {

using monrd::Mode;

constexpr std::size_t kMostWidth = 32;    // the widest input format name
constexpr std::size_t kMostDigits = 13;   // integer digits: the value stays exact in a double

// Garbage is drawn from these, less every character of any currency form and of CR/DR/DB.
constexpr char32_t kLetters[] = {U'x', U'q', U'j', U'w', U'v', U'X', U'Q', U'J', U'W', U'V',
                                 0x0436, 0x00E9, 0x00DF, 0x03A9};
constexpr char32_t kSymbols[] = {U'#', U'@', U'*', U'&', U'!', U'?', U'%', U'=', U'/', U':',
                                 U';', U'_', U'~', U'^', U'|', U'<', U'>', U'[', U']', U'{',
                                 U'}', 0x00A7, 0x00B0, 0x00A4, 0x00A9, 0x00B6, 0x2022};
constexpr const char *kPointDashes[] = {"-", "\u2013", "\u2014"};
constexpr const char *kMarkers[] = {"CR", "DR", "DB", "Cr", "Dr", "Db", "cr", "dr", "db", "cR", "dB"};

struct Part {
    std::vector<Piece> pieces;
    bool word = false;  // stands apart: at least one blank on each side
};

// Where a sign is written.
enum class Slot : unsigned char { leading, trailing, parentheses, marker_first, marker_last };

struct Context {
    Choices &ch;
    const Facts &facts;
    AmountCase &c;
    std::vector<const char *> *features = nullptr;
    bool width_cut = false;  // faults applied once the text is whole
    bool too_long = false;

    bool automatic() const { return c.mode == Mode::automatic; }
};

std::string blank_text(Choices &ch) { return ch.one_in(4) ? utf8(ch.one_of(kBlanks)) : " "; }
std::string minus_text(Choices &ch) { return ch.one_in(3) ? utf8(ch.one_of(kDashes)) : "-"; }
std::string apostrophe_text(Choices &ch) { return ch.one_in(2) ? utf8(ch.one_of(kApostrophes)) : "'"; }

std::string digits_in(const std::string &ascii, unsigned script)
{
    std::string out;
    for (char d : ascii)
        out += utf8(kDigitScripts[script].zero + static_cast<char32_t>(d - '0'));
    return out;
}

std::string random_digits(Choices &ch, std::size_t n, bool first_nonzero)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += static_cast<char>('0' + (i == 0 && first_nonzero ? 1 + ch.below(9) : ch.below(10)));
    return out;
}

bool same_after_rules(std::string_view a, std::string_view b) { return normal_text(a) == normal_text(b); }

// The kinds of group separator a number may be written with.
enum class SepKind : unsigned char { locale, blank, arabic_group, other_mark, dot, comma, apostrophe };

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
    if (place < g.sizes.size())
        return g.sizes[place];
    return g.repeats ? g.sizes.back() : 0;
}

// The runs of a grouped integer in grouping g: k groups, the leftmost 1 to its size.
std::vector<std::size_t> group_sizes(Choices &ch, const Grouping &g)
{
    std::size_t k = 2 + ch.weighted({5, 3, 1});
    for (;;) {
        std::vector<std::size_t> sizes(k);
        std::size_t total = 0;
        bool possible = true;
        for (std::size_t i = 0; i < k; ++i) {
            int need = size_at(g, k - 1 - i);
            possible = possible && need > 0;
            sizes[i] = need > 0 ? static_cast<std::size_t>(need) : 1;
            total += sizes[i];
        }
        if (possible && (total <= kMostDigits || k == 2)) {
            sizes[0] = 1 + ch.below(static_cast<unsigned>(sizes[0]));
            return sizes;
        }
        --k;
    }
}

enum class NumberFault : unsigned char {
    group_sizes,            // a group one digit off, or the leftmost too long
    leading_zero_group,     // «0,110»
    mixed_separators,       // «1,234 567»
    point_nothing,          // «12,»
    too_many_decimals,      // more than the currency has
    point_not_last,         // a point where a separator stands: two points, or one before a group
    neither,                // lenient: a ".", "," or "'" the locale has no use for
    separator_first,        // «,123» where "," groups
    lone_mark_three,        // automatic: «1,789»
};

NumberPieces make_number(Context &x, std::optional<NumberFault> fault)
{
    Choices &ch = x.ch;
    NumberPieces n;
    n.script = ch.one_in(5) ? 1 + ch.below(static_cast<unsigned>(std::size(kDigitScripts) - 1)) : 0;
    DecimalBounds bounds = decimal_bounds(x.c);

    enum { ungrouped, grouped, zero, leading_point } shape;
    shape = static_cast<decltype(shape)>(ch.weighted({6, 6, 1, 1}));
    enum { none, fraction, dash } after;
    after = static_cast<decltype(after)>(ch.weighted({4, 5, 1}));
    if (shape == leading_point)
        after = fraction;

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
    if (after == fraction && bounds.valid_most == 0 && (!fault || *fault != NumberFault::too_many_decimals)) {
        after = none;
        if (shape == leading_point)
            shape = ungrouped;
    }

    std::optional<SepKind> sep;
    std::vector<std::size_t> sizes;
    if (shape == grouped) {
        std::vector<Grouping> groupings = allowed_groupings(x.c);
        const Grouping &g = ch.one_of(std::span<const Grouping>(groupings));
        sizes = group_sizes(ch, g);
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
        int most = std::max(bounds.valid_most, 1);
        std::size_t length = 1 + ch.below(static_cast<unsigned>(most));
        if (fault == NumberFault::too_many_decimals)
            length = static_cast<std::size_t>(std::min(bounds.refused_from, 7)) + ch.below(3);
        n.joiners.push_back(point_text(x, sep));
        n.point = static_cast<int>(n.joiners.size()) - 1;
        n.runs.push_back(random_digits(ch, length, false));
    } else if (after == dash) {
        n.tail = Tail::dash;
        n.tail_joiner = point_text(x, sep);
        n.dash = ch.one_of(kPointDashes);
        if (x.features)
            x.features->push_back("point dash");
    }

    if (!fault)
        return n;
    std::size_t integer_runs = after == fraction ? n.runs.size() - 1 : n.runs.size();
    switch (*fault) {
    case NumberFault::group_sizes: {
        std::size_t i = ch.below(static_cast<unsigned>(integer_runs));
        std::size_t size = n.runs[i].size();
        std::size_t wrong = i == 0 ? sizes[0] + 2 + ch.below(2) : size > 1 && ch.below(2) ? size - 1 : size + 1;
        n.runs[i] = random_digits(ch, wrong, i == 0);
        break;
    }
    case NumberFault::leading_zero_group: n.runs[0][0] = '0'; break;
    case NumberFault::mixed_separators: {
        std::vector<SepKind> kinds = valid_separators(x);
        std::size_t at = 1 + ch.below(static_cast<unsigned>(integer_runs - 2));
        for (std::size_t tries = 0; tries < kinds.size(); ++tries) {
            std::string other = separator_text(x, kinds[(ch.below(static_cast<unsigned>(kinds.size())) + tries) % kinds.size()]);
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
        n = NumberPieces{};
        n.runs = {"", random_digits(ch, 3, false)};
        std::vector<SepKind> kinds = x.automatic() ? std::vector<SepKind>{SepKind::apostrophe, SepKind::arabic_group}
                                                   : valid_separators(x);
        // Not a blank: a blank before the first digit is only a blank between parts.
        std::string text;
        for (unsigned tries = 0; tries < 4 && (text.empty() || normal_text(text) == U" "); ++tries)
            text = separator_text(x, ch.one_of(std::span<const SepKind>(kinds)));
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
    out.front().number_start = true;
    return out;
}

// A character for garbage: not in any form, not a letter of a bank marker.
std::string garbage_text(Context &x, bool letter)
{
    std::u32string pool;
    for (char32_t c : letter ? std::u32string(std::begin(kLetters), std::end(kLetters))
                             : std::u32string(std::begin(kSymbols), std::end(kSymbols)))
        if (x.facts.form_characters.find(c) == std::u32string::npos &&
            std::u32string_view(U"CDRBcdrb").find(c) == std::u32string_view::npos)
            pool.push_back(c);
    if (pool.empty())
        pool.push_back(U'#');
    return utf8(pool[x.ch.below(static_cast<unsigned>(pool.size()))]);
}

const std::string &code_form(const CurrencyFacts &c)
{
    for (const std::string &f : c.forms)
        if (f == c.code)
            return f;
    return c.forms.front();
}

std::vector<const std::string *> non_code_forms(const CurrencyFacts &c)
{
    std::vector<const std::string *> out;
    for (const std::string &f : c.forms)
        if (f != c.code)
            out.push_back(&f);
    return out;
}

const std::string &any_form(Context &x) { return x.ch.one_of(std::span<const std::string>(x.c.currency->forms)); }

// A form of another currency that, after the character rules, is no form of this one.
std::string foreign_form(Context &x)
{
    for (unsigned tries = 0; tries < 8; ++tries) {
        const CurrencyFacts &other = x.ch.one_of(std::span<const CurrencyFacts>(x.facts.currencies));
        if (&other == x.c.currency)
            continue;
        const std::string &form = x.ch.one_of(std::span<const std::string>(other.forms));
        bool own = false;
        for (const std::string &f : x.c.currency->forms)
            own = own || same_after_rules(f, form);
        if (!own)
            return form;
    }
    return x.c.currency->code == "USD" ? "EUR" : "USD";
}

Piece sign_piece(Context &x, bool minus) { return {PieceKind::sign, minus ? minus_text(x.ch) : "+"}; }

std::string marker_text(Context &x, bool &debit)
{
    std::string m = x.ch.one_of(kMarkers);
    debit = m[0] == 'D' || m[0] == 'd';
    return m;
}

template <class T>
void shuffle(Choices &ch, std::vector<T> &v)
{
    for (std::size_t i = v.size(); i > 1; --i)
        std::swap(v[i - 1], v[ch.below(static_cast<unsigned>(i))]);
}

std::vector<Piece> blank_run(Choices &ch, unsigned least)
{
    std::vector<Piece> out;
    unsigned n = least + ch.weighted({6, 3, 1});
    for (unsigned i = 0; i < n; ++i)
        out.push_back({PieceKind::blank, blank_text(ch)});
    return out;
}

std::vector<Piece> assemble(Choices &ch, const std::vector<Part> &parts)
{
    std::vector<Piece> out = blank_run(ch, 0);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) {
            std::vector<Piece> blanks = blank_run(ch, parts[i - 1].word || parts[i].word ? 1 : 0);
            out.insert(out.end(), blanks.begin(), blanks.end());
        }
        out.insert(out.end(), parts[i].pieces.begin(), parts[i].pieces.end());
    }
    std::vector<Piece> trailing = blank_run(ch, 0);
    out.insert(out.end(), trailing.begin(), trailing.end());
    return out;
}

// The digits pieces of at least two characters, for something to go between their digits.
std::vector<std::size_t> splittable_digits(const std::vector<Piece> &pieces)
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].kind == PieceKind::digits && code_points(pieces[i].text).size() >= 2)
            out.push_back(i);
    return out;
}

// Puts inside between two digits of a digits piece; false when no piece has two digits.
bool between_digits(Context &x, std::vector<Piece> &pieces, const std::vector<Piece> &inside)
{
    std::vector<std::size_t> candidates = splittable_digits(pieces);
    if (candidates.empty())
        return false;
    std::size_t at = candidates[x.ch.below(static_cast<unsigned>(candidates.size()))];
    std::u32string digits = code_points(pieces[at].text);
    std::size_t cut = 1 + x.ch.below(static_cast<unsigned>(digits.size() - 1));
    Piece left = pieces[at], right = pieces[at];
    left.text = utf8(digits.substr(0, cut));
    right.text = utf8(digits.substr(cut));
    right.number_start = false;
    pieces[at] = right;
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(at), inside.begin(), inside.end());
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(at), left);
    return true;
}

void insert_piece(Context &x, std::vector<Piece> &pieces, Piece piece)
{
    std::size_t at = x.ch.below(static_cast<unsigned>(pieces.size() + 1));
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(at), std::move(piece));
}

void add_marks(Context &x, std::vector<Piece> &pieces)
{
    unsigned count = 1 + x.ch.below(3);
    for (unsigned i = 0; i < count; ++i) {
        std::string mark = utf8(x.ch.one_of(kMarks));
        if (x.ch.below(2) == 0 || pieces.empty()) {
            insert_piece(x, pieces, {PieceKind::mark, mark});
            continue;
        }
        // Inside a piece, between two of its characters: marks go before anything else.
        Piece &p = pieces[x.ch.below(static_cast<unsigned>(pieces.size()))];
        std::u32string cps = code_points(p.text);
        if (cps.size() < 2) {
            insert_piece(x, pieces, {PieceKind::mark, mark});
            continue;
        }
        std::size_t cut = 1 + x.ch.below(static_cast<unsigned>(cps.size() - 1));
        p.text = utf8(cps.substr(0, cut)) + mark + utf8(cps.substr(cut));
    }
}

// The byte just after the last character that is not a blank (nor a mark, unless marks_count).
std::size_t content_end(const std::string &text, bool marks_count)
{
    std::size_t end = 0, at = 0;
    for (char32_t c : code_points(text)) {
        at += utf8(c).size();
        if (!is_blank(c) && (marks_count || !is_mark(c)))
            end = at;
    }
    return end;
}

// The width of the input format name, and a fault when it cuts the amount.
void choose_width(Context &x, bool too_long_fault)
{
    Choices &ch = x.ch;
    std::string text = x.c.text();
    unsigned mode = ch.weighted({10, 3, 2, 1});  // none, fits, ends in the trailing blanks, cuts
    if (x.width_cut)
        mode = 3;
    if (too_long_fault || text.size() > 128)
        mode = 0;
    std::size_t end = content_end(text, mode == 2);
    if (mode == 1 && text.size() <= kMostWidth) {
        std::size_t least = std::max<std::size_t>(text.size(), 1);
        x.c.width = static_cast<int>(least + ch.below(static_cast<unsigned>(kMostWidth - least + 1)));
        if (x.features)
            x.features->push_back("width that fits");
    } else if (mode == 2 && end < text.size() && end >= 1 && end < kMostWidth) {
        // Any character boundary in the trailing blanks.
        std::vector<std::size_t> cuts;
        for (std::size_t at = end; at < text.size() && at <= kMostWidth; ++at)
            if (starts_character(text[at]))
                cuts.push_back(at);
        x.c.width = static_cast<int>(cuts[ch.below(static_cast<unsigned>(cuts.size()))]);
        if (x.features)
            x.features->push_back("width in the trailing blanks");
    } else if (mode == 3 && end >= 2) {
        x.c.width = static_cast<int>(1 + ch.below(static_cast<unsigned>(std::min(end - 1, kMostWidth))));
        x.c.faults.push_back(Fault::width_cut);
    }
}

std::string format_name(Context &x, bool international)
{
    std::string name = (international ? "NLMNI" : "NLMNL") + x.c.currency->code;
    bool decimals = x.ch.weighted({6, 2}) == 1;
    if (x.c.width != 0)
        name += std::to_string(x.c.width) + ".";
    else if (decimals)
        name += ".";
    if (decimals) {
        name += std::to_string(x.ch.below(5));
        if (x.features)
            x.features->push_back("decimals in the name");
    }
    return name;
}

// The shapes without a number of their own.
std::vector<Piece> blanks_only(Context &x) { return blank_run(x.ch, 1); }

std::vector<Piece> accounting_zero(Context &x)
{
    std::vector<Part> parts = {Part{{{PieceKind::form, any_form(x)}}}, Part{{{PieceKind::sign, minus_text(x.ch)}}}};
    if (x.ch.below(2))
        std::swap(parts[0], parts[1]);
    return assemble(x.ch, parts);
}

std::vector<Piece> no_digits(Context &x)
{
    Piece form{PieceKind::form, any_form(x)};
    std::vector<Part> parts;
    switch (x.ch.below(5)) {
    case 0: parts = {Part{{sign_piece(x, true)}}}; break;
    case 1: parts = {Part{{form}}}; break;
    case 2: parts = {Part{{form}}, Part{{sign_piece(x, false)}}}; break;
    case 3: parts = {Part{{{PieceKind::parenthesis, "("}, form, {PieceKind::parenthesis, ")"}}}}; break;
    default: parts = {Part{{form}}, Part{{sign_piece(x, true)}}, Part{{sign_piece(x, true)}}}; break;
    }
    x.c.faults.push_back(Fault::no_digits);
    return assemble(x.ch, parts);
}

// The outer faults a case may be given, by weight.
Fault outer_fault(Context &x)
{
    constexpr Fault kinds[] = {Fault::garbage_letter, Fault::garbage_symbol, Fault::stray_punctuation,
                               Fault::two_amounts, Fault::form_between_digits, Fault::sign_between_digits,
                               Fault::foreign_form, Fault::forms_on_one_side, Fault::form_at_both_ends,
                               Fault::two_forms_without_code, Fault::two_signs,
                               Fault::unbalanced_parentheses, Fault::marker_without_option,
                               Fault::width_cut, Fault::too_long};
    bool without_code = non_code_forms(*x.c.currency).size() >= 2;
    unsigned k = x.ch.weighted({3, 3, 2, 3, 2, 1, 3, 1, 1, without_code ? 1u : 0u, 3, 2,
                                x.c.bank_markers ? 0u : 1u, 1, 1});
    return kinds[k];
}

bool has(const std::vector<Fault> &faults, Fault f) { return std::find(faults.begin(), faults.end(), f) != faults.end(); }

std::vector<Piece> amount(Context &x, unsigned fault_count)
{
    Choices &ch = x.ch;
    AmountCase &c = x.c;
    const CurrencyFacts &cur = *c.currency;

    // Which faults: one in the number itself now and then, the others around it.
    std::optional<NumberFault> number_fault;
    std::vector<Fault> outer;
    for (unsigned i = 0; i < fault_count; ++i) {
        if (!number_fault && ch.below(3) == 2) {
            unsigned k = ch.weighted({3, 2, 2, 2, 3, 2, x.automatic() ? 0u : 2u, 1, x.automatic() ? 3u : 0u});
            number_fault = static_cast<NumberFault>(k);
        } else {
            outer.push_back(outer_fault(x));
        }
    }
    if (number_fault && x.features)
        x.features->push_back("a fault in the number");
    c.number = make_number(x, number_fault);
    bool tail = c.number.tail != Tail::none;

    // Signs: one of them, or two for the fault.
    std::vector<Slot> signs;
    unsigned s = ch.weighted({8, 3, 1, 2, 1, 2, c.bank_markers ? 3u : 0u});
    bool plus = s == 2 || s == 4;
    if (s == 1 || s == 2)
        signs.push_back(Slot::leading);
    else if (s == 3 || s == 4)
        signs.push_back(tail ? Slot::leading : Slot::trailing);
    else if (s == 5)
        signs.push_back(Slot::parentheses);
    else if (s == 6)
        signs.push_back(ch.below(2) ? Slot::marker_last : Slot::marker_first);
    if (has(outer, Fault::two_signs)) {
        std::vector<Slot> slots = {Slot::leading, Slot::parentheses};
        if (!tail)
            slots.push_back(Slot::trailing);
        if (c.bank_markers) {
            slots.push_back(Slot::marker_first);
            slots.push_back(Slot::marker_last);
        }
        while (signs.size() < 2)
            signs.push_back(ch.one_of(std::span<const Slot>(slots)));
    }
    if (has(outer, Fault::unbalanced_parentheses) && !has(outer, Fault::two_signs))
        std::erase(signs, Slot::parentheses);

    std::vector<Part> before, after;
    Part first, last;  // bank markers, at the very ends
    c.negative = false;
    for (Slot slot : signs) {
        switch (slot) {
        case Slot::leading:
        case Slot::trailing: {
            bool minus = !plus;
            c.negative = c.negative || minus;
            (slot == Slot::leading ? before : after).push_back(Part{{sign_piece(x, minus)}});
            break;
        }
        case Slot::parentheses:
            c.negative = true;
            before.push_back(Part{{{PieceKind::parenthesis, "("}}});
            after.push_back(Part{{{PieceKind::parenthesis, ")"}}});
            break;
        case Slot::marker_first:
        case Slot::marker_last: {
            bool debit = false;
            Piece m{PieceKind::bank_marker, marker_text(x, debit)};
            c.negative = c.negative || debit;
            Part &end = slot == Slot::marker_first ? first : last;
            end.pieces.push_back(m);
            end.word = true;
            if (x.features)
                x.features->push_back("bank marker");
            break;
        }
        }
        plus = ch.below(2) == 1;  // a second sign may be either
    }
    if (has(outer, Fault::unbalanced_parentheses)) {
        switch (ch.below(3)) {
        case 0: before.push_back(Part{{{PieceKind::parenthesis, "("}}}); break;
        case 1: after.push_back(Part{{{PieceKind::parenthesis, ")"}}}); break;
        default:
            before.push_back(Part{{{PieceKind::parenthesis, ")"}}});
            after.push_back(Part{{{PieceKind::parenthesis, "("}}});
            break;
        }
    }
    if (has(outer, Fault::marker_without_option)) {
        bool debit = false;
        Part &end = ch.below(2) ? last : first;
        end.pieces.push_back({PieceKind::bank_marker, marker_text(x, debit)});
        end.word = true;
    }

    // Currency forms: none, one on either side, or the code and another form at opposite ends.
    std::vector<Piece> forms_before, forms_after;
    unsigned f = ch.weighted({3, 6, 2});
    if (f == 1) {
        (ch.below(2) ? forms_after : forms_before).push_back({PieceKind::form, any_form(x)});
    } else if (f == 2 && !non_code_forms(cur).empty()) {
        std::vector<const std::string *> others = non_code_forms(cur);
        Piece code{PieceKind::form, code_form(cur)};
        Piece other{PieceKind::form, *others[ch.below(static_cast<unsigned>(others.size()))]};
        if (ch.below(2))
            std::swap(code, other);
        forms_before.push_back(code);
        forms_after.push_back(other);
        if (x.features)
            x.features->push_back("code and another form");
    }
    if (has(outer, Fault::forms_on_one_side)) {
        std::vector<Piece> &side = ch.below(2) ? forms_after : forms_before;
        while (side.size() < 2)
            side.push_back({PieceKind::form, any_form(x)});
    }
    if (has(outer, Fault::form_at_both_ends)) {
        std::string form = any_form(x);
        forms_before = {{PieceKind::form, form}};
        forms_after = {{PieceKind::form, form}};
    }
    if (has(outer, Fault::two_forms_without_code)) {
        std::vector<const std::string *> others = non_code_forms(cur);
        std::size_t a = ch.below(static_cast<unsigned>(others.size()));
        std::size_t b = (a + 1 + ch.below(static_cast<unsigned>(others.size() - 1))) % others.size();
        forms_before = {{PieceKind::form, *others[a]}};
        forms_after = {{PieceKind::form, *others[b]}};
    }
    // Put in after the extra forms, so that neither undoes the other.
    bool extra_forms = has(outer, Fault::forms_on_one_side) || has(outer, Fault::form_at_both_ends) ||
                       has(outer, Fault::two_forms_without_code);
    if (has(outer, Fault::foreign_form)) {
        Piece foreign{PieceKind::foreign_form, foreign_form(x)};
        std::vector<Piece> &side = ch.below(2) ? forms_after : forms_before;
        if (!side.empty() && ch.below(2) && !extra_forms)
            side.back() = foreign;
        else
            side.push_back(foreign);
    }
    for (const Piece &p : forms_before)
        before.push_back(Part{{p}});
    for (const Piece &p : forms_after)
        after.push_back(Part{{p}});
    shuffle(ch, before);
    shuffle(ch, after);

    std::vector<Part> parts;
    if (!first.pieces.empty())
        parts.push_back(first);
    parts.insert(parts.end(), before.begin(), before.end());
    parts.push_back(Part{number_pieces(c.number)});
    parts.insert(parts.end(), after.begin(), after.end());
    if (!last.pieces.empty())
        parts.push_back(last);

    if (has(outer, Fault::two_amounts)) {
        // A second amount, its point and fraction written so that it cannot be one number with
        // the first: before it, after it beside a form of the currency, or after a first amount
        // that ends in its fraction.
        std::string point = x.automatic() ? (ch.below(2) ? "," : ".") : c.locale->point;
        Part second{{{PieceKind::digits, digits_in(random_digits(ch, 1 + ch.below(3), true), c.number.script)},
                     {PieceKind::point, point},
                     {PieceKind::digits, digits_in(random_digits(ch, 1 + ch.below(2), false), c.number.script)}},
                    true};
        bool fraction_last = c.number.tail == Tail::none && c.number.point >= 0 &&
                             c.number.point + 1 == static_cast<int>(c.number.joiners.size()) && after.empty() &&
                             last.pieces.empty();
        switch (ch.below(3)) {
        case 0: parts.insert(parts.begin(), second); break;
        case 1:
            if (fraction_last) {
                parts.push_back(second);
                break;
            }
            [[fallthrough]];
        default:
            parts.push_back(Part{{{PieceKind::form, any_form(x)}}, true});
            parts.push_back(second);
            break;
        }
    }
    bool stray_doubled = has(outer, Fault::stray_punctuation) && ch.below(3) == 2;
    if (has(outer, Fault::stray_punctuation) && !stray_doubled) {
        Part stray{{{PieceKind::garbage, ch.one_of({".", ",", "'"})}}, true};
        if (ch.below(2))
            parts.push_back(stray);
        else
            parts.insert(parts.begin(), stray);
    }

    std::vector<Piece> pieces = assemble(ch, parts);

    for (Fault fault : outer) {
        switch (fault) {
        case Fault::garbage_letter:
        case Fault::garbage_symbol: {
            Piece g{PieceKind::garbage, garbage_text(x, fault == Fault::garbage_letter)};
            if (ch.below(3) != 2 || !between_digits(x, pieces, {g}))
                insert_piece(x, pieces, g);
            break;
        }
        case Fault::stray_punctuation: {
            if (!stray_doubled)
                break;
            // Doubled: right after a "." "," or "'" of the number; else alone at the start.
            bool doubled = false;
            for (std::size_t i = 0; i < pieces.size() && !doubled; ++i) {
                std::u32string n = normal_text(pieces[i].text);
                bool joiner = pieces[i].kind == PieceKind::separator || pieces[i].kind == PieceKind::point;
                if (joiner && (n == U"." || n == U"," || n == U"'")) {
                    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1, {PieceKind::garbage, pieces[i].text});
                    doubled = true;
                }
            }
            if (!doubled) {
                pieces.insert(pieces.begin(), {PieceKind::blank, " "});
                pieces.insert(pieces.begin(), {PieceKind::garbage, "."});
            }
            break;
        }
        case Fault::form_between_digits: {
            std::vector<Piece> inside = {{PieceKind::form, any_form(x)}};
            if (ch.one_in(3)) {
                inside.insert(inside.begin(), {PieceKind::blank, " "});
                inside.push_back({PieceKind::blank, " "});
            }
            if (!between_digits(x, pieces, inside)) {
                fault = Fault::garbage_symbol;
                insert_piece(x, pieces, {PieceKind::garbage, garbage_text(x, false)});
            }
            break;
        }
        case Fault::sign_between_digits:
            if (!between_digits(x, pieces, {sign_piece(x, ch.below(2) == 0)})) {
                fault = Fault::garbage_symbol;
                insert_piece(x, pieces, {PieceKind::garbage, garbage_text(x, false)});
            }
            break;
        case Fault::width_cut: x.width_cut = true; break;
        case Fault::too_long: x.too_long = true; break;
        default:
            break;
        }
        if (fault != Fault::width_cut && fault != Fault::too_long)
            c.faults.push_back(fault);
    }
    return pieces;
}

}  // namespace

const char *piece_kind_name(PieceKind kind)
{
    switch (kind) {
    case PieceKind::blank: return "blank";
    case PieceKind::mark: return "mark";
    case PieceKind::sign: return "sign";
    case PieceKind::parenthesis: return "parenthesis";
    case PieceKind::bank_marker: return "bank marker";
    case PieceKind::form: return "form";
    case PieceKind::foreign_form: return "foreign form";
    case PieceKind::digits: return "digits";
    case PieceKind::separator: return "separator";
    case PieceKind::point: return "point";
    case PieceKind::dash: return "dash";
    case PieceKind::garbage: return "garbage";
    }
    return "?";
}

const char *fault_name(Fault fault)
{
    switch (fault) {
    case Fault::garbage_letter: return "a letter of no form";
    case Fault::garbage_symbol: return "a symbol of no form";
    case Fault::stray_punctuation: return "stray punctuation";
    case Fault::two_amounts: return "two amounts";
    case Fault::form_between_digits: return "a form between digits";
    case Fault::sign_between_digits: return "a sign between digits";
    case Fault::foreign_form: return "a form of another currency";
    case Fault::forms_on_one_side: return "two forms on one side";
    case Fault::form_at_both_ends: return "one form at both ends";
    case Fault::two_forms_without_code: return "two forms at opposite ends, neither the code";
    case Fault::two_signs: return "two signs";
    case Fault::unbalanced_parentheses: return "unbalanced parentheses";
    case Fault::marker_without_option: return "a bank marker without the option";
    case Fault::no_digits: return "no digits";
    case Fault::width_cut: return "cut by the width";
    case Fault::too_long: return "longer than 128 bytes";
    }
    return "?";
}

std::string AmountCase::text() const
{
    std::string out;
    for (const Piece &p : pieces)
        out += p.text;
    return out;
}

AmountCase generate(Choices &ch, const Facts &facts, std::optional<Mode> mode)
{
    AmountCase c;
    c.mode = mode ? *mode : ch.below(2) ? Mode::automatic : Mode::lenient;
    if (c.mode == Mode::lenient)
        c.locale = &ch.one_of(std::span<const LocaleFacts>(facts.locales));
    const CurrencyFacts *own = nullptr;
    if (c.locale != nullptr)
        for (const CurrencyFacts &cur : facts.currencies)
            if (cur.code == c.locale->currency)
                own = &cur;
    bool other_currency = ch.below(2) == 1;
    c.currency = own != nullptr && !other_currency ? own : &ch.one_of(std::span<const CurrencyFacts>(facts.currencies));
    c.bank_markers = ch.one_in(4);
    bool international = ch.below(2) == 1;

    Context x{ch, facts, c};
    c.shape = static_cast<Shape>(ch.weighted({28, 1, 1, 1}));
    unsigned fault_count = ch.weighted({10, 7, 3});
    x.features = &c.features;
    switch (c.shape) {
    case Shape::number: c.pieces = amount(x, fault_count); break;
    case Shape::blanks_only: c.pieces = blanks_only(x); break;
    case Shape::accounting_zero: c.pieces = accounting_zero(x); break;
    case Shape::no_digits: c.pieces = no_digits(x); break;
    }
    if (ch.one_in(6))
        add_marks(x, c.pieces);
    bool too_long = false;
    if (x.too_long) {
        // Trailing blanks past the 128 bytes.
        while (c.text().size() <= 128)
            c.pieces.push_back({PieceKind::blank, blank_text(ch)});
        c.faults.push_back(Fault::too_long);
        too_long = true;
    }
    choose_width(x, too_long);
    c.format = format_name(x, international);
    return c;
}

}  // namespace monrd::property
