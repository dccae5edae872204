// Micro-benchmark of the reading phase: reads a raw index file into the entry list, several
// times, with the shortcut for plain requests (cutting arguments with the widest masks the
// processor has, and byte by byte), and with the general reading alone, and gives the median
// time of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "input/input_internal.h"
#include "tests/harness.h"

// way 2: the shortcut with the masks, 1: the shortcut byte by byte, 0: the general reading.
static double read_once(const char* fn, int way) {
    reset_all();
    FILE* fp = fopen(fn, "rb");
    if (!fp) {
        perror(fn);
        exit(1);
    }
    memory_stream transcript;
    bs.ilg_fp = transcript.open();
    in.idx_fn = fn;
    in.idx_fp = fp;
    in.fast_path = way > 0;
    in.fast_masks = way == 2 ? -1 : 0;
    auto t0 = std::chrono::steady_clock::now();
    scan_idx();
    auto t1 = std::chrono::steady_clock::now();
    fclose(fp);
    in.idx_fp = nullptr;
    bs.ilg_fp = nullptr;
    return std::chrono::duration<double>(t1 - t0).count();
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: scan_bench FILE [RUNS]\n");
        return 2;
    }
    int runs = argc > 2 ? atoi(argv[2]) : 5;
    const char* names[3] = {"general", "shortcut byte by byte", "shortcut"};
    std::vector<double> t[3];
    for (int r = 0; r < runs; r++)
        for (int way = 2; way >= 0; way--) t[way].push_back(read_once(argv[1], way));
    for (int way = 2; way >= 0; way--) {
        std::sort(t[way].begin(), t[way].end());
        printf("%s: %.3f s (median of %d), %zu entries\n", names[way], t[way][t[way].size() / 2],
               runs, in.list_len);
    }
    return 0;
}
