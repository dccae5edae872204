// The counted quicksort as one template over the table it permutes: partitions of four or more
// elements are split around a median of three, then one insertion pass with the smallest
// element in front finishes the table. The generic routine over elements of any size and the
// sort of the entry table, whose comparison is inlined, both come from it, so they make the
// same comparisons in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include "base/base.h"

// A table gives the sort three operations on element indices:
//   int compare(size_t a, size_t b)    the order of two elements; only the sign is used
//   void exchange(size_t a, size_t b)
//   void rotate_in(size_t q, size_t x) moves element x to q (q < x), shifting q .. x - 1 up
// and says whether it is keyed. A keyed table also gives
//   const uint64_t* keys()             the elements' keys, in their order: where the keys of
//                                      two elements differ, their order as unsigned integers
//                                      is compare's
//   int tie(size_t a, size_t b)        compare for two elements of equal keys, uncounted
//   void counted(size_t k)             k comparisons made without compare (its count and dots)
// The partition of a keyed table then finds where its scans stop from the keys alone, many
// elements at a time, and asks tie only where the keys are equal, at the moment and with the
// arguments the scans would compare them; the comparisons' outcomes, their count and their
// order are those of the plain partition.
namespace qq {

// A keyed table in two arrays, the elements' keys and their numbers, with the rest of their
// order: Order gives int tie(uint32_t a, uint32_t b) on the numbers of two elements of equal
// keys, and void counted(size_t k), told of every k comparisons the sort makes.
template <class Order>
struct keyed_table {
    static constexpr bool keyed = true;
    uint64_t* key;
    uint32_t* number;
    Order order;

    const uint64_t* keys() const { return key; }
    void counted(size_t k) { order.counted(k); }
    int tie(size_t a, size_t b) { return order.tie(number[a], number[b]); }
    int compare(size_t a, size_t b) {
        order.counted(1);
        // most comparisons end here, on the keys alone
        if (key[a] != key[b]) return key[a] < key[b] ? -1 : 1;
        return tie(a, b);
    }
    void exchange(size_t a, size_t b) {
        uint64_t k = key[a];
        key[a] = key[b];
        key[b] = k;
        uint32_t e = number[a];
        number[a] = number[b];
        number[b] = e;
    }
    void rotate_in(size_t q, size_t x) {
        uint64_t k = key[x];
        uint32_t e = number[x];
        // the insertion pass moves most elements a place or two, too few for a call
        if (x - q <= 2) {
            key[x] = key[x - 1];
            number[x] = number[x - 1];
            if (x - q == 2) {
                key[x - 1] = key[q];
                number[x - 1] = number[q];
            }
        } else {
            memmove(key + q + 1, key + q, (x - q) * sizeof *key);
            memmove(number + q + 1, number + q, (x - q) * sizeof *number);
        }
        key[q] = k;
        number[q] = e;
    }
};

// Partitions lo .. hi - 1 around the pivot at mid: returns the pivot's final place. Elements
// equal to the pivot stay on the side where they are. The scans give
//   size_t left(i, mid)   the first place from i up that is mid or where compare(i, mid) > 0
//   size_t right(j, mid)  the first place from j down that is mid or where compare(mid, j) > 0
// making the comparisons on their way,
//   exchange_more(i, j, mid)  after an exchange that left the pivot in its place, as many of
//                         the next scans and exchanges as it can make at once (none is fine)
// and done() once the partition is complete.
template <class Table, class Scans>
size_t partition(Table& t, Scans& scans, size_t lo, size_t hi, size_t mid) {
    size_t i = lo;
    size_t j = hi - 1;
    for (;;) {
        i = scans.left(i, mid);
        j = scans.right(j, mid);
        if (j > mid) {
            t.exchange(i, j);
            if (i == mid) {
                mid = j;
                i++;
            } else {
                i++;
                j--;
                scans.exchange_more(i, j, mid);
            }
            continue;
        }
        if (i == mid) break;
        t.exchange(i, mid);
        j = mid - 1;
        mid = i;
    }
    scans.done();
    return mid;
}

// The scans one comparison at a time; order(a, b) is compare(a, b), which the median and the
// insertion pass ask as well.
template <class Table>
struct plain_scans {
    Table& t;

    int order(size_t a, size_t b) { return t.compare(a, b); }
    bool above(size_t a, size_t b) { return t.compare(a, b) > 0; }
    size_t left(size_t i, size_t mid) {
        while (i < mid && !above(i, mid)) i++;
        return i;
    }
    size_t right(size_t j, size_t mid) {
        while (j > mid && !above(mid, j)) j--;
        return j;
    }
    void exchange_more(size_t&, size_t&, size_t) {}
    void done() {}
};

// The same scans of a keyed table: the keys decide where they differ, and the comparisons are
// handed to the table in one count, before each tie and at the end.
template <class Table>
struct counted_scans {
    Table& t;
    const uint64_t* keys;
    size_t counted = 0;

