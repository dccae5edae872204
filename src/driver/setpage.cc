// The starting page: the last page number of the typesetter's log, read backwards from its
// end, and the command that sets the page counter at the head of the index.
#include <sys/types.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "driver.h"
#include "output/output.h"
#include "style/style.h"

// The largest page the log may hold: the page after the next must still fit an int.
constexpr int64_t LOG_PAGE_MAX = INT32_MAX - 2;

static int is_digit(int c) { return c >= '0' && c <= '9'; }

// Value of the digits at the head of s, saturated above INT32_MAX.
static int64_t digits_value(const std::string& s) {
    int64_t v = 0;
    for (unsigned char c : s) {
        if (!is_digit(c)) break;
        v = v * 10 + (c - '0');
        if (v > INT32_MAX) v = INT32_MAX + int64_t{1};
    }
    return v;
}

// Offset of the last '[' in the log that a digit follows, or -1. Blocks are read from the end
// towards the start, so the cost is the distance of that place from the end.
static off_t last_page_mark() {
    if (fseeko(log_fp, 0, SEEK_END) != 0) return -1;
    off_t pos = ftello(log_fp);
    if (pos < 0) return -1;
    unsigned char buf[4096];
    int after = EOF;  // the byte that follows the block in the file
    while (pos > 0) {
        off_t start = pos > static_cast<off_t>(sizeof buf) ? pos - static_cast<off_t>(sizeof buf) : 0;
        size_t len = static_cast<size_t>(pos - start);
        if (fseeko(log_fp, start, SEEK_SET) != 0 || fread(buf, 1, len, log_fp) != len) return -1;
        for (size_t i = len; i-- > 0;) {
            int next = i + 1 < len ? buf[i + 1] : after;
            if (buf[i] == '[' && is_digit(next)) return start + static_cast<off_t>(i);
        }
        after = buf[0];
        pos = start;
    }
    return -1;
}

void read_log_page() {
    off_t mark = last_page_mark();
    if (mark >= 0 && fseeko(log_fp, mark + 1, SEEK_SET) == 0) {
        // The digit run is read whole, however long, so that a large page is seen as such
        // and never cut down to a small one.
        std::string digits;
        int64_t v = 0;
        int c;
        while (is_digit(c = getc(log_fp))) {
            v = v * 10 + (c - '0');
            if (v > LOG_PAGE_MAX) break;
            if (!digits.empty() || c != '0') digits += static_cast<char>(c);
        }
        if (v <= LOG_PAGE_MAX) {
            pageno = digits.empty() ? "0" : digits;
            return;
        }
    }
    ilg_printf("Couldn't find any page number in %s...ignored\n", log_fn.c_str());
    init_page = 0;
}

static void put_text(const std::string& s) { fwrite(s.data(), 1, s.size(), ind_fp); }

void put_setpage() {
    if (even_odd >= 0) {
        int64_t p = digits_value(pageno) + 1;
        if ((even_odd == 1 && p % 2 == 0) || (even_odd == 2 && p % 2 != 0)) p++;
        char buf[32];
        snprintf(buf, sizeof buf, "%" PRId64, p);
        pageno = buf;
    }
    put_text(setpage_open);
    put_text(pageno);
    put_text(setpage_close);
    ind_lc += setpagelen;
}
