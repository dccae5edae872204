// Random runs drawn from a seed: a style file, a raw index file, a typesetter's log and the
// options of a run, of the shapes the reader, the sort and the writer meet; and one run of the
// program in this process on a path, with everything it wrote. The path checker and the fuzz
// target draw their runs here alike.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace gen {

// The draws of one run: a 64-bit generator of its own (splitmix), so that a seed gives the same
// run with every compiler and library.
struct draw {
    uint64_t s;
    explicit draw(uint64_t seed) : s(seed * 0x9e3779b97f4a7c15u + 0x2545f4914f6cdd1du) {}
    uint64_t next() {
        uint64_t z = (s += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    size_t below(size_t n) { return n ? static_cast<size_t>(next() % n) : 0; }
    bool one_in(size_t n) { return below(n) == 0; }
    template <class T, size_t N>
    const T& of(const T (&a)[N]) {
        return a[below(N)];
    }
};

// The characters a raw file is written with: what the style made of them, or their defaults.
struct chars {
    std::string keyword = "\\indexentry";
    unsigned char aopen = '{', aclose = '}', ropen = '(', rclose = ')';
    unsigned char level = '!', actual = '@', encap = '|', quote = '"', escape = '\\';
    std::string comp = "-";
};

struct run_case {
    std::string style;        // empty: no -s
    std::string raw;
    std::string log;          // empty: no log file
    std::vector<std::string> options;  // before the input file's name
};

// A byte for a character with a rule: each other's defaults, blanks, letters and digits, the
// bytes of a style's own syntax, bytes above 127 and, rarely, a line end or a NUL. The double
// quote comes often: -g gives it a rule of its own beside the one a style gives it.
inline unsigned char special_byte(draw& d) {
    if (d.one_in(8)) return '"';
    static const unsigned char pool[] = {'{', '}', '(', ')', '!', '@', '|', '"', '\\', ' ', '\t',
                                         'a', 'e', 'x', '0', '7', '%', '\'', '+', '~', '<', '>',
                                         '#', '$', '-', '.', ':', 0xa7, 0xc3, 0xe9, 0xff, 0x80};
    if (d.one_in(60)) return '\n';
    if (d.one_in(80)) return '\0';
    return d.of(pool);
}

// A character attribute: the byte between single quotes, escaped now and then (a quote or a
// backslash must be).
inline std::string char_attr(unsigned char c, draw& d) {
    std::string s = "'";
    if (c == '\'' || c == '\\' || c == '\n' || d.one_in(8)) s += '\\';
    s += static_cast<char>(c);
    return s + "'";
}

// A string attribute: the text between double quotes, its quotes, backslashes and line ends
// escaped, or left as they stand now and then.
inline std::string string_attr(const std::string& t, draw& d) {
    std::string s = "\"";
    for (char c : t) {
        if (c == '"' || c == '\\') s += '\\';
        if (c == '\n' && d.one_in(2)) {
            s += "\\n";
            continue;
        }
        if (c == '\t' && d.one_in(2)) {
            s += "\\t";
            continue;
        }
        s += c;
    }
    return s + "\"";
}

inline std::string some_text(draw& d) {
    static const char* const texts[] = {"", " ", ", ", "--", "\n", "\\item ", "\\subitem ",
                                        "\\indexspace\n", "\\textbf{", "}", "\\\\", "\"",
                                        "\t\t", "\xc3\xa9", "\xff", "{", "%", "\n\n  \\par ",
                                        "\\begin{theindex}\n", "\\end{theindex}\n", "~"};
    std::string t = d.of(texts);
    if (d.one_in(3)) t += d.of(texts);
    return t;
}

// A style file and the characters it gives the raw file (those set last, as it reads them).
inline std::string make_style(draw& d, chars& ch, bool& locale_set) {
    static const char* const strings[] = {
        "preamble", "postamble", "setpage_prefix", "setpage_suffix", "group_skip",
        "heading_prefix", "heading_suffix", "symhead_positive", "symhead_negative",
        "numhead_positive", "numhead_negative", "item_0", "item_1", "item_2", "item_01",
        "item_x1", "item_12", "item_x2", "delim_0", "delim_1", "delim_2", "delim_n", "delim_r",
        "delim_t", "encap_prefix", "encap_infix", "encap_suffix", "suffix_2p", "suffix_3p",
        "suffix_mp", "indent_space"};
    static const char* const chars_named[] = {"arg_open", "arg_close", "range_open",
                                              "range_close", "level", "actual", "encap",
                                              "quote", "escape"};
    std::string s;
    // a style that frees the double quote by giving the quote to another byte, and then often
    // gives the double quote another part
    if (d.one_in(4)) {
        static const unsigned char quotes[] = {'+', '~', '#', '\\', '7', '.', ';', 0xa7};
        ch.quote = d.of(quotes);
        s += "quote " + char_attr(ch.quote, d) + "\n";
        if (d.one_in(2)) {
            static const char* const parts[] = {"escape", "actual", "level", "encap", "arg_close"};
            size_t k = d.below(5);
            unsigned char* to[] = {&ch.escape, &ch.actual, &ch.level, &ch.encap, &ch.aclose};
            *to[k] = '"';
            s += std::string(parts[k]) + " " + char_attr('"', d) + "\n";
        }
    }
    size_t n = d.below(12);
    for (size_t i = 0; i < n; i++) {
        if (d.one_in(8)) s += "% a comment " + some_text(d) + "\n";
        size_t what = d.below(10);
        if (what < 4) {
            // a character with a rule, the one most often set
            size_t k = d.below(9);
            unsigned char c = special_byte(d);
            s += std::string(chars_named[k]) + " " + char_attr(c, d);
            unsigned char* to[] = {&ch.aopen, &ch.aclose, &ch.ropen, &ch.rclose, &ch.level,
                                   &ch.actual, &ch.encap, &ch.quote, &ch.escape};
            *to[k] = c;
        } else if (what == 4) {
            static const char* const kws[] = {"\\indexentry", "\\kw", "\\i", "ix", "\\index entry",
                                              "\\\xc3\xa9", "\\indexentry{"};
            std::string kw = d.of(kws);
            s += "keyword " + string_attr(kw, d);
            ch.keyword = kw;
        } else if (what == 5) {
            static const char* const comps[] = {"-", "--", ".", "", "1", ":", "\xc3\xa9"};
            std::string c = d.of(comps);
            s += "page_compositor " + string_attr(c, d);
            ch.comp = c;
        } else if (what == 6) {
            static const char* const precs[] = {"rnaRA", "nr", "Aar", "n", "RrnAa", "xn"};
            s += std::string("page_precedence ") + string_attr(d.of(precs), d);
        } else if (what == 7) {
            static const char* const numbers[] = {"line_max", "indent_length", "headings_flag",
                                                  "encap_each_page", "strip_markup"};
            static const int values[] = {-1, 0, 1, 2, 12, 40, 72, 200};
            s += std::string(d.of(numbers)) + " " + std::to_string(d.of(values));
        } else if (what == 8) {
            static const char* const lists[] = {"encap_precedence", "crossref_encaps"};
            static const char* const words[] = {"textbf", "see seealso", "textit textbf",
                                                "emph see", "", "textbf textbf"};
            s += std::string(d.of(lists)) + " " + string_attr(d.of(words), d);
        } else if (d.one_in(6)) {
            static const char* const locales[] = {"de", "fr", "sv", "xx-bad"};
            s += std::string("sort_locale ") + string_attr(d.of(locales), d);
            locale_set = true;
        } else {
            s += std::string(d.of(strings)) + " " + string_attr(some_text(d), d);
        }
        // a specifier given twice, and now and then a line the reader refuses
        if (d.one_in(10)) s += "\nlevel '!'";
        if (d.one_in(25)) s += "\nunknown_specifier \"x\"";
        if (d.one_in(25)) s += "\nactual \"@\"";
        s += d.one_in(10) ? "\t% after it\n" : "\n";
    }
    return s;
}

// A piece of a key: words (ASCII, UTF-8, ill-formed), blanks, the characters with a rule quoted
// and escaped and standing alone, groups, markup, German quotes.
inline std::string key_piece(draw& d, const chars& ch) {
    static const char* const words[] = {"alpha", "Beta", "g", "zeta", "\xc3\xa9t\xc3\xa9",
                                        "\xc3\x84pfel", "\xe4\xb8\xad", "\xc3", "\xff\xfe",
                                        "x1", "42", "7", "-x", "$x^2$", "\\emph{Zebra}",
                                        "\\'Ecole", "Stra\"se", "\"a\"o\"u", "M\xc3\xbcller",
                                        "a b", "~tilde", "\\textbf{rjwnj}"};
    auto c = [](unsigned char b) { return std::string(1, static_cast<char>(b)); };
    switch (d.below(16)) {
    case 0: return c(ch.quote) + c(special_byte(d));
    case 1: return c(ch.escape) + c(special_byte(d));
    case 2: return c(ch.level);
    case 3: return c(ch.actual);
    case 4: return c(ch.encap) + (d.one_in(3) ? c(d.one_in(2) ? ch.ropen : ch.rclose) : "");
    case 5: return c(ch.aopen) + std::string(d.of(words)) + c(ch.aclose);
    case 6: return std::string(d.below(3) + 1, d.one_in(3) ? '\t' : ' ');
    case 7: return c(special_byte(d));
    case 8: return "\"" + c(d.of({'a', 'o', 'u', 'A', 's', '"', 'x'}));
    case 9: return d.one_in(20) ? std::string(1, '\0') : "\r";
    default: return d.of(words);
    }
}

inline std::string page_text(draw& d, const chars& ch) {
    static const char* const simple[] = {"1", "2", "3", "9", "10", "12", "99999", "100000",
                                         "0", "007", "iv", "xii", "XIV", "mcm", "a", "b", "Z",
                                         "C", "-3", "", " 4", "4 ", "1 2", "xvq", "ivi", "1234567",
                                         "123456789012345", "1234567890123456", "\xc3\xa9"};
    std::string p = d.of(simple);
    // composite pages of two and three fields, with and without the compositor
    if (d.one_in(5)) p += ch.comp + std::string(d.of(simple));
    if (d.one_in(12)) p += ch.comp + std::string(d.of(simple)) + ch.comp + "1";
    if (d.one_in(30)) p += static_cast<char>(special_byte(d));
    return p;
}

// One line of the raw file: mostly a request, now and then a broken one or other text.
inline std::string raw_line(draw& d, const chars& ch, const std::vector<std::string>& keys) {
    auto c = [](unsigned char b) { return std::string(1, static_cast<char>(b)); };
    if (d.one_in(30)) return d.one_in(2) ? "" : "junk " + key_piece(d, ch);
    std::string kw = ch.keyword;
    if (d.one_in(12)) kw += d.of({"[vol]", "[]", "[a b]", "[x]"});
    if (d.one_in(40)) kw = "\\indexentr";
    std::string key;
    if (!keys.empty() && d.one_in(2)) {
        key = keys[d.below(keys.size())];
    } else {
        size_t pieces = 1 + d.below(d.one_in(4) ? 12 : 4);
        for (size_t i = 0; i < pieces; i++) key += key_piece(d, ch);
    }
    // first arguments about the 64 bytes the masks look at, and past the longest one taken
    if (d.one_in(10)) key += std::string(40 + d.below(40), 'w') + key_piece(d, ch);
    if (d.one_in(150)) key += std::string(1000 + d.below(40), 'k');
    std::string line = kw;
    if (d.one_in(25)) line += " ";
    line += c(ch.aopen) + key + c(ch.aclose);
    if (d.one_in(30)) line += " ";
    if (!d.one_in(40)) line += c(ch.aopen) + page_text(d, ch) + (d.one_in(50) ? "" : c(ch.aclose));
    if (d.one_in(20)) line += d.of({" ", "\t ", "x", "{2}"});
    if (d.one_in(12)) line += "\r";
    return line;
}

inline std::string make_raw(draw& d, const chars& ch) {
    // a few keys come back, so that pages merge into ranges and duplicates meet
    std::vector<std::string> keys;
    std::string raw;
    size_t lines = d.below(d.one_in(8) ? 400 : 40);
    bool block = d.one_in(25);
    for (size_t i = 0; i < lines; i++) {
        std::string line = raw_line(d, ch, keys);
        size_t from = ch.keyword.size() + 1;
        if (d.one_in(3) && line.size() > from) keys.push_back(line.substr(from, 1 + d.below(20)));
        // requests that cross the reader's block: filler up to a few bytes before its end
        if (block && i == lines / 2) {
            size_t to = (size_t(1) << 16) - d.below(80);
            if (raw.size() < to) raw += std::string(to - raw.size() - 1, d.one_in(2) ? ' ' : '\n') + "\n";
        }
        raw += line;
        if (i + 1 < lines || !d.one_in(5)) raw += d.one_in(25) ? "\r\n" : "\n";
    }
    return raw;
}

inline run_case make_case(uint64_t seed) {
    draw d(seed);
    run_case r;
    chars ch;
    bool locale_set = false;
    if (!d.one_in(4)) r.style = make_style(d, ch, locale_set);
    r.raw = make_raw(d, ch);
    if (d.one_in(2)) r.options.push_back("-q");
    for (const char* o : {"-c", "-g", "-l", "-r"})
        if (d.one_in(3)) r.options.push_back(o);
    if (!r.style.empty()) r.options.insert(r.options.end(), {"-s", "doc.ist"});
    if (d.one_in(6)) {
        r.options.push_back("-p");
        r.options.push_back(d.of({"any", "odd", "even", "23", "x"}));
        if (d.one_in(2)) r.log = d.of({"[1] [2] [3]\n", "Output written (7 pages)\n", "[12]\n", ""});
        if (r.log.empty()) r.log = "[41]";
    }
    if (!locale_set && d.one_in(12))
        r.options.push_back(std::string("--locale=") + d.of({"de", "fr", "sv", "zh", "ja", "de-u-co-phonebk"}));
    if (d.one_in(4)) r.options.push_back("--strip-markup");
    if (d.one_in(4)) r.options.push_back("--split");
    if (d.one_in(5)) r.options.push_back("--json");
    // drawn last, so that every seed draws the run it drew before, with or without it
    if (d.one_in(5)) r.options.push_back("--check");
    return r;
}

// What a run wrote: its exit status, its standard streams and every file it left.
struct outcome {
    int status = 0;
    std::string out, err;
    std::map<std::string, std::string> files;
    bool operator==(const outcome& o) const {
        return status == o.status && out == o.out && err == o.err && files == o.files;
    }
};

// The files of the work directory, which holds only the case's inputs and the run's outputs.
inline std::map<std::string, std::string> files_here(bool remove) {
    std::map<std::string, std::string> files;
    FILE* ls = popen("ls -A", "r");
    char name[4096];
    while (ls && fgets(name, sizeof name, ls)) {
        std::string n(name);
        if (!n.empty() && n.back() == '\n') n.pop_back();
        if (n == "doc.idx" || n == "doc.ist" || n == "doc.log" || n == "out" || n == "err") continue;
        if (remove)
            unlink(n.c_str());
        else
            files[n] = read_whole_file(n);
    }
    if (ls) pclose(ls);
    return files;
}

// Writes the case into the current directory.
inline void write_case(const run_case& c) {
    write_whole_file("doc.idx", c.raw);
    if (!c.style.empty()) write_whole_file("doc.ist", c.style);
    if (!c.log.empty()) write_whole_file("doc.log", c.log);
}

// Runs the case, written in the current directory, in this process on the path, the standard
// streams sent to files meanwhile.
inline outcome run_on(const run_case& c, code_path path) {
    files_here(true);
    setenv("INDEXER_FORCE_PATH", path_name(path), 1);
    std::vector<std::string> args = {"indexer"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("doc.idx");
    fflush(stdout);
    fflush(stderr);
    int saved_out = dup(1), saved_err = dup(2);
    FILE* out = fopen("out", "w+");
    FILE* err = fopen("err", "w+");
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    outcome o;
    reset_all();
    bs.verbose = 1;
    fatal_hook = throw_fatal_exit;
    o.status = run_caught(args);
    close_run_files();
    fflush(stdout);
    fflush(stderr);
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    close(saved_out);
    close(saved_err);
    fclose(out);
    fclose(err);
    unsetenv("INDEXER_FORCE_PATH");
    o.out = read_whole_file("out");
    o.err = read_whole_file("err");
    o.files = files_here(false);
    return o;
}

}  // namespace gen
