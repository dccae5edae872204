// The writer's warnings, below every file of the writer that warns.
#include <cstdarg>
#include <cstdio>

#include "base/base.h"
#include "input/input.h"
#include "output_internal.h"

// Takes a started va_list, since a variadic function can't pass its "..." on; the caller must
// still end it.
static void warning_at(const index_entry* e, long long out_line, const char* fmt, va_list ap) {
    report("warning", e->fn(), e->lc(),
           format_kept("## Warning (input = %s, line = %lld; output = %s, line = %lld):\n   -- ",
                       e->fn(), e->lc(), bs.ind_fn.c_str(), out_line),
           fmt, ap);
    ws.ind_wc++;
}

void ind_warning(const index_entry* e, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    warning_at(e, ws.ind_lc + 1, fmt, ap);
    va_end(ap);
}

void ind_warning_at(const index_entry* e, long long out_line, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    warning_at(e, out_line, fmt, ap);
    va_end(ap);
}
