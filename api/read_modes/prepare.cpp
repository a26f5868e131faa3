// A field goes through four steps, each in its own buffer:
//   1. characters to classes: marks dropped, digits made ASCII, every space one blank, dashes
//      "-", apostrophes "'", the Arabic decimal and thousands signs as two private bytes;
//   2. the currency's written forms removed (each leaves a blank);
//   3. with bank markers, a leading or trailing CR/DR/DB taken as the sign;
//   4. the guard: signs and parentheses around one number of digit runs and joiners, each joiner
//      resolved to a decimal point or a group separator (by the locale's conventions, or by the
//      text's own in automatic mode) and checked against the group sizes.
// Only then is the amount written out, in the locale's conventions for the input format.
#include "api/read_modes/prepare.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "api/read_modes/byte_scan.h"
#include "api/read_modes/unicode_classes.h"

namespace monrd::detail {
namespace {

constexpr char kArabicPoint = '\x01';
constexpr char kArabicGroup = '\x02';
constexpr std::size_t kMaxRuns = 16;

bool is_ascii_letter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The byte a code point of a class stands for after step 1; 0 for a mark (dropped) and for
// a character kept as it is.
char class_byte(const CodePoint &cp)
{
    switch (cp.kind) {
    case CharClass::space: return ' ';
    case CharClass::dash: return '-';
    case CharClass::apostrophe: return '\'';
    case CharClass::digit: return static_cast<char>('0' + cp.digit);
    case CharClass::arabic_point: return kArabicPoint;
    case CharClass::arabic_group: return kArabicGroup;
    default: return 0;
    }
}

CodePoint code_point(const char *p, std::size_t n, bool utf8)
{
    if (utf8 || static_cast<unsigned char>(*p) < 0x80)
        return next_code_point(p, n);
    return CodePoint{static_cast<unsigned char>(*p), 1, CharClass::other, 0};
}

// Step 1 over text into out (never longer than text).
std::size_t classify_text(std::string_view text, bool utf8, char *out)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (static_cast<unsigned char>(c) < 0x80) {
            // ASCII, the usual byte: only blanks and apostrophes change.
            out[n++] = c == '\t' ? ' ' : c;
            ++i;
            continue;
        }
        CodePoint cp = code_point(text.data() + i, text.size() - i, utf8);
        if (cp.kind != CharClass::mark) {
            char b = class_byte(cp);
            if (b != 0)
                out[n++] = b;
            else
                for (std::size_t k = 0; k < cp.size; ++k)
                    out[n++] = text[i + k];
        }
        i += cp.size;
    }
    return n;
}

// Step 1 over a field in out, which holds kScanBlock bytes past the field: the field is copied
// whole, and only the places of the bytes step 1 changes (outside ASCII, tabs), found sixteen
// bytes at a time, are taken character by character; the ASCII between them moves down by what
// the characters before saved.
std::size_t classify_field(std::string_view field, bool utf8, char *out)
{
    std::size_t size = field.size();
    move_bytes(out, field.data(), size);
    std::memset(out + size, 0, kScanBlock);
    std::size_t n = 0, i = 0;  // written up to n, read up to i
    for (std::size_t block = 0; block < size; block += kScanBlock) {
        std::uint32_t mask = unusual_bytes(out + block);
        while (mask != 0) {
            std::size_t at = block + static_cast<std::size_t>(std::countr_zero(mask));
            mask &= mask - 1;
            if (at < i)
                continue;  // inside a character already taken
            if (n != i)
                move_bytes(out + n, out + i, at - i);
            n += at - i;
            i = at;
            if (out[i] == '\t') {
                out[n++] = ' ';
                ++i;
                continue;
            }
            CodePoint cp = code_point(out + i, size - i, utf8);
            if (cp.kind != CharClass::mark) {
                char b = class_byte(cp);
                if (b != 0) {
                    out[n++] = b;
                } else {
                    move_bytes(out + n, out + i, cp.size);
                    n += cp.size;
                }
            }
            i += cp.size;
        }
    }
    if (n != i)
        move_bytes(out + n, out + i, size - i);
    return n + (size - i);
}

