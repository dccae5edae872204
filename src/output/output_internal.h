// Output generation, internal: the writer's state and the steps of the walk, the page lists and
// the items.
#pragma once

#include <string>

#include "output.h"
#include "sort/sort.h"

struct index_entry;

// Writer state.
extern index_entry* cur_entry;
extern index_entry* last_entry;
extern index_entry* run_first;
extern index_entry* run_last;
extern int cur_level;
extern int last_level;
extern const char* cur_encap;
extern const char* run_encap;
extern int range_active;
extern index_entry* range_entry;
extern int force_range;
extern long long ind_lc;
extern long long ind_wc;
extern std::string page_buf;
extern std::string line_buf;
extern int line_indent;
// Under a locale: the letter group of the last letter key[0] met, which the heading shows.
extern letter_group key_letters;

void write_entry(index_entry* entry);
void next_key();

int page_gap(const index_entry* a, const index_entry* b);
void same_key();
void close_run(int final);

void start_item(const std::string& prefix);
// The heading of the group that cur_entry begins: for a letter key its first character (a
// whole UTF-8 character, or a byte in the case headings_flag asks for), or under a locale the
// heading of key_letters.
void write_heading();
void place_pages(int final);

// A warning with the "## Warning" prefix naming the given entry.
void ind_warning(const index_entry* e, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Writes a text to the output index.
void ind_put(const std::string& s);
// The command that sets the page counter at the head of the index, to the page in pageno.
void put_setpage();
