// Sorting, internal: the sort table's items and prefixes, the order of two entries and its
// parts, and the counted quicksort.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sort.h"

struct index_entry;

// An element of the table the sort works on: the entry, and eight bytes (set_prefixes) that
// decide most comparisons without a look at the entry itself.
struct sort_item {
    uint64_t prefix;
    index_entry* entry;
};

// Comparisons made by the current sort; entry_order counts them, sort_idx resets them.
extern long cmp_count;

// The order of two elements of the sort table (pointers to sort_item), counted, with its
// progress dots. Only the sign matters. Marks b's entry as a duplicate when the two are
// identical.
int entry_order(const void* a, const void* b);
// The same order between two entries, uncounted: level by level, then page_order.
int full_order(index_entry* a, index_entry* b);
// Eight bytes from a text and its class (TEXT_*) such that, when the prefixes of two texts
// differ, their order as unsigned integers is text_order's (under the current letter_ordering
// and german_sort). Equal prefixes decide nothing.
uint64_t text_prefix(const char* s, int cls);
// Sets the prefix of each of the n items from its entry so that, whenever two prefixes
// differ, their order as unsigned integers is full_order's for the two entries. Equal
// prefixes decide nothing. Prefixes compare only within one table.
void set_prefixes(sort_item* t, size_t n);
// The order of two key or display texts, given with their precomputed classes (TEXT_*).
int text_order(const char* s, int cs, const char* t, int ct);
int symbol_order(const char* s, const char* t);
// Case-folded walk (single blanks skipped with letter_ordering); also orders encapsulators.
int letter_order(const char* s, const char* t);
int case_tiebreak(const char* s, const char* t);
// The order of two entries whose six texts are equal: page fields, then range operators and
// encapsulators.
int page_order(index_entry* a, index_entry* b);

// Sorts n elements of size bytes in place. The exact sequence of comparisons is part of the
// program's behaviour (it is counted and decides which duplicate is marked). Whatever compare
// returns, the table ends as a permutation of itself and nothing outside it is touched.
void qqsort(void* base, size_t n, size_t size, int (*compare)(const void*, const void*));
