// The style file reader: specifiers and their attributes, comments, line counting and the
// style errors.
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "base/base.h"
#include "base/chars.h"
#include "base/unicode.h"
#include "style_internal.h"

// The longest specifier accepted is one less.
constexpr int SPECIFIER_MAX = 256;

// White space of the style syntax; a carriage return is not among it.
static int is_white(int c) { return c == ' ' || c == '\t' || c == '\n'; }

// White space as formatted decimal input skips it, before a number.
static int is_space_c(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

static int skip_space() {
    int c;
    while ((c = sty_getc()) != EOF && is_white(c))
        if (c == '\n') sp.sty_lc++;
    return c;
}

enum { GOT_SPECIFIER, GOT_CUT_OFF, READING_OVER };

static int get_spec(std::string& word) {
    int c;
    while ((c = skip_space()) == '%') skip_line();
    if (c == EOF) return READING_OVER;
    word.clear();
    for (;;) {
        c = fold(static_cast<unsigned char>(c));
        word += static_cast<char>(c);
        if (static_cast<int>(word.size()) >= SPECIFIER_MAX) {
            sty_error("Specifier %s too long (max %d).\n", word.c_str(), SPECIFIER_MAX);
            sp.sty_tc++;
            return READING_OVER;
        }
        c = sty_getc();
        if (c == EOF) {
            sty_error("No attribute for specifier %s (premature EOF)\n", word.c_str());
            return GOT_CUT_OFF;
        }
        if (is_white(c)) break;
    }
    if (c == '\n') sp.sty_lc++;
    return GOT_SPECIFIER;
}

// commented, when given, is set when a comment stood in place of the attribute.
static int get_string_attr(std::string& param, bool* commented = nullptr) {
    int c = skip_space();
    if (c == '%') {
        skip_line();
        if (commented) *commented = true;
        return 1;
    }
    if (c != '"') {
        skip_line();
        sty_error("No opening delimiter.\n");
        return 0;
    }
    std::string text;
    for (;;) {
        c = sty_getc();
        if (c == '"') break;
        if (c == '\\') {
            c = sty_getc();
            if (c == 'n')
                c = '\n';
            else if (c == 't')
                c = '\t';
            else if (c == '\n')
                sp.sty_lc++;
        } else if (c == '\n') {
            sp.sty_lc++;
        }
        if (c == EOF) {
            sty_error("No closing delimiter in %s.\n", text.c_str());
            return 0;
        }
        if (static_cast<int>(text.size()) >= STRING_MAX) {
            skip_line();
            sty_error("Attribute string %s too long (max %d).\n", text.c_str(), STRING_MAX);
            return 0;
        }
        text += static_cast<char>(c);
    }
    param = text;
    return 1;
}

static int get_char_attr(unsigned char& param) {
    int c = skip_space();
    if (c == '%') {
        skip_line();
        return 1;
    }
    if (c != '\'') {
        skip_line();
        sty_error("No opening delimiter.\n");
        return 0;
    }
    c = sty_getc();
    if (c == '\'') {
        skip_line();
        sty_error("Premature closing delimiter.\n");
        return 0;
    }
    if (c == '\n') sp.sty_lc++;
    if (c == '\n' || c == EOF) {
        sty_error("No character (premature EOF).\n");
        return 0;
    }
    if (c == '\\') {
        // the escaped byte is taken as it stands, a line feed or a quote included
        c = sty_getc();
        if (c == '\n') sp.sty_lc++;
    }
    // A backslash that ends the file leaves the attribute without its character, so no
    // closing quote can follow it either.
    int close = c == EOF ? EOF : sty_getc();
    if (close != '\'') {
        if (close == '\n') sp.sty_lc++;
        sty_error("No closing delimiter or too many letters.\n");
        return 0;
    }
    param = static_cast<unsigned char>(c);
    return 1;
}

// Reads a decimal number as formatted input does: white space, a sign, digits. The first
// byte that cannot continue the number is pushed back; a sign without digits is consumed.
// Values beyond 32 bits are clamped.
static int get_number(int32_t& value) {
    int c;
    while ((c = sty_getc()) != EOF && is_space_c(c))
        if (c == '\n') sp.sty_lc++;
    int neg = 0;
    if (c == '+' || c == '-') {
        neg = c == '-';
        c = sty_getc();
    }
    if (c == EOF || !is_digit(static_cast<unsigned char>(c))) {
        if (c != EOF) sty_ungetc(c);
        return 0;
    }
    int64_t v = 0;
    const int64_t limit = neg ? -int64_t{INT32_MIN} : int64_t{INT32_MAX};
    for (; c != EOF && is_digit(static_cast<unsigned char>(c)); c = sty_getc())
        if (v < limit) v = v * 10 + (c - '0') < limit ? v * 10 + (c - '0') : limit;
    if (c != EOF) sty_ungetc(c);
    value = static_cast<int32_t>(neg ? -v : v);
    return 1;
}

namespace {
enum attr_kind {
    STR, CHR, HEADINGS, LINE_MAX, INDENT, LOCALE, WORDS, EACH_PAGE, STRIP, RULE, SUBRULE, TAILORING,
    MAX_PAGES
};
struct specifier {
    const char* name;
    attr_kind kind;
    std::string* str;    // the string parameter
    unsigned char* chr;  // the character parameter
    int* lines;          // the line count recomputed after the string
};
}  // namespace

static const specifier specifiers[] = {
    {"keyword", STR, &sp.idx_keyword, nullptr, nullptr},
    {"arg_open", CHR, nullptr, &sp.idx_aopen, nullptr},
    {"arg_close", CHR, nullptr, &sp.idx_aclose, nullptr},
    {"level", CHR, nullptr, &sp.idx_level, nullptr},
    {"actual", CHR, nullptr, &sp.idx_actual, nullptr},
    {"encap", CHR, nullptr, &sp.idx_encap, nullptr},
    {"range_open", CHR, nullptr, &sp.idx_ropen, nullptr},
    {"range_close", CHR, nullptr, &sp.idx_rclose, nullptr},
    {"quote", CHR, nullptr, &sp.idx_quote, nullptr},
    {"escape", CHR, nullptr, &sp.idx_escape, nullptr},
    {"page_compositor", STR, &sp.page_comp, nullptr, nullptr},
    {"page_precedence", STR, &sp.page_prec, nullptr, nullptr},
    {"sort_locale", LOCALE, &sp.sort_locale, nullptr, nullptr},
    {"strip_markup", STRIP, nullptr, nullptr, nullptr},
    {"preamble", STR, &sp.preamble, nullptr, &sp.prelen},
    {"postamble", STR, &sp.postamble, nullptr, &sp.postlen},
    {"setpage_prefix", STR, &sp.setpage_open, nullptr, &sp.setpagelen},
    {"setpage_suffix", STR, &sp.setpage_close, nullptr, &sp.setpagelen},
    {"group_skip", STR, &sp.group_skip, nullptr, &sp.skiplen},
    {"headings_flag", HEADINGS, nullptr, nullptr, nullptr},
    {"heading_prefix", STR, &sp.heading_pre, nullptr, &sp.headprelen},
    {"heading_suffix", STR, &sp.heading_suf, nullptr, &sp.headsuflen},
    {"symhead_positive", STR, &sp.symhead_pos, nullptr, nullptr},
    {"symhead_negative", STR, &sp.symhead_neg, nullptr, nullptr},
    {"numhead_positive", STR, &sp.numhead_pos, nullptr, nullptr},
    {"numhead_negative", STR, &sp.numhead_neg, nullptr, nullptr},
    {"item_0", STR, &sp.item_r[0], nullptr, &sp.ilen_r[0]},
    {"item_1", STR, &sp.item_r[1], nullptr, &sp.ilen_r[1]},
    {"item_2", STR, &sp.item_r[2], nullptr, &sp.ilen_r[2]},
    {"item_01", STR, &sp.item_u[1], nullptr, &sp.ilen_u[1]},
    {"item_12", STR, &sp.item_u[2], nullptr, &sp.ilen_u[2]},
    {"item_x1", STR, &sp.item_x[1], nullptr, &sp.ilen_x[1]},
    {"item_x2", STR, &sp.item_x[2], nullptr, &sp.ilen_x[2]},
    {"delim_0", STR, &sp.delim_p[0], nullptr, nullptr},
    {"delim_1", STR, &sp.delim_p[1], nullptr, nullptr},
    {"delim_2", STR, &sp.delim_p[2], nullptr, nullptr},
    {"delim_n", STR, &sp.delim_n, nullptr, nullptr},
    {"delim_r", STR, &sp.delim_r, nullptr, nullptr},
    {"delim_t", STR, &sp.delim_t, nullptr, nullptr},
    {"suffix_2p", STR, &sp.suffix_2p, nullptr, nullptr},
    {"suffix_3p", STR, &sp.suffix_3p, nullptr, nullptr},
    {"suffix_mp", STR, &sp.suffix_mp, nullptr, nullptr},
    {"encap_prefix", STR, &sp.encap_p, nullptr, nullptr},
    {"encap_infix", STR, &sp.encap_i, nullptr, nullptr},
    {"encap_suffix", STR, &sp.encap_s, nullptr, nullptr},
    {"line_max", LINE_MAX, nullptr, nullptr, nullptr},
    {"indent_length", INDENT, nullptr, nullptr, nullptr},
    {"indent_space", STR, &sp.indent_space, nullptr, nullptr},
    {"encap_precedence", WORDS, &sp.encap_precedence, nullptr, nullptr},
    {"encap_each_page", EACH_PAGE, nullptr, nullptr, nullptr},
    {"crossref_encaps", WORDS, &sp.crossref_encaps, nullptr, nullptr},
    {"sort_rule", RULE, nullptr, nullptr, nullptr},
    {"sort_subrule", SUBRULE, nullptr, nullptr, nullptr},
    {"sort_tailoring", TAILORING, &sp.sort_tailoring, nullptr, nullptr},
    {"check_max_pages", MAX_PAGES, nullptr, nullptr, nullptr},
};

// What is wrong with a list of encapsulators (encap_precedence) or of cross-reference names
// (crossref_encaps), as its style error; empty when nothing is. A word listed twice would
// leave its rank or its order open, and a name holding a brace could never match, since a
// name ends at the first brace.
static std::string words_error(const specifier& s, const std::string& text) {
    std::vector<std::string> words = blank_words(text);
    for (size_t i = 0; i < words.size(); i++) {
        if (s.str == &sp.crossref_encaps && words[i].find_first_of("{}") != std::string::npos)
            return format("Cross-reference name `%s' holds a brace.\n", words[i].c_str());
        for (size_t j = 0; j < i; j++)
            if (words[j] == words[i])
                return format("Multiple instances of `%s' in %s `%s'.\n", words[i].c_str(),
                              s.name, text.c_str());
    }
    return std::string();
}

static void set_attr(const specifier& s) {
    int32_t v;
    switch (s.kind) {
    case STR:
        get_string_attr(*s.str);
        // The count follows the parameter whether or not the new text was taken.
        if (s.lines == &sp.setpagelen)
            sp.setpagelen = count_newlines(sp.setpage_open) + count_newlines(sp.setpage_close);
        else if (s.lines)
            *s.lines = count_newlines(*s.str);
        if (s.str == &sp.page_prec) set_page_offset();
        break;
    case CHR:
        get_char_attr(*s.chr);
        break;
    case LOCALE: {
        // Checked as soon as it is read, as the page precedence is: the rest of its line is
        // dropped, so that the error names the line. "" is the default, no locale.
        std::string locale = *s.str;
        if (!get_string_attr(locale) || locale == *s.str) break;
        if (locale.empty() || locale_known(locale.c_str())) {
            *s.str = locale;
        } else {
            skip_line();
            sty_error("Unknown locale %s.\n", locale.c_str());
        }
        break;
    }
    case WORDS: {
        // Checked when read, as the locale is; a list in error leaves the one before in force.
        std::string text = *s.str;
        if (!get_string_attr(text) || text == *s.str) break;
        std::string error = words_error(s, text);
        if (error.empty()) {
            *s.str = text;
        } else {
            skip_line();
            sty_error("%s", error.c_str());
        }
        break;
    }
    case RULE:
    case SUBRULE: {
        // A pattern and its replacement; a comment in place of either leaves the rule out, as
        // it leaves any other parameter as it was. The patterns are compiled once the file is
        // read.
        std::string pattern, replacement;
        bool comment = false;
        if (!get_string_attr(pattern, &comment) || comment) break;
        if (!get_string_attr(replacement, &comment) || comment) break;
        sp.sort_rules.push_back({pattern, replacement, s.kind == SUBRULE, sp.sty_lc + 1});
        break;
    }
    case TAILORING: {
        bool comment = false;
        if (get_string_attr(*s.str, &comment) && !comment) sp.tailoring_line = sp.sty_lc + 1;
        break;
    }
    case EACH_PAGE:
        if (!get_number(v)) break;
        if (v == 0 || v == 1)
            sp.encap_each_page = v;
        else
            sty_error("%s must be 0 or 1 (got %d).\n", "encap_each_page", v);
        break;
    case HEADINGS:
        if (get_number(v)) sp.headings_flag = v;
        break;
    case STRIP:
        if (get_number(v)) sp.strip_markup = v;
        break;
    case LINE_MAX:
        if (!get_number(v)) break;
        if (v > 0)
            sp.linemax = v;
        else
            sty_error("%s must be positive (got %d)", "line_max", v);
        break;
    case INDENT:
        if (!get_number(v)) break;
        if (v >= 0)
            sp.indent_length = v;
        else
            sty_error("%s must be nonnegative (got %d)", "indent_length", v);
        break;
    case MAX_PAGES:
        if (!get_number(v)) break;
        if (v >= 0)
            sp.check_max_pages = v;
        else
            sty_error("%s must be nonnegative (got %d).\n", "check_max_pages", v);
        break;
    }
}

// The filing rules and the collation rules, once the whole file is read: the locale of the run
// is then known, which decides whether patterns match bytes or UTF-8 characters and which
// locale's collation the rules add to. Each error names the line of its specifier.
static void check_rules() {
    const std::string& locale = bs.cmd_locale_given ? bs.cmd_locale : sp.sort_locale;
    bool under_locale = !locale_none(locale.c_str());
    compile_rules(under_locale);
    if (sp.sort_tailoring.empty()) return;
    long long now = sp.sty_lc;
    sp.sty_lc = sp.tailoring_line;
    std::string error;
    int32_t position = 0;
    if (!under_locale) {
        sty_error("sort_tailoring needs a locale (--locale or sort_locale).\n");
        sp.sort_tailoring.clear();
    } else if (!tailoring_ok(locale.c_str(), sp.sort_tailoring, error, position)) {
        sty_error("Collation rules `%s' refused: %s at offset %d.\n", sp.sort_tailoring.c_str(),
                  error.c_str(), position);
        sp.sort_tailoring.clear();
    }
    sp.sty_lc = now;
}

void scan_sty() {
    progress("Scanning style file %s", bs.sty_fn.c_str());
    sp.sty_back = -2;
    std::string word;
    for (;;) {
        int got = get_spec(word);
        if (got == READING_OVER) break;
        sp.sty_tc++;
        if (got == GOT_CUT_OFF) continue;
        sp.spec_ok = 1;
        const specifier* match = nullptr;
        for (const specifier& s : specifiers)
            if (word == s.name) match = &s;
        if (match) {
            set_attr(*match);
        } else {
            // The next non-blank character is consumed and its line dropped with it.
            skip_space();
            skip_line();
            sty_error("Unknown specifier %s.\n", word.c_str());
        }
        if (sp.spec_ok) progress_dot();
    }
    // A read that failed ended the reading as if the file had ended, with part of the style.
    if (ferror(bs.sty_fp)) fatal("Can't read style file %s.\n", bs.sty_fn.c_str());
    if (sp.idx_quote == sp.idx_escape) {
        sty_error("Quote and escape symbols must be distinct (both `%c' now).\n", sp.idx_quote);
        sp.idx_quote = '"';
        sp.idx_escape = '\\';
    }
    check_rules();
    progress("done (%lld %s, %lld %s).\n", sp.sty_tc - sp.sty_ec, "attributes redefined", sp.sty_ec,
             "ignored");
}
