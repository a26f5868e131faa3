/*
 * Decides what a guarded read must make of a generated amount: a value, a refusal, no number, or
 * unsure where the rules leave room. judge() works mainly from the case's record of how it was
 * made. It first checks that the pieces and the text agree on where currency forms stand, then
 * gathers refusals and doubts from the recorded faults, the field's length and the number itself.
 * judge_number() gives each joiner a role by mode, splits integer from fraction, and checks group
 * sizes and decimals. A refusal outweighs a doubt, and a value needs neither.
 */
#include "amount_reference.h"

#include <algorithm>

#include "character_rules.h"

namespace monrd::property {
namespace {

constexpr std::size_t kMostBytes = 128;  // a guarded read takes at most this much of a field

// What a joiner between digits is after the character rules.
enum class Joiner : unsigned char { dot, comma, apostrophe, blank, arabic_group, arabic_point, other, none };

// The joiners in the text and the locale's own marks both pass through here, so later comparisons
// are by kind and not by spelling. Text that the character rules reduce to nothing is none; more
// than one character left is other, whatever the characters are.
Joiner joiner_of(std::string_view text)
{
    std::u32string n = normal_text(text);
    if (n.empty())
        return Joiner::none;
    if (n.size() > 1)
        return Joiner::other;
    switch (n[0]) {
    case U'.': return Joiner::dot;
    case U',': return Joiner::comma;
    case U'\'': return Joiner::apostrophe;
    case U' ': return Joiner::blank;
    case kArabicGroup: return Joiner::arabic_group;
    case kArabicPoint: return Joiner::arabic_point;
    default: return Joiner::other;
    }
}

enum class Role : unsigned char { point, separator, neither };

// Whether the last character of a form, or one beside it, is a letter ("a form of letters is a
// word of its own"; "a leading point right after a form that ends in a letter").
enum class Letter : unsigned char { yes, no, unclear };

// What falls in neither list is unclear, not a plain no. "€" (U+20AC) and the "." that ends «kr.»
// give no, "ł" (U+0142) gives yes, and "×" (U+00D7), kept out of the Latin range, gives unclear.
Letter letter_kind(char32_t c)
{
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ? Letter::yes : Letter::no;
    if ((c >= 0x00A2 && c <= 0x00A5) || (c >= 0x20A0 && c <= 0x20CF) || c == 0x0E3F ||
        (c >= 0xFFE0 && c <= 0xFFE6) || c == kArabicPoint || c == kArabicGroup || digit_value(c) >= 0 ||
        is_blank(c) || c == 0x00A7 || c == 0x00B0 || c == 0x00A4 || c == 0x00A9 || c == 0x00B6 ||
        c == 0x2022)
        return Letter::no;
    if ((c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7) || (c >= 0x0370 && c <= 0x03FF) ||
        (c >= 0x0400 && c <= 0x04FF) || (c >= 0x05D0 && c <= 0x05EA) || (c >= 0x0620 && c <= 0x064A) ||
        (c >= 0x4E00 && c <= 0x9FFF))
        return Letter::yes;
    return Letter::unclear;
}

// Unclear counts as a letter here, which makes word boundaries stricter; leading_point() uses the
// three-way answer instead, because there the doubt changes the verdict.
bool letter_for_words(char32_t c) { return letter_kind(c) != Letter::no; }

struct NumberVerdict {
    Expect expect = Expect::unsure;
    std::string digits;  // "1234.56" without the sign, for Expect::value
    std::string why;
};

NumberVerdict refused(std::string why) { return {Expect::refused, "", std::move(why)}; }
NumberVerdict unsure(std::string why) { return {Expect::unsure, "", std::move(why)}; }

// Counts places from the right, place 0 being the group nearest the point. With sizes {3, 2}
// repeating, «12 34 567» fits: "567" is place 0 and needs 3, "34" is place 1 and needs 2, "12" is
// place 2 and may have up to 2.
bool fits(const std::vector<const std::string *> &integer, const Grouping &g)
{
    if (g.sizes.empty() || integer.size() < 2)
        return false;
    auto size_at = [&](std::size_t place) -> int {
        if (place < g.sizes.size())
            return g.sizes[place];
        // -1 stands for a place the grouping gives no size for; it fails both the loop's test and
        // the leftmost one.
        return g.repeats ? g.sizes.back() : -1;
    };
    std::size_t k = integer.size();
    for (std::size_t i = 1; i < k; ++i) {
        int need = size_at(k - 1 - i);
        if (need <= 0 || integer[i]->size() != static_cast<std::size_t>(need))
            return false;
    }
    // Only the leftmost group may be shorter than its place's size; it may not be empty or longer.
    int first = size_at(k - 1);
    return first > 0 && !integer[0]->empty() && integer[0]->size() <= static_cast<std::size_t>(first);
}

// A point that is neither "." nor "," has no counterpart and gives none, which callers must not
// take for a match.
Joiner other_mark(Joiner point)
{
    return point == Joiner::dot ? Joiner::comma : point == Joiner::comma ? Joiner::dot : Joiner::none;
}

// The roles of the joiners (those between runs, then the tail's point) in a lenient read.
bool lenient_roles(const AmountCase &c, const std::vector<Joiner> &joiners, std::vector<Role> &roles,
                   NumberVerdict &out)
{
    // The locale is read without a null check, so every case that is not automatic must carry one.
    Joiner point = joiner_of(c.locale->point);
    Joiner separator = joiner_of(c.locale->separator);
    if (point == Joiner::other || separator == Joiner::other) {
        out = unsure("the locale's point or separator is more than one character");
        return false;
    }
    // A locale that groups with neither "." nor "," also accepts the one of them that is not its
    // point: with point "," and a blank separator, «1.234,50» reads like «1 234,50». When the
    // separator is already one of the two, nothing is added.
    Joiner other = separator != Joiner::dot && separator != Joiner::comma ? other_mark(point) : Joiner::none;
    for (Joiner j : joiners) {
        // The tests against none keep a joiner that vanished under the character rules from
        // matching a mark the locale leaves empty; it ends as neither. The point is tested before
        // the separator, so it wins if the locale uses one mark for both.
        if (j == Joiner::arabic_point || (j == point && point != Joiner::none))
            roles.push_back(Role::point);
        else if (j == Joiner::arabic_group || j == Joiner::blank || (j == separator && separator != Joiner::none) ||
                 (j == other && other != Joiner::none))
            roles.push_back(Role::separator);
        else
            roles.push_back(Role::neither);
    }
    return true;
}

// The same in an automatic read, where the field's own marks decide.
bool automatic_roles(const AmountCase &c, const NumberPieces &n, const std::vector<Joiner> &joiners,
                     std::vector<Role> &roles, NumberVerdict &out)
{
    std::size_t dots = 0, commas = 0, arabic_points = 0, others = 0;
    // Means something only when a dot or comma was counted. It indexes joiners, where a tail's
    // point comes last.
    std::size_t last_mark = 0;
    for (std::size_t i = 0; i < joiners.size(); ++i) {
        Joiner j = joiners[i];
        dots += j == Joiner::dot;
        commas += j == Joiner::comma;
        arabic_points += j == Joiner::arabic_point;
        others += j == Joiner::blank || j == Joiner::apostrophe || j == Joiner::arabic_group;
        if (j == Joiner::dot || j == Joiner::comma)
            last_mark = i;
    }
    if (arabic_points != 0 && dots + commas != 0) {
        out = unsure("U+066B beside \".\" or \",\": which is the point is not plain");
        return false;
    }
    Joiner point = Joiner::none;
    Joiner grouping = Joiner::none;  // the one of "." and "," that groups, if either does
    // In «1.234,56» the comma comes last and is the point, so the dot groups. In «1,234.56.78» the
    // last mark is a dot but there are two of them, so the field is refused.
    if (dots != 0 && commas != 0) {
        point = joiners[last_mark];
        grouping = other_mark(point);
        if ((point == Joiner::dot ? dots : commas) != 1) {
            out = refused("the last of \".\" and \",\" is the point and appears more than once");
            return false;
        }
    } else if (dots + commas == 1) {
        // A tail's point has index n.joiners.size() and no run after it, so runs[last_mark + 1]
        // would be out of bounds. A follow of 0 makes the mark the point.
        bool tail = last_mark == n.joiners.size();
        std::size_t follow = tail ? 0 : n.runs[last_mark + 1].size();
        // «1.234» could be a thousand or a fraction, so it is refused for a currency with decimals
        // and grouped for one without. Another separator settles it: in «1 234.567» the dot is the
        // point, and the decimal bounds judge the three digits.
        if (follow == 3 && others == 0) {
            if (currency_has_decimals(c)) {
                out = refused("one \".\" or \",\" before three digits, for a currency with decimals");
                return false;
            }
            grouping = joiners[last_mark];
        } else {
            point = joiners[last_mark];
        }
    } else if (dots + commas > 1) {
        // A mark that repeats without the other one can only group, as in «1.234.567»;
        // judge_number() checks the sizes.
        grouping = dots != 0 ? Joiner::dot : Joiner::comma;
    }
    for (Joiner j : joiners) {
        if (j == Joiner::arabic_point || (j == point && point != Joiner::none))
            roles.push_back(Role::point);
        else if (j == Joiner::blank || j == Joiner::apostrophe || j == Joiner::arabic_group ||
                 (j == grouping && grouping != Joiner::none))
            roles.push_back(Role::separator);
        else
            roles.push_back(Role::neither);
    }
    return true;
}

// Needs one more run than joiners. The checks go in order and the first to fail gives the reason.
// With "," as point and "." as separator, «1.234,56» gets the roles separator and point, the
// integer runs "1" and "234", the fraction "56", and the digits "1234.56".
NumberVerdict judge_number(const AmountCase &c)
{
    const NumberPieces &n = c.number;
    std::vector<Joiner> joiners;
    for (const std::string &j : n.joiners)
        joiners.push_back(joiner_of(j));
    // Appended last, so that joiners[i] still stands between runs[i] and runs[i + 1] for the
    // others.
    if (n.tail != Tail::none)
        joiners.push_back(joiner_of(n.tail_joiner));
    NumberVerdict out;
    std::vector<Role> roles;
    bool ok = c.mode == monrd::Mode::automatic ? automatic_roles(c, n, joiners, roles, out)
                                               : lenient_roles(c, joiners, roles, out);
    if (!ok)
        return out;
    for (Role r : roles)
        if (r == Role::neither)
            return refused("a \".\", \",\" or \"'\" that is neither the point nor a separator");

    // roles.size() means no point was found.
    std::size_t point_at = roles.size();
    for (std::size_t i = 0; i < roles.size(); ++i) {
        if (roles[i] != Role::point)
            continue;
        if (point_at != roles.size())
            return refused("two decimal points");
        point_at = i;
    }
    bool has_point = point_at != roles.size();
    if (has_point && point_at + 1 != roles.size())
        return refused("a separator after the decimal point");
    if (n.tail == Tail::nothing)
        return refused(has_point ? "a point with nothing after it" : "a separator with nothing after it");
    if (n.tail == Tail::dash && !has_point)
        return refused("a separator before a dash");

    // The integer's runs and the fraction.
    std::vector<const std::string *> integer;
    // The last run is a fraction only when the point stands before it. With a dash tail the point
    // comes after the last run, so all runs belong to the integer.
    std::size_t integer_runs = has_point && n.tail == Tail::none ? n.runs.size() - 1 : n.runs.size();
    for (std::size_t i = 0; i < integer_runs; ++i)
        integer.push_back(&n.runs[i]);
    const std::string *fraction = integer_runs < n.runs.size() ? &n.runs.back() : nullptr;

    if (integer.size() > 1) {
        if (integer[0]->empty())
            return refused("a separator before the first digit");
        // The bound stops before the joiner that follows the integer, so the point is not compared
        // with the separators.
        for (std::size_t i = 1; i + 1 < integer.size(); ++i)
            if (joiners[i] != joiners[0])
                return refused("two kinds of group separator");
        // Applies to grouped numbers only: «0 123» is refused here, while an ungrouped «0123» goes
        // on with its zero kept.
        if ((*integer[0])[0] == '0')
            return refused("the leftmost group starts with 0");
        bool any = false;
        for (const Grouping &g : allowed_groupings(c))
            any = any || fits(integer, g);
        if (!any)
            return refused("group sizes that fit no grouping of the mode");
    }
    // Reached by «,–», whose only run is empty and whose point belongs to the tail.
    if (integer[0]->empty() && fraction == nullptr)
        return refused("no digits");

    // «.5» becomes "0.5".
    std::string digits = integer[0]->empty() ? "0" : "";
    for (const std::string *run : integer)
        digits += *run;
    if (fraction != nullptr) {
        DecimalBounds bounds = decimal_bounds(c);
        int f = static_cast<int>(fraction->size());
        if (f == 0)
            return unsure("an empty fraction");
        // Between the two bounds lies the doubtful band: with valid_most 2 and refused_from 4, two
        // decimals are a value, three are unsure and four are refused.
        if (f >= bounds.refused_from)
            return refused("more decimals than the currency has");
        if (f > bounds.valid_most)
            return unsure("as many decimals as only some glibc locale of the currency may give");
        digits += "." + *fraction;
    }
    return {Expect::value, digits, ""};
}

// The text after the character rules, each character with the piece it came from.
struct Cell {
    char32_t c;
    std::size_t piece;
};

// Normalises each piece on its own, so that every character keeps its owner. A piece that the
// rules reduce to nothing leaves no cell, and its neighbours then count as adjacent.
std::vector<Cell> cells_of(const AmountCase &c)
{
    std::vector<Cell> cells;
    for (std::size_t i = 0; i < c.pieces.size(); ++i)
        for (char32_t ch : normal_text(c.pieces[i].text))
            cells.push_back({ch, i});
    return cells;
}

// The length of form's match at cells[at], 0 when none: a blank in a form matches any run of
// blanks, none included (the wider reading, so that no match is missed), and a form of letters
// is a word of its own.
std::size_t match_at(const std::vector<Cell> &cells, std::size_t at, const std::u32string &form)
{
    std::size_t t = at;
    for (char32_t f : form) {
        if (f == U' ') {
            while (t < cells.size() && cells[t].c == U' ')
                ++t;
        } else if (t < cells.size() && cells[t].c == f) {
            ++t;
        } else {
            return 0;
        }
    }
    // Covers a form of blanks that met none, and an empty form, for which front() and back() below
    // would be undefined.
    if (t == at)
        return 0;
    // Keeps a form such as «kr» from matching inside a longer word; a digit or a blank beside it
    // does no harm.
    if (letter_for_words(form.front()) && at > 0 && letter_for_words(cells[at - 1].c))
        return 0;
    if (letter_for_words(form.back()) && t < cells.size() && letter_for_words(cells[t].c))
        return 0;
    return t - at;
}

struct NormalForms {
    std::vector<std::vector<std::u32string>> of;  // per currency, facts order
};

// Built once, from the facts of the first call, and indexed like facts.currencies; later calls
// must pass the same facts.
const NormalForms &normal_forms(const Facts &facts)
{
    static const NormalForms forms = [&] {
        NormalForms out;
        for (const CurrencyFacts &c : facts.currencies) {
            out.of.emplace_back();
            for (const std::string &f : c.forms)
                out.of.back().push_back(normal_text(f));
        }
        return out;
    }();
    return forms;
}

// Every place any currency's form matches must lie inside one piece that is a form (the
// case's or another currency's), and each of the case's form pieces must be matched whole from
// its start when the case is meant to be read: otherwise the pieces do not say what the text
// says (a form grown into the piece beside it, «kr» + «.5» being «kr.» + «5»), and the
// reference is unsure.
std::string form_places_disagree(const AmountCase &c, const Facts &facts)
{
    std::vector<Cell> cells = cells_of(c);
    const NormalForms &forms = normal_forms(facts);
    std::vector<std::size_t> own_match(c.pieces.size(), 0);  // longest own form from a piece's start
    for (std::size_t at = 0; at < cells.size(); ++at) {
        for (std::size_t k = 0; k < facts.currencies.size(); ++k) {
            // Compares addresses, so c.currency must point into facts.currencies; an equal copy
            // elsewhere would not count as the case's own.
            bool own = &facts.currencies[k] == c.currency;
            for (const std::u32string &form : forms.of[k]) {
                std::size_t length = match_at(cells, at, form);
                if (length == 0)
                    continue;
                std::size_t piece = cells[at].piece;
                PieceKind kind = c.pieces[piece].kind;
                bool one_piece = cells[at + length - 1].piece == piece;
                // A match is accepted inside a form or foreign form piece even if it covers just
                // part of it; the whole-piece check comes further down.
                if (!one_piece || (kind != PieceKind::form && kind != PieceKind::foreign_form))
                    return "«" + utf8(form) + "» of " + facts.currencies[k].code + " matches where the pieces put " +
                           (one_piece ? std::string("a ") + piece_kind_name(kind) : std::string("no such form"));
                bool starts_piece = at == 0 || cells[at - 1].piece != piece;
                if (own && starts_piece)
                    own_match[piece] = std::max(own_match[piece], length);
            }
        }
    }
    // A case with faults is not meant to be read, so its forms need not match whole.
    if (!c.faults.empty())
        return "";
    std::vector<std::size_t> piece_cells(c.pieces.size(), 0);
    for (const Cell &cell : cells)
        ++piece_cells[cell.piece];
    for (std::size_t i = 0; i < c.pieces.size(); ++i)
        if (c.pieces[i].kind == PieceKind::form && own_match[i] != piece_cells[i])
            return "the form «" + c.pieces[i].text + "» is not matched whole";
    return "";
}

// "A number may start with its point except right after a currency form that ends in a
// letter."
NumberVerdict leading_point(const AmountCase &c)
{
    // Called for a number whose first run is empty. A value verdict here carries no digits and
    // only means there is no objection.
    std::vector<Cell> cells = cells_of(c);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!c.pieces[cells[i].piece].number_start)
            continue;
        if (i == 0)
            return {Expect::value, "", ""};
        const Cell &before = cells[i - 1];
        PieceKind kind = c.pieces[before.piece].kind;
        // Only the character directly before counts, so a blank piece between form and point, as
        // in «kr .5», lifts the restriction.
        if (kind != PieceKind::form && kind != PieceKind::foreign_form)
            return {Expect::value, "", ""};
        switch (letter_kind(before.c)) {
        case Letter::yes: return refused("a leading point right after a form that ends in a letter");
        case Letter::unclear: return unsure("a leading point after a form whose last character may be a letter");
        case Letter::no: return {Expect::value, "", ""};
        }
    }
    return {Expect::value, "", ""};
}

