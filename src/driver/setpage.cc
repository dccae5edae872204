// The starting page: the last page number of the typesetter's log, read backwards from its
// end, and the page the index starts on after it.
#include <cstdint>
#include <cstdio>

#include "base/chars.h"
#include "base/platform.h"
#include "driver_internal.h"
#include "input/input.h"

// The largest page the log may hold: the page after the next must still fit an int.
constexpr int64_t LOG_PAGE_MAX = INT32_MAX - 2;

// Offset of the last '[' in the log that a digit follows, or -1. Blocks are read from the end
// towards the start, so the cost is the distance of that place from the end.
static long long last_page_mark() {
    if (sys_seek(bs.log_fp, 0, SEEK_END) != 0) return -1;
    long long pos = sys_tell(bs.log_fp);
    if (pos < 0) return -1;
    unsigned char buf[4096];
    int after = EOF;  // the byte that follows the block in the file
    while (pos > 0) {
        long long start = pos > static_cast<long long>(sizeof buf) ? pos - static_cast<long long>(sizeof buf) : 0;
        size_t len = static_cast<size_t>(pos - start);
        if (sys_seek(bs.log_fp, start, SEEK_SET) != 0 || fread(buf, 1, len, bs.log_fp) != len) return -1;
        for (size_t i = len; i-- > 0;) {
            int next = i + 1 < len ? buf[i + 1] : after;
            if (buf[i] == '[' && is_digit(next)) return start + static_cast<long long>(i);
        }
        after = buf[0];
        pos = start;
    }
    return -1;
}

void read_log_page() {
    off_t mark = last_page_mark();
    if (mark >= 0 && sys_seek(bs.log_fp, mark + 1, SEEK_SET) == 0) {
        // A large page is seen as such and never cut down to a small one: the run is read
        // until it has more significant digits than any page, whose value is then too large.
        std::string digits;
        int c;
        while ((c = getc(bs.log_fp)) != EOF && is_digit(static_cast<unsigned char>(c))) {
            if (digits.empty() && c == '0') continue;
            digits += static_cast<char>(c);
            if (digits.size() > 10) break;
        }
        int64_t v = strtoint(digits.c_str());
        if (v <= LOG_PAGE_MAX) {
            // the index starts on the next page, or the next odd or even one
            int64_t p = v + 1;
            if ((bs.even_odd == 1 && p % 2 == 0) || (bs.even_odd == 2 && p % 2 != 0)) p++;
            bs.pageno = std::to_string(p);
            return;
        }
    }
    ilg_printf("Couldn't find any page number in %s...ignored\n", bs.log_fn.c_str());
    bs.init_page = 0;
}