// A locale's point or separator as one byte of step 1's output; 0 when it is none or longer.
char convention_byte(std::string_view text, bool utf8)
{
    char buffer[16];
    if (text.empty() || text.size() > sizeof buffer)
        return 0;
    std::size_t n = classify_text(text, utf8, buffer);
    return n == 1 ? buffer[0] : 0;
}

// How many bytes of text from at match form (step 1 applied to form on the way; a space in
// form matches any run of blanks, none included); 0 when it does not match.
std::size_t match_form(const char *text, std::size_t size, std::string_view form, bool utf8)
{
    std::size_t t = 0;
    for (std::size_t f = 0; f < form.size();) {
        char c = form[f];
        if (static_cast<unsigned char>(c) < 0x80 && c != ' ' && c != '\t') {
            // ASCII stands for itself (the forms hold no digit or dash; "'" is "'" after step 1).
            if (t >= size || text[t] != c)
                return 0;
            ++t, ++f;
            continue;
        }
        CodePoint cp = code_point(form.data() + f, form.size() - f, true);
        if (!utf8 && cp.size > 1)
            return 0;  // a form outside ASCII cannot be found in another encoding's bytes
        char b = class_byte(cp);
        if (cp.kind == CharClass::space) {
            while (t < size && text[t] == ' ')
                ++t;
        } else if (cp.kind != CharClass::mark) {
            if (b != 0) {
                if (t >= size || text[t] != b)
                    return 0;
                ++t;
            } else {
                if (size - t < cp.size)
                    return 0;
                for (std::size_t k = 0; k < cp.size; ++k)
                    if (text[t + k] != form[f + k])
                        return 0;
                t += cp.size;
            }
        }
        f += cp.size;
    }
    return t;
}

// The length of form f's match at text[i]; 0 when it does not start there.
[[gnu::always_inline]] inline std::size_t form_length(const char *text, std::size_t size, std::size_t i, const FormLeads &leads,
                        std::size_t f, bool utf8)
{
    std::string_view form = leads.forms[f];
    std::size_t length = 0;
    if (leads.pattern_size[f] == FormLeads::kNoPattern) {
        length = match_form(text + i, size - i, form, utf8);
    } else if (utf8 || !leads.multibyte[f]) {
        // A form outside ASCII cannot be found in another encoding's bytes.
        const char *pattern = leads.pattern[f];
        std::size_t t = i;
        bool matches = true;
        for (std::size_t k = 0; k < leads.pattern_size[f] && matches; ++k) {
            if (leads.blank_runs[f] >> k & 1) {
                while (t < size && text[t] == ' ')
                    ++t;
            } else if (t < size && text[t] == pattern[k]) {
                ++t;
            } else {
                matches = false;
            }
        }
        length = matches ? t - i : 0;
    }
    // A form of letters is a word of its own: "R" is not removed from "CR".
    if (length != 0 && is_ascii_letter(form.front()) && i > 0 && is_ascii_letter(text[i - 1]))
        length = 0;
    if (length != 0 && is_ascii_letter(form.back()) && i + length < size && is_ascii_letter(text[i + length]))
        length = 0;
    return length;
}

// The length of the form that starts at text[i], the first that does; 0 when none does.
// Without forms that may start anywhere, only those whose lead byte is text[i] are tried.
std::size_t form_at(const char *text, std::size_t size, std::size_t i, const FormLeads &leads,
                    std::size_t count, bool utf8)
{
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        return 0;  // inside a character
    if (leads.anywhere) {
        for (std::size_t f = 0; f < count; ++f) {
            if (leads.lead[f] != 0 && leads.lead[f] != text[i])
                continue;
            if (std::size_t length = form_length(text, size, i, leads, f, utf8))
                return length;
        }
        return 0;
    }
    for (std::size_t k = 0; k < leads.distinct_count; ++k) {
        if (leads.distinct[k] != text[i])
            continue;
        for (std::size_t g = leads.group[k]; g < leads.group[k + 1]; ++g)
            if (std::size_t length = form_length(text, size, i, leads, leads.by_lead[g], utf8))
                return length;
        return 0;
    }
    return 0;
}