// The width and the 128 bytes: a refusal, an unsure case or neither ("").
std::string field_length(const AmountCase &c, bool &unclear)
{
    // Lengths are in bytes of the text as written, marks included, before any character rule.
    std::string text = c.text();
    unclear = false;
    if (text.size() > kMostBytes) {
        unclear = c.width != 0;  // which of the two rules holds is not plain
        return unclear ? "longer than 128 bytes, with a width" : "longer than the 128 bytes a guarded read takes";
    }
    if (c.width == 0 || text.size() <= static_cast<std::size_t>(c.width))
        return "";
    // The characters beyond the width, the one it ends inside included.
    std::size_t w = static_cast<std::size_t>(c.width);
    // Steps back to the start of the character the width cuts. With width 2, «€5» is cut inside
    // the three bytes of "€", so from goes to 0 and the loop below sees the whole "€" and refuses.
    std::size_t from = w;
    while (!starts_character(text[from]))
        --from;
    bool marks = false, cut_blank = false;
    // Anything other than a blank or a mark refuses at once, so the doubts below are reached only
    // when the rest is blanks and marks. Whole blanks alone beyond the width raise nothing.
    for (char32_t ch : code_points(std::string_view(text).substr(from))) {
        if (is_mark(ch))
            marks = true;
        else if (!is_blank(ch))
            return "the width ends inside the amount";
        else if (from < w)
            cut_blank = true;  // a blank cut in two: whether that is "only blanks" is not plain
        // Only the first character can begin before the width, so from < w must not hold for later
        // ones.
        from = w;
    }
    if (cut_blank) {
        unclear = true;
        return "the width ends inside a blank";
    }
    if (marks) {
        unclear = true;
        return "only blanks and marks beyond the width";
    }
    return "";
}

}  // namespace

