// The index writer: the walk over the sorted table with its level, group and range decisions,
// the writer's warnings and its summary line.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/base.h"
#include "base/chars.h"
#include "base/unicode.h"
#include "input/input.h"
#include "output_internal.h"
#include "style/style.h"

index_entry* cur_entry = nullptr;
index_entry* last_entry = nullptr;
index_entry* run_first = nullptr;
index_entry* run_last = nullptr;
int cur_level = 0;
int last_level = 0;
const char* cur_encap = nullptr;
const char* run_encap = nullptr;
int range_active = 0;
index_entry* range_entry = nullptr;
int force_range = 0;
long long ind_lc = 0;
long long ind_wc = 0;
std::string page_buf;
std::string line_buf;
int line_indent = 0;
letter_group key_letters = {-1, 0};

void reset_output() {
    cur_entry = last_entry = run_first = run_last = range_entry = nullptr;
    cur_level = last_level = 0;
    cur_encap = run_encap = nullptr;
    range_active = force_range = 0;
    ind_lc = ind_wc = 0;
    page_buf.clear();
    line_buf.clear();
    line_indent = 0;
    key_letters = letter_group{-1, 0};
}

void ind_put(const std::string& s) { fwrite(s.data(), 1, s.size(), ind_fp); }

void ind_warning(const index_entry* e, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    report(format_kept("## Warning (input = %s, line = %lld; output = %s, line = %lld):\n   -- ", e->fn(),
                  e->lc, ind_fn.c_str(), ind_lc + 1),
           fmt, ap);
    va_end(ap);
    ind_wc++;
}

// Whether two letter keys begin one group without a locale: their first characters are the
// same, a single byte folded to lower case, a multi-byte UTF-8 character byte for byte.
static bool same_initial(const char* a, const char* b) {
    size_t n = utf8_char_len(a), m = utf8_char_len(b);
    if (n == 1 && m == 1)
        return fold(static_cast<unsigned char>(*a)) == fold(static_cast<unsigned char>(*b));
    return n == m && memcmp(a, b, n) == 0;
}

void put_setpage() {
    ind_put(setpage_open);
    ind_put(pageno);
    ind_put(setpage_close);
    ind_lc += setpagelen;
}

void gen_ind() {
    progress("Generating output file %s...", ind_fn.c_str());
    ind_put(preamble);
    ind_lc += prelen;
    if (init_page) put_setpage();

    idx_dc = 0;
    for (long long i = 0; i < idx_gt; i++) {
        // The table is in sorted order but the records lie in input order: fetch ahead, so
        // that the walk does not wait on memory at every record. A record's texts follow it
        // and often reach into the next line.
        if (i + 16 < idx_gt) {
            const char* ahead = reinterpret_cast<const char*>(idx_key[i + 16]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        index_entry* e = idx_key[i];
        if (e->page_type == DUPLICATE) continue;
        write_entry(e);
        progress_tick(1000);
    }

    if (range_active) ind_warning(range_entry, "Unmatched range opening operator %c.\n", idx_ropen);
    // an empty table leaves no item to close
    if (cur_entry) close_run(1);
    ind_put(delim_t);
    ind_put(postamble);
    progress("done (%lld %s, %lld %s).\n", ind_lc + postlen, "lines written", ind_wc,
             ind_wc == 1 ? "warning" : "warnings");
}

void write_entry(index_entry* entry) {
    last_entry = cur_entry;
    cur_entry = entry;
    const char* encap = entry->encap();
    cur_encap = is_range_op(static_cast<unsigned char>(encap[0])) ? encap + 1 : encap;

    if (!last_entry) {
        cur_level = last_level = 0;
        if (locale_sort && entry->group() == -2)
            key_letters = collate_group(entry->key(0), letter_ordering);
        write_heading();
        start_item(std::string());
    } else {
        last_level = cur_level;
        int l = 0;
        while (l < 3 && strcmp(entry->key(l), last_entry->key(l)) == 0 &&
               strcmp(entry->actual(l), last_entry->actual(l)) == 0)
            l++;
        cur_level = l;
        if (cur_level < 3)
            next_key();
        else
            same_key();
    }

    // The range operators are judged after the page was placed, so run_encap is already this
    // entry's own when it began a new run or item.
    unsigned char op = static_cast<unsigned char>(encap[0]);
    if (op != '\0' && op == idx_ropen) {
        if (range_active) {
            ind_warning(entry, "Extra range opening operator %c.\n", idx_ropen);
        } else {
            range_active = 1;
            range_entry = entry;
        }
    } else if (op != '\0' && op == idx_rclose) {
        if (range_active) {
            range_active = 0;
            if (cur_encap[0] != '\0' && strcmp(cur_encap, run_encap) != 0)
                ind_warning(entry, "Range closing operator has an inconsistent encapsulator %s.\n",
                            cur_encap);
        } else {
            ind_warning(entry, "Unmatched range closing operator %c.\n", idx_rclose);
        }
    } else if (op != '\0' && range_active && strcmp(encap, run_encap) != 0) {
        ind_warning(entry, "Inconsistent page encapsulator %s within range.\n", encap);
    }
}

void next_key() {
    if (range_active) {
        ind_warning(range_entry, "Unmatched range opening operator %c.\n", idx_ropen);
        range_active = 0;
    }
    close_run(1);

    const char* cur_key = cur_entry->key(0);
    const char* last_key = last_entry->key(0);
    int cur_group = cur_entry->group(), last_group = last_entry->group();
    bool new_group;
    if (cur_group != -2) {
        new_group = last_group == -1 && cur_group != -1;  // two numbers share one group
    } else if (locale_sort) {
        // A key's group is looked up at its first entry; its other entries and sub-items follow.
        new_group = false;
        if (strcmp(cur_key, last_key) != 0) {
            letter_group g = collate_group(cur_key, letter_ordering);
            new_group = last_group != -2 || !same_letter_group(g, key_letters);
            key_letters = g;
        }
    } else {
        new_group = last_group != -2 || !same_initial(cur_key, last_key);
    }
    if (german_sort && cur_group != -2 && last_group == -2) new_group = true;

    if (new_group) {
        ind_put(delim_t);
        ind_put(group_skip);
        ind_lc += skiplen;
        write_heading();
        start_item(std::string());
    } else {
        start_item(delim_t);
    }
}
