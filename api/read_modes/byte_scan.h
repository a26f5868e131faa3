// Sixteen bytes of a prepared read's buffer tested at once (SSE2, which every x86-64 processor
// has). The buffer must hold 16 readable bytes from p; a mask has bit i for byte p[i].
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace monrd::detail {

inline constexpr std::size_t kScanBlock = 16;

// The bytes outside ASCII and the control bytes: where step 1 has something to change. As
// signed bytes, both are below a blank.
inline std::uint32_t unusual_bytes(const char *p) noexcept
{
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(block, _mm_set1_epi8(' '))));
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

// n bytes from src to dst, which may overlap it: the short runs a prepared read moves are
// copied in at most two loads and two stores each, rather than by a call.
[[gnu::always_inline]] inline void move_bytes(char *dst, const char *src, std::size_t n) noexcept
{
    auto two = [&]<class Word>(Word) {
        Word head, tail;
        std::memcpy(&head, src, sizeof head);
        std::memcpy(&tail, src + n - sizeof tail, sizeof tail);
        std::memcpy(dst, &head, sizeof head);
        std::memcpy(dst + n - sizeof tail, &tail, sizeof tail);
    };
    if (n > 16)
        std::memmove(dst, src, n);
    else if (n >= 8)
        two(std::uint64_t{});
    else if (n >= 4)
        two(std::uint32_t{});
    else if (n >= 2)
        two(std::uint16_t{});
    else if (n == 1)
        *dst = *src;
}

}  // namespace monrd::detail
