// The three kinds of message: fatal ones with the usage line, progress and summary lines
// echoed to the standard error stream, and transcript-only lines for errors and warnings.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base.h"

int fatal_throws = 0;

void write_usage(FILE* fp) {
    fprintf(fp, "Usage: %s [-ilqrcg] [-s sty] [-o ind] [-t log] [-p num] [idx0 idx1 ...]\n",
            pgm_fn.c_str());
}

void fatal(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
    write_usage(stderr);
    if (fatal_throws) throw fatal_exit{1};
    exit(1);
}

void out_of_core() { fatal("Not enough core...abort.\n"); }

// Every progress line ends in its format's own line end, so the format tells whether the
// standard error stream is left in an open line.
static void note_err_line(const char* fmt) {
    size_t n = strlen(fmt);
    err_line_open = n > 0 && fmt[n - 1] != '\n';
}

void progress(const char* fmt, ...) {
    va_list ap;
    if (verbose) {
        va_start(ap, fmt);
        vfprintf(stderr, fmt, ap);
        va_end(ap);
        note_err_line(fmt);
    }
    if (ilg_fp) {
        va_start(ap, fmt);
        vfprintf(ilg_fp, fmt, ap);
        va_end(ap);
        if (ilg_fp == stderr) note_err_line(fmt);
    }
}

void progress_dot() {
    idx_dot = 1;
    if (verbose) fputc('.', stderr);
    if (ilg_fp) fputc('.', ilg_fp);
    if (verbose || ilg_fp == stderr) err_line_open = 1;
}

void ilg_vprintf(const char* fmt, va_list ap) {
    if (ilg_fp) vfprintf(ilg_fp, fmt, ap);
}

void ilg_printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    ilg_vprintf(fmt, ap);
    va_end(ap);
}

// One line for the standard error stream: the message's line breaks become blanks, and the
// line break that ends it, where it has one, ends the line.
static void write_diagnostic(const char* kind, const char* file, long long line, const char* fmt,
                             va_list ap) {
    std::string msg = vformat(fmt, ap);
    if (!msg.empty() && msg.back() == '\n') msg.pop_back();
    for (char& c : msg)
        if (c == '\n') c = ' ';
    if (err_line_open) fputc('\n', stderr);
    fprintf(stderr, "%s:%lld: %s: ", file, line, kind);
    fwrite(msg.data(), 1, msg.size(), stderr);
    fputc('\n', stderr);
    err_line_open = 0;
}

void report(const char* kind, const char* file, long long line, const std::string& head,
            const char* fmt, va_list ap) {
    diag_count++;
    va_list again;
    if (file_line_error) va_copy(again, ap);
    if (idx_dot) {
        if (ilg_fp) fputc('\n', ilg_fp);
        idx_dot = 0;
    }
    if (ilg_fp) {
        fwrite(head.data(), 1, head.size(), ilg_fp);
        vfprintf(ilg_fp, fmt, ap);
        if (ilg_fp == stderr) note_err_line(fmt);
    }
    if (file_line_error) {
        write_diagnostic(kind, file, line, fmt, again);
        va_end(again);
    }
}

std::string vformat(const char* fmt, va_list ap) {
    va_list again;
    va_copy(again, ap);
    char small[256];
    int n = vsnprintf(small, sizeof small, fmt, ap);
    std::string s;
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        s.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        s.assign(static_cast<size_t>(n), '\0');
        vsnprintf(&s[0], s.size() + 1, fmt, again);
    }
    va_end(again);
    return s;
}

std::string format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    return s;
}
