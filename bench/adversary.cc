// The counted sort's worst case: a raw index of N keys in the order that drives the sort to
// the most comparisons it can be made to take, found by sorting with an adversary that fixes
// the order of two keys only when the sort first needs it and always against the sort's pivot.
// Usage: adversary N > worst.idx
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/harness.h"

int main(int argc, char** argv) {
    long n = argc > 1 ? atol(argv[1]) : 0;
    if (n < 1) {
        fprintf(stderr, "Usage: adversary N > worst.idx\n");
        return 2;
    }
    long comparisons = 0;
    std::vector<long> value = adversary_order(n, &comparisons);
    for (long i = 0; i < n; i++) printf("\\indexentry{k%09ld}{1}\n", value[i]);
    fprintf(stderr, "adversary: %ld keys, %ld comparisons\n", n, comparisons);
    return 0;
}