const char *expect_name(Expect expect)
{
    switch (expect) {
    case Expect::value: return "value";
    case Expect::refused: return "refused";
    case Expect::no_number: return "no number";
    case Expect::unsure: return "unsure";
    }
    return "?";
}

// Up to valid_most decimals are valid, from refused_from on they are refused, and any count
// between is unsure. An automatic read with 2 ISO digits and 3 in glibc gives {2, 4}.
DecimalBounds decimal_bounds(const AmountCase &c)
{
    int iso = c.currency->iso_digits;
    if (c.mode == monrd::Mode::automatic) {
        // Valid only up to the ISO minor units; refused beyond what any glibc locale of the
        // currency gives (all of them were opened).
        return {iso, std::max(iso, c.currency->glibc_digits) + 1};
    }
    // A locale of another currency says nothing about this one's decimals, so the ISO digits
    // decide and no doubtful band is left.
    if (c.locale->currency != c.currency->code)
        return {iso, iso + 1};
    // The local and international counts may differ. With ISO 0 and counts 0 and 2 the result is
    // {0, 3}, which leaves one and two decimals unsure.
    int low = std::min(c.locale->frac_digits, c.locale->int_frac_digits);
    int high = std::max(c.locale->frac_digits, c.locale->int_frac_digits);
    if (high > 9)  // CHAR_MAX: the locale gives none
        return {iso, iso + 1};
    return {std::max(iso, low), std::max(iso, high) + 1};
}