    explicit counted_scans(Table& table) : t(table), keys(table.keys()) {}
    int order(size_t a, size_t b) {
        counted++;
        if (keys[a] != keys[b]) return keys[a] < keys[b] ? -1 : 1;
        done();
        return t.tie(a, b);
    }
    bool above(size_t a, size_t b) { return order(a, b) > 0; }
    size_t left(size_t i, size_t mid) {
        while (i < mid && !above(i, mid)) i++;
        return i;
    }
    size_t right(size_t j, size_t mid) {
        while (j > mid && !above(mid, j)) j--;
        return j;
    }
    void exchange_more(size_t&, size_t&, size_t) {}
    void done() {
        t.counted(counted);
        counted = 0;
    }
};

template <class Table>
using single_scans =
    typename std::conditional<Table::keyed, counted_scans<Table>, plain_scans<Table>>::type;

// Below this many elements a keyed partition is made one comparison at a time: the blocks of
// bits would cost more than the branches they save.
constexpr size_t KEYED_FROM = 16;

#ifdef INDEXER_X86_KERNELS
// beyond_bits four keys at a time (qqsort_avx2.cc) and eight at a time (qqsort_avx512.cc).
uint64_t beyond_bits_avx2(const uint64_t* k, size_t len, uint64_t pivot, bool above);
uint64_t beyond_bits_avx512(const uint64_t* k, size_t len, uint64_t pivot, bool above);
#endif

// Bit m for each of the len (at most 64) keys k[m] that is below the pivot's, or with above
// set, above it. Without the wide compares, eight keys at a time, each with a shift of its
// own, so that no key waits for the one before it.
template <bool above>
inline uint64_t beyond_bits(const uint64_t* k, size_t len, uint64_t pivot) {
#ifdef INDEXER_X86_KERNELS
    if (bs.path == PATH_AVX512) return beyond_bits_avx512(k, len, pivot, above);
    if (bs.path == PATH_AVX2) return beyond_bits_avx2(k, len, pivot, above);
#endif
    uint64_t bits = 0;
    size_t m = 0;
    for (; m + 8 <= len; m += 8) {
        uint64_t b = 0;
        for (int u = 0; u < 8; u++)
            b |= uint64_t(above ? k[m + u] > pivot : k[m + u] < pivot) << u;
        bits |= b << m;
    }
    for (; m < len; m++) bits |= uint64_t(above ? k[m] > pivot : k[m] < pivot) << m;
    return bits;
}

inline uint64_t low_bits(size_t len) { return len >= 64 ? ~uint64_t(0) : (uint64_t(1) << len) - 1; }

// The scans of a keyed table. Each holds the bits of a block of up to 64 elements where it
// would stop on the keys: the left one (up from i) where an element's key is at least the
// pivot's, the right one (down from j) where it is at most the pivot's; where the keys are
// equal, tie decides. An element is only compared while its place lies strictly between the
// places the partition has exchanged, so its bits, once made, hold until a scan reaches it,
// also after the pivot has moved (which only narrows what a scan may read of its block).
template <class Table>
struct keyed_scans {
    Table& t;
    const uint64_t* keys;
    uint64_t pivot;
    // the comparisons not yet handed to the table, which writes their dots
    size_t counted = 0;
    // the left bits: bit m for the element at left_at + m, made up to left_end
    uint64_t left_bits = 0;
    size_t left_at, left_end;
    // the right bits: bit m for the element at right_end + 1 + m, made up to the place they
    // were made from
    uint64_t right_bits = 0;
    size_t right_end;

    keyed_scans(Table& table, size_t lo, size_t hi, size_t mid)
        : t(table), keys(table.keys()), pivot(keys[mid]), left_at(lo), left_end(lo),
          right_end(hi - 1) {}

