// The three kinds of message: fatal ones with the usage line, progress and summary lines
// echoed to the standard error stream, and transcript-only lines for errors and warnings.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base.h"

void (*fatal_hook)(int status) = nullptr;

void write_usage(FILE* fp, const char* name) {
    fprintf(fp, "Usage: %s [-ilqrcg] [-s sty] [-o ind] [-t log] [-p num] [idx0 idx1 ...]\n", name);
}

void write_usage(FILE* fp) { write_usage(fp, bs.pgm_fn.c_str()); }

void fatal(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
    write_usage(stderr);
    discard_indexes();
    if (fatal_hook) fatal_hook(1);
    exit(1);
}

// A message's bytes gathered on the stack and handed to its string a block at a time, so that
// its many short pieces cost a copy each and not a call into the string.
struct text_sink {
    std::string& out;
    char buf[256];
    size_t len = 0;

    explicit text_sink(std::string& to) : out(to) {}
    void put(const char* s, size_t n) {
        if (len + n > sizeof buf) {
            flush();
            if (n > sizeof buf) {
                out.append(s, n);
                return;
            }
        }
        memcpy(buf + len, s, n);
        len += n;
    }
    void put(char c) {
        if (len == sizeof buf) flush();
        buf[len++] = c;
    }
    void flush() {
        out.append(buf, len);
        len = 0;
    }
};

size_t put_decimal(char* out, long long v) {
    char digits[24];
    char* at = digits + sizeof digits;
    // by the magnitude as unsigned, so that the smallest value has its digits too
    unsigned long long m = v < 0 ? 0 - static_cast<unsigned long long>(v) : v;
    do {
        *--at = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m);
    if (v < 0) *--at = '-';
    size_t n = static_cast<size_t>(digits + sizeof digits - at);
    memcpy(out, at, n);
    return n;
}

static void put_number(text_sink& out, long long v) {
    char digits[24];
    out.put(digits, put_decimal(digits, v));
}

void append_number(std::string& out, long long v) {
    text_sink s(out);
    put_number(s, v);
    s.flush();
}

// The messages use %s, %c, %d, %ld, %lld and %%, which are formatted here without the
// library's machinery, in one pass over the text: a run can write a message for every line of
// its input. Returns false, with some of the text appended, at any other conversion (a width,
// a precision).
static bool append_own(std::string& to, const char* fmt, va_list ap) {
    text_sink out(to);
    for (const char* p = fmt; *p;) {
        const char* q = strchr(p, '%');
        if (!q) {
            out.put(p, strlen(p));
            break;
        }
        out.put(p, static_cast<size_t>(q - p));
        p = q + 1;
        int longs = 0;
        if (*p == 'l') longs = p[1] == 'l' ? 2 : 1;
        p += longs;
        switch (*p++) {
        case 's': {
            const char* s = va_arg(ap, const char*);
            if (!s) s = "(null)";
            out.put(s, strlen(s));
            break;
        }
        case 'c': out.put(static_cast<char>(va_arg(ap, int))); break;
        case 'd':
            put_number(out, longs == 2 ? va_arg(ap, long long)
                            : longs == 1 ? va_arg(ap, long) : va_arg(ap, int));
            break;
        case '%':
            if (longs) return false;
            out.put('%');
            break;
        default: return false;
        }
    }
    out.flush();
    return true;
}

// Appends fmt formatted with ap to out; a text that append_own does not take goes to
// vsnprintf whole.
static void append_formatted(std::string& out, const char* fmt, va_list ap) {
    va_list again;
    va_copy(again, ap);
    size_t at = out.size();
    if (!append_own(out, fmt, ap)) {
        out.resize(at);
        char small[256];
        va_list last;
        va_copy(last, again);
        int n = vsnprintf(small, sizeof small, fmt, again);
        if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
            out.append(small, n);
        } else if (n >= 0) {
            out.resize(at + n);
            vsnprintf(&out[at], static_cast<size_t>(n) + 1, fmt, last);
        }
        va_end(last);
    }
    va_end(again);
}

static void write_message(FILE* fp) { fwrite(bs.message.data(), 1, bs.message.size(), fp); }

// Whether the message just written on the standard error stream left its line open.
static void note_err_line() { bs.err_line_open = !bs.message.empty() && bs.message.back() != '\n'; }

