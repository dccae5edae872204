// The three kinds of message: fatal ones with the usage line, progress and summary lines
// echoed to the standard error stream, and transcript-only lines for errors and warnings.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base.h"

int fatal_throws = 0;

void write_usage(FILE* fp, const char* name) {
    fprintf(fp, "Usage: %s [-ilqrcg] [-s sty] [-o ind] [-t log] [-p num] [idx0 idx1 ...]\n", name);
}

void write_usage(FILE* fp) { write_usage(fp, pgm_fn.c_str()); }

void fatal(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
    write_usage(stderr);
    discard_indexes();
    if (fatal_throws) throw fatal_exit{1};
    exit(1);
}

void progress(const char* fmt, ...) {
    va_list ap;
    if (verbose) {
        va_start(ap, fmt);
        vfprintf(stderr, fmt, ap);
        va_end(ap);
    }
    if (ilg_fp) {
        va_start(ap, fmt);
        vfprintf(ilg_fp, fmt, ap);
        va_end(ap);
    }
}

void progress_dot() {
    idx_dot = 1;
    if (verbose) fputc('.', stderr);
    if (ilg_fp) fputc('.', ilg_fp);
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

void report(const std::string& head, const char* fmt, va_list ap) {
    if (idx_dot) {
        if (ilg_fp) fputc('\n', ilg_fp);
        idx_dot = 0;
    }
    if (!ilg_fp) return;
    fwrite(head.data(), 1, head.size(), ilg_fp);
    vfprintf(ilg_fp, fmt, ap);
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
