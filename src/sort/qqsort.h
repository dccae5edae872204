// The counted quicksort as one template over the table it permutes: partitions of four or more
// elements are split around a median of three, then one insertion pass with the smallest
// element in front finishes the table. The generic routine over elements of any size and the
// sort of the entry table, whose comparison is inlined, both come from it, so they make the
// same comparisons in the same order.
#pragma once

#include <cstddef>

// A table gives the sort three operations on element indices:
//   int compare(size_t a, size_t b)    the order of two elements; only the sign is used
//   void exchange(size_t a, size_t b)
//   void rotate_in(size_t q, size_t x) moves element x to q (q < x), shifting q .. x - 1 up
namespace qq {

// Sorts lo .. hi - 1 down to partitions of fewer than four elements. Every index stays within
// lo .. hi - 1 and the distance between i and j shrinks at each step, whatever the comparisons
// say, so an inconsistent order still ends inside the table.
template <class Table>
void sort_range(Table& t, size_t lo, size_t hi) {
    size_t count = hi - lo;
    do {
        size_t mid = lo + count / 2;
        if (count >= 6) {
            size_t j = t.compare(lo, mid) > 0 ? lo : mid;
            size_t last = hi - 1;
            if (t.compare(j, last) > 0) {
                j = j == lo ? mid : lo;
                if (t.compare(j, last) < 0) j = last;
            }
            if (j != mid) t.exchange(j, mid);
        }

        size_t i = lo;
        size_t j = hi - 1;
        for (;;) {
            while (i < mid && t.compare(i, mid) <= 0) i++;
            bool swapped = false;
            while (j > mid) {
                if (t.compare(mid, j) <= 0) {
                    j--;
                    continue;
                }
                size_t next = i + 1;
                t.exchange(i, j);
                if (i == mid)
                    mid = j;
                else
                    j--;
                i = next;
                swapped = true;
                break;
            }
            if (swapped) continue;
            if (i == mid) break;
            t.exchange(i, mid);
            j = mid - 1;
            mid = i;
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

    for (size_t x = 1; x < n; x++) {
        size_t p = x - 1;
        size_t q;
        for (;;) {
            if (t.compare(p, x) <= 0) {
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
}

}  // namespace qq
