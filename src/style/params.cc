// Every parameter of the style with its built-in default, and the line counts derived from
// the string parameters that hold line ends.
#include <algorithm>

#include "style_internal.h"

std::string idx_keyword;
unsigned char idx_aopen, idx_aclose, idx_level, idx_actual, idx_encap;
unsigned char idx_ropen, idx_rclose, idx_quote, idx_escape;
std::string page_comp;
std::string page_prec;
std::string sort_locale;
int32_t strip_markup;

std::string preamble;
int prelen;
std::string postamble;
int postlen;
std::string setpage_open;
std::string setpage_close;
int setpagelen;
std::string group_skip;
int skiplen;
int32_t headings_flag;
std::string heading_pre;
int headprelen;
std::string heading_suf;
int headsuflen;
std::string symhead_pos, symhead_neg, numhead_pos, numhead_neg;
std::string item_r[3], item_u[3], item_x[3];
int ilen_r[3], ilen_u[3], ilen_x[3];
std::string delim_p[3];
std::string delim_n, delim_r, delim_t;
std::string suffix_2p, suffix_3p, suffix_mp;
std::string encap_p, encap_i, encap_s;
int32_t linemax;
int32_t indent_length;
std::string indent_space;
std::string encap_precedence;
int32_t encap_each_page;
std::string crossref_encaps;

const int32_t page_span[PAGE_KINDS] = {15001 + 3, 15001 + 3, 100000 + 3, 26 + 3, 26 + 3};
int32_t page_offset[PAGE_KINDS];

int count_newlines(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

void recount_lines() {
    prelen = count_newlines(preamble);
    postlen = count_newlines(postamble);
    setpagelen = count_newlines(setpage_open) + count_newlines(setpage_close);
    skiplen = count_newlines(group_skip);
    headprelen = count_newlines(heading_pre);
    headsuflen = count_newlines(heading_suf);
    for (int l = 0; l < 3; l++) {
        ilen_r[l] = count_newlines(item_r[l]);
        ilen_u[l] = count_newlines(item_u[l]);
        ilen_x[l] = count_newlines(item_x[l]);
    }
}

std::vector<std::string> blank_words(const std::string& s) {
    std::vector<std::string> words;
    size_t i = 0;
    for (;;) {
        i = s.find_first_not_of(" \t\n", i);
        if (i == std::string::npos) return words;
        size_t j = s.find_first_of(" \t\n", i);
        words.push_back(s.substr(i, j - i));
        if (j == std::string::npos) return words;
        i = j;
    }
}

void reset_params() {
    idx_keyword = "\\indexentry";
    idx_aopen = '{';
    idx_aclose = '}';
    idx_level = '!';
    idx_actual = '@';
    idx_encap = '|';
    idx_ropen = '(';
    idx_rclose = ')';
    idx_quote = '"';
    idx_escape = '\\';
    page_comp = "-";
    page_prec = "rnaRA";
    sort_locale = "";
    strip_markup = 0;

    preamble = "\\begin{theindex}\n";
    postamble = "\n\n\\end{theindex}\n";
    setpage_open = "\n  \\setcounter{page}{";
    setpage_close = "}\n";
    group_skip = "\n\n  \\indexspace\n";
    headings_flag = 0;
    heading_pre = "";
    heading_suf = "";
    symhead_pos = "Symbols";
    symhead_neg = "symbols";
    numhead_pos = "Numbers";
    numhead_neg = "numbers";
    item_r[0] = "\n  \\item ";
    item_r[1] = "\n    \\subitem ";
    item_r[2] = "\n      \\subsubitem ";
    item_u[0] = "";
    item_u[1] = "\n    \\subitem ";
    item_u[2] = "\n      \\subsubitem ";
    item_x[0] = "";
    item_x[1] = "\n    \\subitem ";
    item_x[2] = "\n      \\subsubitem ";
    for (auto& d : delim_p) d = ", ";
    delim_n = ", ";
    delim_r = "--";
    delim_t = "";
    suffix_2p = suffix_3p = suffix_mp = "";
    encap_p = "\\";
    encap_i = "{";
    encap_s = "}";
    linemax = 72;
    indent_length = 16;
    indent_space = "\t\t";
    encap_precedence = "";
    encap_each_page = 0;
    crossref_encaps = "";

    recount_lines();

    // the built-in precedence "rnaRA", laid end to end from 0
    const int order[PAGE_KINDS] = {roman_lower, arabic, alpha_lower, roman_upper, alpha_upper};
    int32_t base = 0;
    for (int k : order) {
        page_offset[k] = base;
        base += page_span[k];
    }
}

namespace {
// The parameters hold their defaults from the start of the process.
struct defaults_at_start {
    defaults_at_start() { reset_params(); }
} defaults_at_start_;
}  // namespace
