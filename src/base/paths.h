// The code paths a run can take, from the general reading alone to the shortcuts with the
// widest vector compares, the one probe of what the processor has, and the override for tests.
#pragma once

// From the narrowest. Every path writes the same bytes; they differ in speed alone.
enum code_path : int {
    PATH_GENERAL,   // no shortcut anywhere: the general line reader, the sort one comparison at a
                    // time, the collation and the letter groups asked for every text
    PATH_PORTABLE,  // the shortcuts in plain code, without vector instructions
    PATH_SSE2,      // with the 16-byte compares
    PATH_AVX2,      // with the 32-byte compares
    PATH_AVX512,    // with the 64-byte compares
};
constexpr int PATH_COUNT = 5;

// The name INDEXER_FORCE_PATH takes for the path ("general", "avx2", ...).
const char* path_name(code_path p);
// Whether the processor, and the build, has the instructions of the path.
bool path_available(code_path p);
// The widest path available, found once by a probe of the processor.
code_path widest_path();
// The path that the environment variable INDEXER_FORCE_PATH names, or the widest when it is
// not set; a value that names no path, or a path the processor lacks, ends the run (fatal).
code_path path_from_environment();
