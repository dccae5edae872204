// File naming and lookup: the raw index files, the output index and transcript named after
// the first input, and the style file along INDEXSTYLE.
#include <unistd.h>

#include "driver.h"
#include "input/input.h"

std::string base_fn;
std::string ind_fn;
FILE* ind_fp = nullptr;
std::string ilg_fn;
FILE* ilg_fp = nullptr;
std::string sty_fn;
FILE* sty_fp = nullptr;
std::string log_fn;
FILE* log_fp = nullptr;

// TODO(files): base-name rule, .idx variant, messages.
void find_idx(const char* name, int open) {
    base_fn = name;
    idx_fn = name;
    if (!open) {
        if (access(name, R_OK) != 0) fatal("Input index file %s not found.\n", name);
        return;
    }
    if (!(idx_fp = fopen(name, "r"))) fatal("Input index file %s not found.\n", name);
}

void open_outputs(const char* first, int ind_given, int ilg_given, int log_wanted) {
    find_idx(first, 1);
    if (!ind_given) ind_fn = base_fn + ".ind";
    if (!(ind_fp = fopen(ind_fn.c_str(), "w")))
        fatal("Can't create output index file %s.\n", ind_fn.c_str());
    if (!ilg_given) ilg_fn = base_fn + ".ilg";
    if (!(ilg_fp = fopen(ilg_fn.c_str(), "w")))
        fatal("Can't create transcript file %s.\n", ilg_fn.c_str());
    (void)log_wanted;
}

void find_sty(const char* name) {
    sty_fn = name;
    if (!(sty_fp = fopen(name, "r"))) fatal("Index style file %s not found.\n", name);
}
