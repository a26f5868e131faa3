// wzifmn: the host's standard numeric reader, the last step of every read that found a number.
// It checks the field's form itself and leaves the arithmetic to std::from_chars, which rounds
// correctly; implied decimals become part of the decimal exponent, so «123» with d = 2 is the
// very double that «1.23» gives (one rounding), never 123 times a rounded 0.01. The read path
// allocates nothing.
//
// Most amounts need no from_chars at all: when the significant digits make an integer of at
// most 2^53 and the decimal exponent is within ±22, both the integer and the power of ten are
// exact doubles, so one multiplication or division rounds exactly once, to the very double
// from_chars would give.
#include <charconv>
#include <cstring>
#include <system_error>

#include "host/host_block.h"
#include "host/host_services.h"

namespace monrd {
namespace {

enum : std::int32_t {
    kRead = 0,
    kBadWidth = 1,     // w <= 0, or no text or result
    kNotANumber = 2,   // anything but [sign] digits [. digits]
    kTooLong = 3,      // more significant digits than the fixed buffer takes
    kOverflow = 4,     // beyond the largest double
};

// More significant digits than this are refused rather than read through an allocation. The
// modules hand over at most 32 bytes; 64 leaves room for any caller with a sane field.
constexpr int kMaxSignificantDigits = 64;
// Decimal exponents beyond this give 0 or overflow for any 64 digits, so the exponent handed to
// from_chars is clamped to it.
constexpr std::int64_t kExponentClamp = 100000;

// The exact case: digits that fit 2^53, and the powers of ten that are exact doubles.
constexpr int kExactDigits = 19;  // no overflow of the 64-bit integer of the digits
constexpr std::uint64_t kExactMantissa = std::uint64_t{1} << 53;
constexpr std::int64_t kExactPower = 22;
constexpr double kPowersOfTen[kExactPower + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void store(double *out, double value) { std::memcpy(out, &value, sizeof value); }

void store_missing(double *out) { std::memcpy(out, &kHostMissingBits, sizeof kHostMissingBits); }

// The usual field: digits with at most one point, whose integer fits 2^53 and whose places (or
// implied decimals) are at most 22, read in one pass with no digit buffer. False, having stored
// nothing, for anything else; read_general then reads the same bytes.
bool read_plain(const char *p, const char *end, std::int32_t d, bool negative, double *out)
{
    std::uint64_t mantissa = 0;
    int digits = 0;
    std::int64_t places = 0;
    bool point = false;
    for (; p != end; ++p) {
        auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
        if (digit <= 9) {
            mantissa = mantissa * 10 + digit;  // wraps only past kExactDigits, refused below
            ++digits;
            places += point;
            continue;
        }
        if (*p != '.' || point)
            return false;  // an exponent, a second point, anything else
        point = true;
    }
    if (digits == 0 || digits > kExactDigits || mantissa > kExactMantissa)
        return false;
    // Implied decimals apply only to a field that wrote no point.
    std::int64_t scale = point ? places : (d > 0 ? d : 0);
    if (scale > kExactPower)
        return false;
    double value = static_cast<double>(mantissa) / kPowersOfTen[scale];
    store(out, negative ? -value : value);
    return true;
}

// A field of at most 8 bytes («1234.56», the usual amount), read without a loop: its bytes are
// taken into one 64-bit word, checked and converted at once. It reads exactly what read_plain
// reads and gives the same double; false, having stored nothing, where read_plain decides.
constexpr int kShortField = 8;
constexpr std::uint64_t kEveryByte = 0x0101010101010101;

// The first n bytes (1 to 8) at p, byte i in bits 8i..8i+7, zero above; never a byte past them.
std::uint64_t load_short(const char *p, std::ptrdiff_t n)
{
    std::uint64_t word = 0;
    if (n == 8) {
        std::memcpy(&word, p, 8);
    } else if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        word = std::uint64_t{a} | std::uint64_t{b} << 8 * (n - 4);  // the overlap holds the same bytes
    } else {
        for (std::ptrdiff_t i = 0; i < n; i++)
            word |= std::uint64_t{static_cast<unsigned char>(p[i])} << 8 * i;
    }
    return word;
}

// Eight digit values (0 to 9), the first in the lowest byte, as their integer.
std::uint64_t eight_digits(std::uint64_t v)
{
    v = v * 10 + (v >> 8);
    return ((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32)) +
            ((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32))) >>
           32;
}

bool read_short(const char *p, const char *end, std::int32_t d, bool negative, double *out)
{
    std::ptrdiff_t n = end - p;
    if (n <= 0 || n > kShortField)
        return false;
    std::uint64_t field = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << 8 * n) - 1;
    std::uint64_t values = load_short(p, n) ^ (kEveryByte * '0');  // a digit becomes 0 to 9
    // The top bit of every byte that is no digit: above 9, or with its own top bit set.
    std::uint64_t others = (((values & (kEveryByte * 0x7F)) + kEveryByte * (0x7F - 9)) | values) &
                           (kEveryByte * 0x80) & field;
    std::ptrdiff_t digits = n;
    bool point = false;
    if (others != 0) {
        if ((others & (others - 1)) != 0)
            return false;  // two bytes that are no digit
        int at = __builtin_ctzll(others) / 8;
        if (p[at] != '.' || n == 1)
            return false;
        // The bytes after the point move down over it.
        std::uint64_t before = (std::uint64_t{1} << 8 * at) - 1;
        values = (values & before) | ((values >> 8) & ~before);
        point = true;
        digits = n - 1;
        field >>= 8;
    }
    // Right-aligned, so that the zeros in front are leading zeros.
    std::uint64_t mantissa = eight_digits((values & field) << 8 * (8 - digits));
    // Implied decimals apply only to a field that wrote no point.
    std::int64_t scale = point ? n - 1 - (__builtin_ctzll(others) / 8) : (d > 0 ? d : 0);
    if (scale > kExactPower)
        return false;
    double value = static_cast<double>(mantissa) / kPowersOfTen[scale];
    store(out, negative ? -value : value);
    return true;
}

