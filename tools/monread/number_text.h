// How monread writes a value: the fewest digits that read back to the same double. Amounts are
// written without an exponent; a value beyond any amount (1e16 and up, where fixed notation
// would spell out every digit of the binary value) or too small for kFixedRoom characters is
// written with one.
#pragma once

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace monread {

inline constexpr std::size_t kFixedRoom = 48;
inline constexpr std::size_t kNumberRoom = kFixedRoom + 2;  // for either form and a "\n"
inline constexpr double kFixedLimit = 1e16;

namespace detail {

// Most amounts are written exactly by a few fraction digits: 1234.5 is 12345 tenths. For them
// the shortest text is that integer with the point set in, found with a multiplication and a
// division where to_chars runs its general algorithm (a few times slower).
//
// Why this is to_chars' text: with k places the candidates m / 10^k lie 10^-k apart, more than
// four times the spacing of doubles at the value, so at most one of them reads back to it, and
// the m computed from the rounded product value * 10^k is the nearest one whenever one reads
// back. The fewest places with a candidate that reads back give the fewest characters, and that
// candidate is the only one. Places are tried from two (cents) up; a candidate with k places
// that ends in a zero is the one of k - 1 places as well, so zeros come off the end. Where the
// spacing argument does not hold, nullptr sends the value to to_chars.
inline constexpr int kFirstPlaces = 2;
inline constexpr int kQuickPlaces = 9;
inline constexpr double kQuickPowers[kQuickPlaces + 1] = {1e0, 1e1, 1e2, 1e3, 1e4,
                                                          1e5, 1e6, 1e7, 1e8, 1e9};

// m written out with the point k digits from the right and at least one digit before it: the
// digits from the right into a scratch buffer, two at a time from a table, then copied behind
// the sign in blocks of a fixed size, which the compiler turns into a few moves where a copy of
// the exact length would call memcpy. The blocks may carry scratch bytes past the end: out has
// kNumberRoom bytes, and they are overwritten or never counted.
inline constexpr std::size_t kMostDigits = 16;     // of any m below 2^51
inline constexpr std::size_t kWholeBlock = 24;     // more than kMostDigits
inline constexpr std::size_t kFractionBlock = 16;  // more than kQuickPlaces
static_assert(kMostDigits < kWholeBlock && kQuickPlaces < kFractionBlock);
static_assert(1 + kWholeBlock <= kNumberRoom && 1 + kMostDigits + 1 + kFractionBlock <= kNumberRoom,
              "a sign and the blocks fit in the room the caller gives");

inline char *write_units(bool negative, std::uint64_t m, int k, char *out)
{
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // The digits end kWholeBlock bytes in, so that a block read from where they start stays inside.
    char digits[2 * kWholeBlock];
    char *end = digits + kWholeBlock;
    char *p = end;
    // Four digits for each wide division, split in two by narrow ones.
    for (; m >= 10000; m /= 10000) {
        auto four = static_cast<std::uint32_t>(m % 10000);
        p -= 4;
        std::memcpy(p, kPairs + 2 * (four / 100), 2);
        std::memcpy(p + 2, kPairs + 2 * (four % 100), 2);
    }
    auto rest = static_cast<std::uint32_t>(m);
    if (rest >= 100) {
        p -= 2;
        std::memcpy(p, kPairs + 2 * (rest % 100), 2);
        rest /= 100;
    }
    if (rest >= 10) {
        p -= 2;
        std::memcpy(p, kPairs + 2 * rest, 2);
    } else {
        *--p = static_cast<char>('0' + rest);
    }
    while (end - p <= k)
        *--p = '0';  // 0.05: zeros up to the point and one before it
    *out = '-';
    out += negative;
    std::size_t whole = static_cast<std::size_t>(end - p - k);
    std::memcpy(out, p, kWholeBlock);
    out += whole;
    if (k > 0) {
        *out++ = '.';
        std::memcpy(out, p + whole, kFractionBlock);
        out += k;
    }
    return out;
}

inline char *write_few_places(double value, char *out)
{
    double magnitude = std::fabs(value);
    if (magnitude == 0)
        return nullptr;  // to_chars keeps the sign of a zero
    auto biased = static_cast<int>(std::bit_cast<std::uint64_t>(magnitude) >> 52);
    if (biased <= 52)
        return nullptr;  // so small that the spacing below is no normal double
    // The spacing of doubles at the value (huge for NaN and infinity, which therefore go on).
    double spacing = std::bit_cast<double>(static_cast<std::uint64_t>(biased - 52) << 52);
    for (int k = kFirstPlaces; k <= kQuickPlaces; ++k) {
        if (spacing * kQuickPowers[k] * 4 >= 1)
            return nullptr;  // the candidates would be too close together: 2^49 and up, say
        double scaled = magnitude * kQuickPowers[k];
        // The spacing test keeps scaled below 2^51, so its integer part is exact, and signed
        // conversions (one instruction each, where unsigned ones take several) are enough.
        auto m = static_cast<std::int64_t>(scaled);
        if (scaled - static_cast<double>(m) >= 0.5)
            ++m;
        if (static_cast<double>(m) / kQuickPowers[k] != magnitude)
            continue;
        int places = k;
        for (; places > 0 && m % 10 == 0; --places)
            m /= 10;
        return write_units(value < 0, static_cast<std::uint64_t>(m), places, out);
    }
    return nullptr;
}

}  // namespace detail

// Writes value at out (kNumberRoom bytes) and returns the end of it.
inline char *write_number(double value, char *out)
{
    if (char *end = detail::write_few_places(value, out))
        return end;
    if (std::fabs(value) < kFixedLimit) {
        auto fixed = std::to_chars(out, out + kFixedRoom, value, std::chars_format::fixed);
        if (fixed.ec == std::errc{})
            return fixed.ptr;
    }
    // Scientific, not to_chars' shortest pick, which would spell out 123456789012345680.
    return std::to_chars(out, out + kFixedRoom, value, std::chars_format::scientific).ptr;  // <= 24 chars
}

// Integer minor units with the point set in before the last decimals digits: 123450 with 2
// decimals is "1234.50", 1235 with 0 is "1235", 5 with 2 is "0.05". decimals is at most 18.
inline char *write_fixed(std::int64_t units, int decimals, char *out)
{
    char digits[24 + 18];
    std::uint64_t magnitude = units < 0 ? 0 - static_cast<std::uint64_t>(units)
                                        : static_cast<std::uint64_t>(units);
    // Leading zeros so that a digit stands before the point: 5 cents are "005".
    char *start = digits + 18;
    char *end = std::to_chars(start, digits + sizeof digits, magnitude).ptr;  // room for any
    while (end - start <= decimals)
        *--start = '0';
    if (units < 0)
        *out++ = '-';
    char *point = end - decimals;
    for (char *p = start; p != end; ++p) {
        if (p == point)
            *out++ = '.';
        *out++ = *p;
    }
    return out;
}

}  // namespace monread