std::vector<Grouping> allowed_groupings(const AmountCase &c)
{
    // Groups of three are accepted in both modes. The others are added to them, and a number needs
    // to fit just one, so duplicates do no harm.
    std::vector<Grouping> out = {Grouping{{3}, true}};
    if (c.mode == monrd::Mode::automatic) {
        for (const Grouping &g : c.currency->glibc_groupings)
            out.push_back(g);
    } else if (!c.locale->grouping.sizes.empty()) {
        out.push_back(c.locale->grouping);
    }
    return out;
}

// Takes the larger count, so a currency with 0 ISO digits but 2 in glibc has decimals, and an
// automatic «1.234» in it is refused.
bool currency_has_decimals(const AmountCase &c)
{
    return std::max(c.currency->iso_digits, c.currency->glibc_digits) > 0;
}

Verdict judge(const AmountCase &c, const Facts &facts)
{
    // Comes before the faults: if the text holds a form the pieces do not record, the recorded
    // faults and shape cannot be relied on either.
    if (std::string why = form_places_disagree(c, facts); !why.empty())
        return {Expect::unsure, "", why};

    std::vector<std::string> refusals, doubts;
    for (Fault f : c.faults)
        if (f != Fault::width_cut && f != Fault::too_long && f != Fault::no_digits)  // the rules below find these
            refusals.push_back(fault_name(f));
    bool unclear = false;
    if (std::string why = field_length(c, unclear); !why.empty())
        (unclear ? doubts : refusals).push_back(why);

    std::string amount;
    switch (c.shape) {
    case Shape::blanks_only:
        break;
    case Shape::accounting_zero:
        amount = "0";
        break;
    case Shape::no_digits:
        refusals.push_back("no digits");
        break;
    case Shape::number: {
        NumberVerdict n = judge_number(c);
        // Looks at the form before a leading point only if the number itself passed, so an earlier
        // refusal or doubt keeps its own reason.
        if (n.expect == Expect::value && c.number.runs[0].empty()) {
            NumberVerdict p = leading_point(c);
            if (p.expect != Expect::value)
                n = p;
        }
        if (n.expect == Expect::refused)
            refusals.push_back(n.why);
        else if (n.expect == Expect::unsure)
            doubts.push_back(n.why);
        else
            amount = (c.negative ? "-" : "") + n.digits;
        break;
    }
    }
    auto joined = [](const std::vector<std::string> &list) {
        std::string out;
        for (const std::string &s : list)
            out += (out.empty() ? "" : "; ") + s;
        return out;
    };
    // One certain refusal settles the case whatever else is in doubt, so refusals are returned
    // first.
    if (!refusals.empty())
        return {Expect::refused, "", joined(refusals)};
    if (!doubts.empty())
        return {Expect::unsure, "", joined(doubts)};
    // Comes after the length check's results, so 200 blanks without a width are refused and not
    // reported as no number.
    if (c.shape == Shape::blanks_only)
        return {Expect::no_number, "", "blanks only"};
    return {Expect::value, amount, ""};
}

}  // namespace monrd::property
