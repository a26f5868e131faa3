/*
 * Generates random amount texts together with the format name that reads them and the faults put
 * into them. generate settles mode, locale, currency and shape; for a number, amount draws the
 * faults, has make_number build the digits, lets put_signs and put_forms collect the parts around
 * them, and lays everything out with blanks. Faults that need the laid-out pieces come after that,
 * then ignorable marks, padding past 128 bytes and last the width, which is measured on the
 * finished text. The steps share one Context, through which they draw choices and write to the
 * case, so changing their order changes what a later step sees.
 */
#include "amount_pieces.h"

#include <algorithm>
#include <iterator>

#include "amount_building.h"
#include "amount_number.h"
#include "amount_reference.h"
#include "character_rules.h"

namespace monrd::property {
namespace {

using monrd::Mode;
using namespace building;

constexpr std::size_t kMostWidth = 32;    // the widest input format name

// Garbage is drawn from these, less every character of any currency form and of CR/DR/DB.
constexpr char32_t kLetters[] = {U'x', U'q', U'j', U'w', U'v', U'X', U'Q', U'J', U'W', U'V',
                                 0x0436, 0x00E9, 0x00DF, 0x03A9};
constexpr char32_t kSymbols[] = {U'#', U'@', U'*', U'&', U'!', U'?', U'%', U'=', U'/', U':',
                                 U';', U'_', U'~', U'^', U'|', U'<', U'>', U'[', U']', U'{',
                                 U'}', 0x00A7, 0x00B0, 0x00A4, 0x00A9, 0x00B6, 0x2022};
constexpr const char *kMarkers[] = {"CR", "DR", "DB", "Cr", "Dr", "Db", "cr", "dr", "db", "cR", "dB"};

// Pieces that stay together when the amount is laid out: assemble puts blanks between parts, not
// inside them.
struct Part {
    std::vector<Piece> pieces;
    bool word = false;  // stands apart: at least one blank on each side
};

// Where a sign is written.
enum class Slot : unsigned char { leading, trailing, parentheses, marker_first, marker_last };


// A character for garbage: not in any form, not a letter of a bank marker.
std::string garbage_text(Context &x, bool letter)
{
    // Filtered against the forms of all currencies, not just the case's own, so that the character
    // cannot be taken for part of some other currency's form.
    std::u32string pool;
    for (char32_t c : letter ? std::u32string(std::begin(kLetters), std::end(kLetters))
                             : std::u32string(std::begin(kSymbols), std::end(kSymbols)))
        if (x.facts.form_characters.find(c) == std::u32string::npos &&
            std::u32string_view(U"CDRBcdrb").find(c) == std::u32string_view::npos)
            pool.push_back(c);
    // Fallback for when the filter leaves nothing, because the draw below needs a pool that is not
    // empty.
    if (pool.empty())
        pool.push_back(U'#');
    return utf8(pool[x.ch.below(static_cast<unsigned>(pool.size()))]);
}

// Returns a reference into the currency's forms, which must not be empty: if the code is not among
// them the first form stands in.
const std::string &code_form(const CurrencyFacts &c)
{
    for (const std::string &f : c.forms)
        if (f == c.code)
            return f;
    return c.forms.front();
}

// The pointers refer to the strings in c.forms and hold only as long as those facts do.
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
    // A draw of the case's own currency uses up a try as well. Forms are compared after the
    // character rules, so a form that both currencies share is turned down even when it is spelled
    // differently.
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
    // Reached when all eight tries failed; picks a code that differs from the currency's own.
    return x.c.currency->code == "USD" ? "EUR" : "USD";
}

Piece sign_piece(Context &x, bool minus) { return {PieceKind::sign, minus ? minus_text(x.ch) : "+"}; }

std::string marker_text(Context &x, bool &debit)
{
    std::string m = x.ch.one_of(kMarkers);
    // The first letter decides: DR and DB in either case are debits, CR is not. put_signs makes
    // the amount negative for a debit.
    debit = m[0] == 'D' || m[0] == 'd';
    return m;
}

template <class T>
void shuffle(Choices &ch, std::vector<T> &v)
{
    // Swaps each place, from the last down to the second, with a drawn place at or before it. The
    // draws come from ch, so the order depends on the same choices as the rest of the case.
    for (std::size_t i = v.size(); i > 1; --i)
        std::swap(v[i - 1], v[ch.below(static_cast<unsigned>(i))]);
}

std::vector<Piece> blank_run(Choices &ch, unsigned least)
{
    std::vector<Piece> out;
    // Adds none, one or two blanks to the least number, so a least of 0 often gives an empty run.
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
            // One blank is compulsory when either neighbour is a word, such as a bank marker;
            // otherwise the two parts may touch.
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
    // Counts code points rather than bytes, because a single digit of another script can take
    // several bytes.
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
    // Cuts after the first digit at the earliest and before the last at the latest, so both halves
    // have digits: 1234 may become 1 and 234, but never an empty half and 1234.
    std::size_t cut = 1 + x.ch.below(static_cast<unsigned>(digits.size() - 1));
    Piece left = pieces[at], right = pieces[at];
    left.text = utf8(digits.substr(0, cut));
    right.text = utf8(digits.substr(cut));
    // The left half keeps the mark of the number's start, if the piece had it; a copy on the right
    // would give the number two starts.
    right.number_start = false;
    // The right half takes the old place, then inside and the left half are each inserted at that
    // same index, which gives left, inside, right.
    pieces[at] = right;
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(at), inside.begin(), inside.end());
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(at), left);
    return true;
}

