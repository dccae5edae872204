// Style, internal: the longest string attribute, the page precedence check, and the style
// reader's line skip and error report.
#pragma once

#include <cstdint>
#include <string>

#include "style.h"

// The longest value a string parameter may hold.
constexpr int STRING_MAX = 1024;

// The page kind a letter of a precedence names (r R n a A), or -1.
int kind_of(unsigned char c);

// Checks page_prec and recomputes page_offset from it; 1 on success, 0 after a report. On an
// error it drops the rest of the style file's current line first.
int set_page_offset();

// Reports a style error with the line-break rule and the "** Input style error" prefix
// (sty_fn, sty_lc), clears spec_ok and counts it in sty_ec.
void sty_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The style file's next byte, or EOF; a carriage return just before a line feed is a part of
// the line end and is never seen. sty_ungetc gives one byte back.
int sty_getc();
void sty_ungetc(int c);
// Reads and drops the rest of the style file's line; the line counts as read also when the
// file ends first.
void skip_line();
