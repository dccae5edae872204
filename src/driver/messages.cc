// The three kinds of message: fatal ones with the usage line, progress and summary lines
// echoed to the standard error stream, and transcript-only lines for errors and warnings.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "driver.h"

int idx_dc = 0;
int idx_dot = 1;
int fatal_throws = 0;

static void usage() {
    fprintf(stderr, "Usage: %s [-ilqrcg] [-s sty] [-o ind] [-t log] [-p num] [idx0 idx1 ...]\n",
            pgm_fn.c_str());
}

void fatal(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
    usage();
    if (fatal_throws) throw fatal_exit{1};
    exit(1);
}

void out_of_core() { fatal("Not enough core...abort.\n"); }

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

void ilg_break() {
    if (idx_dot) {
        if (ilg_fp) fputc('\n', ilg_fp);
        idx_dot = 0;
    }
}
