/*
 * Reads a generated case through the public API and holds the reading against the reference's
 * verdict, then puts case and result into words for a report. check reads with the case's own
 * format and locale. check_any first works out from the form pieces which currency may be chosen,
 * then reads with no format named. Both take locales from one cache filled as names turn up, and
 * both turn the reference's decimal into a double under the "C" locale. An outcome starts as
 * unsure and stays so on each early return, so such a case counts as not checked.
 */
#include "guarded_property.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "character_rules.h"

namespace monrd::property {

const char *outcome_name(Outcome::Kind kind)
{
    switch (kind) {
    case Outcome::Kind::agrees: return "agrees";
    case Outcome::Kind::wrong_value: return "a wrong value";
    case Outcome::Kind::amount_refused: return "an amount not read";
    case Outcome::Kind::not_refused: return "not refused";
    case Outcome::Kind::unsure: return "unsure";
    }
    return "?";
}

// The runtime is kept by reference and must outlive the reader. The "C" locale is owned here and
// freed in the destructor.
PropertyReader::PropertyReader(const monrd::Runtime &runtime)
    : runtime_(runtime), c_locale_(newlocale(LC_ALL_MASK, "C", nullptr))
{
}

PropertyReader::~PropertyReader() { freelocale(c_locale_); }

Outcome PropertyReader::check(const AmountCase &c, const Verdict &verdict)
{
    Outcome out;
    // Returned before anything is read, so out.reading holds no result of this case.
    if (verdict.expect == Expect::unsure)
        return out;
    std::string name = c.locale_name();
    auto at = locales_.find(name);
    // A locale is opened at the first case that names it and kept as long as the reader.
    if (at == locales_.end())
        at = locales_.emplace(name, runtime_.locale(name)).first;
    monrd::InputFormat format = runtime_.input_format(c.format);
    out.reading = runtime_.read(format, c.text(), at->second, {c.mode, c.bank_markers});
    const monrd::Reading &r = out.reading;
    switch (verdict.expect) {
    case Expect::value:
        // strtod_l with the "C" locale takes "." as the decimal point whatever locale the process
        // runs in. The doubles are then compared with ==, so a reading that is merely close to the
        // reference counts as wrong.
        out.expected = strtod_l(verdict.amount.c_str(), nullptr, c_locale_);
        out.kind = !r.has_value()              ? Outcome::Kind::amount_refused
                   : r.value == out.expected ? Outcome::Kind::agrees
                                             : Outcome::Kind::wrong_value;
        break;
    case Expect::refused:
        // A value where none was due is a wrong value, and any missing value other than refused is
        // set apart as not_refused.
        out.kind = r.has_value()                        ? Outcome::Kind::wrong_value
                   : r.missing == monrd::Missing::refused ? Outcome::Kind::agrees
                                                          : Outcome::Kind::not_refused;
        break;
    case Expect::no_number:
        // Here not_refused means the wrong sort of missing value, a refusal included.
        out.kind = r.has_value()                          ? Outcome::Kind::wrong_value
                   : r.missing == monrd::Missing::no_number ? Outcome::Kind::agrees
                                                            : Outcome::Kind::not_refused;
        break;
    case Expect::unsure: break;
    }
    return out;
}

namespace {

// A form or a form piece as the rules make it, blanks left out: a blank in a form matches any
// run of blanks or none.
std::u32string form_key(std::string_view text)
{
    std::u32string out;
    // "$ B" and "$B" both give the key "$B". Only the plain space is dropped, so this has to come
    // after normal_text.
    for (char32_t c : normal_text(text))
        if (c != U' ')
            out.push_back(c);
    return out;
}

}  // namespace

Outcome PropertyReader::check_any(const AmountCase &c, const Verdict &verdict, std::string &currency)
{
    Outcome out;
    currency.clear();
    const std::string code = c.currency->code;
    // A width or decimals in the name read otherwise than read_any, which names neither.
    if (verdict.expect == Expect::unsure || (c.format != "NLMNL" + code && c.format != "NLMNI" + code))
        return out;
    // Built once, by the first case that gets this far, and kept for the later ones.
    if (writers_.empty())
        for (const CurrencyFacts &cf : facts().currencies)
            for (const std::string &form : cf.forms) {
                std::vector<std::string> &who = writers_[form_key(form)];
                // Two forms of one currency can share a key. Listed twice, that currency would
                // make two candidates below and look like a shared form.
                if (std::find(who.begin(), who.end(), cf.code) == who.end())
                    who.push_back(cf.code);
            }

    // The currencies that write every form piece; a piece the table does not hold: unsure.
    std::vector<std::string> candidates;
    // any_form tells the first form piece, which brings in all its writers, from later ones, which
    // can only narrow them.
    bool any_form = false, foreign = false;
    for (const Piece &p : c.pieces) {
        if (p.kind != PieceKind::form && p.kind != PieceKind::foreign_form)
            continue;
        foreign = foreign || p.kind == PieceKind::foreign_form;
        auto at = writers_.find(form_key(p.text));
        if (at == writers_.end())
            return out;
        // If "$" is written by USD and AUD and a second piece by USD alone, USD is left. Forms
        // that contradict each other leave nobody, and the list then stays empty because any_form
        // is already set.
        std::vector<std::string> both;
        for (const std::string &w : at->second)
            if (!any_form || std::find(candidates.begin(), candidates.end(), w) != candidates.end())
                both.push_back(w);
        candidates = both;
        any_form = true;
    }
    // The currency the rules choose; "" where they refuse.
    std::string expected;
    // A single candidate decides without the locale. Among several, only the locale of a case that
    // is not automatic can decide, and only for one of them. With no form there is no candidate,
    // and expected stays empty.
    if (candidates.size() == 1)
        expected = candidates[0];
    else if (candidates.size() > 1 && c.mode != Mode::automatic && c.locale != nullptr &&
             std::find(candidates.begin(), candidates.end(), c.locale->currency) != candidates.end())
        expected = c.locale->currency;
    // Forms of another currency alone: a field of that currency, which the case was not made as.
    if (foreign && !expected.empty() && expected != code)
        return out;
    // A shared form the locale gives to another currency: read with its decimals and groups.
    if (!expected.empty() && expected != code)
        return out;

    // From here on expected is either empty or the case's own currency, the one the verdict was
    // made for.
    std::string name = c.locale_name();
    auto at = locales_.find(name);
    if (at == locales_.end())
        at = locales_.emplace(name, runtime_.locale(name)).first;
    monrd::AnyOptions options;
    options.read = {c.mode, c.bank_markers};
    monrd::CurrencyReading r = runtime_.read_any(c.text(), c.mode == Mode::automatic ? nullptr : &at->second, options);
    out.reading = r.reading;
    currency = r.currency;
    // With no form and no number due, the kind of missing value is checked as in check. With a
    // form, the next step accepts any missing value.
    if (!any_form && verdict.expect == Expect::no_number) {
        out.kind = r.reading.has_value() ? Outcome::Kind::wrong_value
                   : r.reading.missing == monrd::Missing::no_number ? Outcome::Kind::agrees
                                                                    : Outcome::Kind::not_refused;
        return out;
    }
    if (!r.reading.has_value()) {
        out.kind = expected.empty() || verdict.expect != Expect::value ? Outcome::Kind::agrees
                                                                       : Outcome::Kind::amount_refused;
        return out;
    }
    // A value stands only if a currency could be chosen, a value was due and the currency read is
    // the chosen one.
    if (expected.empty() || verdict.expect != Expect::value || r.currency != expected) {
        out.kind = Outcome::Kind::wrong_value;
        return out;
    }
    out.expected = strtod_l(verdict.amount.c_str(), nullptr, c_locale_);
    out.kind = r.reading.value == out.expected ? Outcome::Kind::agrees : Outcome::Kind::wrong_value;
    return out;
}

std::string visible(std::string_view text)
{
    std::string out;
    for (char32_t c : code_points(text)) {
        if (c != U' ' && (is_blank(c) || is_mark(c) || c < 0x20)) {
            // The longest code point, <U+10FFFF>, takes ten characters and the terminator.
            char hex[16];
            std::snprintf(hex, sizeof hex, "<U+%04X>", static_cast<unsigned>(c));
            out += hex;
        } else {
            out += utf8(c);
        }
    }
    return out;
}

namespace {

std::string reading_text(const monrd::Reading &r)
{
    switch (r.missing) {
    case monrd::Missing::none: {
        char value[64];
        // Seventeen significant digits tell any two doubles apart, so a reading wrong in its last
        // bit shows as different.
        std::snprintf(value, sizeof value, "%.17g", r.value);
        return value;
    }
    case monrd::Missing::empty: return "missing (empty)";
    case monrd::Missing::no_number: return "missing (no number)";
    case monrd::Missing::refused: return "refused";
    }
    return "?";
}

}  // namespace

std::string describe(const AmountCase &c, const Verdict &verdict, const Outcome &outcome)
{
    std::string text = c.text();
    std::string out = std::string(c.mode == monrd::Mode::automatic ? "automatic" : "lenient") + " " + c.format +
                      " in " + c.locale_name() + (c.bank_markers ? ", bank markers" : "") + ": «" +
                      visible(text) + "»\n  bytes:";
    // Taken as unsigned char, since a negative char would widen to an int that prints as more than
    // two hex digits.
    for (unsigned char b : text) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", b);
        out += hex;
    }
    out += "\n  pieces:";
    for (const Piece &p : c.pieces)
        out += std::string(" [") + piece_kind_name(p.kind) + " «" + visible(p.text) + "»]";
    if (!c.faults.empty()) {
        out += "\n  faults put in:";
        for (Fault f : c.faults)
            out += std::string(" ") + fault_name(f) + ";";
    }
    if (!c.features.empty()) {
        out += "\n  made with:";
        for (const char *f : c.features)
            out += std::string(" ") + f + ";";
    }
    out += "\n  reference: ";
    out += verdict.expect == Expect::value ? verdict.amount : expect_name(verdict.expect);
    if (!verdict.why.empty())
        out += " (" + verdict.why + ")";
    // An unsure outcome has nothing to show as read, so a caller without a reading can pass a
    // default Outcome.
    if (outcome.kind != Outcome::Kind::unsure)
        out += "\n  read: " + reading_text(outcome.reading) + " — " + outcome_name(outcome.kind);
    return out;
}

}  // namespace monrd::property
