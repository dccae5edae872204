// The order of two entries: level by level, then page, then range operators and
// encapsulators; marks duplicates.
#include "sort.h"

long cmp_count = 0;

// TODO(sort)
int entry_order(const void*, const void*) { return 0; }
