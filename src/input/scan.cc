// The raw index file scanner: the line machine, the two argument readers and the per-file
// and run totals.
#include "driver/driver.h"
#include "input.h"

std::string idx_fn;
FILE* idx_fp = nullptr;
int idx_lc, idx_tc, idx_ec;
char key_arg[ARG_MAX];
char page_arg[PAGE_ARG_MAX];
size_t page_comp_len;

// TODO(input)
void scan_idx() {
    progress("Scanning input file %s...", idx_fn.c_str());
    idx_lc = idx_tc = idx_ec = 0;
    progress("done (%d %s, %d %s).\n", idx_tc - idx_ec, "entries accepted", idx_ec, "rejected");
    if (idx_fp != stdin) fclose(idx_fp);
    idx_fp = nullptr;
}

void reset_input() { reset_entries(); }