// Step 2 in place; true when some form was found. text holds kScanBlock readable bytes past
// size. Only the places a form's lead byte stands at are tried, found sixteen bytes at a time;
// the bytes between them move down by what the removed forms saved.
bool remove_forms(char *text, std::size_t &size, const FormLeads &leads, bool utf8)
{
    std::size_t count = leads.forms.size() < kMaxForms ? leads.forms.size() : kMaxForms;
    bool found = false;
    std::size_t n = 0, i = 0;  // written up to n, read up to i
    auto try_at = [&](std::size_t at) {
        if (n != i)
            move_bytes(text + n, text + i, at - i);
        n += at - i;
        i = at;
        std::size_t length = form_at(text, size, i, leads, count, utf8);
        if (length != 0) {
            text[n++] = ' ';
            i += length;
            found = true;
        }
    };
    if (leads.anywhere) {
        // A form that starts with a blank or a mark may start anywhere.
        while (i < size) {
            std::size_t before = i;
            try_at(i);
            if (i == before) {
                text[n++] = text[i++];
            }
        }
    } else {
        for (std::size_t block = 0; block < size; block += kScanBlock) {
            std::uint32_t mask = bytes_among(text + block, leads.distinct, leads.distinct_count);
            while (mask != 0) {
                std::size_t at = block + static_cast<std::size_t>(std::countr_zero(mask));
                mask &= mask - 1;
                if (at >= size)
                    break;
                if (at >= i)
                    try_at(at);
            }
        }
    }
    if (n != i)
        move_bytes(text + n, text + i, size - i);
    size = n + (size - i);
    return found;
}

// Step 2 for forms whose leads were not worked out beforehand.
bool remove_forms_of(char *text, std::size_t &size, std::span<const std::string_view> forms, bool utf8)
{
    FormLeads leads;
    make_form_leads(forms, leads);
    return remove_forms(text, size, leads, utf8);
}

// Step 3: a marker at either end, as its own word; +1 credit, -1 debit, 0 none.
int take_bank_marker(char *text, std::size_t &size)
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

bool is_joiner(char c)
{
    return c == '.' || c == ',' || c == '\'' || c == ' ' || c == kArabicPoint || c == kArabicGroup;
}

struct Number {
    std::size_t run_start[kMaxRuns];
    std::size_t run_size[kMaxRuns];
    char joiner[kMaxRuns];  // joiner[i] stands between run i and run i + 1
    std::size_t runs = 0;
};

enum class Role : unsigned char { point, group, neither };

// Whether the integer runs 0..last fit the group sizes, the rightmost first.
bool groups_fit(const Number &n, std::size_t last, const std::uint8_t *groups, std::size_t count,
                bool repeats)
{
    if (last == 0)
        return true;  // no separator at all
    if (count == 0)
        return false;
    for (std::size_t k = 0; k <= last; ++k) {
        std::size_t from_right = last - k;
        if (from_right >= count && !repeats)
            return false;
        std::size_t size = groups[from_right < count ? from_right : count - 1];
        bool leftmost = k == 0;
        if (leftmost ? n.run_size[k] > size : n.run_size[k] != size)
            return false;
    }
    return true;
}

struct Resolved {
    Role role[kMaxRuns];
    const char *reason = nullptr;
};

void resolve_lenient(const Number &n, const ConventionBytes &bytes, bool utf8, Resolved &r)
{
    char point = bytes.point[utf8];
    char separator = bytes.separator[utf8];
    // Where the locale groups with a blank or an apostrophe, other software often groups with
    // whichever of "." and "," is not the locale's point (de_AT: «1.234,56» beside «1 234,56»).
    char other_mark = separator == '.' || separator == ',' ? 0 : point == ',' ? '.' : point == '.' ? ',' : 0;
    for (std::size_t i = 0; i + 1 < n.runs; ++i) {
        char j = n.joiner[i];
        bool group = j == kArabicGroup || j == ' ' || (separator != 0 && j == separator) ||
                     (other_mark != 0 && j == other_mark);
        r.role[i] = j == kArabicPoint || (point != 0 && j == point) ? Role::point
                    : group                                         ? Role::group
                                                                    : Role::neither;
        if (r.role[i] == Role::neither) {
            r.reason = j == '.'    ? "\".\" is neither the locale's decimal point nor its separator"
                       : j == ','  ? "\",\" is neither the locale's decimal point nor its separator"
                                   : "an apostrophe is not the locale's separator";
            return;
        }
    }
}

