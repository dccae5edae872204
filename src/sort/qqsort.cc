// The counted quicksort: partitions of four or more elements are split around a median of
// three, then one insertion pass with the smallest element in front finishes the table.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sort_internal.h"

static size_t qq_size;
static size_t qq_min_part;
static size_t qq_min_median;
static int (*qq_compare)(const void*, const void*);

// Elements are moved in words where they can be and in bytes for the rest, so the routine
// serves any element size without a buffer of its own.
static inline void exchange(char* a, char* b) {
    size_t k = 0;
    for (; k + 8 <= qq_size; k += 8) {
        uint64_t x, y;
        memcpy(&x, a + k, 8);
        memcpy(&y, b + k, 8);
        memcpy(a + k, &y, 8);
        memcpy(b + k, &x, 8);
    }
    for (; k < qq_size; k++) {
        char c = a[k];
        a[k] = b[k];
        b[k] = c;
    }
}

// Moves the element at x to q (q before x) and shifts q .. x - 1 up by one element; each
// byte offset of the element is a column of its own.
static void rotate_in(char* q, char* x) {
    size_t k = 0;
    for (; k + 8 <= qq_size; k += 8) {
        uint64_t held;
        memcpy(&held, x + k, 8);
        for (char* p = x; p != q; p -= qq_size) memcpy(p + k, p - qq_size + k, 8);
        memcpy(q + k, &held, 8);
    }
    for (; k < qq_size; k++) {
        char held = x[k];
        for (char* p = x; p != q; p -= qq_size) p[k] = (p - qq_size)[k];
        q[k] = held;
    }
}

// Sorts lo .. hi - 1 down to partitions of fewer than four elements. Every index stays within
// lo .. hi - 1 and the distance between i and j shrinks at each step, whatever the comparisons
// say, so an inconsistent order still ends inside the table.
static void qqsort_range(char* lo, char* hi) {
    size_t bytes = hi - lo;
    do {
        char* mid = lo + qq_size * ((bytes / qq_size) / 2);
        if (bytes >= qq_min_median) {
            char* j = qq_compare(lo, mid) > 0 ? lo : mid;
            char* last = hi - qq_size;
            if (qq_compare(j, last) > 0) {
                j = j == lo ? mid : lo;
                if (qq_compare(j, last) < 0) j = last;
            }
            if (j != mid) exchange(j, mid);
        }

        char* i = lo;
        char* j = hi - qq_size;
        for (;;) {
            while (i < mid && qq_compare(i, mid) <= 0) i += qq_size;
            int swapped = 0;
            while (j > mid) {
                if (qq_compare(mid, j) <= 0) {
                    j -= qq_size;
                    continue;
                }
                char* next = i + qq_size;
                exchange(i, j);
                if (i == mid)
                    mid = j;
                else
                    j -= qq_size;
                i = next;
                swapped = 1;
                break;
            }
            if (swapped) continue;
            if (i == mid) break;
            exchange(i, mid);
            j = mid - qq_size;
            mid = i;
        }

        size_t left = mid - lo;
        size_t right = hi - (mid + qq_size);
        // The smaller part by recursion, the larger by the loop: the depth stays within log2 n.
        if (left <= right) {
            if (left >= qq_min_part) qqsort_range(lo, mid);
            lo = mid + qq_size;
            bytes = right;
        } else {
            if (right >= qq_min_part) qqsort_range(mid + qq_size, hi);
            hi = mid;
            bytes = left;
        }
    } while (bytes >= qq_min_part);
}

void qqsort(void* base_v, size_t n, size_t size, int (*compare)(const void*, const void*)) {
    if (n < 2) return;
    char* base = static_cast<char*>(base_v);
    qq_size = size;
    qq_min_part = 4 * size;
    qq_min_median = 6 * size;
    qq_compare = compare;
    char* end = base + n * size;
    char* limit = end;
    if (n >= 4) {
        qqsort_range(base, end);
        limit = base + 4 * size;
    }

    // The partitions leave the smallest element among the first four; in front it stops the
    // insertion scans.
    char* m = base;
    for (char* e = base + size; e < limit; e += size)
        if (compare(m, e) > 0) m = e;
    if (m != base) exchange(m, base);

    for (char* x = base + size; x < end; x += size) {
        char* p = x - size;
        char* q;
        for (;;) {
            if (compare(p, x) <= 0) {
                q = p + size;
                break;
            }
            // Only an inconsistent order gets here: x goes to the front, never below it.
            if (p == base) {
                q = base;
                break;
            }
            p -= size;
        }
        if (q != x) rotate_in(q, x);
    }
}