void insert_piece(Context &x, std::vector<Piece> &pieces, Piece piece)
{
    // The range includes the position after the last piece, so the new piece may land at either
    // end.
    std::size_t at = x.ch.below(static_cast<unsigned>(pieces.size() + 1));
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(at), std::move(piece));
}

void add_marks(Context &x, std::vector<Piece> &pieces)
{
    unsigned count = 1 + x.ch.below(3);
    for (unsigned i = 0; i < count; ++i) {
        std::string mark = utf8(x.ch.one_of(kMarks));
        // Half of the marks become pieces of their own. The check for no pieces keeps the other
        // branch from drawing out of an empty range.
        if (x.ch.below(2) == 0 || pieces.empty()) {
            insert_piece(x, pieces, {PieceKind::mark, mark});
            continue;
        }
        // Inside a piece, between two of its characters: marks go before anything else.
        Piece &p = pieces[x.ch.below(static_cast<unsigned>(pieces.size()))];
        std::u32string cps = code_points(p.text);
        // A piece of one character has no inside, so the mark goes in as its own piece. The
        // insertion may move the vector's elements, and p is not used after it.
        if (cps.size() < 2) {
            insert_piece(x, pieces, {PieceKind::mark, mark});
            continue;
        }
        std::size_t cut = 1 + x.ch.below(static_cast<unsigned>(cps.size() - 1));
        // Cutting by code points keeps the mark from splitting a character's bytes. The piece
        // keeps its kind although its text now holds a mark.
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
    // A mode whose condition fails below leaves the width unset, and format_name then writes none.
    unsigned mode = ch.weighted({10, 3, 2, 1});  // none, fits, ends in the trailing blanks, cuts
    if (x.width_cut)
        mode = 3;
    // Checked after width_cut, so length wins when both faults were drawn: a width would cut the
    // long text down again.
    if (too_long_fault || text.size() > 128)
        mode = 0;
    // When the cut should fall in the trailing blanks, marks count as content, so that it lands
    // after them. For a real cut they do not, so that it removes part of a visible character and
    // not just a mark.
    std::size_t end = content_end(text, mode == 2);
    if (mode == 1 && text.size() <= kMostWidth) {
        // A text of 10 bytes gets a width from 10 to 32; an empty one starts from 1, because 0
        // means no width.
        std::size_t least = std::max<std::size_t>(text.size(), 1);
        x.c.width = static_cast<int>(least + ch.below(static_cast<unsigned>(kMostWidth - least + 1)));
        if (x.features)
            x.features->push_back("width that fits");
    } else if (mode == 2 && end < text.size() && end >= 1 && end < kMostWidth) {
        // Any character boundary in the trailing blanks.
        std::vector<std::size_t> cuts;
        // The first candidate is end itself, which starts the first trailing blank, so cuts is
        // never empty. Bytes in the middle of a blank of several bytes are skipped.
        for (std::size_t at = end; at < text.size() && at <= kMostWidth; ++at)
            if (starts_character(text[at]))
                cuts.push_back(at);
        x.c.width = static_cast<int>(cuts[ch.below(static_cast<unsigned>(cuts.size()))]);
        if (x.features)
            x.features->push_back("width in the trailing blanks");
    } else if (mode == 3 && end >= 2) {
        // Always at least one byte short of the content: "12.50 " has its end at 5 and gets a
        // width from 1 to 4. Unlike the cut in the blanks, this one may fall inside a character.
        x.c.width = static_cast<int>(1 + ch.below(static_cast<unsigned>(std::min(end - 1, kMostWidth))));
        // Recorded here and not where the fault was drawn, because only here is it known that the
        // text is long enough to be cut.
        x.c.faults.push_back(Fault::width_cut);
    }
}

// Must run after choose_width. Width 12 with 2 decimals gives NLMNLEUR12.2, width alone
// NLMNLEUR12., decimals alone NLMNLEUR.2, and neither gives NLMNLEUR.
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

// A form and one minus in either order, with no digits. Unlike no_digits it records no fault.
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
    // The form with a single minus is left out, as that is what accounting_zero writes; here the
    // form comes with a plus or with two minuses.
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
    // The weights below go by position, so a kind added here needs its weight at the same place
    // there.
    constexpr Fault kinds[] = {Fault::garbage_letter, Fault::garbage_symbol, Fault::stray_punctuation,
                               Fault::two_amounts, Fault::form_between_digits, Fault::sign_between_digits,
                               Fault::foreign_form, Fault::forms_on_one_side, Fault::form_at_both_ends,
                               Fault::two_forms_without_code, Fault::two_signs,
                               Fault::unbalanced_parentheses, Fault::marker_without_option,
                               Fault::width_cut, Fault::too_long};
    // put_forms picks two different forms other than the code for this fault, which it can do only
    // when there are two.
    bool without_code = non_code_forms(*x.c.currency).size() >= 2;
    // A marker without the option is drawn only while the case has the option off; with it on the
    // marker would be an ordinary sign.
    unsigned k = x.ch.weighted({3, 3, 2, 3, 2, 1, 3, 1, 1, without_code ? 1u : 0u, 3, 2,
                                x.c.bank_markers ? 0u : 1u, 1, 1});
    return kinds[k];
}

