// The sort driver: the entry table turned into a table of prefixed items, sorted with the
// counted order and handed back as entries.
#include <cstdlib>
#include <cstring>

#include "base/base.h"
#include "input/input.h"
#include "qqsort.h"
#include "sort_internal.h"

namespace {

// The table the sort works on, in two arrays of one allocation: the entries' prefixes, then the
// entries by their numbers, twelve bytes an entry where a prefix and a pointer would take
// sixteen. The prefixes lie next to each other, so that a partition reads many at a time.
//
// The entry order is inlined: the comparisons are counted here and handed to cmp_count and
// idx_dc when the sort ends, the same counts entry_order keeps. The sort starts with idx_dc at
// 0, so a dot falls due at the 1st comparison and every CMP_PER_DOT from there; nothing else is
// written while the sort runs, so the dots of comparisons counted together are written
// together, before any comparison that looks at the entries.
struct entry_tie {
    long long count = 0;
    long long next_dot = 1;

    void counted(size_t k) {
        count += static_cast<long long>(k);
        for (; next_dot <= count; next_dot += CMP_PER_DOT) progress_dot();
    }
    int tie(uint32_t a, uint32_t b) const { return full_order(entry_at(a), entry_at(b)); }
};
using item_table = qq::keyed_table<entry_tie>;

constexpr size_t ITEM_BYTES = sizeof(uint64_t) + sizeof(uint32_t);

// The table of the n entries in list order, which is idx_key's before the sort (of one index's
// entries, table_members, with --split); the entry table itself is let go meanwhile, so that
// the run never holds both.
item_table make_items(size_t n) {
    big_free(in.idx_key);
    in.idx_key = nullptr;
    // the ranking's own tables are gone before the items take their room
    rank_prefixes();
    char* room = static_cast<char*>(big_alloc(n * ITEM_BYTES));
    item_table t{reinterpret_cast<uint64_t*>(room),
                 reinterpret_cast<uint32_t*>(room + n * sizeof(uint64_t)), entry_tie()};
    for (size_t i = 0; i < n; i++) {
        uint32_t k = in.table_members.empty() ? static_cast<uint32_t>(i) : in.table_members[i];
        t.key[i] = prefix_of(entry_at(k));
        t.number[i] = k;
    }
    clear_prefixes();
    return t;
}

// The entries in sorted order as the entry table, written over the prefixes.
index_entry** take_entries(item_table& t, size_t n) {
    static_assert(sizeof(index_entry*) <= sizeof(uint64_t), "entries outgrow prefixes");
    char* room = reinterpret_cast<char*>(t.key);
    // the i-th entry lands on the i-th prefix, read already, before the numbers begin
    for (size_t i = 0; i < n; i++) {
        index_entry* e = entry_at(t.number[i]);
        memcpy(room + i * sizeof e, &e, sizeof e);
    }
    big_shrink(room, n * sizeof(index_entry*));
    return reinterpret_cast<index_entry**>(room);
}

}  // namespace

void sort_idx() {
    progress("Sorting entries...");
    bs.idx_dc = 0;
    so.cmp_count = 0;
    size_t n = bs.idx_gt > 0 ? size_t(bs.idx_gt) : 0;
    // Fewer than two entries take no comparison.
    if (n >= 2) {
        item_table table = make_items(n);
        qq::sort(table, n);
        so.cmp_count = table.order.count;
        bs.idx_dc = static_cast<int>(table.order.count % CMP_PER_DOT);
        bs.idx_dot = 1;
        in.idx_key = take_entries(table, n);
    }
    progress("done (%lld comparisons).\n", so.cmp_count);
}
