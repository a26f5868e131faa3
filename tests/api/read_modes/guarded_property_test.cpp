// The guarded-read property on a fixed sample: seeded cases per mode from the piece generator
// (amount_pieces.h), each held against the reference (amount_reference.h). fuzz/
// guarded_property_fuzz runs the same property on fuzzer inputs without end.
//
// On a failure the first failing case is shown whole (text, bytes, pieces, verdict, what was
// read), then every failing kind once with its count: the cases that fail for one cause come
// together. Every piece kind and every fault must occur in the sample of each mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "amount_facts.h"
#include "amount_pieces.h"
#include "amount_reference.h"
#include "guarded_property.h"
#include "monrd/monrd.h"

namespace {

using namespace monrd::property;
using monrd::Mode;

constexpr unsigned kCasesPerMode = 6000;  // MONRD_PROPERTY_CASES asks for another number
// Case i is made from kFirstSeed + i in both modes, so asking for more cases lengthens the same
// sample and keeps its beginning. Another first seed changes every case, and with it which piece
// kinds and faults occur.
constexpr std::uint64_t kFirstSeed = 20260315;

unsigned cases_per_mode()
{
    // strtoul gives 0 for text that is no number, so an unset variable, "abc" and "0" all lead to
    // kCasesPerMode.
    const char *asked = std::getenv("MONRD_PROPERTY_CASES");
    unsigned long n = asked != nullptr ? std::strtoul(asked, nullptr, 10) : 0;
    return n != 0 ? static_cast<unsigned>(n) : kCasesPerMode;
}

monrd::Runtime &runtime()
{
    // Made at the first call and shared by the tests of both modes. Being static, it outlives the
    // readers that hold a reference to it.
    static monrd::Runtime r;
    return r;
}

const Facts &test_facts() { return load_facts(MONRD_PROPERTY_LOCALE_DIR, MONRD_PROPERTY_CURRENCY_LOCALES); }

// Failing cases, by what failed and what the reference said of them.
struct FailureGroup {
    unsigned count = 0;
    // The description and seed of the first case counted in the group. Later cases only raise the
    // count.
    std::string first;
};

// Makes the text under which failing cases are counted together. Whatever is added to the key
// splits the groups further, so it holds only what may point to a cause.
std::string group_key(const AmountCase &c, const Verdict &v, const Outcome &o)
{
    std::string key = outcome_name(o.kind);
    // The reason for the refusal stands for the cause here. Locale and features are left out, so
    // cases that differ only in them fall into one group.
    if (v.expect == Expect::refused)
        return key + " — refused for: " + v.why;
    key += std::string(" — ") + expect_name(v.expect);
    // The locale is named only where an amount was not read. The null check comes first because a
    // case may have no locale.
    if (c.locale != nullptr && o.kind == Outcome::Kind::amount_refused)
        key += " in " + c.locale->name;
    for (const char *f : c.features)
        key += std::string(", ") + f;
    return key;
}

// Makes, judges and reads each case in one pass, keeping counts and the first failure of each
// reader. The expectations come after the loop and the printed summary, so a failing case neither
// stops the sample nor hides the counts.
void run_sample(Mode mode)
{
    const Facts &facts = test_facts();
    PropertyReader reader(runtime());
    std::map<Expect, unsigned> verdicts;
    std::map<Outcome::Kind, unsigned> outcomes;
    std::map<std::string, FailureGroup> failures;
    std::map<std::string, unsigned> unsure;  // why the reference left cases unchecked
    std::string first_failure;
    // The same cases read with read_any, which may refuse but never give another value or currency.
    std::map<Outcome::Kind, unsigned> any_outcomes;
    std::string first_any_failure;
    // Indexed by the enumerators' values, so the piece kinds must run from 0 to kPieceKinds - 1
    // without gaps, and the faults likewise up to kFaults - 1.
    bool pieces_seen[kPieceKinds] = {};
    bool faults_seen[kFaults] = {};

    const unsigned cases = cases_per_mode();
    for (unsigned i = 0; i < cases; ++i) {
        std::uint64_t seed = kFirstSeed + i;
        // A fresh stream for each case, so the seed printed with a failure is enough to make that
        // case again without the ones before it.
        Choices choices(seed);
        AmountCase c = generate(choices, facts, mode);
        Verdict v = judge(c, facts);
        Outcome o = reader.check(c, v);
        ++verdicts[v.expect];
        if (v.expect == Expect::unsure)
            ++unsure[v.why];
        ++outcomes[o.kind];
        std::string any_currency;
        // Done before check's outcome is looked at, so read_any is also tried on the cases that
        // check fails.
        Outcome a = reader.check_any(c, v, any_currency);
        ++any_outcomes[a.kind];
        // Only a wrong value or currency is kept as a failure of read_any. Its refusals are
        // counted and nothing more.
        if (a.kind == Outcome::Kind::wrong_value && first_any_failure.empty())
            first_any_failure = describe(c, v, a) + "\n  read_any's currency: " + any_currency +
                                "\n  seed: " + std::to_string(seed);
        for (const Piece &p : c.pieces)
            pieces_seen[static_cast<std::size_t>(p.kind)] = true;
        for (Fault f : c.faults)
            faults_seen[static_cast<std::size_t>(f)] = true;
        // The counts and the seen flags are set above this line, so cases that agree or are unsure
        // still count towards them.
        if (o.kind == Outcome::Kind::agrees || o.kind == Outcome::Kind::unsure)
            continue;
        std::string shown = describe(c, v, o) + "\n  seed: " + std::to_string(seed);
        if (first_failure.empty())
            first_failure = shown;
        // The lookup makes an empty group for a new key, and the count is 0 only then, so the text
        // of the first case is the one kept.
        FailureGroup &g = failures[group_key(c, v, o)];
        if (g.count++ == 0)
            g.first = shown;
    }

    // Looking up a verdict that never occurred adds it with the count 0, so every number can be
    // printed without a check. The same goes for the outcomes below.
    std::printf("%s: %u cases; the reference: %u values, %u refused, %u no number, %u unsure\n",
                mode == Mode::automatic ? "automatic" : "lenient", cases, verdicts[Expect::value],
                verdicts[Expect::refused], verdicts[Expect::no_number], verdicts[Expect::unsure]);
    std::printf("  read: %u agree, %u wrong values, %u amounts not read, %u not refused\n",
                outcomes[Outcome::Kind::agrees], outcomes[Outcome::Kind::wrong_value],
                outcomes[Outcome::Kind::amount_refused], outcomes[Outcome::Kind::not_refused]);
    // read_any may give another missing value than the reference, so not_refused is added to the
    // cases that agree.
    std::printf("  read_any: %u agree, %u refused where the reference reads, %u wrong values or "
                "currencies, %u not checked\n",
                any_outcomes[Outcome::Kind::agrees] + any_outcomes[Outcome::Kind::not_refused],
                any_outcomes[Outcome::Kind::amount_refused], any_outcomes[Outcome::Kind::wrong_value],
                any_outcomes[Outcome::Kind::unsure]);
    for (const auto &[why, count] : unsure)
        std::printf("  %5u unsure: %s\n", count, why.c_str());
    // MONRD_PROPERTY_SHOW=all shows the first case of every kind whole, not its first line.
    const char *show = std::getenv("MONRD_PROPERTY_SHOW");
    // Otherwise each group shows its first case up to the first line break, which describe puts
    // after the text. A line break within the text is written by visible as <U+000A>, so the cut
    // cannot fall inside it.
    bool whole = show != nullptr && std::string(show) == "all";
    for (const auto &[key, g] : failures)
        std::printf("  %5u × %s\n        %s\n", g.count, key.c_str(),
                    whole ? g.first.c_str() : g.first.substr(0, g.first.find('\n')).c_str());

    // A kind the generator no longer makes would otherwise go untested unnoticed. A small
    // MONRD_PROPERTY_CASES can fail here too, with every reading right, because a short sample may
    // lack a rare kind.
    for (std::size_t k = 0; k < kPieceKinds; ++k)
        EXPECT_TRUE(pieces_seen[k]) << "the sample has no " << piece_kind_name(static_cast<PieceKind>(k)) << " piece";
    for (std::size_t k = 0; k < kFaults; ++k) {
        auto f = static_cast<Fault>(k);
        EXPECT_TRUE(faults_seen[k]) << "the sample has no case with " << fault_name(f);
    }
    EXPECT_TRUE(first_any_failure.empty()) << "read_any gave a value or currency the reference does not:\n"
                                           << first_any_failure;
    // check_any leaves a case unsure or lets a refusal pass without a failure, so an empty
    // first_any_failure alone proves little. Of 6000 cases more than 1500 must agree; refusals of
    // a due amount and unchecked cases do not count.
    EXPECT_GT(any_outcomes[Outcome::Kind::agrees], cases / 4) << "read_any was checked on too few cases";
    EXPECT_TRUE(first_failure.empty()) << failures.size() << " kinds of failure; the first failing case:\n"
                                       << first_failure;
}

TEST(GuardedProperty, LenientReads) { run_sample(Mode::lenient); }

TEST(GuardedProperty, AutomaticReads) { run_sample(Mode::automatic); }

// A seeded case's recorded bytes, after the mode's byte, make the byte-driven stream (the fuzz
// target's) build the very same case: the seed corpus and a failure's bytes depend on it.
TEST(GuardedProperty, RecordedBytesReplayTheCase)
{
    const Facts &facts = test_facts();
    for (Mode mode : {Mode::lenient, Mode::automatic}) {
        for (std::uint64_t seed = 1; seed <= 300; ++seed) {
            Choices seeded(seed);
            AmountCase c = generate(seeded, facts, mode);
            // The seeded call is handed its mode, so the recorded bytes do not contain it. The
            // replaying call is given none and takes it from the stream, which is why this byte
            // has to come before the others.
            std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(mode == Mode::automatic ? 1 : 0)};
            bytes.insert(bytes.end(), seeded.replay().begin(), seeded.replay().end());
            // The span does not own the bytes, so the vector must stay alive and unchanged while
            // the case is made from it.
            Choices replay(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
            AmountCase r = generate(replay, facts);
            ASSERT_EQ(r.mode, c.mode) << seed;
            ASSERT_EQ(r.format, c.format) << seed;
            ASSERT_EQ(r.locale_name(), c.locale_name()) << seed;
            ASSERT_EQ(r.text(), c.text()) << seed;
            // The same text can be cut into different pieces, so the verdicts are compared as well
            // as the texts.
            ASSERT_EQ(judge(r, facts).expect, judge(c, facts).expect) << seed;
        }
    }
}

// The reference on its own, on the grammar's own examples (docs/read-modes.md): a case written
// by hand as pieces (one number), and what the reference must make of it.
struct HandCase {
    Mode mode;
    const char *currency;
    const char *locale;  // lenient cases
    std::vector<std::pair<PieceKind, std::string>> pieces;
    // Compared as text and not as a number: "1234.50" and "1234.5" are different answers.
    const char *expected;  // a plain decimal, or "refused", "unsure", "no number"
    // Has to be set by hand along with a sign piece, because hand_made copies it and does not look
    // at the signs.
    bool negative = false;
    Shape shape = Shape::number;
};

// Builds the list of pieces and, beside it, the number's digit runs and the joiners between them.
// For "1.234,50" the runs are "1", "234" and "50" and the joiners "." and ",".
AmountCase hand_made(const Facts &facts, const HandCase &h)
{
    AmountCase c;
    c.mode = h.mode;
    c.currency = &facts.currency(h.currency);
    // A name that the loaded facts do not hold raises no error here; c.locale is then simply not
    // set.
    for (const LocaleFacts &l : facts.locales)
        if (h.locale != nullptr && l.name == h.locale)
            c.locale = &l;
    c.format = std::string("NLMNL") + h.currency;
    c.shape = h.shape;
    c.negative = h.negative;
    NumberPieces &n = c.number;
    bool started = false;
    for (const auto &[kind, text] : h.pieces) {
        Piece p{kind, text};
        bool in_number = kind == PieceKind::digits || kind == PieceKind::separator || kind == PieceKind::point ||
                         kind == PieceKind::dash;
        // The first piece of the number opens a run even if it is not digits. For "$.99" the point
        // finds an empty run before it, and the runs end as "" and "99", which says that no whole
        // digits were written.
        if (in_number && !started) {
            p.number_start = started = true;
            n.runs.push_back("");
        }
        if (kind == PieceKind::digits)
            n.runs.back() += text;
        else if (kind == PieceKind::separator || kind == PieceKind::point) {
            // Each joiner opens a new run, so until the tail is taken off there is one run more
            // than there are joiners.
            n.joiners.push_back(text);
            n.runs.push_back("");
        } else if (kind == PieceKind::dash) {
            n.dash = text;
        }
        c.pieces.push_back(p);
    }
    // A point written last: a dash after it, or nothing.
    if (!n.joiners.empty() && n.runs.back().empty()) {
        n.tail = n.dash.empty() ? Tail::nothing : Tail::dash;
        n.tail_joiner = n.joiners.back();
        n.joiners.pop_back();
        n.runs.pop_back();
    }
    return c;
}

TEST(GuardedProperty, ReferenceReadsTheGrammarsExamples)
{
    using K = PieceKind;
    const Facts &facts = test_facts();
    const Mode L = Mode::lenient, A = Mode::automatic;
    // A null locale goes with the automatic rows. Amounts keep the decimals as written, so
    // "1234567.00" keeps its zeros and "12,–" gives "12". The verdict of the "Rs" row depends on
    // the loaded facts: if "Rs." is among the rupee's forms, the dot may belong to the form and
    // the row expects unsure, otherwise refused.
    const std::vector<HandCase> cases = {
        {L, "USD", "en_US.UTF-8", {{K::form, "US$"}, {K::digits, "1"}, {K::separator, ","}, {K::digits, "234"},
                                   {K::point, "."}, {K::digits, "56"}}, "1234.56"},
        {L, "EUR", "de_DE.UTF-8", {{K::digits, "1"}, {K::separator, "."}, {K::digits, "234"}, {K::point, ","},
                                   {K::digits, "50"}, {K::blank, " "}, {K::form, "\u20AC"}}, "1234.50"},
        {L, "EUR", "de_DE.UTF-8", {{K::sign, "-"}, {K::form, "\u20AC"}, {K::digits, "5"}}, "-5", true},
        {L, "USD", "en_US.UTF-8", {{K::form, "$"}, {K::point, "."}, {K::digits, "99"}}, "0.99"},
        {L, "EUR", "de_DE.UTF-8", {{K::sign, "-"}, {K::point, ","}, {K::digits, "50"}, {K::blank, " "},
                                   {K::form, "\u20AC"}}, "-0.50", true},
        // A dot after a form that ends in a letter may be the abbreviation's.
        {L, "PLN", "de_DE.UTF-8", {{K::form, "z\u0142"}, {K::point, ","}, {K::digits, "45"}}, "refused"},
        {L, "INR", "en_IN.UTF-8", {{K::form, "Rs"}, {K::point, "."}, {K::digits, "45"}},
         std::find(facts.currency("INR").forms.begin(), facts.currency("INR").forms.end(), "Rs.") ==
                 facts.currency("INR").forms.end() ? "refused" : "unsure"},
        // de_AT groups with a blank, so "." groups too.
        {L, "EUR", "de_AT.UTF-8", {{K::digits, "1"}, {K::separator, "."}, {K::digits, "234"}, {K::point, ","},
                                   {K::digits, "56"}}, "1234.56"},
        {L, "EUR", "de_AT.UTF-8", {{K::digits, "1"}, {K::separator, " "}, {K::digits, "234"}, {K::point, ","},
                                   {K::digits, "56"}}, "1234.56"},
        {L, "EUR", "en_US.UTF-8", {{K::digits, "1"}, {K::separator, ","}, {K::digits, "5"}}, "refused"},
        {L, "AED", "de_DE.UTF-8", {{K::digits, "1"}, {K::point, ","}, {K::digits, "234"}}, "refused"},
        {L, "AED", "ar_AE.UTF-8", {{K::digits, "1"}, {K::point, "."}, {K::digits, "234"}}, "1.234"},
        {L, "INR", "en_IN.UTF-8", {{K::digits, "12"}, {K::separator, ","}, {K::digits, "34"}, {K::separator, ","},
                                   {K::digits, "567"}, {K::point, "."}, {K::digits, "00"}}, "1234567.00"},
        {L, "INR", "en_IN.UTF-8", {{K::digits, "1"}, {K::separator, ","}, {K::digits, "234"}, {K::separator, ","},
                                   {K::digits, "567"}}, "1234567"},
        {L, "EUR", "de_DE.UTF-8", {{K::digits, "12"}, {K::point, ","}, {K::dash, "\u2013"}, {K::blank, " "},
                                   {K::form, "\u20AC"}}, "12"},
        {L, "EUR", "de_DE.UTF-8", {{K::digits, "12"}, {K::point, ","}}, "refused"},
        {L, "EUR", "de_DE.UTF-8", {{K::digits, "0"}, {K::separator, "."}, {K::digits, "110"}}, "refused"},
        {L, "EUR", "en_US.UTF-8", {{K::digits, "1"}, {K::separator, ","}, {K::digits, "234"}, {K::separator, " "},
                                   {K::digits, "567"}}, "refused"},
        {L, "USD", "en_US.UTF-8", {{K::form, "$"}, {K::blank, " "}, {K::sign, "-"}}, "0", false, Shape::accounting_zero},
        {L, "USD", "en_US.UTF-8", {{K::blank, " "}, {K::blank, "\u00A0"}}, "no number", false, Shape::blanks_only},
        {A, "EUR", nullptr, {{K::digits, "1"}, {K::separator, ","}, {K::digits, "789"}, {K::blank, " "},
                             {K::form, "\u20AC"}}, "refused"},
        {A, "AED", nullptr, {{K::form, "\u062F.\u0625."}, {K::blank, " "}, {K::digits, "1"}, {K::separator, "."},
                             {K::digits, "500"}}, "refused"},
        {A, "JPY", nullptr, {{K::form, "\u00A5"}, {K::digits, "1"}, {K::separator, "."}, {K::digits, "252"}}, "1252"},
        {A, "INR", nullptr, {{K::form, "\u20B9"}, {K::digits, "12"}, {K::separator, ","}, {K::digits, "34"},
                             {K::separator, ","}, {K::digits, "567"}, {K::point, "."}, {K::digits, "00"}}, "1234567.00"},
        {A, "EUR", nullptr, {{K::digits, "0"}, {K::point, "."}, {K::digits, "110"}, {K::blank, " "},
                             {K::form, "\u20AC"}}, "refused"},
        {A, "EUR", nullptr, {{K::digits, "256"}, {K::separator, "."}, {K::digits, "216"}, {K::point, ","},
                             {K::digits, "39"}, {K::blank, " "}, {K::form, "\u20AC"}}, "256216.39"},
        {A, "EUR", nullptr, {{K::digits, "1"}, {K::point, ","}, {K::digits, "5"}}, "1.5"},
        {A, "EUR", nullptr, {{K::digits, "1"}, {K::separator, "."}, {K::digits, "234"}, {K::separator, "."},
                             {K::digits, "567"}, {K::point, "."}, {K::digits, "89"}}, "refused"},
        {A, "USD", nullptr, {{K::form, "$"}, {K::digits, "1"}, {K::separator, ","}, {K::digits, "234"}, {K::point, "."},
                             {K::digits, "56"}, {K::blank, " "}, {K::form, "USD"}}, "1234.56"},
        // Three decimals for AED: some glibc locale gives them, the ISO minor units do not.
        {A, "AED", nullptr, {{K::digits, "1"}, {K::separator, " "}, {K::digits, "234"}, {K::point, "."},
                             {K::digits, "567"}}, "unsure"},
        // «kr» + «.5» is «kr.» + «5»: the pieces do not say what the text says.
        {L, "SEK", "sv_SE.UTF-8", {{K::form, "kr"}, {K::point, "."}, {K::digits, "5"}}, "unsure"},
    };
    for (const HandCase &h : cases) {
        AmountCase c = hand_made(facts, h);
        Verdict v = judge(c, facts);
        // Amounts and the other verdicts go into one string, so the words in the table must be
        // exactly those of expect_name.
        std::string got = v.expect == Expect::value ? v.amount : expect_name(v.expect);
        // Nothing is read in this test. The default Outcome is unsure, so describe leaves out its
        // line about the reading.
        EXPECT_EQ(got, h.expected) << describe(c, v, Outcome{});
    }
}

}  // namespace
