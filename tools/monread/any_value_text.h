// A reading of any currency as monread writes it: the value as value_text.h writes one (with
// --output fixed at the minor units of the currency the field was read in), and its currency.
#pragma once

#include <map>
#include <string>

#include "monrd/monrd.h"
#include "value_text.h"

namespace monread {

class AnyValueText {
public:
    AnyValueText(const monrd::Runtime &runtime, ValueStyle style) : runtime_(runtime), style_(style) {}

    // Writes the value at out (kNumberRoom bytes) and returns the end; null when the reading
    // has none to write (missing, refused, or not exact at the minor units with --output fixed).
    char *write(const monrd::CurrencyReading &r, char *out)
    {
        if (!r.reading.has_value() || r.input_format.empty())
            return nullptr;
        const monrd::InputFormat &format = format_of(r.input_format);
        monrd::Reading written = written_reading(format, r.reading, style_);
        if (!written.has_value())
            return nullptr;
        return write_value(format, written, style_, out);
    }

private:
    // Opened once per name: a column holds a few currencies.
    const monrd::InputFormat &format_of(const std::string &name)
    {
        auto it = formats_.find(name);
        if (it == formats_.end())
            it = formats_.emplace(name, runtime_.input_format(name)).first;
        return it->second;
    }

    const monrd::Runtime &runtime_;
    ValueStyle style_;
    std::map<std::string, monrd::InputFormat> formats_;
};

}  // namespace monread
