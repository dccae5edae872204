// Index input, internal: the request being parsed, the entry list, the scanner's per-file state
// and buffers, and the key and page parsers.
#pragma once

#include <string>

#include "input.h"

// Packs an accepted draft into a new record and appends it (taking idx_fn and idx_lc): its
// levels and page are found among those met before or stored as new ones.
index_entry* append_entry(const entry_draft& d);

// The lines of idx_fp from the counts as they stand to the end, with the file's closing line and
// totals; scan_idx starts the counts at 0 first.
void scan_lines();
int read_key_arg();
int read_page_arg();
void discard_line();
int add_entry();

// Reports an input error with the line-break rule and the "!! Input index error" prefix
// (idx_fn, idx_lc) and counts the request as rejected in idx_ec.
void idx_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Key parsing.
int parse_key(entry_draft& e);
int parse_field(size_t& pos, std::string& field, int end_level, int end_encap, int end_actual);
void german_subst(std::string& key, std::string& actual);

// Page numbers.
int parse_page(const char* t, int32_t* page_num, int16_t& page_cnt, int16_t& kind);
int parse_arabic(const char* t, int32_t* page_num, int16_t& page_cnt);
int parse_roman(const char* t, int32_t* page_num, int16_t& page_cnt, int upper);
int parse_alpha(const char* t, int32_t* page_num, int16_t& page_cnt, int upper);
