// The one grammar of a field that a guarded read gives a value for. After steps 1 and 2 a field
// is blanks, digits, the separators "." "," "'" and blank, the Arabic point and group bytes,
// signs "-" "+", parentheses, the form bytes of step 2, and anything else.
//
//   field   = blank* [before] number [after] blank*     blanks may stand between all parts
//   before  = in any order: at most one sign, "(", the currency's forms
//   after   = in any order: at most one sign, ")", the currency's forms
//   number  = integer [point (fraction | dash)] | point fraction
//   integer = digit+                                    no separator: any digits, leading zeros
//           | first (separator group)+                  the same separator throughout
//   first   = 1 to g digits, not starting with "0"      g: the leftmost size of the grouping
//   group   = exactly the size its place calls for
//   fraction = 1 to the allowed decimals digits
//   dash    = "-" right after the point: no decimals («12,– €»)
//
// - One sign in all: a leading or trailing "-" or "+" (either side of a form), parentheses
//   around the number, or with bank markers a first or last word CR, DR or DB.
// - At most one form of the currency; or two, its code and another of its forms, at opposite
//   ends. A form of another currency, a form between digits, a second number or any other
//   character refuses the field. A number that starts with its point may not follow a form
//   ending in a letter (the dot may be the abbreviation's).
// - Without digits: blanks alone are no number; a lone "-" with a form is accounting zero.
// - Lenient: the point is the locale's; a separator is the locale's, a blank, the Arabic group,
//   or where the locale groups with neither "." nor "," the one of them that is not its point.
//   Groups of the locale's sizes or of threes.
// - Automatic: blanks, "'" and the Arabic group always group. With both "." and ",", the last
//   written is the point (once) and the other groups; one of them more than once groups; once,
//   it is the point, unless exactly three digits follow and nothing else groups: then it is
//   refused for a currency with decimals and groups for one without. Groups of threes or of a
//   grouping the currency is written with.
#include "api/read_modes/amount_grammar.h"

#include "api/read_modes/currency_forms.h"
#include "api/read_modes/field_classes.h"

