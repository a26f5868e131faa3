#include "modules/monetary/fake_host.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "contract/services.h"

namespace monrd::test {
FakeHost fake;
}

using monrd::test::fake;

namespace {

// Item records built on demand and kept: the normaliser holds pointers into them for the call.
const lcitem *record_of(const char *text)
{
    static std::vector<std::unique_ptr<unsigned char[]>> records;
    size_t n = std::strlen(text);
    auto bytes = std::make_unique<unsigned char[]>(12 + n + 1);
    int32_t length = static_cast<int32_t>(n);
    std::memcpy(bytes.get() + 8, &length, 4);
    std::memcpy(bytes.get() + 12, text, n + 1);
    records.push_back(std::move(bytes));
    return reinterpret_cast<const lcitem *>(records.back().get());
}

}  // namespace

extern "C" {

int32_t wzsxglc(uint64_t, int32_t item, const lcitem **out)
{
    fake.items_asked.push_back(item);
    const char *text = nullptr;
    switch (item) {
    case LCITEM_MON_DECIMAL_POINT: text = fake.locale.decimal_point; break;
    case LCITEM_MON_THOUSANDS_SEP: text = fake.locale.thousands_sep; break;
    case LCITEM_POSITIVE_SIGN: text = fake.locale.positive_sign; break;
    case LCITEM_NEGATIVE_SIGN: text = fake.locale.negative_sign; break;
    case LCITEM_P_SIGN_POSN: text = fake.locale.p_sign_posn; break;
    case LCITEM_N_SIGN_POSN: text = fake.locale.n_sign_posn; break;
    }
    if (text == nullptr)
        return 1;
    *out = record_of(text);
    return 0;
}

int32_t wzrlchr(const char *text, int32_t length, int32_t, int32_t *, int64_t *value)
{
    if (length <= 0)
        return 1;
    int64_t v = 0;
    for (int32_t i = 0; i < length; i++) {
        if (text[i] < '0' || text[i] > '9')
            return 1;
        v = v * 10 + (text[i] - '0');
    }
    *value = v;
    return 0;
}

int32_t zfmmiss(ifmcall *call)
{
    fake.missing.push_back(call->d);
    return 0;
}

// The normaliser hands its buffer to zifmcma's reader directly, with the record's textlen set to
// the text's length as zifmcma would see it.
int32_t read_comma_style(ifmcall *call, unsigned char *text, int32_t textlen)
{
    EXPECT_EQ(call->textlen, textlen) << "the record's textlen is the text's length";
    fake.handed.push_back({std::string(reinterpret_cast<const char *>(text), static_cast<size_t>(textlen)), call->d});
    return 0;
}

}  // extern "C"