// outer may hold the same fault twice. The steps that ask through here put it in once all the
// same.
bool has(const std::vector<Fault> &faults, Fault f) { return std::find(faults.begin(), faults.end(), f) != faults.end(); }

// The parts around the number: signs, parentheses and forms before and after it, bank markers
// at the very ends.
struct Around {
    std::vector<Part> before, after;
    // Empty unless put_signs gives them a marker; amount leaves them out then. They are kept apart
    // from before and after so that shuffling cannot move a marker inwards.
    Part first, last;
};

// One sign (or none), or two for the fault; parentheses or a marker out of place for theirs.
void put_signs(Context &x, const std::vector<Fault> &outer, Around &around)
{
    Choices &ch = x.ch;
    AmountCase &c = x.c;
    bool tail = c.number.tail != Tail::none;  // no sign right after a point's dash or its nothing
    std::vector<Part> &before = around.before, &after = around.after;
    Part &first = around.first, &last = around.last;
    std::vector<Slot> signs;
    // 0 is no sign, 1 and 2 a leading minus and plus, 3 and 4 a trailing minus and plus, 5
    // parentheses, and 6 a bank marker, which needs the option.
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
    // Adds to the sign already drawn, if there is one, until there are two. The same slot may come
    // up twice, which puts both signs on one side.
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
    // Takes the proper pair out so that the parentheses written further down are the only ones.
    // With two_signs also drawn the pair stays, because it counts as one of the two signs.
    if (has(outer, Fault::unbalanced_parentheses) && !has(outer, Fault::two_signs))
        std::erase(signs, Slot::parentheses);

    // One minus, pair of parentheses or debit marker is enough to make the case negative, whatever
    // the other sign says.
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
            // A marker needs a blank towards its neighbour, so that its letters do not run into a
            // form's.
            end.word = true;
            if (x.features)
                x.features->push_back("bank marker");
            break;
        }
        }
        plus = ch.below(2) == 1;  // a second sign may be either
    }
    // Either one parenthesis without its partner, or both the wrong way round.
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
        // marker_text needs somewhere to put this, but the value is dropped: a marker that is not
        // allowed does not change the sign.
        bool debit = false;
        Part &end = ch.below(2) ? last : first;
        end.pieces.push_back({PieceKind::bank_marker, marker_text(x, debit)});
        end.word = true;
    }
}

