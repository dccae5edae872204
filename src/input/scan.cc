// The raw index file scanner: the line machine, the two argument readers and the per-file
// and run totals; plain requests go to the shortcut (shortcut.cc) where it can take them.
#include <cstdarg>
#include <cstring>

#include "base/base.h"
#include "base/chars.h"
#include "input_internal.h"
#include "shortcut.h"
#include "style/style.h"

input_state in;

// The input is read in large blocks; the scanner takes its bytes one at a time from the block,
// so reading costs no call per byte, and only the current block is ever held.
namespace {
constexpr int END = -1;

void reset_reader() {
    in.in_pos = in.in_end = in.in_block;
    in.in_done = false;
    in.cr_held = false;
}

// A carriage return just before a line feed belongs to the line end (a file written on
// Windows, or checked out with its line ends converted): it is taken out of the block here, so
// that no reader sees it and a file with such line ends reads as its twin with line feeds. A
// lone carriage return stays in the block, an ordinary byte.
size_t drop_cr_before_lf(unsigned char* b, size_t n) {
    unsigned char* p = static_cast<unsigned char*>(memchr(b, '\r', n));
    if (!p) return n;
    const unsigned char* end = b + n;
    unsigned char* out = p;
    for (; p < end; p++)
        if (*p != '\r' || p + 1 == end || p[1] != '\n') *out++ = *p;
    return static_cast<size_t>(out - b);
}

int refill() {
    if (in.in_done || !in.idx_fp) return END;
    size_t got = 0;
    for (;;) {
        // A carriage return that ended the last block waits for the first byte of this one.
        size_t held = in.cr_held ? 1 : 0;
        in.in_block[0] = '\r';
        size_t read = fread(in.in_block + held, 1, IN_BLOCK - held, in.idx_fp);
        got = held + read;
        in.cr_held = false;
        if (read == 0) {
            // the stream has ended: a held carriage return was a lone one
            in.in_done = true;
            break;
        }
        got = drop_cr_before_lf(in.in_block, got);
        if (in.in_block[got - 1] == '\r') {
            in.cr_held = true;
            got--;
        }
        if (got > 0) break;
    }
    in.in_pos = in.in_block;
    in.in_end = in.in_block + got;
    in.in_block[got] = '\n';
    if (got == 0) return END;
    return *in.in_pos++;
}

inline int next_char() { return in.in_pos < in.in_end ? *in.in_pos++ : refill(); }

void set_key_plain() {
    for (bool& p : in.key_plain) p = true;
    // blanks have a rule only when they are compressed
    const unsigned char blanks[] = {' ', '\t'};
    for (unsigned char c : blanks) in.key_plain[c] = !bs.compress_blanks;
    const unsigned char stops[] = {sp.idx_quote, sp.idx_escape, sp.idx_aopen, sp.idx_aclose, '\n'};
    for (unsigned char c : stops) in.key_plain[c] = false;
}

// The next character of the first argument, after copying the plain ones before it straight
// from the block. The run is found on a local pointer: a store into key_arg could be a store
// into in_pos as far as the compiler knows, which would cost a load and a store a byte.
inline int next_key_char(int& len) {
    const unsigned char* p = in.in_pos;
    // an argument of quotes and escapes has no runs: no call for an empty one
    if (p < in.in_end && in.key_plain[*p] && len < ARG_MAX - 1) {
        size_t room = static_cast<size_t>(ARG_MAX - 1 - len);
        const unsigned char* stop = static_cast<size_t>(in.in_end - p) < room ? in.in_end : p + room;
        const unsigned char* q = p + 1;
        while (q < stop && in.key_plain[*q]) q++;
        memcpy(in.key_arg + len, p, q - p);
        len += static_cast<int>(q - p);
        in.in_pos = q;
    }
    return next_char();
}

// Takes the characters that can only lengthen a keyword straight from the block: no blank
// (skipped), line end, argument opening, and no more than the keyword's room.
inline void take_keyword_run(char* keyword, int& kw_len) {
    const unsigned char* p = in.in_pos;
    const unsigned char* q = p;
    size_t room = static_cast<size_t>(ARG_MAX - kw_len);
    const unsigned char* stop = static_cast<size_t>(in.in_end - p) < room ? in.in_end : p + room;
    while (q < stop && *q != sp.idx_aopen && *q != '\n' && !is_blank(*q)) q++;
    if (q == p) return;
    memcpy(keyword + kw_len, p, q - p);
    kw_len += static_cast<int>(q - p);
    in.in_pos = q;
}
}  // namespace