void progress(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    bs.message.clear();
    append_formatted(bs.message, fmt, ap);
    va_end(ap);
    if (bs.verbose) write_message(stderr);
    if (bs.ilg_fp) write_message(bs.ilg_fp);
    if (bs.verbose || bs.ilg_fp == stderr) note_err_line();
}

void progress_dot() {
    bs.idx_dot = 1;
    if (bs.verbose) fputc('.', stderr);
    if (bs.ilg_fp) fputc('.', bs.ilg_fp);
    if (bs.verbose || bs.ilg_fp == stderr) bs.err_line_open = 1;
}

void count_dots(size_t left) {
    constexpr size_t per_dot = ENTRIES_PER_DOT;
    // a dot for the first unit of every thousand
    while (left) {
        if (bs.idx_dc == 0) progress_dot();
        size_t take = std::min(left, per_dot - static_cast<size_t>(bs.idx_dc));
        bs.idx_dc += static_cast<int>(take);
        left -= take;
        if (static_cast<size_t>(bs.idx_dc) == per_dot) bs.idx_dc = 0;
    }
}

void ilg_vprintf(const char* fmt, va_list ap) {
    if (!bs.ilg_fp) return;
    bs.message.clear();
    append_formatted(bs.message, fmt, ap);
    write_message(bs.ilg_fp);
}

void ilg_printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    ilg_vprintf(fmt, ap);
    va_end(ap);
}

// The message after its head as one line on the standard error stream: its line breaks become
// blanks, and the line break that ends it, where it has one, ends the line.
static void write_diagnostic(const char* kind, const char* file, long long line, const char* text,
                             size_t len, size_t head_len) {
    bs.diag.clear();
    if (bs.err_line_open) bs.diag += '\n';
    bs.diag += file;
    bs.diag += ':';
    append_number(bs.diag, line);
    bs.diag += ": ";
    bs.diag += kind;
    bs.diag += ": ";
    size_t end = len;
    if (end > head_len && text[end - 1] == '\n') end--;
    for (size_t i = head_len; i < end; i++) bs.diag += text[i] == '\n' ? ' ' : text[i];
    bs.diag += '\n';
    fwrite(bs.diag.data(), 1, bs.diag.size(), stderr);
    bs.err_line_open = 0;
}

// A report's count and the line the progress dots left open; whether it is written anywhere.
static bool begin_report() {
    bs.diag_count++;
    if (bs.idx_dot) {
        if (bs.ilg_fp) fputc('\n', bs.ilg_fp);
        bs.idx_dot = 0;
    }
    return bs.ilg_fp || bs.file_line_error;
}

static void send_report(const char* kind, const char* file, long long line, const char* text,
                        size_t len, size_t head_len) {
    if (bs.ilg_fp) {
        fwrite(text, 1, len, bs.ilg_fp);
        if (bs.ilg_fp == stderr) bs.err_line_open = len > 0 && text[len - 1] != '\n';
    }
    if (bs.file_line_error) write_diagnostic(kind, file, line, text, len, head_len);
}

void report(const char* kind, const char* file, long long line, const std::string& head,
            const char* fmt, va_list ap) {
    if (!begin_report()) return;
    bs.message = head;
    append_formatted(bs.message, fmt, ap);
    send_report(kind, file, line, bs.message.data(), bs.message.size(), head.size());
}

void report_text(const char* kind, const char* file, long long line, const char* text, size_t len,
                 size_t head_len) {
    if (begin_report()) send_report(kind, file, line, text, len, head_len);
}

void report_texts(const char* texts, size_t len, long long count) {
    if (count == 0) return;
    begin_report();
    bs.diag_count += count - 1;
    if (bs.ilg_fp) fwrite(texts, 1, len, bs.ilg_fp);
}

const std::string& format_kept(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    bs.kept.clear();
    append_formatted(bs.kept, fmt, ap);
    va_end(ap);
    return bs.kept;
}

std::string format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char small[256];
    int n = vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, n);
    std::string s(static_cast<size_t>(n), '\0');
    va_start(ap, fmt);
    vsnprintf(&s[0], s.size() + 1, fmt, ap);
    va_end(ap);
    return s;
}
