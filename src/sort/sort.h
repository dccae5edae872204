// Sorting: the order of two entries with duplicate marking, and the counted quicksort that
// applies it to the entry table.
#pragma once

#include <cstddef>

struct index_entry;

// Comparisons made by the current sort; entry_order counts them, sort_idx resets them.
extern long cmp_count;

// The order of two elements of idx_key (pointers to index_entry pointers). Only the sign
// matters. Marks b's entry as a duplicate when the two are identical.
int entry_order(const void* a, const void* b);
// The order of two key or display texts, given with their precomputed classes (TEXT_*).
int text_order(const char* s, int cs, const char* t, int ct);
int symbol_order(const char* s, const char* t);
// Case-folded walk (single blanks skipped with letter_ordering); also orders encapsulators.
int letter_order(const char* s, const char* t);
int case_tiebreak(const char* s, const char* t);
// The order of two entries whose six texts are equal: page fields, then range operators and
// encapsulators.
int page_order(index_entry* a, index_entry* b);

// Sorts idx_key with entry_order, reporting the comparisons in the transcript.
void sort_idx();
// Sorts n elements of size bytes in place. The exact sequence of comparisons is part of the
// program's behaviour (it is counted and decides which duplicate is marked). Whatever compare
// returns, the table ends as a permutation of itself and nothing outside it is touched.
void qqsort(void* base, size_t n, size_t size, int (*compare)(const void*, const void*));
