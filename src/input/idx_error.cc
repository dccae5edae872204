// The input error report, below every file of the input that reports one.
#include <cstdarg>

#include "base/base.h"
#include "input_internal.h"

void idx_error(const char* fmt, ...) {
    if (in.errors_held) return;
    va_list ap;
    va_start(ap, fmt);
    report("error", in.idx_fn.c_str(), in.idx_lc,
           format_kept("!! Input index error (file = %s, line = %lld):\n   -- ", in.idx_fn.c_str(),
                       in.idx_lc),
           fmt, ap);
    va_end(ap);
    in.idx_ec++;
}
