// The shortcut's kernels with the 16-byte compares (SSE2): the next byte with a part in a first
// argument, and the digits of a page number.
#include <emmintrin.h>

#include "shortcut.h"

namespace {
template <int N>
const unsigned char* next_part_of(const unsigned char* q, const part_vectors& pv) {
    __m128i v[N];
    for (int k = 0; k < N; k++) v[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(pv.v[k]));
    for (;; q += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        __m128i m = _mm_cmpeq_epi8(x, v[0]);
        for (int k = 1; k < N; k++) m = _mm_or_si128(m, _mm_cmpeq_epi8(x, v[k]));
        unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(m));
        if (bits) return q + __builtin_ctz(bits);
    }
}
}  // namespace

const unsigned char* next_part_sse2(const unsigned char* q, const part_vectors& v) {
    return v.n == FEW_PARTS ? next_part_of<FEW_PARTS>(q, v) : next_part_of<PART_BYTES>(q, v);
}

int digits_at_sse2(const unsigned char* p) {
    __m128i x = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
    __m128i over = _mm_subs_epu8(x, _mm_set1_epi8(9));
    unsigned digit = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())));
    return __builtin_ctz(~digit | 0x10000u);
}
