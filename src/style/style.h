// Style: the parameter set with its defaults and line counts, the page kinds and their base
// values, and the style file reader that overrides both. The reader's own state and the page
// precedence check are in style_internal.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Page kinds, their indexes in page_offset.
enum { roman_lower = 0, roman_upper = 1, arabic = 2, alpha_lower = 3, alpha_upper = 4 };
constexpr int PAGE_KINDS = 5;

// Values reserved for each kind: room for its largest accepted value (fifteen roman letters,
// five arabic digits, 26 letters) plus a gap of 3, so that pages of different kinds are never
// equal and never close enough to form a pair or a range.
constexpr int32_t page_span[PAGE_KINDS] = {15001 + 3, 15001 + 3, 100000 + 3, 26 + 3, 26 + 3};

// The base value of a page kind when the kinds are laid end to end from 0: first those a valid
// precedence (such as "rnaRA") names, in its order, then the others in index order.
int32_t kind_base(const char* prec, int kind);

int count_newlines(const std::string& s);

// A filing rule as the style file gives it, with the line it stands on for its error.
struct sort_rule {
    std::string pattern;
    std::string replacement;
    bool sub_only;
    long long line;
};

// The style: every parameter with its built-in default, the line counts derived from the
// strings that hold line ends, the base values of the page kinds, and the style reader's state.
struct style_params {
    // Input parameters: the syntax of raw index requests.
    std::string idx_keyword = "\\indexentry";
    unsigned char idx_aopen = '{';
    unsigned char idx_aclose = '}';
    unsigned char idx_level = '!';
    unsigned char idx_actual = '@';
    unsigned char idx_encap = '|';
    unsigned char idx_ropen = '(';
    unsigned char idx_rclose = ')';
    unsigned char idx_quote = '"';
    unsigned char idx_escape = '\\';
    std::string page_comp = "-";
    std::string page_prec = "rnaRA";

    // The locale that orders the index and makes its letter groups (a BCP 47 tag or an ICU
    // locale ID, known to locale_id); empty for none. The command line's --locale wins over it.
    std::string sort_locale;
    // Nonzero: sort keys without the typesetter's markup. The command line's --strip-markup and
    // --no-strip-markup win over it.
    int32_t strip_markup = 0;
    // Filing rules, in the order read: each match of a pattern in a level's sort key replaced
    // before the keys are compared (sort_rule every level, sort_subrule the levels below the
    // first). They are compiled once the whole file is read (compile_rules), when the locale
    // of the run, and with it the reading of the patterns as bytes or as UTF-8, is known.
    std::vector<sort_rule> sort_rules;
    // Collation rules appended to the locale's own (sort_tailoring), and the line they stand
    // on; checked, as the rules are, at the end of the file.
    std::string sort_tailoring;
    long long tailoring_line = 0;

    // Output parameters and the line counts derived from them.
    std::string preamble = "\\begin{theindex}\n";
    int prelen = count_newlines(preamble);
    std::string postamble = "\n\n\\end{theindex}\n";
    int postlen = count_newlines(postamble);
    std::string setpage_open = "\n  \\setcounter{page}{";
    std::string setpage_close = "}\n";
    int setpagelen = count_newlines(setpage_open) + count_newlines(setpage_close);
    std::string group_skip = "\n\n  \\indexspace\n";
    int skiplen = count_newlines(group_skip);
    int32_t headings_flag = 0;
    std::string heading_pre;
    int headprelen = 0;
    std::string heading_suf;
    int headsuflen = 0;
    std::string symhead_pos = "Symbols";
    std::string symhead_neg = "symbols";
    std::string numhead_pos = "Numbers";
    std::string numhead_neg = "numbers";
    std::string item_r[3] = {"\n  \\item ", "\n    \\subitem ", "\n      \\subsubitem "};
    std::string item_u[3] = {"", "\n    \\subitem ", "\n      \\subsubitem "};
    std::string item_x[3] = {"", "\n    \\subitem ", "\n      \\subsubitem "};
    int ilen_r[3] = {count_newlines(item_r[0]), count_newlines(item_r[1]), count_newlines(item_r[2])};
    int ilen_u[3] = {count_newlines(item_u[0]), count_newlines(item_u[1]), count_newlines(item_u[2])};
    int ilen_x[3] = {count_newlines(item_x[0]), count_newlines(item_x[1]), count_newlines(item_x[2])};
    std::string delim_p[3] = {", ", ", ", ", "};
    std::string delim_n = ", ";
    std::string delim_r = "--";
    std::string delim_t;
    std::string suffix_2p;
    std::string suffix_3p;
    std::string suffix_mp;
    std::string encap_p = "\\";
    std::string encap_i = "{";
    std::string encap_s = "}";
    int32_t linemax = 72;
    int32_t indent_length = 16;
    std::string indent_space = "\t\t";
    // Page lists as hyperlinked documents need them: encapsulators from strongest to weakest,
    // of which one copy of a page keeps the strongest; 1 to write a pair's or a range's
    // encapsulator around each of its pages; the encapsulator names that make a
    // cross-reference.
    std::string encap_precedence;
    int32_t encap_each_page = 0;
    std::string crossref_encaps;
    // --check: an item without sub-items may have this many page groups before the index
    // should split it; 0 for no limit.
    int32_t check_max_pages = 7;

    // The base value of each page kind, from page_prec.
    int32_t page_offset[PAGE_KINDS] = {
        kind_base(page_prec.c_str(), roman_lower), kind_base(page_prec.c_str(), roman_upper),
        kind_base(page_prec.c_str(), arabic), kind_base(page_prec.c_str(), alpha_lower),
        kind_base(page_prec.c_str(), alpha_upper)};

    // The style reader's counts: lines read, specifiers met, specifiers ignored.
    long long sty_lc = 0;
    long long sty_tc = 0;
    long long sty_ec = 0;
    // A byte the reader gave back, to be read again first (-2: none).
    int sty_back = -2;
    // Set when a specifier has been read; cleared by every style error, so the specifier gets
    // no progress dot.
    int spec_ok = 0;
};
extern style_params sp;

// The words of a list parameter, split at blanks (spaces, tabs, line feeds).
std::vector<std::string> blank_words(const std::string& s);

// Whether an encapsulator beginning with c is a range operator; the end of a text never is.
inline bool is_range_op(unsigned char c) {
    return c != '\0' && (c == sp.idx_ropen || c == sp.idx_rclose);
}

// Recomputes every line count (prelen, ilen_r and the like) from the strings it counts.
void recount_lines();

// The style file reader: reads sty_fp to its end.
void scan_sty();

// The filing rules compiled (rules.cc). compile_rules reports, as style errors, a pattern or
// replacement that does not compile and the rules past the most that are kept; the others
// stay in force.
constexpr int SORT_RULES_MAX = 64;
void compile_rules(bool utf);
// Whether a rule applies to a level (sub: a level below the first).
bool rules_apply(bool sub);
// A level's sort key rewritten by every rule that applies to it, in order, into out; gives
// whether it changed. A rule whose result is empty, or longer than a key may be, or that stops
// on an error leaves the key as it was before it; a rule that reaches PCRE2's match limit
// does the same and, the first time, puts its pattern into limited.
bool rewrite_key(const std::string& key, bool sub, std::string& out,
                 std::vector<std::string>& limited);
void reset_rules();

// Puts every parameter, page_offset and the style reader's state back to the start values.
inline void reset_style() {
    sp = style_params();
    reset_rules();
}
