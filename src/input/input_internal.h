// Index input, internal: the scanner's per-file state and buffers, and the key and page
// parsers, above the entry store (store.h).
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "input.h"
#include "store.h"

// The lines of idx_fp from the counts as they stand to the end, with the file's closing line and
// totals; scan_idx starts the counts at 0 first.
void scan_lines();
int read_key_arg();
int read_page_arg();
void discard_line();
int add_entry();

// The index of the request being read, and of each entry of the list with --split.
// With a keyword of len bytes that is idx_keyword followed by '[': 1 when [NAME] follows it and
// names an index (request_index set, the name noted), -1 for a bad name, which is also one
// that differs from an earlier name only in case; 0 for any other.
int named_keyword(const char* keyword, size_t len);

// Reports an input error with the line-break rule and the "!! Input index error" prefix
// (idx_fn, idx_lc) and counts the request as rejected in idx_ec.
void idx_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The same for a page number of more than five digits, the n bytes of its text at t.
void arabic_too_big(const char* t, size_t n);

// Key parsing.
int parse_key(entry_draft& e);
int parse_field(size_t& pos, std::string& field, int end_level, int end_encap, int end_actual);

// Markup in keys (strip_markup_text, in input.h). strip_level, for a level without a display
// text of its own, makes the text without markup the sort key and the text as written its
// display text, unless the text is markup alone; each distinct text is converted once a run.
void strip_level(std::string& key, std::string& actual);
// The letter that the control word of this name stands for (\ss, \o, \cyra...), or null.
const char* letter_of(std::string_view name);

// Page numbers.
int parse_page(const char* t, int32_t* page_num, int16_t& page_cnt, int16_t& kind);
int parse_arabic(const char* t, int32_t* page_num, int16_t& page_cnt);
int parse_roman(const char* t, int32_t* page_num, int16_t& page_cnt, int upper);
int parse_alpha(const char* t, int32_t* page_num, int16_t& page_cnt, int upper);