namespace monrd::detail {
namespace {

bool is_ascii_letter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A character that joins digit runs into one number; a mark is one other than a blank.
bool is_mark(char c) { return c == '.' || c == ',' || c == '\'' || c == kArabicPoint || c == kArabicGroup; }
bool is_joiner(char c) { return c == ' ' || is_mark(c); }

// A marker at either end, as its own word, blanked; +1 credit, -1 debit, 0 none.
int take_bank_marker(char *text, std::size_t size)
{
    auto marker = [](char a, char b) {
        a = static_cast<char>(a | 0x20), b = static_cast<char>(b | 0x20);
        return a == 'c' && b == 'r' ? 1 : a == 'd' && (b == 'r' || b == 'b') ? -1 : 0;
    };
    std::size_t first = 0, last = size;
    while (first < last && text[first] == ' ')
        ++first;
    while (last > first && text[last - 1] == ' ')
        --last;
    if (last - first < 2)
        return 0;
    int sign = marker(text[last - 2], text[last - 1]);
    if (sign != 0 && (last - first == 2 || !is_ascii_letter(text[last - 3]))) {
        text[last - 2] = text[last - 1] = ' ';
        return sign;
    }
    sign = marker(text[first], text[first + 1]);
    if (sign != 0 && (last - first == 2 || !is_ascii_letter(text[first + 2]))) {
        text[first] = text[first + 1] = ' ';
        return sign;
    }
    return 0;
}

struct Number {
    std::size_t run_start[kMaxRuns];
    std::size_t run_size[kMaxRuns];
    char joiner[kMaxRuns];  // joiner[i] stands between run i and run i + 1
    std::size_t runs = 0;
    bool dash = false;      // the last run is a dash after the last joiner: no decimals
};

// The number that starts at text[i] (a digit, or a mark before one); i ends past it.
const char *take_number(const char *text, std::size_t size, std::size_t &i, Number &n)
{
    if (!is_digit(text[i])) {
        // «.99»: a mark before the first digits, after an empty run
        n.run_start[0] = i;
        n.run_size[0] = 0;
        n.joiner[0] = text[i];
        n.runs = 1;
        ++i;
    }
    for (;;) {
        if (n.runs == kMaxRuns)
            return "too many digit groups";
        n.run_start[n.runs] = i;
        while (i < size && is_digit(text[i]))
            ++i;
        n.run_size[n.runs] = i - n.run_start[n.runs];
        ++n.runs;
        if (i >= size || !is_joiner(text[i]))
            return nullptr;
        char j = text[i];
        std::size_t k = i + 1;
        if (j == ' ') {
            // Blanks run together, and join only digits.
            while (k < size && text[k] == ' ')
                ++k;
            if (k < size && is_digit(text[k])) {
                n.joiner[n.runs - 1] = j;
                i = k;
                continue;
            }
            return nullptr;
        }
        if (k < size && is_digit(text[k])) {
            n.joiner[n.runs - 1] = j;
            i = k;
            continue;
        }
        if (k < size && text[k] == '-') {
            // «12,–»: no decimals, if the mark is the point.
            if (n.runs == kMaxRuns)
                return "too many digit groups";
            n.joiner[n.runs - 1] = j;
            n.run_start[n.runs] = k;
            n.run_size[n.runs] = 0;
            ++n.runs;
            n.dash = true;
            i = k + 1;
            return nullptr;
        }
        return "a decimal point or separator with no digits after it";
    }
}

enum class Role : unsigned char { point, group };

// Whether the integer runs 0..last fit the group sizes, the rightmost first.
bool groups_fit(const Number &n, std::size_t last, const GroupSizes &g)
{
    if (last == 0)
        return true;  // no separator at all
    if (g.count == 0)
        return false;
    for (std::size_t k = 0; k <= last; ++k) {
        std::size_t from_right = last - k;
        if (from_right >= g.count && !g.repeats)
            return false;
        std::size_t size = g.sizes[from_right < g.count ? from_right : g.count - 1];
        bool leftmost = k == 0;
        if (leftmost ? n.run_size[k] > size : n.run_size[k] != size)
            return false;
    }
    return true;
}

const char *resolve_lenient(const Number &n, const GrammarRequest &r, Role *role)
{
    char point = r.point;
    char separator = r.separator;
    // Where the locale groups with a blank or an apostrophe, other software often groups with
    // whichever of "." and "," is not the locale's point (de_AT: «1.234,56» beside «1 234,56»).
    char other_mark = separator == '.' || separator == ',' ? 0 : point == ',' ? '.' : point == '.' ? ',' : 0;
    for (std::size_t i = 0; i + 1 < n.runs; ++i) {
        char j = n.joiner[i];
        if (j == kArabicPoint || (point != 0 && j == point)) {
            role[i] = Role::point;
        } else if (j == kArabicGroup || j == ' ' || (separator != 0 && j == separator) ||
                   (other_mark != 0 && j == other_mark)) {
            role[i] = Role::group;
        } else {
            return j == '.'   ? "\".\" is neither the locale's decimal point nor its separator"
                   : j == ',' ? "\",\" is neither the locale's decimal point nor its separator"
                              : "an apostrophe is not the locale's separator";
        }
    }
    return nullptr;
}

const char *resolve_automatic(const Number &n, int decimals, Role *role)
{
    std::size_t dots = 0, commas = 0, others = 0;
    char last_mark = 0;
    std::size_t last_index = 0;
    for (std::size_t i = 0; i + 1 < n.runs; ++i) {
        char j = n.joiner[i];
        dots += j == '.';
        commas += j == ',';
        others += j == ' ' || j == '\'' || j == kArabicGroup;
        if (j == '.' || j == ',') {
            last_mark = j;
            last_index = i;
        }
    }
    char point = 0;  // the one of "." and "," that is the decimal point, if either is
    if (dots != 0 && commas != 0) {
        point = last_mark;
        if ((point == '.' ? dots : commas) != 1)
            return "the decimal point appears twice";
    } else if (dots + commas == 1) {
        bool three_digits = n.run_size[last_index + 1] == 3 && !(n.dash && last_index + 2 == n.runs);
        if (!three_digits || others != 0)
            point = last_mark;  // grouping is written with another character: this is the point
        else if (decimals != 0)
            return "one separator before three digits: a decimal point or grouping, the text does not say";
    }
    for (std::size_t i = 0; i + 1 < n.runs; ++i) {
        char j = n.joiner[i];
        role[i] = j == kArabicPoint || (point != 0 && j == point) ? Role::point : Role::group;
    }
    return nullptr;
}

}  // namespace

const char *check_amount(char *text, std::size_t size, const GrammarRequest &request,
                         AmountParts &out) noexcept
{
    out.kind = AmountParts::Kind::amount;
    out.negative = false;
    out.integer_runs = out.integer_digits = 0;
    out.has_fraction = false;
    out.fraction_start = out.fraction_size = 0;
    int marker = request.bank_markers ? take_bank_marker(text, size) : 0;

    int minus = 0, plus = 0, open = 0, close = 0;
    int forms_before = 0, forms_after = 0;
    bool code_before = false, code_after = false;
    bool body = false;
    Number n;
    for (std::size_t i = 0; i < size;) {
        char c = text[i];
        if (is_digit(c) || (is_mark(c) && i + 1 < size && is_digit(text[i + 1]))) {
            if (body)
                return forms_after != 0 ? "a currency form between digits" : "a second number after the amount";
            if (!is_digit(c) && i > 0 && (text[i - 1] == kFormWord || text[i - 1] == kFormCode))
                return "a point right after a currency form that ends in a letter: the form's own dot, "
                       "or a decimal point?";
            if (const char *reason = take_number(text, size, i, n))
                return reason;
            body = true;
            continue;
        }
        switch (c) {
        case ' ': break;
        case '-': ++minus; break;
        case '+': ++plus; break;
        case '(':
            if (body)
                return "an opening parenthesis after the number";
            ++open;
            break;
        case ')':
            if (!body)
                return "a closing parenthesis before the number";
            ++close;
            break;
        case kFormSign:
        case kFormWord:
        case kFormCode:
            (body ? forms_after : forms_before) += 1;
            (body ? code_after : code_before) |= c == kFormCode;
            break;
        case kFormOther:
            return "a form of another currency";
        default:
            return body ? "something other than a sign, a currency form or a blank after the number"
                        : "something other than a sign, a currency form or a blank before the number";
        }
        ++i;
    }

    bool parentheses = open != 0 || close != 0;
    if (open > 1 || close > 1 || open != close)
        return "unbalanced parentheses";
    int signs = minus + plus + (parentheses ? 1 : 0) + (marker != 0 ? 1 : 0);
    if (signs > 1)
        return "more than one sign";
    int forms = forms_before + forms_after;
    if (forms > 2 || (forms == 2 && (forms_before != 1 || code_before == code_after)))
        return "more than one currency form, other than its code at one end and another of its forms "
               "at the other";
    out.negative = minus != 0 || parentheses || marker < 0;

    if (n.runs == 0) {
        // Accounting style writes zero as a dash beside the symbol: «$ -».
        if (minus == 1 && signs == 1 && forms != 0) {
            out.kind = AmountParts::Kind::accounting_zero;
            out.negative = false;
            return nullptr;
        }
        if (signs == 0 && forms == 0) {
            out.kind = AmountParts::Kind::no_number;
            return nullptr;
        }
        return "no digits";
    }

    Role role[kMaxRuns];
    const char *reason = request.automatic ? resolve_automatic(n, request.decimals, role)
                                           : resolve_lenient(n, request, role);
    if (reason != nullptr)
        return reason;

    // At most one point, and nothing but the fraction after it.
    std::size_t integer_runs = n.runs;
    for (std::size_t k = 0; k + 1 < n.runs; ++k)
        if (role[k] == Role::point) {
            if (k + 2 != n.runs)
                return "a separator or a second point after the decimal point";
            integer_runs = k + 1;
        }
    bool has_point = integer_runs != n.runs;
    if (n.dash && !has_point)
        return "a dash after a separator: only a decimal point stands before a dash";
    std::size_t fraction = has_point ? n.run_size[n.runs - 1] : 0;
    if (fraction > static_cast<std::size_t>(request.decimals < 0 ? 0 : request.decimals))
        return "more decimals than the currency has";

    if (integer_runs > 1) {
        for (std::size_t k = 1; k + 1 < integer_runs; ++k)
            if (n.joiner[k] != n.joiner[0])
                return "digits grouped with two different separators";
        if (n.run_size[0] == 0)
            return "a separator before the first digit";
        if (text[n.run_start[0]] == '0')
            return "a first group that starts with 0: grouping, or a decimal point?";
        static constexpr GroupSizes kThrees{{3}, 1, true};
        std::size_t last = integer_runs - 1;
        bool fits = groups_fit(n, last, kThrees);
        if (!request.automatic)
            fits = fits || groups_fit(n, last, request.grouping);
        for (const GroupSizes &g : request.groupings)
            fits = fits || (request.automatic && groups_fit(n, last, g));
        if (!fits)
            return "a separator that does not stand between full groups of digits";
    }

    for (std::size_t k = 0; k < integer_runs; ++k) {
        out.run_start[k] = n.run_start[k];
        out.run_size[k] = n.run_size[k];
        out.integer_digits += n.run_size[k];
    }
    out.integer_runs = integer_runs;
    out.has_fraction = has_point && fraction != 0;
    out.fraction_start = n.run_start[n.runs - 1];
    out.fraction_size = out.has_fraction ? fraction : 0;
    return nullptr;
}

}  // namespace monrd::detail
