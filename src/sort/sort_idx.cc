// The sort driver: the entry table turned into a table of prefixed items, sorted with the
// counted order and handed back as entries.
#include <cstdlib>
#include <cstring>

#include "base/base.h"
#include "input/input.h"
#include "qqsort.h"
#include "sort_internal.h"

namespace {

// An element of the table the sort works on: the prefix in two halves and the entry by its
// number, twelve bytes where a prefix and a pointer would take sixteen.
struct table_item {
    uint32_t prefix_high;
    uint32_t prefix_low;
    uint32_t entry;
    uint64_t prefix() const { return uint64_t(prefix_high) << 32 | prefix_low; }
};

// The sort table with the entry order inlined: the comparisons are counted here and handed to
// cmp_count and idx_dc when the sort ends, the same counts entry_order keeps. The sort starts
// with idx_dc at 0, so a dot falls due every CMP_PER_DOT comparisons from the first one.
struct item_table {
    table_item* t;
    long long count;
    int until_dot;

    int compare(size_t a, size_t b) {
        count++;
        if (--until_dot == 0) {
            progress_dot();
            until_dot = CMP_PER_DOT;
        }
        uint64_t pa = t[a].prefix(), pb = t[b].prefix();
        // most comparisons end here, on the table alone
        if (pa != pb) return pa < pb ? -1 : 1;
        return full_order(entry_at(t[a].entry), entry_at(t[b].entry));
    }
    void exchange(size_t a, size_t b) {
        table_item x = t[a];
        t[a] = t[b];
        t[b] = x;
    }
    void rotate_in(size_t q, size_t x) {
        table_item held = t[x];
        memmove(t + q + 1, t + q, (x - q) * sizeof(table_item));
        t[q] = held;
    }
};

// The table of the n entries in list order, which is idx_key's before the sort (of one index's
// entries, table_members, with --split); the entry table itself is let go meanwhile, so that
// the run never holds both.
table_item* make_items(size_t n) {
    big_free(in.idx_key);
    in.idx_key = nullptr;
    // the ranking's own tables are gone before the items take their room
    rank_prefixes();
    table_item* t = static_cast<table_item*>(big_alloc(n * sizeof(table_item)));
    for (size_t i = 0; i < n; i++) {
        uint32_t k = in.table_members.empty() ? static_cast<uint32_t>(i) : in.table_members[i];
        uint64_t p = prefix_of(entry_at(k));
        t[i] = table_item{static_cast<uint32_t>(p >> 32), static_cast<uint32_t>(p), k};
    }
    clear_prefixes();
    return t;
}

// The entries in sorted order as the entry table, written over the items.
index_entry** take_entries(table_item* t, size_t n) {
    static_assert(sizeof(index_entry*) <= sizeof(table_item), "entries outgrow items");
    // From the first item up, each entry lands on items already read.
    for (size_t i = 0; i < n; i++) {
        index_entry* e = entry_at(t[i].entry);
        memcpy(reinterpret_cast<char*>(t) + i * sizeof e, &e, sizeof e);
    }
    big_shrink(t, n * sizeof(index_entry*));
    return reinterpret_cast<index_entry**>(t);
}

}  // namespace

void sort_idx() {
    progress("Sorting entries...");
    bs.idx_dc = 0;
    so.cmp_count = 0;
    size_t n = bs.idx_gt > 0 ? size_t(bs.idx_gt) : 0;
    // Fewer than two entries take no comparison.
    if (n >= 2) {
        table_item* t = make_items(n);
        item_table table{t, 0, 1};
        qq::sort(table, n);
        so.cmp_count = table.count;
        bs.idx_dc = static_cast<int>(table.count % CMP_PER_DOT);
        bs.idx_dot = 1;
        in.idx_key = take_entries(t, n);
    }
    progress("done (%lld comparisons).\n", so.cmp_count);
}
