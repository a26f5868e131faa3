// A field goes through four steps, each in its own buffer:
//   1. characters to classes (field_classes.h);
//   2. the currency forms marked (currency_forms.h);
//   3. and 4. bank markers, and the grammar of an amount (amount_grammar.h).
// Only then is the amount written out for the input format, with the locale's point and no
// grouping (plainly, "-1234.56", for an automatic read), and the exact decimal it stands for.
#include "api/read_modes/prepare.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "api/read_modes/amount_grammar.h"
#include "api/read_modes/byte_scan.h"
#include "api/read_modes/field_classes.h"

namespace monrd::detail {
namespace {

// A locale's point or separator as one byte of step 1's output; 0 when it is none or longer.
char convention_byte(std::string_view text, Charset charset)
{
    char wide[16 * kWidenedMax];
    char buffer[sizeof wide];
    if (text.empty() || text.size() > 16 || charset == Charset::unsupported)
        return 0;
    if (charset != Charset::utf8)
        text = std::string_view(wide, widen_to_utf8(charset, text, wide));
    std::size_t n = classify_text(text, buffer);
    return n == 1 ? buffer[0] : 0;
}

// What a "[-]digits[.digits]" text stands for, in one pass: the double, where one division
// rounds exactly once (digits that make an integer of at most 2^53 over an exact power of ten:
// what the standard numeric reader gives for it), and the exact decimal, where its digits fit in
// 63 bits.
void plain_numbers(const char *text, std::size_t size, Prepared &out)
{
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::size_t i = size != 0 && text[0] == '-' ? 1 : 0;
    bool negative = i == 1;
    std::uint64_t mantissa = 0;
    std::size_t significant = 0, places = 0;  // digits from the first that is not 0
    bool point = false;
    for (; i < size; ++i) {
        if (text[i] == '.') {
            point = true;
            continue;
        }
        mantissa = mantissa * 10 + static_cast<unsigned>(text[i] - '0');
        significant += mantissa != 0;
        places += point;
    }
    // Nineteen significant digits fit in 64 bits; twenty may not.
    if (significant <= 19 && mantissa <= static_cast<std::uint64_t>(INT64_MAX)) {
        out.digits = negative ? -static_cast<std::int64_t>(mantissa) : static_cast<std::int64_t>(mantissa);
        out.places = static_cast<int>(places);
    }
    if (significant <= 19 && mantissa <= (std::uint64_t{1} << 53) && places < std::size(kPowersOfTen)) {
        double v = static_cast<double>(mantissa) / kPowersOfTen[places];
        out.value = negative ? -v : v;
        out.value_known = true;
    }
}

void refuse(Prepared &out, const char *reason)
{
    out.verdict = Verdict::refused;
    out.reason = reason;
    out.size = out.plain_size = 0;
}

}  // namespace

ConventionBytes convention_bytes(const Conventions &conventions, Charset charset) noexcept
{
    return {convention_byte(conventions.point, charset), convention_byte(conventions.separator, charset)};
}

void prepare(const PrepareRequest &request, Prepared &out) noexcept
{
    out.verdict = Verdict::refused;
    out.reason = "";
    out.size = out.plain_size = 0;
    out.value_known = false;
    out.places = -1;
    out.text_is_plain = false;
    if (request.field.size() > kMaxPreparedField)
        return refuse(out, "the field is longer than a prepared read takes");
    if (!request.automatic && request.conventions == nullptr)
        return refuse(out, "the locale's conventions could not be had");

    if (request.charset == Charset::unsupported)
        return refuse(out, kUnsupportedCharsetReason);

    // A single-byte field is taken as the Unicode text it stands for.
    char text[kMaxPreparedField * kWidenedMax + kScanBlock];
    std::string_view field = request.field;
    char wide[kMaxPreparedField * kWidenedMax];
    if (request.charset != Charset::utf8)
        field = std::string_view(wide, widen_to_utf8(request.charset, field, wide));
    std::size_t size = classify_field(field, text);
    std::memset(text + size, 0, kScanBlock);
    if (request.leads != nullptr) {
        mark_forms(text, size, *request.leads);
    } else {
        FormLeads leads;
        make_form_leads(request.aliases, request.currency, leads);
        mark_forms(text, size, leads);
    }

    GrammarRequest grammar;
    grammar.automatic = request.automatic;
    grammar.bank_markers = request.bank_markers;
    grammar.groupings = request.groupings;
    grammar.decimals = request.decimals;
    if (!request.automatic) {
        ConventionBytes bytes = request.convention_bytes != nullptr
                                    ? *request.convention_bytes
                                    : convention_bytes(*request.conventions, request.locale_charset);
        grammar.point = bytes.point;
        grammar.separator = bytes.separator;
        grammar.grouping = request.conventions->grouping;
    }
    AmountParts parts;
    if (const char *reason = check_amount(text, size, grammar, parts))
        return refuse(out, reason);
    if (parts.kind == AmountParts::Kind::no_number) {
        out.verdict = Verdict::no_number;
        return;
    }
    if (parts.kind == AmountParts::Kind::accounting_zero) {
        out.plain[0] = '0';
        out.plain_size = 1;
        out.text_is_plain = true;
        out.value = 0;
        out.value_known = true;
        out.digits = 0;
        out.places = 0;
        out.verdict = Verdict::amount;
        return;
    }

    // The plain amount, and the text the input format reads.
    bool negative = parts.negative;
    bool has_point = parts.has_fraction;
    std::size_t fraction = parts.fraction_size;
    std::size_t p = 0;
    if (negative)
        out.plain[p++] = '-';
    if (p + parts.integer_digits + (has_point ? 1 + fraction : 0) > request.limit)
        return refuse(out, "the amount is longer than the input format reads");
    for (std::size_t k = 0; k < parts.integer_runs; ++k) {
        move_bytes(out.plain + p, text + parts.run_start[k], parts.run_size[k]);
        p += parts.run_size[k];
    }
    if (has_point) {
        out.plain[p++] = '.';
        move_bytes(out.plain + p, text + parts.fraction_start, fraction);
        p += fraction;
    }
    out.plain_size = p;
    plain_numbers(out.plain, p, out);

    if (request.automatic) {
        out.text_is_plain = true;  // the plain amount is what the input format reads, in C
    } else {
        // In the locale's conventions: the digits without grouping (which a separator of several
        // bytes would only lengthen), the locale's point.
        const Conventions &c = *request.conventions;
        std::size_t total = (negative ? 1 : 0) + parts.integer_digits + (has_point ? c.point.size() + fraction : 0);
        if (total > request.limit)
            return refuse(out, "the amount is longer than the input format reads");
        char *t = out.text;
        if (negative)
            *t++ = '-';
        for (std::size_t k = 0; k < parts.integer_runs; ++k) {
            move_bytes(t, text + parts.run_start[k], parts.run_size[k]);
            t += parts.run_size[k];
        }
        if (has_point) {
            move_bytes(t, c.point.data(), c.point.size());
            t += c.point.size();
            move_bytes(t, text + parts.fraction_start, fraction);
        }
        out.size = total;
    }
    out.verdict = Verdict::amount;
}

}  // namespace monrd::detail
