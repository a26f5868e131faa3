/*
 * Turns an Explanation, the record of one read, into an ordered list of steps, and holds the
 * helpers that show bytes and numbers as text. explanation_steps walks the record in the order of
 * the read and writes through Steps, which appends a step and then fills in its content and
 * status. The path forks on the mode: a guarded read reports its prepared text, a strict one what
 * became of the currency symbol.
 */
#include "service/explanation_steps.h"

#include <charconv>
#include <cmath>

#include "service/read_settings.h"

namespace monrd::service {
namespace {

// Keeps steps in call order. last and with_status complete the newest step, so they need an add
// before them.
class Steps {
public:
    void bytes(std::string_view stage, std::string item, std::string_view content)
    {
        add(stage, std::move(item)).has_content = true;
        last().content = std::string(content);
        last().content_is_bytes = true;
    }
    void bytes(std::string_view stage, std::string item, std::string_view content, int status)
    {
        bytes(stage, std::move(item), content);
        with_status(status);
    }
    void note(std::string_view stage, std::string item) { add(stage, std::move(item)); }
    void note(std::string_view stage, std::string item, int status)
    {
        add(stage, std::move(item));
        with_status(status);
    }
    void text(std::string_view stage, std::string item, std::string content, int status)
    {
        add(stage, std::move(item));
        last().has_content = true;
        last().content = std::move(content);
        with_status(status);
    }
    // Moves the list out and leaves the builder empty, so it is called once, at the end.
    std::vector<ExplanationStep> done() { return std::move(steps_); }

private:
    ExplanationStep &add(std::string_view stage, std::string item)
    {
        ExplanationStep &step = steps_.emplace_back();
        step.stage = stage;
        step.item = std::move(item);
        return step;
    }
    ExplanationStep &last() { return steps_.back(); }
    void with_status(int status)
    {
        last().has_status = true;
        last().status = status;
    }
    std::vector<ExplanationStep> steps_;
};

std::string code_point_text(std::uint16_t code_point)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "U+";
    // Four hex digits from the top: 0x20AC gives 2, 0, A, C and so "U+20AC".
    for (int shift = 12; shift >= 0; shift -= 4)
        text += digits[(code_point >> shift) & 0xF];
    return text;
}

std::string size_text(std::size_t size) { return std::to_string(size) + (size == 1 ? " byte" : " bytes"); }

}  // namespace

std::string hex_bytes(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        // As a signed char, a byte from 0x80 up would shift to a negative index; unsigned, 0xE2
        // gives 14 and 2.
        auto c = static_cast<unsigned char>(ch);
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string shortest_text(double value)
{
    // to_chars ignores the locale, so the point is always ".", and writes no NUL, hence the string
    // made from both ends. The shortest form of a double fits easily in 64 characters.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}

bool is_utf8(std::string_view text) noexcept
{
    auto *p = reinterpret_cast<const unsigned char *>(text.data());
    auto *end = p + text.size();
    while (p < end) {
        unsigned char c = *p++;
        // The lead byte's top bits give the number of continuation bytes, 2 for 0xE2; a byte from
        // 0x80 to 0xBF cannot lead and gives -1.
        int follow = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // A sequence cut short by the end fails here, so the loop below can read without checking
        // for it. 0xC0 and 0xC1 could only start overlong forms.
        if (follow < 0 || end - p < follow || c == 0xC0 || c == 0xC1 || c > 0xF4)
            return false;
        // The first continuation byte also rules out overlong forms, surrogates and code
        // points beyond U+10FFFF.
        unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        // ED A0 80, the surrogate U+D800, fails at k 0 because A0 is above 9F; E2 82 AC passes.
        for (int k = 0; k < follow; ++k, ++p)
            if (*p < (k == 0 ? low : 0x80) || *p > (k == 0 ? high : 0xBF))
                return false;
    }
    return true;
}

std::vector<ExplanationStep> explanation_steps(const Explanation &e, const InputFormat &format,
                                               const Locale &locale, std::string_view encoding)
{
    Steps s;
    std::string field_item = size_text(e.field_size);
    // With 200 bytes kept of a field of 5000 the item reads "the first 200 of 5000 bytes (the
    // field is cut)".
    if (e.field_size > e.field.size())
        field_item = "the first " + std::to_string(e.field.size()) + " of " + field_item + " (the field is cut)";
    s.bytes("field", field_item, e.field);
    s.note("input format", format.name() + " (w " + std::to_string(e.w) + ", d " + std::to_string(e.d) +
                               "), locale " + locale.name() + ", encoding " + std::string(encoding));

    if (e.mode != Mode::strict) {
        s.note("mode", std::string(mode_name(e.mode)) +
                           (e.mode == Mode::automatic ? ": point and grouping from the text itself"
                                                      : ": the text prepared in the locale's conventions"));
        if (e.guard_reason.empty())
            s.bytes("prepared", "the text read", e.prepared);
        else
            s.note("prepared", "refused: " + e.guard_reason);
    }

    for (const auto &c : e.conventions) {
        std::string item = std::to_string(c.item) + " " + std::string(c.member);
        if (c.status == 0)
            s.bytes("convention", item, c.text, c.status);
        else
            s.note("convention", item + ": not found", c.status);
    }

    for (const auto &call : e.transcoder_calls) {
        std::string item = "asked for " + code_point_text(call.code_point);
        if (call.status == 0)
            s.bytes("transcoder", item, call.bytes, call.status);
        else
            s.note("transcoder", item + ": no bytes in " + std::string(encoding), call.status);
    }

    // A prepared read removed every form of the symbol before the input format saw the text.
    if (e.mode == Mode::strict) {
        // Status 1 is tested first, so that an empty field is reported as unread and not as one
        // without a symbol.
        if (e.status == 1)
            s.note("symbol", "none stripped (an empty field is not read)");
        else if (!e.symbol_known)
            s.note("symbol", "none found in the field");
        else
            s.bytes("symbol", e.symbol_stripped ? "stripped" : "not in the field", e.symbol);
    }

    if (e.numeric_calls.empty())
        s.note("numeric reader", e.status == 1 ? "not called (empty field)" : "not called (nothing left to read)");
    for (const auto &call : e.numeric_calls) {
        std::string item = "w " + std::to_string(call.w) + ", d " + std::to_string(call.d);
        // A missing value is stored as a NaN, which shortest_text would show as "nan".
        if (call.status == 0)
            item += std::isnan(call.stored) ? ", stored a missing value" : ", stored " + shortest_text(call.stored);
        s.bytes("numeric reader", item, call.text, call.status);
    }

    // Only a number has content, and it is text made here, not bytes of the read.
    switch (e.reading.missing) {
    case Missing::none: s.text("result", "a number", shortest_text(e.reading.value), e.status); break;
    case Missing::empty: s.note("result", "missing (an empty field)", e.status); break;
    case Missing::no_number: s.note("result", "missing (no number in the field)", e.status); break;
    case Missing::refused: s.note("result", "refused (" + e.guard_reason + ")", e.status); break;
    }
    return s.done();
}

}  // namespace monrd::service
