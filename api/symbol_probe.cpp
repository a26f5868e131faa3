// Probe reads for the stripped symbol. The probe locale has no separator and no signs, so the
// only rewrite a byte can meet is the decimal point's: the one chosen becomes ".", which nothing
// after it deletes. A byte of the candidate that the symbol step left in the field therefore
// reaches the numeric reader when it is the probe's decimal point.
#include "api/symbol_probe.h"

#include <algorithm>
#include <cstring>

#include "api/trace.h"
#include "contract/ifmcall.h"

namespace monrd::detail {
namespace {

// The field a read looks at is at most this long; the probe adds two digits around the candidate.
constexpr std::size_t kMaxProbeField = 32;

// Two digits that do not occur in text, or false when text holds nine of the ten.
bool marker_digits(std::string_view text, char &first, char &second)
{
    std::string free;
    for (char digit = '0'; digit <= '9'; ++digit)
        if (text.find(digit) == std::string_view::npos)
            free += digit;
    if (free.size() < 2)
        return false;
    first = free[0];
    second = free[1];
    return true;
}

// What the numeric reader is first given when routine reads field in the probe locale whose
// decimal point is point; false when the reader is not called.
bool probe_read(input_format_fn routine, std::uint64_t locale, std::string_view field,
                unsigned char point, std::string_view &given, Probe &probe)
{
    probe = Probe(point);
    double result = 0;
    ifmcall record{};
    record.w = static_cast<std::int32_t>(field.size());
    record.d = 0;
    record.text = field.data();
    record.textlen = static_cast<std::int32_t>(field.size());
    record.result = &result;
    record.locale = locale;
    {
        ProbeScope scope(probe);
        routine(&record);
    }
    if (probe.reader_calls == 0)
        return false;
    given = std::string_view(probe.first_text, probe.first_length);
    return true;
}

}  // namespace

bool strips_exactly(input_format_fn routine, std::uint64_t locale, std::string_view candidate)
{
    if (candidate.empty() || candidate.size() + 2 > kMaxProbeField ||
        candidate.find('\0') != std::string_view::npos)
        return false;
    char first, second;
    if (!marker_digits(candidate, first, second))
        return false;

    char field[kMaxProbeField];
    field[0] = first;
    std::memcpy(field + 1, candidate.data(), candidate.size());
    field[candidate.size() + 1] = second;
    std::string_view text(field, candidate.size() + 2);
    const char digits[2] = {first, second};

    bool seen[256] = {};
    Probe probe('.');
    for (char ch : candidate) {
        auto byte = static_cast<unsigned char>(ch);
        if (seen[byte])
            continue;
        seen[byte] = true;
        std::string_view given;
        if (!probe_read(routine, locale, text, byte, given, probe) ||
            given != std::string_view(digits, 2))
            return false;
    }
    return true;
}

std::optional<std::string> learn_symbol(input_format_fn routine, std::uint64_t locale,
                                        std::vector<std::string> candidates)
{
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const std::string &a, const std::string &b) { return a.size() < b.size(); });
    std::vector<std::string_view> tried;
    for (const std::string &candidate : candidates) {
        if (std::find(tried.begin(), tried.end(), candidate) != tried.end())
            continue;
        tried.push_back(candidate);
        if (strips_exactly(routine, locale, candidate))
            return candidate;
    }
    return std::nullopt;
}

std::vector<std::string> symbol_candidates(std::string_view field, std::string_view transcoded,
                                           std::string_view currency)
{
    std::vector<std::string> candidates;
    if (!currency.empty())
        candidates.emplace_back(currency);
    if (!transcoded.empty())
        candidates.emplace_back(transcoded);
    for (std::size_t start = 0; start < field.size(); ++start)
        for (std::size_t length = 1; start + length <= field.size(); ++length)
            candidates.emplace_back(field.substr(start, length));
    return candidates;
}

}  // namespace monrd::detail
