// The input error report, below every file of the input that reports one, and the rejection
// of a page number too long, which a run can give for every line.
#include <cstdarg>
#include <cstring>

#include "base/base.h"
#include "input_internal.h"

// The head of an input error, "!! Input index error (file = F, line = L):\n   -- ", made into
// bs.message with room for text bytes after it, without a format: gives where the text goes,
// head_len the head's length. The part before the line number is made at the first error of
// each file's scan, which clears it.
static char* put_idx_head(size_t text, size_t& head_len) {
    if (in.error_head.empty()) {
        in.error_head = "!! Input index error (file = ";
        in.error_head += in.idx_fn.c_str();
        in.error_head += ", line = ";
    }
    static const char after[] = "):\n   -- ";
    char line[24];
    size_t digits = put_decimal(line, in.idx_lc);
    const std::string& start = in.error_head;
    head_len = start.size() + digits + sizeof after - 1;
    std::string& m = bs.message;
    m.resize(head_len + text);
    char* at = &m[0];
    memcpy(at, start.data(), start.size());
    memcpy(at + start.size(), line, digits);
    memcpy(at + start.size() + digits, after, sizeof after - 1);
    return at + head_len;
}

void idx_error(const char* fmt, ...) {
    if (in.errors_held) return;
    if (report_open()) {
        size_t head;
        put_idx_head(0, head);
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
        static const char before[] = "Arabic page number ", after[] = " too big (max 5 digits).\n";
        size_t head;
        char* at = put_idx_head(sizeof before - 1 + n + sizeof after - 1, head);
        memcpy(at, before, sizeof before - 1);
        memcpy(at + sizeof before - 1, t, n);
        memcpy(at + sizeof before - 1 + n, after, sizeof after - 1);
        report_close("error", in.idx_fn.c_str(), in.idx_lc, head);
    }
    in.idx_ec++;
}
