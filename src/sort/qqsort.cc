// The counted quicksort and the sort phase.
#include "sort.h"

// TODO(sort)
void sort_idx() {}
void qqsort(void*, size_t, size_t, int (*)(const void*, const void*)) {}