// Currency forms: none, one on either side, or the code and another form at opposite ends; and
// for the faults, forms of the currency where they may not stand, or another currency's.
void put_forms(Context &x, const std::vector<Fault> &outer, Around &around)
{
    Choices &ch = x.ch;
    const CurrencyFacts &cur = *x.c.currency;
    std::vector<Piece> forms_before, forms_after;
    // None, one form on a drawn side, or the code and another form. A currency that has only its
    // code gets no form in the last case.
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
        // Fills up whichever side was drawn, counting a form already there. The same form may be
        // picked twice.
        while (side.size() < 2)
            side.push_back({PieceKind::form, any_form(x)});
    }
    // Replaces what was drawn above, so that exactly one and the same form stands on both sides.
    if (has(outer, Fault::form_at_both_ends)) {
        std::string form = any_form(x);
        forms_before = {{PieceKind::form, form}};
        forms_after = {{PieceKind::form, form}};
    }
    if (has(outer, Fault::two_forms_without_code)) {
        std::vector<const std::string *> others = non_code_forms(cur);
        std::size_t a = ch.below(static_cast<unsigned>(others.size()));
        // Steps on from a by at least 1 and by less than the whole count, so b differs from a:
        // with three forms and a = 2, b is 0 or 1. Needs at least two forms, which outer_fault
        // makes sure of.
        std::size_t b = (a + 1 + ch.below(static_cast<unsigned>(others.size() - 1))) % others.size();
        forms_before = {{PieceKind::form, *others[a]}};
        forms_after = {{PieceKind::form, *others[b]}};
    }
    // Put in after the extra forms, so that neither undoes the other.
    bool extra_forms = has(outer, Fault::forms_on_one_side) || has(outer, Fault::form_at_both_ends) ||
                       has(outer, Fault::two_forms_without_code);
    // The foreign form takes the place of an own one or stands beside it. Replacing is ruled out
    // after the extra forms, since it would remove one of the two that make up that fault.
    if (has(outer, Fault::foreign_form)) {
        Piece foreign{PieceKind::foreign_form, foreign_form(x)};
        std::vector<Piece> &side = ch.below(2) ? forms_after : forms_before;
        if (!side.empty() && ch.below(2) && !extra_forms)
            side.back() = foreign;
        else
            side.push_back(foreign);
    }
    for (const Piece &p : forms_before)
        around.before.push_back(Part{{p}});
    for (const Piece &p : forms_after)
        around.after.push_back(Part{{p}});
    // put_signs has already added its parts, so signs and forms change places here and both -$ and
    // $- can come out.
    shuffle(ch, around.before);
    shuffle(ch, around.after);
}