void resolve_automatic(const Number &n, int decimals, Resolved &r)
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
        if ((point == '.' ? dots : commas) != 1) {
            r.reason = "the decimal point appears twice";
            return;
        }
    } else if (dots + commas == 1) {
        bool three_digits = n.run_size[last_index + 1] == 3;
        if (!three_digits || others != 0)
            point = last_mark;  // grouping is written with another character: this is the point
        else if (decimals != 0) {
            r.reason = "one separator before three digits: a decimal point or grouping, the text "
                       "does not say";
            return;
        }
    }
    for (std::size_t i = 0; i + 1 < n.runs; ++i) {
        char j = n.joiner[i];
        r.role[i] = j == kArabicPoint || (point != 0 && j == point) ? Role::point : Role::group;
    }
}

// The double of a "[-]digits[.digits]" text, in the case where one division rounds exactly once:
// what the standard numeric reader gives for it. False outside that case.
bool plain_value(const char *text, std::size_t size, double &value)
{
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::size_t i = size != 0 && text[0] == '-' ? 1 : 0;
    bool negative = i == 1;
    std::uint64_t mantissa = 0;
    std::size_t digits = 0, places = 0;
    bool point = false;
    for (; i < size; ++i) {
        if (text[i] == '.') {
            point = true;
            continue;
        }
        mantissa = mantissa * 10 + static_cast<unsigned>(text[i] - '0');
        ++digits;
        places += point;
    }
    if (digits == 0 || digits > 19 || mantissa > (std::uint64_t{1} << 53) || places >= std::size(kPowersOfTen))
        return false;
    double v = static_cast<double>(mantissa) / kPowersOfTen[places];
    value = negative ? -v : v;
    return true;
}

void refuse(Prepared &out, const char *reason)
{
    out.verdict = Verdict::refused;
    out.reason = reason;
    out.size = out.plain_size = 0;
}

}  // namespace

namespace {

// Form f's pattern, as match_form reads the form.
void make_pattern(std::string_view form, std::size_t f, FormLeads &out)
{
    char *pattern = out.pattern[f];
    std::size_t size = 0;
    bool fits = true;
    auto put = [&](char c) {
        if (size == FormLeads::kMaxPattern)
            fits = false;
        else
            pattern[size++] = c;
    };
    for (std::size_t k = 0; k < form.size();) {
        char c = form[k];
        if (static_cast<unsigned char>(c) < 0x80 && c != ' ' && c != '\t') {
            put(c);
            ++k;
            continue;
        }
        CodePoint cp = code_point(form.data() + k, form.size() - k, true);
        out.multibyte[f] = out.multibyte[f] || cp.size > 1;
        char b = class_byte(cp);
        if (cp.kind == CharClass::space) {
            if (size < FormLeads::kMaxPattern)
                out.blank_runs[f] |= std::uint32_t{1} << size;
            put(' ');
        } else if (cp.kind != CharClass::mark) {
            if (b != 0)
                put(b);
            else
                for (std::size_t j = 0; j < cp.size; ++j)
                    put(form[k + j]);
        }
        k += cp.size;
    }
    out.pattern_size[f] = fits ? static_cast<std::uint8_t>(size) : FormLeads::kNoPattern;
}

}  // namespace

void make_form_leads(std::span<const std::string_view> forms, FormLeads &out) noexcept
{
    out = FormLeads{};
    out.forms = forms;
    std::size_t count = forms.size() < kMaxForms ? forms.size() : kMaxForms;
    for (std::size_t f = 0; f < count; ++f) {
        char first = forms[f][0];
        char lead;
        if (static_cast<unsigned char>(first) < 0x80) {
            lead = first == ' ' || first == '\t' ? 0 : first;
        } else {
            CodePoint cp = next_code_point(forms[f].data(), forms[f].size());
            char b = class_byte(cp);
            lead = cp.kind == CharClass::space || cp.kind == CharClass::mark ? 0 : b != 0 ? b : first;
        }
        out.lead[f] = lead;
        make_pattern(forms[f], f, out);
        bool seen = false;
        for (std::size_t k = 0; k < out.distinct_count; ++k)
            seen = seen || out.distinct[k] == lead;
        if (!seen)
            out.distinct[out.distinct_count++] = lead;
        out.anywhere = out.anywhere || lead == 0;
    }
    std::size_t g = 0;
    for (std::size_t k = 0; k < out.distinct_count; ++k) {
        out.group[k] = static_cast<std::uint8_t>(g);
        for (std::size_t f = 0; f < count; ++f)
            if (out.lead[f] == out.distinct[k])
                out.by_lead[g++] = static_cast<std::uint8_t>(f);
    }
    out.group[out.distinct_count] = static_cast<std::uint8_t>(g);
}

