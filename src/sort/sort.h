// Sorting: the order of two entries with duplicate marking, and the counted quicksort that
// applies it to the entry table. The order's parts and the prefixes are in sort_internal.h.
#pragma once

// Sorts idx_key with the entry order, which marks duplicates, reporting the comparisons in the
// transcript.
void sort_idx();
