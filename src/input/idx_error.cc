// The input error report, below every file of the input that reports one, and the rejection
// of a page number too long, which a run can give for every line.
#include <cstdarg>

#include "base/base.h"
#include "input_internal.h"

// The head of an input error, "!! Input index error (file = F, line = L):\n   -- ", made into
// m without a format. The part before the line number is made at the first error of each
// file's scan, which clears it.
static void put_idx_head(std::string& m) {
    if (in.error_head.empty()) {
        in.error_head = "!! Input index error (file = ";
        in.error_head += in.idx_fn.c_str();
        in.error_head += ", line = ";
    }
    m.assign(in.error_head);
    append_number(m, in.idx_lc);
    m += "):\n   -- ";
}

void idx_error(const char* fmt, ...) {
    if (in.errors_held) return;
    put_idx_head(bs.kept);
    va_list ap;
    va_start(ap, fmt);
    report("error", in.idx_fn.c_str(), in.idx_lc, bs.kept, fmt, ap);
    va_end(ap);
    in.idx_ec++;
}

void arabic_too_big(const char* t, size_t n) {
    if (in.errors_held) return;
    std::string& m = bs.message;
    put_idx_head(m);
    size_t head = m.size();
    m += "Arabic page number ";
    m.append(t, n);
    m += " too big (max 5 digits).\n";
    report_text("error", in.idx_fn.c_str(), in.idx_lc, m.data(), m.size(), head);
    in.idx_ec++;
}
