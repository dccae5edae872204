// The sort driver: the entry table turned into a table of prefixed items, sorted with the
// counted order and handed back as entries.
#include <cstdlib>
#include <cstring>

#include "base/base.h"
#include "input/input.h"
#include "qqsort.h"
#include "sort_internal.h"

// The sort works on a table of (prefix, entry) items. idx_key is grown in place to hold them
// and shrunk back to the entries afterwards, so the run never holds both tables.
static sort_item* make_items(size_t n) {
    sort_item* t = static_cast<sort_item*>(realloc(idx_key, n * sizeof(sort_item)));
    if (!t) out_of_core();
    idx_key = nullptr;
    // From the last entry down, each item lands on entries already taken.
    for (size_t i = n; i-- > 0;) {
        index_entry* e;
        memcpy(&e, reinterpret_cast<char*>(t) + i * sizeof e, sizeof e);
        sort_item item = {0, e};
        memcpy(&t[i], &item, sizeof item);
    }
    set_prefixes(t, n);
    return t;
}

static index_entry** take_entries(sort_item* t, size_t n) {
    // From the first item up, each entry lands on items already read.
    for (size_t i = 0; i < n; i++) {
        index_entry* e = t[i].entry;
        memcpy(reinterpret_cast<char*>(t) + i * sizeof e, &e, sizeof e);
    }
    index_entry** k = static_cast<index_entry**>(realloc(t, n * sizeof(index_entry*)));
    return k ? k : reinterpret_cast<index_entry**>(t);
}

namespace {

// The sort table with the entry order inlined: the comparisons and the dots are counted here
// and handed to cmp_count and idx_dc when the sort ends, the same counts entry_order keeps.
struct item_table {
    sort_item* t;
    long count;
    int dc;

    int compare(size_t a, size_t b) {
        count++;
        if (++dc == 1) progress_dot();
        if (dc == CMP_PER_DOT) dc = 0;
        return item_order(t[a], t[b]);
    }
    void exchange(size_t a, size_t b) {
        sort_item x = t[a];
        t[a] = t[b];
        t[b] = x;
    }
    void rotate_in(size_t q, size_t x) {
        sort_item held = t[x];
        memmove(t + q + 1, t + q, (x - q) * sizeof(sort_item));
        t[q] = held;
    }
};

}  // namespace

void sort_idx() {
    progress("Sorting entries...");
    idx_dc = 0;
    cmp_count = 0;
    size_t n = idx_gt > 0 ? size_t(idx_gt) : 0;
    // Fewer than two entries take no comparison.
    if (n >= 2) {
        sort_item* t = make_items(n);
        item_table table{t, 0, idx_dc};
        qq::sort(table, n);
        cmp_count = table.count;
        idx_dc = table.dc;
        idx_dot = 1;
        idx_key = take_entries(t, n);
    }
    progress("done (%ld comparisons).\n", cmp_count);
}
