// The writes to the output index and the writer's warnings, below every file of the writer
// that writes or warns.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "base/base.h"
#include "input/input.h"
#include "output_internal.h"

void ind_flush() {
    if (ws.ind_len) fwrite(ws.ind_buf.data(), 1, ws.ind_len, bs.ind_fp);
    ws.ind_len = 0;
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

void ind_grow(size_t n) {
    size_t size = std::max(ws.ind_buf.size(), 2 * IND_BUF_FULL);
    while (size <= ws.ind_len + n) size *= 2;
    ws.ind_buf.resize(size);
}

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
