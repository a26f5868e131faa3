// An input format as a name gave it: its width and decimals, and a reading in its currency's
// minor units.
#include <cmath>

#include "api/catalogue.h"
#include "api/read_modes/currency_facts.h"
#include "monrd/monrd.h"

namespace monrd {
inline namespace MONRD_ABI_NAMESPACE {

using namespace detail;

const FormatInfo &InputFormat::info() const noexcept { return entry_->info; }

std::string InputFormat::name() const
{
    std::string name = entry_->info.name;
    if (has_width())
        name += std::to_string(width_) + ".";
    if (decimals_given_) {
        if (!has_width())
            name += '.';
        name += std::to_string(decimals_);
    }
    return name;
}

std::size_t InputFormat::bytes_read(std::size_t field_size) const noexcept
{
    std::size_t limit = has_width() ? static_cast<std::size_t>(width_)
                                    : static_cast<std::size_t>(entry_->info.max_width);
    return field_size < limit ? field_size : limit;
}

namespace {

struct MinorUnits {
    std::int64_t units = 0;
    const char *refusal = nullptr;
};

// A strict read's double at minor digits: the integer it rounds from, where it is small enough
// that no two amounts at those digits share a double and scaling back cannot round to the
// neighbour (2^50 units leaves half a unit of margin at three digits).
bool units_of_double(double value, int minor, std::int64_t &units)
{
    double scale = 1;
    for (int i = 0; i < minor; ++i)
        scale *= 10;
    double scaled = std::nearbyint(value * scale);
    if (!(std::fabs(scaled) <= 1125899906842624.0))
        return false;
    units = static_cast<std::int64_t>(scaled);
    return static_cast<double>(units) / scale == value;
}

MinorUnits minor_units_of(const Reading &reading, int minor)
{
    if (!reading.has_value())
        return {0, "the reading has no value"};
    std::int64_t digits = reading.digits;
    int places = reading.places;
    if (places < 0) {
        if (!units_of_double(reading.value, minor, digits))
            return {0, "the value is not exact at the currency's minor units, or too large to be sure of"};
        return {digits, nullptr};
    }
    for (; places > minor; --places) {
        if (digits % 10 != 0)
            return {0, "the amount has more decimals than the currency's minor units"};
        digits /= 10;
    }
    for (; places < minor; ++places)
        if (__builtin_mul_overflow(digits, 10, &digits))
            return {0, "the amount in minor units does not fit in 63 bits"};
    return {digits, nullptr};
}

}  // namespace

int InputFormat::minor_unit_digits() const noexcept
{
    return entry_->facts != nullptr ? entry_->facts->minor_units : 2;
}

std::optional<std::int64_t> InputFormat::minor_units(const Reading &reading) const noexcept
{
    MinorUnits m = minor_units_of(reading, minor_unit_digits());
    if (m.refusal != nullptr)
        return std::nullopt;
    return m.units;
}

const char *InputFormat::minor_units_refusal(const Reading &reading) const noexcept
{
    return minor_units_of(reading, minor_unit_digits()).refusal;
}

}  // namespace MONRD_ABI_NAMESPACE
}  // namespace monrd
