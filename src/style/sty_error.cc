// The style reader's lowest steps, below every file that reads the style: the rest of a line
// dropped, and the style error report.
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

void skip_line() {
    if (bs.sty_fp) {
        int c;
        while ((c = getc(bs.sty_fp)) != EOF && c != '\n') {
        }
    }
    sp.sty_lc++;
}