// Every form: any number of digits and zeros. Kept out of line, so that a read that
// read_plain takes pays nothing for this one's digit buffer and registers.
[[gnu::noinline]] std::int32_t read_general(const char *p, const char *end, std::int32_t d,
                                            bool negative, double *out)
{
    // Mantissa. Its value is the integer of its digits times 10^-places; the buffer keeps the
    // significant digits only (no leading zeros, trailing zeros held back as a count), so that
    // any number of zeros fits and the exponent makes up for them.
    char buffer[1 + kMaxSignificantDigits + 1 + 24];
    char *const digits = buffer + 1;  // buffer[0] takes the sign
    int count = 0;                    // significant digits in the buffer
    std::uint64_t mantissa = 0;       // their integer, while count <= kExactDigits
    std::int64_t held_zeros = 0;      // zeros after the last non-zero digit
    std::int64_t places = 0;          // digits after the point
    bool seen_digit = false, seen_point = false;
    for (; p != end; ++p) {
        if (*p == '.') {
            if (seen_point)
                return kNotANumber;  // a second point
            seen_point = true;
            continue;
        }
        if (!is_digit(*p))
            break;
        seen_digit = true;
        places += seen_point;
        if (*p == '0') {
            held_zeros += count > 0;  // a leading zero is not significant at all
            continue;
        }
        if (count + held_zeros + 1 > kMaxSignificantDigits)
            return kTooLong;
        for (; held_zeros > 0; --held_zeros) {
            digits[count++] = '0';
            mantissa *= 10;
        }
        digits[count++] = *p;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    if (!seen_digit)
        return kNotANumber;  // a sign or a point with no digit

    // No exponent form: no monetary field carries one, and «1e-2» must not read as a number.
    if (p != end)
        return kNotANumber;

    // Implied decimals apply only to a field that wrote no point.
    std::int64_t implied = !seen_point && d > 0 ? d : 0;
    std::int64_t exponent = held_zeros - places - implied;

    if (count == 0) {
        store(out, negative ? -0.0 : 0.0);
        return kRead;
    }
    if (count <= kExactDigits && mantissa <= kExactMantissa && exponent >= -kExactPower &&
        exponent <= kExactPower) {
        double value = static_cast<double>(mantissa);
        value = exponent < 0 ? value / kPowersOfTen[-exponent] : value * kPowersOfTen[exponent];
        store(out, negative ? -value : value);
        return kRead;
    }
    if (exponent > kExponentClamp)
        exponent = kExponentClamp;
    if (exponent < -kExponentClamp)
        exponent = -kExponentClamp;

    char *text_end = digits + count;
    *text_end++ = 'e';
    auto formatted = std::to_chars(text_end, buffer + sizeof buffer, exponent);
    if (formatted.ec != std::errc{})
        return kTooLong;  // cannot happen with the buffer sized for the clamped exponent
    text_end = formatted.ptr;
    char *text_start = digits;
    if (negative)
        *--text_start = '-';

    double value = 0;
    auto [stop, ec] = std::from_chars(text_start, text_end, value);
    if (ec == std::errc::result_out_of_range) {
        // Too large for a double, or so small that it rounds to zero: the magnitude of
        // 0.digits * 10^(count + exponent) tells which.
        if (count + exponent > 0)
            return kOverflow;
        store(out, negative ? -0.0 : 0.0);
        return kRead;
    }
    if (ec != std::errc{} || stop != text_end)
        return kNotANumber;  // cannot happen with text built from digits alone
    store(out, value);
    return kRead;
}


}  // namespace

std::int32_t read_standard_numeric(const char *text, std::int32_t w, std::int32_t d, double *out)
{
    if (text == nullptr || out == nullptr || w <= 0)
        return kBadWidth;

    const char *p = text;
    const char *end = text + w;
    // leading and trailing blanks do not count
    while (p != end && *p == ' ')
        ++p;
    while (end != p && end[-1] == ' ')
        --end;
    // nothing but blanks, or a lone ".": a field without a number
    if (p == end || (end - p == 1 && *p == '.')) {
        store_missing(out);
        return kRead;
    }

    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (read_short(p, end, d, negative, out) || read_plain(p, end, d, negative, out))
        return kRead;
    return read_general(p, end, d, negative, out);
}

}  // namespace monrd

extern "C" std::int32_t monrd_host_wzifmn(ifmcall *call)
{
    if (call == nullptr)
        return 1;
    return monrd::read_standard_numeric(call->text, call->w, call->d, call->result);
}
