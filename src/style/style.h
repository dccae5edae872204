// Style: the parameter set with its defaults and line counts, the page kinds and their base
// values, and the style file reader that overrides both. The reader's own state and the page
// precedence check are in style_internal.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// The locale that orders the index and makes its letter groups (a BCP 47 tag or an ICU locale
// ID, known to locale_id); empty for none. The command line's --locale wins over it.
extern std::string sort_locale;
// Nonzero: sort keys without the typesetter's markup. The command line's --strip-markup and
// --no-strip-markup win over it.
extern int32_t strip_markup;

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

// Page lists as hyperlinked documents need them: encapsulators from strongest to weakest, of
// which one copy of a page keeps the strongest; 1 to write a pair's or a range's encapsulator
// around each of its pages; the encapsulator names that make a cross-reference.
extern std::string encap_precedence;
extern int32_t encap_each_page;
extern std::string crossref_encaps;

// The words of a list parameter, split at blanks (spaces, tabs, line feeds).
std::vector<std::string> blank_words(const std::string& s);

// Whether an encapsulator beginning with c is a range operator; the end of a text never is.
inline bool is_range_op(unsigned char c) { return c != '\0' && (c == idx_ropen || c == idx_rclose); }

// Page kinds, their indexes in page_offset.
enum { roman_lower = 0, roman_upper = 1, arabic = 2, alpha_lower = 3, alpha_upper = 4 };
constexpr int PAGE_KINDS = 5;

extern int32_t page_offset[PAGE_KINDS];

// Recomputes every line count (prelen, ilen_r and the like) from the strings it counts.
void recount_lines();

// The style file reader: reads sty_fp to its end and closes it.
void scan_sty();

// Puts every parameter, page_offset and the style reader's state back to the start values.
void reset_style();
