// Style, internal: the longest string attribute, the spans of the page kinds, the page
// precedence check, and the style reader's counts and error report.
#pragma once

#include <cstdint>
#include <string>

#include "style.h"

// The longest value a string parameter may hold.
constexpr int STRING_MAX = 1024;

// Values reserved for each kind: room for its largest accepted value (fifteen roman letters,
// five arabic digits, 26 letters) plus a gap of 3, so that pages of different kinds are never
// equal and never close enough to form a pair or a range.
extern const int32_t page_span[PAGE_KINDS];

int count_newlines(const std::string& s);

// Puts every parameter and page_offset back to the built-in values.
void reset_params();

// Checks page_prec and recomputes page_offset from it; 1 on success, 0 after a report. On an
// error it drops the rest of the style file's current line first.
int set_page_offset();

// The style reader's counts: lines read, specifiers met, specifiers ignored.
extern int sty_lc;
extern int sty_tc;
extern int sty_ec;
// Set when a specifier has been read; cleared by every style error, so the specifier gets
// no progress dot.
extern int spec_ok;
// Reports a style error with the line-break rule and the "** Input style error" prefix
// (sty_fn, sty_lc), clears spec_ok and counts it in sty_ec.
void sty_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Reads and drops the rest of the style file's line; the line counts as read also when the
// file ends first.
void skip_line();
