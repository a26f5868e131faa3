// Sixteen bytes of a prepared read's buffer tested at once (SSE2, which every x86-64 processor
// has). The buffer must hold 16 readable bytes from p; a mask has bit i for byte p[i].
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace monrd::detail {

inline constexpr std::size_t kScanBlock = 16;

// The bytes outside ASCII and the tabs: where step 1 has something to change.
inline std::uint32_t unusual_bytes(const char *p) noexcept
{
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    __m128i tabs = _mm_cmpeq_epi8(block, _mm_set1_epi8('\t'));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(block, tabs)));
}

// The bytes equal to one of bytes[0..count).
inline std::uint32_t bytes_among(const char *p, const char *bytes, std::size_t count) noexcept
{
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    __m128i found = _mm_setzero_si128();
    for (std::size_t k = 0; k < count; ++k)
        found = _mm_or_si128(found, _mm_cmpeq_epi8(block, _mm_set1_epi8(bytes[k])));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(found));
}

}  // namespace monrd::detail