// Whether the keyword read so far is idx_keyword, '[' and a name not yet closed by a ']'.
static bool in_index_name(const char* keyword, int kw_len) {
    const size_t k = sp.idx_keyword.size();
    return static_cast<size_t>(kw_len) > k && keyword[k] == '[' && keyword[kw_len - 1] != ']' &&
           memcmp(keyword, sp.idx_keyword.data(), k) == 0;
}

void discard_line() {
    for (;;) {
        if (in.in_pos == in.in_end) {
            int c = refill();
            if (c == END || c == '\n') return;
        }
        const void* nl = memchr(in.in_pos, '\n', in.in_end - in.in_pos);
        if (nl) {
            in.in_pos = static_cast<const unsigned char*>(nl) + 1;
            return;
        }
        in.in_pos = in.in_end;
    }
}

// The end of a line rejected at character c: the rest of the line is dropped, unless c was
// the line end itself or the input has ended, and the line is counted.
static void drop_line(int c) {
    if (c != '\n' && c != END) discard_line();
    in.idx_lc++;
}

int read_key_arg() {
    int c = next_char();
    if (bs.compress_blanks)
        while (is_blank(c)) c = next_char();
    int len = 0, depth = 0;
    for (;; c = next_key_char(len)) {
        if (c == END) break;
        if (c == sp.idx_quote || c == sp.idx_escape) {
            // the quoted character, even a delimiter or a line end, belongs to the argument
            if (len == ARG_MAX - 1) break;
            in.key_arg[len++] = static_cast<char>(c);
            c = next_char();
            if (c == END) break;
        } else if (c == sp.idx_aopen) {
            depth++;
        } else if (c == sp.idx_aclose) {
            if (depth == 0) {
                if (bs.compress_blanks && len > 0 && in.key_arg[len - 1] == ' ') len--;
                in.key_arg[len] = '\0';
                return 1;
            }
            depth--;
        } else if (is_blank(c)) {
            if (bs.compress_blanks) {
                if (len == 0 || is_blank(static_cast<unsigned char>(in.key_arg[len - 1]))) continue;
                c = ' ';
            }
        } else if (c == '\n') {
            in.idx_lc++;
            idx_error("Incomplete first argument (premature LFD).\n");
            return 0;
        }
        if (len == ARG_MAX - 1) break;
        in.key_arg[len++] = static_cast<char>(c);
    }
    in.key_arg[len] = '\0';
    drop_line(c);
    idx_error("First argument too long (max %d).\n", ARG_MAX);
    return 0;
}

// The common second argument, a page number closed on the same block of input without a blank
// inside it, taken straight from the block; anything else leaves the input as it was for the
// general reading below.
static bool take_page_arg() {
    const unsigned char* p = in.in_pos;
    while (p < in.in_end && is_blank(*p)) p++;
    const unsigned char* start = p;
    const unsigned char* stop = in.in_end - p > PAGE_ARG_MAX - 1 ? p + PAGE_ARG_MAX - 1 : in.in_end;
    while (p < stop && *p != sp.idx_aclose && !is_blank(*p) && *p != '\n') p++;
    if (p == in.in_end || *p != sp.idx_aclose) return false;
    memcpy(in.page_arg, start, p - start);
    in.page_arg[p - start] = '\0';
    in.in_pos = p + 1;
    return true;
}

int read_page_arg() {
    if (take_page_arg()) return 1;
    int c = next_char();
    while (is_blank(c)) c = next_char();
    int len = 0;
    bool blank_seen = false;
    for (;; c = next_char()) {
        if (c == sp.idx_aclose) {
            in.page_arg[len] = '\0';
            return 1;
        }
        if (is_blank(c)) {
            blank_seen = true;
            continue;
        }
        if (c == '\n') {
            in.idx_lc++;
            idx_error("Incomplete second argument (premature LFD).\n");
            return 0;
        }
        if (blank_seen) {
            in.page_arg[len] = '\0';
            drop_line(c);
            idx_error("Illegal space within numerals in second argument.\n");
            return 0;
        }
        if (c == END || len == PAGE_ARG_MAX - 1) break;
        in.page_arg[len++] = static_cast<char>(c);
    }
    in.page_arg[len] = '\0';
    drop_line(c);
    idx_error("Second argument too long (max %d).\n", PAGE_ARG_MAX);
    return 0;
}

int add_entry() {
    in.draft.clear();
    if (!parse_key(in.draft)) return 0;
    memcpy(in.draft.page_text, in.page_arg, PAGE_ARG_MAX);
    if (!parse_page(in.page_arg, in.draft.page_num, in.draft.page_cnt, in.draft.page_type)) return 0;
    append_entry(in.draft);
    return 1;
}

