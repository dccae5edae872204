// The counted quicksort over elements of any size, compared through a function.
#include <cstdint>
#include <cstring>

#include "qqsort.h"
#include "sort_internal.h"

namespace {

// Elements are moved in words where they can be and in bytes for the rest, so the routine
// serves any element size without a buffer of its own.
struct byte_table {
    static constexpr bool keyed = false;
    char* base;
    size_t size;
    int (*order)(const void*, const void*);

    char* at(size_t i) const { return base + i * size; }
    int compare(size_t a, size_t b) const { return order(at(a), at(b)); }

    void exchange(size_t i, size_t j) const {
        char* a = at(i);
        char* b = at(j);
        size_t k = 0;
        for (; k + 8 <= size; k += 8) {
            uint64_t x, y;
            memcpy(&x, a + k, 8);
            memcpy(&y, b + k, 8);
            memcpy(a + k, &y, 8);
            memcpy(b + k, &x, 8);
        }
        for (; k < size; k++) {
            char c = a[k];
            a[k] = b[k];
            b[k] = c;
        }
    }

    // Each byte offset of the element is a column of its own.
    void rotate_in(size_t qi, size_t xi) const {
        char* q = at(qi);
        char* x = at(xi);
        size_t k = 0;
        for (; k + 8 <= size; k += 8) {
            uint64_t held;
            memcpy(&held, x + k, 8);
            for (char* p = x; p != q; p -= size) memcpy(p + k, p - size + k, 8);
            memcpy(q + k, &held, 8);
        }
        for (; k < size; k++) {
            char held = x[k];
            for (char* p = x; p != q; p -= size) p[k] = (p - size)[k];
            q[k] = held;
        }
    }
};

}  // namespace

void qqsort(void* base, size_t n, size_t size, int (*compare)(const void*, const void*)) {
    byte_table t{static_cast<char*>(base), size, compare};
    qq::sort(t, n);
}
