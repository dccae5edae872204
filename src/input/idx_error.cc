// The input error report, below every file of the input that reports one, and the rejection
// of a page number too long, which a run can give for every line.
#include <cstdarg>

#include "base/base.h"
#include "input_internal.h"

// The head that names the request's place, put into the message from its pieces: no format is
// read for it.
static size_t put_idx_head() {
    std::string& m = bs.message;
    m.assign("!! Input index error (file = ");
    m += in.idx_fn.c_str();
    m += ", line = ";
    append_number(m, in.idx_lc);
    m += "):\n   -- ";
    return m.size();
}

void idx_error(const char* fmt, ...) {
    if (in.errors_held) return;
    if (report_open()) {
        size_t head = put_idx_head();
        va_list ap;
        va_start(ap, fmt);
        append_formatted(bs.message, fmt, ap);
        va_end(ap);
        report_close("error", in.idx_fn.c_str(), in.idx_lc, head);
    }
    in.idx_ec++;
}

void arabic_too_big(const char* t, size_t n) {
    if (in.errors_held) return;
    if (report_open()) {
        size_t head = put_idx_head();
        std::string& m = bs.message;
        m += "Arabic page number ";
        m.append(t, n);
        m += " too big (max 5 digits).\n";
        report_close("error", in.idx_fn.c_str(), in.idx_lc, head);
    }
    in.idx_ec++;
}
