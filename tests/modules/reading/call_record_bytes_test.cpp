// The call record as raw bytes at its literal positions, so that a layout slip in the shared
// header cannot hide: a record filled byte by byte is read as the host means it, and a read
// writes only d (byte 4) and resultlen (bytes 36-39) in it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "modules/reading/module_reader.h"

namespace {

using monrd::test::ModuleReader;

template <class T>
void put(unsigned char *record, size_t offset, T value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

template <class T>
T at(const unsigned char *record, size_t offset)
{
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

TEST(CallRecordBytes, ReadThroughLiteralPositions)
{
    ModuleReader reader("monrdint");
    const std::string field = "USD 1,234";  // no decimal point: d becomes 0
    double result = 0;

    alignas(8) unsigned char record[96];
    std::memset(record, 0xA5, sizeof record);  // the host's bytes: must stay as they are
    put<int32_t>(record, 0, 32);                                   // w
    put<int32_t>(record, 4, 2);                                    // d
    put<const char *>(record, 8, field.data());                    // text
    put<int32_t>(record, 16, static_cast<int32_t>(field.size()));  // textlen
    put<double *>(record, 24, &result);                            // result
    put<int32_t>(record, 36, -1);                                  // resultlen
    put<uint64_t>(record, 48, monrd::open_locale("en_US.UTF-8"));  // locale
    record[56] = 0x01;                                             // flags: range check
    unsigned char before[sizeof record];
    std::memcpy(before, record, sizeof record);

    int32_t status = reader.routine("USD")(reinterpret_cast<ifmcall *>(record));

    EXPECT_EQ(status, 0);
    EXPECT_EQ(result, 1234);
    EXPECT_EQ(at<int32_t>(record, 4), 0) << "d cleared: the text had no decimal point";
    EXPECT_EQ(at<int32_t>(record, 36), 8) << "resultlen";
    for (size_t i = 0; i < sizeof record; i++) {
        bool may_change = (i >= 4 && i < 8) || (i >= 36 && i < 40);
        if (!may_change) {
            EXPECT_EQ(record[i], before[i]) << "byte " << i << " of the record changed";
        }
    }
}

TEST(CallRecordBytes, RangeCheckFlagIsBitZeroOfByte56)
{
    ModuleReader reader("monrdloc");
    const std::string field = "12";
    for (uint8_t flags : {0x00, 0x01, 0xFE, 0xFF}) {
        double result = 7;
        alignas(8) unsigned char record[64] = {};
        put<int32_t>(record, 0, 40);  // out of range when checked
        put<int32_t>(record, 4, 0);
        put<const char *>(record, 8, field.data());
        put<int32_t>(record, 16, 2);
        put<double *>(record, 24, &result);
        put<uint64_t>(record, 48, monrd::open_locale("en_US.UTF-8"));
        record[56] = flags;
        reader.routine("USD")(reinterpret_cast<ifmcall *>(record));
        if (flags & 1) {
            EXPECT_EQ(result, 7) << "flags " << int(flags) << ": w 40 is refused before anything is stored";
        } else {
            EXPECT_EQ(result, 12) << "flags " << int(flags) << ": no check, the field is read";
        }
    }
}

}  // namespace