    size_t left(size_t i, size_t mid) {
        while (i < mid) {
            if (i >= left_end) {
                left_at = i;
                left_end = mid - i > 64 ? i + 64 : mid;
                size_t len = left_end - i;
                left_bits = ~beyond_bits<false>(keys + i, len, pivot) & low_bits(len);
            }
            uint64_t bits = left_bits >> (i - left_at);
            size_t until = left_end < mid ? left_end : mid;
            size_t x = bits ? i + __builtin_ctzll(bits) : until;
            if (x >= until) {
                counted += until - i;
                i = until;
                continue;
            }
            counted += x - i + 1;
            if (keys[x] != pivot || tie(x, mid) > 0) return x;
            i = x + 1;
        }
        return i;
    }
    size_t right(size_t j, size_t mid) {
        while (j > mid) {
            if (j <= right_end) {
                right_end = j - mid > 64 ? j - 64 : mid;
                size_t len = j - right_end;
                right_bits = ~beyond_bits<true>(keys + right_end + 1, len, pivot) & low_bits(len);
            }
            size_t until = right_end > mid ? right_end : mid;
            uint64_t bits = right_bits & low_bits(j - right_end);
            size_t y = bits ? right_end + 64 - __builtin_clzll(bits) : until;
            if (y <= until) {
                counted += j - until;
                j = until;
                continue;
            }
            counted += j - y + 1;
            if (keys[y] != pivot || tie(mid, y) > 0) return y;
            j = y - 1;
        }
        return j;
    }
    // Where both scans' next stops lie on keys unlike the pivot's, the exchanges follow each
    // other with no branch that the keys decide; a block whose bits run out is made afresh,
    // until a scan would reach the pivot or stop on a key equal to it.
    void exchange_more(size_t& i, size_t& j, size_t mid) {
        if (i < left_at) return;
        size_t ni = i, nj = j;
        for (;;) {
            size_t left_until = left_end < mid ? left_end : mid;
            size_t right_until = right_end > mid ? right_end : mid;
            uint64_t lb = ni >= left_until ? 0
                                           : left_bits & ~low_bits(ni - left_at) &
                                                 low_bits(left_until - left_at);
            uint64_t rb = nj <= right_until ? 0
                                            : right_bits & low_bits(nj - right_end) &
                                                  ~low_bits(right_until - right_end);
            bool equal = false;
            while (lb && rb) {
                size_t x = left_at + __builtin_ctzll(lb);
                int top = 63 - __builtin_clzll(rb);
                size_t y = right_end + 1 + top;
                if (keys[x] == pivot || keys[y] == pivot) {
                    equal = true;
                    break;
                }
                t.exchange(x, y);
                ni = x + 1;
                nj = y - 1;
                lb &= lb - 1;
                rb ^= uint64_t(1) << top;
            }
            if (equal) break;
            if (!lb) {
                // no stop left in the block: the scan goes on from its end, if short of mid
                if (left_end >= mid) break;
                ni = left_end;
                left_at = ni;
                left_end = mid - ni > 64 ? ni + 64 : mid;
                size_t len = left_end - ni;
                left_bits = ~beyond_bits<false>(keys + ni, len, pivot) & low_bits(len);
            } else {
                // the left scan stops before the right one goes on: where it stops on a key
                // equal to the pivot's, its tie comes before the right scan's comparisons
                if (right_end <= mid || keys[left_at + __builtin_ctzll(lb)] == pivot) break;
                nj = right_end;
                right_end = nj - mid > 64 ? nj - 64 : mid;
                size_t len = nj - right_end;
                right_bits = ~beyond_bits<true>(keys + right_end + 1, len, pivot) & low_bits(len);
            }
        }
        counted += (ni - i) + (j - nj);
        i = ni;
        j = nj;
    }
    // The dots of the comparisons before it are written before a tie looks at the elements.
    int tie(size_t a, size_t b) {
        done();
        return t.tie(a, b);
    }
    void done() {
        t.counted(counted);
        counted = 0;
    }
};

// Sorts lo .. hi - 1 down to partitions of fewer than four elements. Every index stays within
// lo .. hi - 1 and the distance between i and j shrinks at each step, whatever the comparisons
// say, so an inconsistent order still ends inside the table.
template <class Table>
void sort_range(Table& t, size_t lo, size_t hi) {
    size_t count = hi - lo;
    do {
        size_t mid = lo + count / 2;
        if (count >= 6) {
            single_scans<Table> median{t};
            size_t j = median.above(lo, mid) ? lo : mid;
            size_t last = hi - 1;
            if (median.above(j, last)) {
                j = j == lo ? mid : lo;
                if (median.order(j, last) < 0) j = last;
            }
            median.done();
            if (j != mid) t.exchange(j, mid);
        }

        bool keyed = false;
        if constexpr (Table::keyed) {
            // the general path makes every partition one comparison at a time
            if (count >= KEYED_FROM && bs.path != PATH_GENERAL) {
                keyed_scans<Table> scans(t, lo, hi, mid);
                mid = partition(t, scans, lo, hi, mid);
                keyed = true;
            }
        }
        if (!keyed) {
            single_scans<Table> scans{t};
            mid = partition(t, scans, lo, hi, mid);
        }

        size_t left = mid - lo;
        size_t right = hi - (mid + 1);
        // The smaller part by recursion, the larger by the loop: the depth stays within log2 n.
        if (left <= right) {
            if (left >= 4) sort_range(t, lo, mid);
            lo = mid + 1;
            count = right;
        } else {
            if (right >= 4) sort_range(t, mid + 1, hi);
            hi = mid;
            count = left;
        }
    } while (count >= 4);
}

template <class Table>
void sort(Table& t, size_t n) {
    if (n < 2) return;
    size_t limit = n;
    if (n >= 4) {
        sort_range(t, 0, n);
        limit = 4;
    }

    // The partitions leave the smallest element among the first four; in front it stops the
    // insertion scans.
    size_t m = 0;
    for (size_t e = 1; e < limit; e++)
        if (t.compare(m, e) > 0) m = e;
    if (m != 0) t.exchange(m, 0);

    single_scans<Table> order{t};
    for (size_t x = 1; x < n; x++) {
        size_t p = x - 1;
        size_t q;
        for (;;) {
            if (!order.above(p, x)) {
                q = p + 1;
                break;
            }
            // Only an inconsistent order gets here: x goes to the front, never below it.
            if (p == 0) {
                q = 0;
                break;
            }
            p--;
        }
        if (q != x) t.rotate_in(q, x);
    }
    order.done();
}

}  // namespace qq
