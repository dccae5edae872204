// Sorting: the order of two entries with duplicate marking, and the counted quicksort that
// applies it to the entry table.
#pragma once

#include <cstddef>

struct index_entry;

extern long cmp_count;

int entry_order(const void* a, const void* b);
int text_order(const char* s, int cs, const char* t, int ct);
int symbol_order(const char* s, const char* t);
int letter_order(const char* s, const char* t);
int case_tiebreak(const char* s, const char* t);
int page_order(index_entry* a, index_entry* b);

void sort_idx();
void qqsort(void* base, size_t n, size_t size, int (*compare)(const void*, const void*));
