// The shortcut's mask builder with the 64-byte compares (AVX-512): the masks of 64 bytes of a
// first argument, one compare a part.
#include <immintrin.h>

#include "shortcut.h"

namespace {
inline __m512i row(const unsigned char* r) { return _mm512_load_si512(r); }

template <int STOPS>
part_masks masks_of(const mask_vectors& v, const unsigned char* p) {
    __m512i x = _mm512_loadu_si512(p);
    uint64_t stops = 0, bits[7];
    for (int k = 0; k < STOPS; k++) stops |= _mm512_cmpeq_epi8_mask(x, row(v.stop[k]));
    for (int k = 0; k < 7; k++) bits[k] = _mm512_cmpeq_epi8_mask(x, row(v.one[k]));
    if (!v.space) bits[0] = 0;
    return part_masks{stops, bits[0], bits[1], bits[2], bits[3], bits[4], bits[5], bits[6]};
}
}  // namespace

part_masks masks_avx512(const mask_vectors& v, const unsigned char* p) {
    return v.stops <= FEW_STOPS ? masks_of<FEW_STOPS>(v, p) : masks_of<STOPS_MAX>(v, p);
}
