// The base state: the run settings and totals, the progress and message state and the files
// every phase writes to.
#include "base.h"

base_state bs;

void reset_base() {
    discard_indexes();
    bs = base_state();
}
