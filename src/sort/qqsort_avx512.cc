// The keyed partition's compares of eight keys at a time (AVX-512), compared as unsigned, the
// last of them through a mask so that nothing past the keys is read.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace qq {

namespace {
template <bool above>
uint64_t beyond(const uint64_t* k, size_t len, uint64_t pivot) {
    const __m512i p = _mm512_set1_epi64(static_cast<long long>(pivot));
    uint64_t bits = 0;
    size_t m = 0;
    for (; m + 8 <= len; m += 8) {
        __m512i v = _mm512_loadu_si512(k + m);
        __mmask8 c = above ? _mm512_cmpgt_epu64_mask(v, p) : _mm512_cmplt_epu64_mask(v, p);
        bits |= uint64_t(c) << m;
    }
    if (m < len) {
        __mmask8 live = static_cast<__mmask8>((1u << (len - m)) - 1);
        __m512i v = _mm512_maskz_loadu_epi64(live, k + m);
        __mmask8 c = above ? _mm512_mask_cmpgt_epu64_mask(live, v, p)
                           : _mm512_mask_cmplt_epu64_mask(live, v, p);
        bits |= uint64_t(c) << m;
    }
    return bits;
}
}  // namespace

uint64_t beyond_bits_avx512(const uint64_t* k, size_t len, uint64_t pivot, bool above) {
    return above ? beyond<true>(k, len, pivot) : beyond<false>(k, len, pivot);
}

}  // namespace qq
