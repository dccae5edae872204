// Micro-benchmark of the reading phase: reads a raw index file into the entry list, several
// times, with the shortcut for plain requests and with the general reading alone, and gives the
// median time of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "input/input_internal.h"
#include "tests/harness.h"

static double read_once(const char* fn, bool fast) {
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
    in.fast_path = fast;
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
    std::vector<double> t[2];
    for (int r = 0; r < runs; r++)
        for (int fast = 1; fast >= 0; fast--) t[fast].push_back(read_once(argv[1], fast));
    for (int fast = 1; fast >= 0; fast--) {
        std::sort(t[fast].begin(), t[fast].end());
        printf("%s: %.3f s (median of %d), %zu entries\n", fast ? "shortcut" : "general",
               t[fast][t[fast].size() / 2], runs, in.list_len);
    }
    return 0;
}
