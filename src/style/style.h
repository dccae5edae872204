// Style: the parameter set with its defaults and line counts, the page kinds and their
// precedence, and the style file reader that overrides both.
#pragma once

#include <cstdint>
#include <string>

// Input parameters: the syntax of raw index requests.
extern std::string idx_keyword;
extern unsigned char idx_aopen;
extern unsigned char idx_aclose;
extern unsigned char idx_level;
extern unsigned char idx_actual;
extern unsigned char idx_encap;
extern unsigned char idx_ropen;
extern unsigned char idx_rclose;
extern unsigned char idx_quote;
extern unsigned char idx_escape;
extern std::string page_comp;
extern std::string page_prec;

// Output parameters and the line counts derived from them.
extern std::string preamble;
extern int prelen;
extern std::string postamble;
extern int postlen;
extern std::string setpage_open;
extern std::string setpage_close;
extern int setpagelen;
extern std::string group_skip;
extern int skiplen;
extern int32_t headings_flag;
extern std::string heading_pre;
extern int headprelen;
extern std::string heading_suf;
extern int headsuflen;
extern std::string symhead_pos;
extern std::string symhead_neg;
extern std::string numhead_pos;
extern std::string numhead_neg;
extern std::string item_r[3];
extern std::string item_u[3];
extern std::string item_x[3];
extern int ilen_r[3];
extern int ilen_u[3];
extern int ilen_x[3];
extern std::string delim_p[3];
extern std::string delim_n;
extern std::string delim_r;
extern std::string delim_t;
extern std::string suffix_2p;
extern std::string suffix_3p;
extern std::string suffix_mp;
extern std::string encap_p;
extern std::string encap_i;
extern std::string encap_s;
extern int32_t linemax;
extern int32_t indent_length;
extern std::string indent_space;

// The longest value a string parameter may hold.
constexpr int STRING_MAX = 1024;

// Page kinds, their indexes in page_offset.
enum { roman_lower = 0, roman_upper = 1, arabic = 2, alpha_lower = 3, alpha_upper = 4 };
constexpr int PAGE_KINDS = 5;

// Values reserved for each kind: room for its largest accepted value (fifteen roman letters,
// five arabic digits, 26 letters) plus a gap of 3, so that pages of different kinds are never
// equal and never close enough to form a pair or a range.
extern const int32_t page_span[PAGE_KINDS];
extern int32_t page_offset[PAGE_KINDS];

int count_newlines(const std::string& s);
// Sets every line count from the strings it counts.
void recount_lines();

// Puts every parameter and page_offset back to the built-in values.
void reset_params();
// Puts every parameter, page_offset and the style reader's state back to the start values.
void reset_style();

// Checks page_prec and recomputes page_offset from it; 1 on success, 0 after a report. On an
// error it drops the rest of the style file's current line (reading sty_fp with getc) first.
int set_page_offset();

// Set when a specifier has been read; cleared by every style error, so the specifier gets
// no progress dot.
extern int spec_ok;
// Reports a style error with the line-break rule and the "** Input style error" prefix
// (sty_fn, sty_lc), clears spec_ok and counts it in sty_ec.
void sty_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The style file reader: reads sty_fp to its end and closes it.
extern int sty_lc;
extern int sty_tc;
extern int sty_ec;
void scan_sty();