void make_convention_bytes(const Conventions &conventions, ConventionBytes &out) noexcept
{
    for (int utf8 = 0; utf8 < 2; ++utf8) {
        out.point[utf8] = convention_byte(conventions.point, utf8 != 0);
        out.separator[utf8] = convention_byte(conventions.separator, utf8 != 0);
    }
}

void prepare(const PrepareRequest &request, Prepared &out) noexcept
{
    out.verdict = Verdict::refused;
    out.reason = "";
    out.size = out.plain_size = 0;
    out.value_known = false;
    if (request.field.size() > kMaxPreparedField)
        return refuse(out, "the field is longer than a prepared read takes");
    if (!request.automatic && request.conventions == nullptr)
        return refuse(out, "the locale's conventions could not be had");

    char text[kMaxPreparedField + kScanBlock];
    std::size_t size = classify_field(request.field, request.utf8, text);
    std::memset(text + size, 0, kScanBlock);
    bool symbol = request.leads != nullptr ? remove_forms(text, size, *request.leads, request.utf8)
                                           : remove_forms_of(text, size, request.aliases, request.utf8);
    int marker = request.bank_markers ? take_bank_marker(text, size) : 0;

    // Signs and parentheses around one number.
    int minus = 0, plus = 0, open = 0, close = 0;
    Number n;
    std::size_t i = 0;
    bool body_done = false;
    while (i < size) {
        char c = text[i];
        bool starts_number = is_digit(c) || (is_joiner(c) && c != ' ' && i + 1 < size && is_digit(text[i + 1]));
        if (starts_number && !body_done) {
            if (close != 0)
                return refuse(out, "a number after the closing parenthesis");
            if (!is_digit(c)) {
                // ".5": a joiner before the first digits, after an empty run
                n.run_start[0] = i;
                n.run_size[0] = 0;
                n.joiner[0] = c;
                n.runs = 1;
                ++i;
            }
            for (;;) {
                if (n.runs == kMaxRuns)
                    return refuse(out, "too many digit groups");
                n.run_start[n.runs] = i;
                while (i < size && is_digit(text[i]))
                    ++i;
                n.run_size[n.runs] = i - n.run_start[n.runs];
                ++n.runs;
                // A joiner counts only between digits; blanks run together.
                std::size_t k = i;
                char j = k < size ? text[k] : 0;
                if (!is_joiner(j))
                    break;
                ++k;
                if (j == ' ')
                    while (k < size && text[k] == ' ')
                        ++k;
                if (k >= size || !is_digit(text[k]))
                    break;
                n.joiner[n.runs - 1] = j;
                i = k;
            }
            body_done = true;
            continue;
        }
        switch (c) {
        case ' ': break;
        case '-': ++minus; break;
        case '+': ++plus; break;
        case '(':
            if (body_done)
                return refuse(out, "an opening parenthesis after the number");
            ++open;
            break;
        case ')':
            if (!body_done)
                return refuse(out, "a closing parenthesis before the number");
            ++close;
            break;
        default:
            return refuse(out, body_done ? "something other than a sign or a blank after the number"
                                         : "something other than a sign or a blank before the number");
        }
        ++i;
    }

    bool parentheses = open != 0 || close != 0;
    if (open > 1 || close > 1 || open != close)
        return refuse(out, "unbalanced parentheses");
    int signs = minus + plus + (parentheses ? 1 : 0) + (marker != 0 ? 1 : 0);
    if (signs > 1)
        return refuse(out, "more than one sign");
    bool negative = minus != 0 || parentheses || marker < 0;

    if (n.runs == 0) {
        // Accounting style writes zero as a dash beside the symbol: «$ -».
        if (minus == 1 && symbol && signs == 1) {
            std::memcpy(out.text, "0", 1);
            std::memcpy(out.plain, "0", 1);
            out.size = out.plain_size = 1;
            out.value = 0;
            out.value_known = true;
            out.verdict = Verdict::amount;
            return;
        }
        if (signs == 0 && !symbol) {
            out.verdict = Verdict::no_number;
            return;
        }
        return refuse(out, "no digits");
    }

    Resolved r;
    if (request.automatic)
        resolve_automatic(n, request.decimals, r);
    else {
        ConventionBytes own_bytes;
        const ConventionBytes *bytes = request.convention_bytes;
        if (bytes == nullptr) {
            make_convention_bytes(*request.conventions, own_bytes);
            bytes = &own_bytes;
        }
        resolve_lenient(n, *bytes, request.utf8, r);
    }
    if (r.reason != nullptr)
        return refuse(out, r.reason);

    // At most one point, and nothing but the fraction after it.
    std::size_t int_runs = n.runs;  // runs before the point
    for (std::size_t k = 0; k + 1 < n.runs; ++k)
        if (r.role[k] == Role::point) {
            if (k + 2 != n.runs)
                return refuse(out, "a separator or a second point after the decimal point");
            int_runs = k + 1;
        }
    bool has_point = int_runs != n.runs;
    std::size_t fraction = has_point ? n.run_size[n.runs - 1] : 0;
    if (fraction > static_cast<std::size_t>(request.decimals < 0 ? 0 : request.decimals))
        return refuse(out, "more decimals than the currency has");

    // Group separators all alike, only between full groups.
    for (std::size_t k = 0; k + 1 < int_runs; ++k)
        if (n.joiner[k] != n.joiner[0])
            return refuse(out, "digits grouped with two different separators");
    if (int_runs > 1 && n.run_size[0] == 0)
        return refuse(out, "a separator before the first digit");
    std::uint8_t three[] = {3}, indian[] = {3, 2};
    const std::uint8_t *groups = three;
    std::size_t group_count = 1;
    bool repeats = true;
    if (request.automatic) {
        if (!groups_fit(n, int_runs - 1, three, 1, true)) {
            groups = indian;
            group_count = 2;
        }
    } else {
        groups = request.conventions->groups;
        group_count = request.conventions->group_count;
        repeats = request.conventions->last_group_repeats;
    }
    if (!groups_fit(n, int_runs - 1, groups, group_count, repeats))
        return refuse(out, "a separator that does not stand between full groups of digits");

    // The plain amount, and the text the input format reads.
    std::size_t p = 0;
    if (negative)
        out.plain[p++] = '-';
    std::size_t integer_digits = 0;
    for (std::size_t k = 0; k < int_runs; ++k)
        integer_digits += n.run_size[k];
    if (p + integer_digits + (has_point ? 1 + fraction : 0) > request.limit)
        return refuse(out, "the amount is longer than the input format reads");
    for (std::size_t k = 0; k < int_runs; ++k) {
        move_bytes(out.plain + p, text + n.run_start[k], n.run_size[k]);
        p += n.run_size[k];
    }
    if (has_point) {
        out.plain[p++] = '.';
        move_bytes(out.plain + p, text + n.run_start[n.runs - 1], fraction);
        p += fraction;
    }
    out.plain_size = p;
    out.value_known = plain_value(out.plain, p, out.value);

    if (request.automatic) {
        move_bytes(out.text, out.plain, p);
        out.size = p;
    } else {
        // In the locale's conventions: its separator where the field grouped, its point.
        const Conventions &c = *request.conventions;
        std::size_t total = (negative ? 1 : 0) + integer_digits + (int_runs - 1) * c.separator.size() +
                            (has_point ? c.point.size() + fraction : 0);
        if (total > request.limit)
            return refuse(out, "the amount is longer than the input format reads");
        char *t = out.text;
        if (negative)
            *t++ = '-';
        for (std::size_t k = 0; k < int_runs; ++k) {
            if (k != 0) {
                move_bytes(t, c.separator.data(), c.separator.size());
                t += c.separator.size();
            }
            move_bytes(t, text + n.run_start[k], n.run_size[k]);
            t += n.run_size[k];
        }
        if (has_point) {
            move_bytes(t, c.point.data(), c.point.size());
            t += c.point.size();
            move_bytes(t, text + n.run_start[n.runs - 1], fraction);
        }
        out.size = total;
    }
    out.verdict = Verdict::amount;
}

}  // namespace monrd::detail
