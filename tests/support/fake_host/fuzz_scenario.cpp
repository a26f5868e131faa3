/*
 * Decodes a fuzz input into one read: the fixed bytes come off the front in order, then the locale
 * items, and what remains becomes the field. The order of the draws is the input's format, so
 * moving one changes what a kept input replays. The three host bytes go through
 * scenario_from_host_bytes, which leaves the items for the caller to fill.
 */
#include "support/fake_host/fuzz_scenario.h"

#include "fuzz/guarded.h"
#include "support/currencies.h"

namespace monrd::fake {

Scenario scenario_from_host_bytes(uint8_t modes, uint8_t numeric_parameter, uint8_t parameter)
{
    static constexpr Numeric kNumeric[4] = {Numeric::Read, Numeric::Fail, Numeric::FailFirst, Numeric::Store};
    static constexpr Transcode kTranscode[4] = {Transcode::Host, Transcode::SingleByte, Transcode::FailOnCall,
                                                Transcode::Filler};
    static constexpr CharTable kTable[4] = {CharTable::Identity, CharTable::LowerHex, CharTable::Scrambled,
                                            CharTable::Identity};
    Scenario h;
    h.numeric = kNumeric[modes & 3];
    h.stored_bits = kStoredValues[numeric_parameter % 8];
    h.transcode = kTranscode[modes >> 2 & 3];
    h.transcode_call = parameter % 4 + 1;
    // Bit 6 does not disturb the call number, which comes from the low two bits: 0x42 gives
    // NothingOnCall on call 3.
    if (h.transcode == Transcode::FailOnCall && (parameter & 0x40))
        h.transcode = Transcode::NothingOnCall;
    h.filler = parameter;
    h.chartab = kTable[modes >> 4 & 3];
    h.chartab_parameter = parameter;
    return h;
}

FuzzRead read_from_fuzz_input(const uint8_t *data, size_t size)
{
    monrd::fuzz::Input in(data, size);
    FuzzRead r;
    r.format = in.byte() % monrd::test::kInputFormats;
    r.w = in.signed_byte();
    r.d = in.signed_byte();
    r.flags = in.byte();
    int8_t textlen_choice = in.signed_byte();

    uint8_t modes = in.byte();
    uint8_t numeric_parameter = in.byte();
    uint8_t parameter = in.byte();
    r.host = scenario_from_host_bytes(modes, numeric_parameter, parameter);
    Scenario &h = r.host;
    for (auto &item : h.items) {
        if (in.left() == 0)
            break;  // past the end of the input every query fails
        uint8_t length = in.byte();
        if (length & 0x80)
            continue;
        // The low three bits are the length, so 0x0B takes 3 bytes. Length 0 gives an empty text,
        // which is an answer and not a failing query.
        auto text = in.take(length % 8);
        item = std::string(reinterpret_cast<const char *>(text.data()), text.size());
    }
    auto rest = in.rest(kFuzzFieldMax);
    if (textlen_choice < 0) {
        r.field.assign(reinterpret_cast<const char *>(rest.data()), rest.size());
        r.textlen = textlen_choice == -128 ? INT32_MIN : textlen_choice;
    } else {
        // textlen stays unset here, so the read uses the field's own length.
        size_t n = static_cast<size_t>(textlen_choice) < rest.size() ? static_cast<size_t>(textlen_choice) : rest.size();
        r.field.assign(reinterpret_cast<const char *>(rest.data()), n);
    }
    return r;
}

}  // namespace monrd::fake
