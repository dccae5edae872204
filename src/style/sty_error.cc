// The style reader's lowest steps, below every file that reads the style: its bytes, the rest
// of a line dropped, and the style error report.
#include <cstdarg>
#include <cstdio>

#include "base/base.h"
#include "style_internal.h"

void sty_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    report("error", bs.sty_fn.c_str(), sp.sty_lc,
           format_kept("** Input style error (file = %s, line = %lld):\n   -- ", bs.sty_fn.c_str(),
                       sp.sty_lc),
           fmt, ap);
    va_end(ap);
    sp.spec_ok = 0;
    sp.sty_ec++;
}

// A style file written on Windows reads as its twin with line feeds; a lone carriage return
// stays an ordinary byte. The look past a carriage return uses the stream's own push-back, the
// reader's give-back is kept here, so that both can be pending at once.
int sty_getc() {
    if (sp.sty_back != -2) {
        int c = sp.sty_back;
        sp.sty_back = -2;
        return c;
    }
    int c = getc(bs.sty_fp);
    if (c == '\r') {
        int next = getc(bs.sty_fp);
        if (next == '\n') return next;
        if (next != EOF) ungetc(next, bs.sty_fp);
    }
    return c;
}

void sty_ungetc(int c) { sp.sty_back = c; }

void skip_line() {
    if (bs.sty_fp) {
        int c;
        while ((c = sty_getc()) != EOF && c != '\n') {
        }
    }
    sp.sty_lc++;
}
