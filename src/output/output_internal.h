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
// How the run from run_first to run_last is written, g being the gap between them: one page,
// two pages joined by delim_n, a range with delim_r, or the first page and a suffix.
enum { FORM_SINGLE, FORM_PAIR, FORM_RANGE, FORM_SUFFIX };
int run_form(int g);

void start_item(const std::string& prefix);
// The heading of the group that cur_entry begins: for a letter key its first character (a
// whole UTF-8 character, or a byte in the case headings_flag asks for), or under a locale the
// heading of key_letters.
void write_heading();
void place_pages(int final);

// A warning with the "## Warning" prefix naming the given entry.
void ind_warning(const index_entry* e, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The index as a JSON document (--json): the walk calls these where the typeset index
// writes its preamble, a group's heading, an item's string and text, a page group and the
// postamble. Texts that are not UTF-8 get a warning naming the entry given.
void json_begin();
void json_group(const char* heading, const index_entry* e);
void json_item(int l, const char* text, const char* sort, const index_entry* e);
void json_pages(const index_entry* first, const index_entry* last, int form, const char* encap);
void json_end();

// Writes a text to the output index.
void ind_put(const std::string& s);
// The command that sets the page counter at the head of the index, to the page in pageno.
void put_setpage();
