// Fuzz target: a run drawn as the path checker draws them, from a seed in the first eight bytes,
// on the path the ninth byte picks and on the general path: both must end with the same status
// and write the same bytes to every file and standard stream.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/path_gen.h"

namespace {
scratch_dir work;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    unsetenv("INDEXSTYLE");
    if (!work.enter()) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint64_t seed = 0;
    memcpy(&seed, data, size < 8 ? size : 8);
    // the paths with shortcuts, the widest the processor has in place of one it lacks
    code_path path = code_path(PATH_PORTABLE + (size > 8 ? data[8] : 0) % (PATH_COUNT - 1));
    if (!path_available(path)) path = widest_path();
    gen::run_case c = gen::make_case(seed);
    gen::write_case(c);
    gen::outcome general = gen::run_on(c, PATH_GENERAL);
    gen::outcome o = gen::run_on(c, path);
    unlink("doc.ist");
    unlink("doc.log");
    if (!(o == general)) __builtin_trap();
    return 0;
}
