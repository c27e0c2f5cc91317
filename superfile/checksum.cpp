#include "superfile/checksum.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

uint16_t sbf_checksumAdd(uint16_t sum, const uint8_t* data, size_t length) {
    // Eight bytes at a time: the even and the odd bytes of a word are added into four
    // 16-bit lanes, which are folded before any of them can overflow (128 words add at
    // most 128 * 510 = 65280 to a lane).
    constexpr uint64_t Lanes = 0x00FF00FF00FF00FFull;
    constexpr size_t WordsPerFold = 128;
    uint32_t total = sum;
#if defined(__SSE2__)
    // Sums of absolute differences against zero add sixteen bytes into two 64-bit lanes
    // per step; the lanes cannot overflow for any file this program handles.
    {
        const __m128i zero = _mm_setzero_si128();
        __m128i lanes = zero;
        while (length >= 64) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16));
            __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 32));
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 48));
            lanes = _mm_add_epi64(
                lanes, _mm_add_epi64(_mm_add_epi64(_mm_sad_epu8(a, zero), _mm_sad_epu8(b, zero)),
                                     _mm_add_epi64(_mm_sad_epu8(c, zero), _mm_sad_epu8(d, zero))));
            data += 64;
            length -= 64;
        }
        uint64_t parts[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(parts), lanes);
        total += uint32_t(parts[0] + parts[1]);
    }
#endif
    while (length >= 8 * WordsPerFold) {
        uint64_t even = 0, odd = 0;
        for (size_t i = 0; i < WordsPerFold; i += 2) {
            uint64_t a, b;
            std::memcpy(&a, data + 8 * i, 8);
            std::memcpy(&b, data + 8 * i + 8, 8);
            even += (a & Lanes) + (b & Lanes);
            odd += ((a >> 8) & Lanes) + ((b >> 8) & Lanes);
        }
        // even and odd each got 2 * 64 words of at most 255 per lane: 32640, no overflow.
        uint64_t lanes = even + odd;
        total += uint32_t((lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) +
                          (lanes >> 48));
        data += 8 * WordsPerFold;
        length -= 8 * WordsPerFold;
    }
    for (size_t i = 0; i < length; ++i)
        total += data[i];
    return static_cast<uint16_t>(total);
}

uint16_t sbf_checksum(const uint8_t* data, size_t length) {
    return sbf_checksumAdd(0, data, length);
}
