#include "api/read_modes/currency_forms.h"

#include <bit>

#include "api/read_modes/byte_scan.h"
#include "api/read_modes/currency_aliases.h"
#include "api/read_modes/field_classes.h"
#include "api/read_modes/unicode_classes.h"

namespace monrd::detail {
namespace {

bool is_ascii_letter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// How many bytes of text from at match form (step 1 applied to form on the way; a space in
// form matches any run of blanks, none included); 0 when it does not match. For forms whose
// pattern did not fit.
std::size_t match_form(const char *text, std::size_t size, std::string_view form)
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
        CodePoint cp = next_code_point(form.data() + f, form.size() - f);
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
[[gnu::always_inline]] inline std::size_t form_length(const char *text, std::size_t size, std::size_t i,
                                                       const FormLeads &leads, std::size_t f)
{
    std::string_view form = leads.form[f];
    std::size_t length = 0;
    if (leads.pattern_size[f] == FormLeads::kNoPattern) {
        length = match_form(text + i, size - i, form);
    } else {
        const char *pattern = leads.pattern[f];
        std::size_t t = i;
        for (std::size_t k = 0; k < leads.pattern_size[f]; ++k) {
            if (leads.blank_runs[f] >> k & 1) {
                while (t < size && text[t] == ' ')
                    ++t;
            } else if (t < size && text[t] == pattern[k]) {
                ++t;
            } else {
                return 0;
            }
        }
        length = t - i;
    }
    // A form of letters is a word of its own: "R" is not found in "CR".
    if (length != 0 && is_ascii_letter(form.front()) && i > 0 && is_ascii_letter(text[i - 1]))
        return 0;
    if (length != 0 && is_ascii_letter(form.back()) && i + length < size && is_ascii_letter(text[i + length]))
        return 0;
    return length;
}

// The form that starts at text[i]: the first of the currency's own that does (they are longest
// first), or a longer one of another currency that goes on past it; length 0 when none does.
struct Match {
    std::size_t length = 0;
    char token = 0;
};

// The forms that may start at text[i], as indices into leads' arrays: by_lead[begin..end), or
// every form where some form may start anywhere.
struct Candidates {
    const std::uint8_t *index;
    std::size_t begin = 0, end = 0;
    bool all = false;
    std::size_t form(std::size_t k) const { return all ? k : index[k]; }
};

Match form_at(const char *text, std::size_t size, std::size_t i, const FormLeads &leads)
{
    Match best;
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        return best;  // inside a character
    Candidates c{leads.by_lead};
    if (leads.anywhere) {
        c.all = true;
        c.end = leads.count;
    } else {
        std::size_t k = 0;
        while (k < leads.distinct_count && leads.distinct[k] != text[i])
            ++k;
        if (k == leads.distinct_count)
            return best;
        c.begin = leads.group[k];
        c.end = leads.group[k + 1];
    }
    auto starts_here = [&](std::size_t f) {
        return !c.all || leads.lead[f] == 0 || leads.lead[f] == text[i];
    };
    std::size_t solid = i + 1;
    while (solid < size && text[solid] == ' ')
        ++solid;
    const char after_lead = solid < size ? text[solid] : 0;
    auto cannot_match = [&](std::size_t f) {
        return leads.next_solid[f] != 0 && leads.next_solid[f] != after_lead;
    };
    std::size_t own = kMaxForms;
    for (std::size_t k = c.begin; k < c.end; ++k) {
        std::size_t f = c.form(k);
        if (leads.token[f] == kFormOther || !starts_here(f) || cannot_match(f))
            continue;
        if (std::size_t length = form_length(text, size, i, leads, f)) {
            best = {length, leads.token[f]};
            own = f;
            break;
        }
    }
    if (own == kMaxForms || !leads.continued[own])
        return best;
    std::size_t next = i + best.length;
    while (next < size && text[next] == ' ')
        ++next;
    auto byte = static_cast<unsigned char>(next < size ? text[next] : 0);
    if (next >= size || !(leads.continues[own][byte >> 6] >> (byte & 63) & 1))
        return best;
    for (std::size_t k = c.begin; k < c.end; ++k) {
        std::size_t f = c.form(k);
        if (leads.token[f] != kFormOther || !starts_here(f) || cannot_match(f))
            continue;
        std::size_t length = form_length(text, size, i, leads, f);
        if (length > best.length)
            best = {length, kFormOther};
    }
    return best;
}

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
        CodePoint cp = next_code_point(form.data() + k, form.size() - k);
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
    std::size_t k = 1;
    while (fits && k < size && (out.blank_runs[f] >> k & 1))
        ++k;
    out.next_solid[f] = fits && k < size && !(out.blank_runs[f] & 1) ? pattern[k] : 0;
}

// The byte a form's match starts with after step 1; 0 for a blank or a mark.
char lead_of(std::string_view form)
{
    char first = form[0];
    if (static_cast<unsigned char>(first) < 0x80)
        return first == ' ' || first == '\t' ? 0 : first;
    CodePoint cp = next_code_point(form.data(), form.size());
    char b = class_byte(cp);
    return cp.kind == CharClass::space || cp.kind == CharClass::mark ? 0 : b != 0 ? b : first;
}

// Whether c is a currency sign (Unicode's Sc): a form that ends in one is not a word.
bool is_currency_sign(char32_t c)
{
    return c == '$' || (c >= 0xA2 && c <= 0xA5) || c == 0x58F || c == 0x60B || c == 0x7FE ||
           c == 0x7FF || c == 0x9F2 || c == 0x9F3 || c == 0x9FB || c == 0xAF1 || c == 0xBF9 ||
           c == 0xE3F || c == 0x17DB || (c >= 0x20A0 && c <= 0x20C0) || c == 0xA838 ||
           c == 0xFDFC || c == 0xFE69 || c == 0xFF04 || c == 0xFFE0 || c == 0xFFE1 ||
           c == 0xFFE5 || c == 0xFFE6;
}

// Whether a form ends in a letter of some script: its last character is neither ASCII
// punctuation nor a currency sign.
bool ends_in_letter(std::string_view form)
{
    std::size_t start = form.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(form[start]) & 0xC0) == 0x80)
        --start;
    char last = form[start];
    if (static_cast<unsigned char>(last) < 0x80)
        return is_ascii_letter(last);
    CodePoint cp = next_code_point(form.data() + start, form.size() - start);
    return cp.kind == CharClass::other && !is_currency_sign(cp.value);
}

