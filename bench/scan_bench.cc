// Micro-benchmark of the reading phase: reads a raw index file into the entry list, several
// times on each path the processor has, from the widest to the general reading alone, and
// gives the median time of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "input/input_internal.h"
#include "tests/harness.h"

static double read_once(const char* fn, code_path way) {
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
    bs.path = way;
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
    std::vector<double> t[PATH_COUNT];
    for (int r = 0; r < runs; r++)
        for (int way = widest_path(); way >= 0; way--)
            t[way].push_back(read_once(argv[1], code_path(way)));
    for (int way = widest_path(); way >= 0; way--) {
        std::sort(t[way].begin(), t[way].end());
        printf("%s: %.3f s (median of %d), %zu entries\n", path_name(code_path(way)),
               t[way][t[way].size() / 2], runs, in.list_len);
    }
    return 0;
}
