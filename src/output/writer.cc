// The index writer: the walk over the sorted table with its level, group and range decisions.
#include "output.h"

int ind_lc = 0;
int ind_wc = 0;

// TODO(output)
void gen_ind() {}
void reset_output() { ind_lc = ind_wc = 0; }