void add_form(std::string_view form, char token, FormLeads &out)
{
    std::size_t f = out.count++;
    out.form[f] = form;
    out.token[f] = token;
    out.lead[f] = lead_of(form);
    make_pattern(form, f, out);
}

bool among(std::string_view form, const FormLeads &leads)
{
    for (std::size_t f = 0; f < leads.count; ++f)
        if (leads.form[f] == form)
            return true;
    return false;
}

// A form as the bytes of step 1 without its blanks: what a match of it starts with, however
// many blanks its blank runs take. Empty when it is too long to say.
struct Squeezed {
    char bytes[64];
    std::size_t size = 0;
    std::string_view view() const { return {bytes, size}; }
};

Squeezed squeezed(std::string_view form)
{
    Squeezed out;
    char classified[64];
    if (form.size() > sizeof classified)
        return out;
    std::size_t n = classify_text(form, classified);
    for (std::size_t k = 0; k < n; ++k)
        if (classified[k] != ' ')
            out.bytes[out.size++] = classified[k];
    return out;
}

// Whether a match of other may take in a match of mine and go on past it («kr.» beyond «kr»,
// «$ CA» beyond «$»); next: the byte it goes on with.
bool goes_on_past(const Squeezed &other, const Squeezed &mine, char &next)
{
    if (mine.size == 0 || other.size <= mine.size || other.view().substr(0, mine.size) != mine.view())
        return false;
    next = other.bytes[mine.size];
    return true;
}

// Whether form goes on past one of the currency's own forms, and where it does, the byte it goes
// on with noted for that form: only such a form of another currency can pass for one of the
// currency's own where it stands.
bool extends_own(std::string_view form, const Squeezed *own, std::size_t own_count, FormLeads &leads)
{
    Squeezed other = squeezed(form);
    bool extends = false;
    for (std::size_t f = 0; f < own_count; ++f) {
        char next;
        if (!goes_on_past(other, own[f], next))
            continue;
        extends = true;
        auto byte = static_cast<unsigned char>(next);
        leads.continues[f][byte >> 6] |= std::uint64_t{1} << (byte & 63);
        leads.continued[f] = true;
    }
    return extends;
}

}  // namespace

void make_form_leads(std::span<const std::string_view> own, std::string_view code, FormLeads &out) noexcept
{
    out = FormLeads{};
    for (std::string_view form : own) {
        if (out.count == kMaxForms)
            break;
        if (!form.empty())
            add_form(form, form == code ? kFormCode : ends_in_letter(form) ? kFormWord : kFormSign, out);
    }
    // Any other currency's form is refused by the grammar as characters that are no part of an
    // amount, unless it begins with one of the currency's own forms: those are looked for too,
    // so that the longer match names the other currency.
    std::size_t own_count = out.count;
    if (!code.empty()) {
        Squeezed mine[kMaxForms];
        for (std::size_t f = 0; f < own_count; ++f)
            mine[f] = squeezed(out.form[f]);
        for (const CurrencyAlias &alias : all_currency_aliases()) {
            if (out.count == kMaxForms)
                break;
            std::string_view form = alias.form;
            if (alias.code != code && !form.empty() && !among(form, out) && extends_own(form, mine, own_count, out))
                add_form(form, kFormOther, out);
        }
    }
    for (std::size_t f = 0; f < out.count; ++f) {
        bool seen = false;
        for (std::size_t k = 0; k < out.distinct_count; ++k)
            seen = seen || out.distinct[k] == out.lead[f];
        if (!seen)
            out.distinct[out.distinct_count++] = out.lead[f];
        out.anywhere = out.anywhere || out.lead[f] == 0;
    }
    std::size_t g = 0;
    for (std::size_t k = 0; k < out.distinct_count; ++k) {
        out.group[k] = static_cast<std::uint8_t>(g);
        for (std::size_t f = 0; f < out.count; ++f)
            if (out.lead[f] == out.distinct[k])
                out.by_lead[g++] = static_cast<std::uint8_t>(f);
    }
    out.group[out.distinct_count] = static_cast<std::uint8_t>(g);
}

// Only the places a form's lead byte stands at are tried, found sixteen bytes at a time; the
// bytes between them move down by what the marked forms saved.
void mark_forms(char *text, std::size_t &size, const FormLeads &leads) noexcept
{
    std::size_t n = 0, i = 0;  // written up to n, read up to i
    auto try_at = [&](std::size_t at) {
        if (n != i)
            move_bytes(text + n, text + i, at - i);
        n += at - i;
        i = at;
        Match m = form_at(text, size, i, leads);
        if (m.length != 0) {
            text[n++] = m.token;
            i += m.length;
        }
    };
    if (leads.anywhere) {
        // A form that starts with a blank or a mark may start anywhere.
        while (i < size) {
            std::size_t before = i;
            try_at(i);
            if (i == before)
                text[n++] = text[i++];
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
}

}  // namespace monrd::detail