// A second amount, its point and fraction written so that it cannot be one number with the
// first: before it, after it beside a form of the currency, or after a first amount that ends
// in its fraction.
void put_second_amount(Context &x, const Around &around, std::vector<Part> &parts)
{
    Choices &ch = x.ch;
    AmountCase &c = x.c;
    std::string point = x.automatic() ? (ch.below(2) ? "," : ".") : c.locale->point;
    // One to three digits, a point and one or two decimals in the script of the first number. It
    // is a word, so a blank keeps it off its neighbours.
    Part second{{{PieceKind::digits, digits_in(random_digits(ch, 1 + ch.below(3), true), c.number.script)},
                 {PieceKind::point, point},
                 {PieceKind::digits, digits_in(random_digits(ch, 1 + ch.below(2), false), c.number.script)}},
                true};
    // True when the point is the last joiner and nothing stands after the number. For 1,234.56
    // there are two joiners and point is 1, so 1 + 1 matches.
    bool fraction_last = c.number.tail == Tail::none && c.number.point >= 0 &&
                         c.number.point + 1 == static_cast<int>(c.number.joiners.size()) && around.after.empty() &&
                         around.last.pieces.empty();
    switch (ch.below(3)) {
    case 0: parts.insert(parts.begin(), second); break;
    case 1:
        // Without a fraction in between, 1 followed by 234.56 could be read as one number grouped
        // by a blank. That is why the other cases put a form between the two.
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

// Stray punctuation alone at an end; true when it is to be doubled in the number instead.
bool put_stray_end(Context &x, const std::vector<Fault> &outer, std::vector<Part> &parts)
{
    Choices &ch = x.ch;
    // A third of the stray marks are doubled in the number. That has to wait until the pieces are
    // laid out, so the choice is handed back to amount.
    bool stray_doubled = has(outer, Fault::stray_punctuation) && ch.below(3) == 2;
    if (has(outer, Fault::stray_punctuation) && !stray_doubled) {
        Part stray{{{PieceKind::garbage, ch.one_of({".", ",", "'"})}}, true};
        if (ch.below(2))
            parts.push_back(stray);
        else
            parts.insert(parts.begin(), stray);
    }
    return stray_doubled;
}

// The faults that go among the pieces once they are laid out: garbage, a form or a sign between
// digits, doubled punctuation; and those the text as a whole takes (the width, the length).
void put_piece_faults(Context &x, const std::vector<Fault> &outer, bool stray_doubled, std::vector<Piece> &pieces)
{
    Choices &ch = x.ch;
    AmountCase &c = x.c;
    // fault is a copy, so a case that cannot place its fault may change it to the one it put in
    // instead, and the list below records what the text really holds.
    for (Fault fault : outer) {
        switch (fault) {
        case Fault::garbage_letter:
        case Fault::garbage_symbol: {
            Piece g{PieceKind::garbage, garbage_text(x, fault == Fault::garbage_letter)};
            // One time in three the garbage tries to go between two digits; if no piece has two,
            // it goes anywhere, like the rest.
            if (ch.below(3) != 2 || !between_digits(x, pieces, {g}))
                insert_piece(x, pieces, g);
            break;
        }
        case Fault::stray_punctuation: {
            if (!stray_doubled)
                break;
            // Doubled: right after a "." "," or "'" of the number; else alone at the start.
            bool doubled = false;
            // Stops at the first match, so just one mark is doubled and the loop does not walk on
            // over the vector it has changed. Separators of other kinds, such as blanks, are not
            // doubled.
            for (std::size_t i = 0; i < pieces.size() && !doubled; ++i) {
                std::u32string n = normal_text(pieces[i].text);
                bool joiner = pieces[i].kind == PieceKind::separator || pieces[i].kind == PieceKind::point;
                if (joiner && (n == U"." || n == U"," || n == U"'")) {
                    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1, {PieceKind::garbage, pieces[i].text});
                    doubled = true;
                }
            }
            if (!doubled) {
                // Both go in at the front, the blank first, so the text begins with "." and then
                // the blank.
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
            // A number such as 1 or 1.5 has no two digits side by side; a garbage symbol then
            // takes the form's place.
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
        // These two are recorded later, by choose_width and generate, once they have taken effect.
        // Faults put in earlier, such as two signs or a foreign form, are recorded here through
        // the default case.
        if (fault != Fault::width_cut && fault != Fault::too_long)
            c.faults.push_back(fault);
    }
}

std::vector<Piece> amount(Context &x, unsigned fault_count)
{
    Choices &ch = x.ch;
    AmountCase &c = x.c;

    // Which faults: one in the number itself now and then, the others around it.
    std::optional<NumberFault> number_fault;
    std::vector<Fault> outer;
    for (unsigned i = 0; i < fault_count; ++i) {
        // At most one fault goes into the number, as make_number takes a single one; the remaining
        // draws go around it.
        if (!number_fault && ch.below(3) == 2) {
            // The weights follow the order of NumberFault, because the index is cast to it.
            // neither needs a locale and lone_mark_three is for automatic reads, so each has
            // weight 0 in the other mode.
            unsigned k = ch.weighted({3, 2, 2, 2, 3, 2, x.automatic() ? 0u : 2u, 1, x.automatic() ? 3u : 0u});
            number_fault = static_cast<NumberFault>(k);
        } else {
            outer.push_back(outer_fault(x));
        }
    }
    if (number_fault && x.features)
        x.features->push_back("a fault in the number");
    // Must come before put_signs and put_second_amount, which look at the number's tail, point and
    // script.
    c.number = make_number(x, number_fault);

    Around around;
    put_signs(x, outer, around);
    put_forms(x, outer, around);
    std::vector<Part> parts;
    if (!around.first.pieces.empty())
        parts.push_back(around.first);
    parts.insert(parts.end(), around.before.begin(), around.before.end());
    parts.push_back(Part{number_pieces(c.number)});
    parts.insert(parts.end(), around.after.begin(), around.after.end());
    if (!around.last.pieces.empty())
        parts.push_back(around.last);
    // Before the stray mark, so that the mark ends up outside both amounts.
    if (has(outer, Fault::two_amounts))
        put_second_amount(x, around, parts);
    bool stray_doubled = put_stray_end(x, outer, parts);

    std::vector<Piece> pieces = assemble(ch, parts);
    put_piece_faults(x, outer, stray_doubled, pieces);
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

// Joins the pieces without adding anything. Its size in bytes is what the width and the limit of
// 128 are measured against.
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
    // A mode passed in is kept; otherwise each of the two is drawn.
    c.mode = mode ? *mode : ch.below(2) ? Mode::automatic : Mode::lenient;
    // The locale is set for lenient reads alone, and in automatic reads it stays null. It points
    // into facts, which must outlive the case.
    if (c.mode == Mode::lenient)
        c.locale = &ch.one_of(std::span<const LocaleFacts>(facts.locales));
    // Stays null in automatic reads, or when no listed currency has the locale's code; the
    // currency is then drawn from the whole list.
    const CurrencyFacts *own = nullptr;
    if (c.locale != nullptr)
        for (const CurrencyFacts &cur : facts.currencies)
            if (cur.code == c.locale->currency)
                own = &cur;
    bool other_currency = ch.below(2) == 1;
    // About half of the lenient cases keep the locale's currency. The others draw from the full
    // list, where that same currency may come up again.
    c.currency = own != nullptr && !other_currency ? own : &ch.one_of(std::span<const CurrencyFacts>(facts.currencies));
    c.bank_markers = ch.one_in(4);
    bool international = ch.below(2) == 1;

    Context x{ch, facts, c};
    c.shape = static_cast<Shape>(ch.weighted({28, 1, 1, 1}));
    // None, one or two faults. Only the number shape uses the count.
    unsigned fault_count = ch.weighted({10, 7, 3});
    x.features = &c.features;
    switch (c.shape) {
    case Shape::number: c.pieces = amount(x, fault_count); break;
    case Shape::blanks_only: c.pieces = blanks_only(x); break;
    case Shape::accounting_zero: c.pieces = accounting_zero(x); break;
    case Shape::no_digits: c.pieces = no_digits(x); break;
    }
    // After the faults, so marks may also land inside garbage or a foreign form, and before the
    // width, which has to count their bytes.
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
    // The text must be final here, and the format name on the next line needs the width chosen.
    choose_width(x, too_long);
    c.format = format_name(x, international);
    return c;
}

}  // namespace monrd::property
