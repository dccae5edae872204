// The keyed partition's compares of four keys at a time (AVX2).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace qq {

// Unsigned keys compare as signed ones with their top bits flipped.
namespace {
template <bool above>
uint64_t beyond(const uint64_t* k, size_t len, uint64_t pivot) {
    const __m256i flip = _mm256_set1_epi64x(INT64_MIN);
    const __m256i p = _mm256_xor_si256(_mm256_set1_epi64x(static_cast<long long>(pivot)), flip);
    uint64_t bits = 0;
    size_t m = 0;
    for (; m + 4 <= len; m += 4) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(k + m));
        v = _mm256_xor_si256(v, flip);
        __m256i c = above ? _mm256_cmpgt_epi64(v, p) : _mm256_cmpgt_epi64(p, v);
        bits |= uint64_t(_mm256_movemask_pd(_mm256_castsi256_pd(c))) << m;
    }
    for (; m < len; m++) bits |= uint64_t(above ? k[m] > pivot : k[m] < pivot) << m;
    return bits;
}
}  // namespace

uint64_t beyond_bits_avx2(const uint64_t* k, size_t len, uint64_t pivot, bool above) {
    return above ? beyond<true>(k, len, pivot) : beyond<false>(k, len, pivot);
}

}  // namespace qq
