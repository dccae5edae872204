// The shortcut's mask builder with the 32-byte compares (AVX2): the masks of 64 bytes of a first
// argument, two compares a part.
#include <immintrin.h>

#include "shortcut.h"

namespace {
// The aligned load needs an address that is a multiple of 32, which the 64-byte rows of
// mask_vectors give.
inline __m256i row(const unsigned char* r) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(r)); }

inline uint64_t bits_of(__m256i lo, __m256i hi) {
    // The movemask result is a signed int: without the cast, a match at byte 31 would extend its
    // sign over bits 32 to 63. A match at byte 40 is bit 8 of hi, so bit 40 here.
    return static_cast<uint32_t>(_mm256_movemask_epi8(lo)) |
           uint64_t(static_cast<uint32_t>(_mm256_movemask_epi8(hi))) << 32;
}

template <int STOPS>
part_masks masks_of(const mask_vectors& v, const unsigned char* p) {
    __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    __m256i s = row(v.stop[0]);
    __m256i slo = _mm256_cmpeq_epi8(lo, s), shi = _mm256_cmpeq_epi8(hi, s);
    for (int k = 1; k < STOPS; k++) {
        s = row(v.stop[k]);
        slo = _mm256_or_si256(slo, _mm256_cmpeq_epi8(lo, s));
        shi = _mm256_or_si256(shi, _mm256_cmpeq_epi8(hi, s));
    }
    uint64_t bits[7];
    for (int k = 0; k < 7; k++) {
        __m256i o = row(v.one[k]);
        bits[k] = bits_of(_mm256_cmpeq_epi8(lo, o), _mm256_cmpeq_epi8(hi, o));
    }
    // Row 0 is compared even when no compressed space is set, so its matches are dropped here.
    if (!v.space) bits[0] = 0;
    return part_masks{bits_of(slo, shi), bits[0], bits[1], bits[2], bits[3], bits[4], bits[5], bits[6]};
}
}  // namespace

part_masks masks_avx2(const mask_vectors& v, const unsigned char* p) {
    // Rows past v.stops are compared too, so they must hold nothing but stopping bytes.
    return v.stops <= FEW_STOPS ? masks_of<FEW_STOPS>(v, p) : masks_of<STOPS_MAX>(v, p);
}
