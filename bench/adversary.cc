// The counted sort's worst case: a raw index of N keys in the order that drives the sort to
// the most comparisons it can be made to take, found by sorting with an adversary that fixes
// the order of two keys only when the sort first needs it and always against the sort's pivot.
// Usage: adversary N > worst.idx
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sort/sort_internal.h"

namespace {
std::vector<long> value;  // the key each position gets; gas until fixed
long gas, solid = 0, candidate = -1;
long comparisons = 0;

int against(const void* a, const void* b) {
    long x = *static_cast<const long*>(a), y = *static_cast<const long*>(b);
    comparisons++;
    if (value[x] == gas && value[y] == gas) value[x == candidate ? x : y] = solid++;
    if (value[x] == gas)
        candidate = x;
    else if (value[y] == gas)
        candidate = y;
    return value[x] < value[y] ? -1 : value[x] > value[y];
}
}  // namespace

int main(int argc, char** argv) {
    long n = argc > 1 ? atol(argv[1]) : 0;
    if (n < 1) {
        fprintf(stderr, "Usage: adversary N > worst.idx\n");
        return 2;
    }
    gas = n;
    value.assign(n, gas);
    std::vector<long> pos(n);
    for (long i = 0; i < n; i++) pos[i] = i;
    qqsort(pos.data(), n, sizeof(long), against);
    for (long i = 0; i < n; i++)
        if (value[i] == gas) value[i] = solid++;
    for (long i = 0; i < n; i++) printf("\\indexentry{k%09ld}{1}\n", value[i]);
    fprintf(stderr, "adversary: %ld keys, %ld comparisons\n", n, comparisons);
    return 0;
}