namespace {
enum scan_state { LINE_START, KEYWORD, AFTER_KEY, AFTER_PAGE };

// One accepted entry: a dot for the 1st, 1001st, 2001st, ... of the file.
inline void progress_step() { progress_tick(ENTRIES_PER_DOT); }
}  // namespace

void scan_idx() {
    progress("Scanning input file %s...", in.idx_fn.c_str());
    bs.idx_dc = in.idx_ec = in.idx_tc = in.idx_lc = 0;
    scan_lines();
}

void scan_lines() {
    reset_reader();
    in.error_head.clear();
    set_key_plain();
    set_fast_class();

    char keyword[ARG_MAX + 1];
    int kw_len = 0;
    scan_state state = LINE_START;
    for (;;) {
        int c = next_char();
        if (is_blank(c)) {
            // Blanks are dropped from a keyword, but one within the name of an index stays,
            // which makes it a bad name, shown as written: without it [a b] would be the index ab.
            if (state == KEYWORD && bs.split_indexes && kw_len < ARG_MAX && in_index_name(keyword, kw_len))
                keyword[kw_len++] = static_cast<char>(c);
            continue;
        }
        if (c == END) {
            if (state == KEYWORD || state == AFTER_KEY) {
                in.idx_lc++;
                idx_error("Missing arguments -- need two (premature LFD).\n");
            } else if (state == AFTER_PAGE) {
                in.idx_lc++;
                if (add_entry()) progress_step();
            }
            break;
        }
        switch (state) {
        case LINE_START:
            if (c == '\n') {
                in.idx_lc++;
                break;
            }
            if (in.fast_ok && take_requests(in.in_pos - 1)) break;
            in.idx_tc++;
            keyword[0] = static_cast<char>(c);
            kw_len = 1;
            take_keyword_run(keyword, kw_len);
            state = KEYWORD;
            break;
        // In the keyword and after the first argument a line feed ends the line before it is
        // compared with a delimiter, even when a style makes it one.
        case KEYWORD:
            if (c == '\n') {
                in.idx_lc++;
                idx_error("Missing arguments -- need two (premature LFD).\n");
                state = LINE_START;
            } else if (c == sp.idx_aopen) {
                keyword[kw_len] = '\0';
                state = LINE_START;
                int named = 0;
                if (static_cast<size_t>(kw_len) == sp.idx_keyword.size() &&
                    memcmp(keyword, sp.idx_keyword.data(), kw_len) == 0) {
                    in.request_index = 0;
                    if (read_key_arg()) state = AFTER_KEY;
                } else if (bs.split_indexes && (named = named_keyword(keyword, kw_len)) != 0) {
                    if (named > 0 && read_key_arg()) state = AFTER_KEY;
                    if (named < 0) {
                        drop_line(c);
                        idx_error("Illegal index name in keyword %s.\n", keyword);
                    }
                } else {
                    drop_line(c);
                    idx_error("Unknown index keyword %s.\n", keyword);
                }
            } else if (kw_len < ARG_MAX) {
                keyword[kw_len++] = static_cast<char>(c);
                take_keyword_run(keyword, kw_len);
            } else {
                keyword[kw_len] = '\0';
                drop_line(c);
                idx_error("Index keyword %s too long (max %d).\n", keyword, ARG_MAX);
                state = LINE_START;
            }
            break;
        case AFTER_KEY:
            if (c == '\n') {
                in.idx_lc++;
                idx_error("Missing arguments -- need two (premature LFD).\n");
                state = LINE_START;
            } else if (c == sp.idx_aopen) {
                state = read_page_arg() ? AFTER_PAGE : LINE_START;
            } else {
                drop_line(c);
                idx_error("No opening delimiter for second argument (illegal character `%c').\n",
                          c);
                state = LINE_START;
            }
            break;
        case AFTER_PAGE:
            if (c == '\n') {
                in.idx_lc++;
                if (add_entry()) progress_step();
            } else {
                drop_line(c);
                idx_error("No closing delimiter for second argument (illegal character `%c').\n",
                          c);
            }
            state = LINE_START;
            break;
        }
    }

    // A read that failed ended the scan as if the file had ended: the entries would be a part
    // of the file's, and the run would report success.
    if (in.idx_fp && ferror(in.idx_fp)) fatal("Can't read input file %s.\n", in.idx_fn.c_str());
    bs.idx_tt += in.idx_tc;
    bs.idx_et += in.idx_ec;
    progress("done (%lld %s, %lld %s).\n", in.idx_tc - in.idx_ec, "entries accepted", in.idx_ec,
             "rejected");
    reset_reader();
}

void reset_input() {
    big_free(in.idx_key);
    in = input_state();
}
