// The processor's probe, made once for the scanner and the sort alike, and the path a run is
// told to take by INDEXER_FORCE_PATH.
#include "paths.h"

#include <cstdlib>
#include <cstring>

#include "base.h"

namespace {
const char* const names[PATH_COUNT] = {"general", "portable", "sse2", "avx2", "avx512"};

// The widest path the processor has, of those whose kernels the build holds (the files
// *_sse2.cc, *_avx2.cc and *_avx512.cc, compiled for x86-64 alone). The kernels of the two
// widest are compiled to count bits and find the lowest set bit with the instructions that
// come with them.
code_path probe() {
#ifdef INDEXER_X86_KERNELS
    __builtin_cpu_init();
    bool bits = __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
    if (bits && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
        return PATH_AVX512;
    if (bits && __builtin_cpu_supports("avx2")) return PATH_AVX2;
    if (__builtin_cpu_supports("sse2")) return PATH_SSE2;
#endif
    return PATH_PORTABLE;
}
}  // namespace

const char* path_name(code_path p) { return names[p]; }

code_path widest_path() {
    static const code_path widest = probe();
    return widest;
}

bool path_available(code_path p) { return p <= widest_path(); }

code_path path_from_environment() {
    const char* v = getenv("INDEXER_FORCE_PATH");
    if (!v) return widest_path();
    for (int p = 0; p < PATH_COUNT; p++) {
        if (strcmp(v, names[p]) != 0) continue;
        if (!path_available(code_path(p)))
            fatal("INDEXER_FORCE_PATH=%s: this processor has no %s instructions.\n", v, v);
        return code_path(p);
    }
    fatal("INDEXER_FORCE_PATH=%s: not one of general, portable, sse2, avx2, avx512.\n", v);
}
