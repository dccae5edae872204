// The sort driver: the entry table turned into a table of prefixed items, sorted with the
// counted order and handed back as entries.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/base.h"
#include "input/input.h"
#include "qqsort.h"
#include "sort_internal.h"

namespace {

// The table the sort works on, in two arrays: the entries' prefixes and the entries by their
// numbers, twelve bytes an entry where a prefix and a pointer would take sixteen. The prefixes
// lie next to each other, so that a partition reads many at a time. The numbers are made once
// the prefixes are, in the room of the ranks where the sort's ties have no use for them.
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
    // Where the ties outnumber the entries, most are of an entry with its copies, and the
    // sort then answers them from a word of each entry by its number: the spot, whether its
    // encapsulator is a range operator, and whether the entry is marked.
    size_t ties_left = 0;
    std::vector<uint32_t> spots;

    int tie(uint32_t a, uint32_t b) {
        if (spots.empty()) {
            int r = tie_order(entry_at(a), entry_at(b));
            // after the tie, whose mark the words must hold
            if (ties_left && --ties_left == 0) spots_of_entries();
            return r;
        }
        uint32_t x = spots[a], y = spots[b];
        if (((x ^ y) & SPOT_BITS) == 0 && !(x & SPOT_RANGE)) {
            if (!((x | y) & SPOT_MARKED)) {
                spots[b] |= SPOT_MARKED;
                entry_at(b)->duplicate = 1;
            }
            return 0;
        }
        index_entry* eb = entry_at(b);
        int r = tie_order(entry_at(a), eb);
        if (eb->duplicate) spots[b] |= SPOT_MARKED;
        return r;
    }

    static constexpr uint32_t SPOT_RANGE = uint32_t(1) << 31;
    static constexpr uint32_t SPOT_MARKED = uint32_t(1) << 30;
    static constexpr uint32_t SPOT_BITS = SPOT_MARKED - 1;

    // Only where tie_order answers from the spots, which need no more bits than the word has.
    void count_ties() {
        if (so.spot_ties && in.page_spots.size() <= SPOT_BITS) ties_left = in.list_len + 1;
    }
    void spots_of_entries() {
        spots.resize(in.list_len);
        for (size_t k = 0; k < in.list_len; k++) {
            const index_entry* e = entry_at(k);
            spots[k] = e->spot | (so.spot_range[e->spot] ? SPOT_RANGE : 0) |
                       (e->duplicate ? SPOT_MARKED : 0);
        }
    }
};
using item_table = qq::keyed_table<entry_tie>;

// The table of the n entries in list order, which is idx_key's before the sort (of one index's
// entries, table_members, with --split); the entry table itself is let go meanwhile, so that
// the run never holds both.
item_table make_items(size_t n) {
    big_free(in.idx_key);
    in.idx_key = nullptr;
    // the ranking's own tables are gone before the items take their room
    rank_prefixes();
    auto number = [](size_t i) {
        return in.table_members.empty() ? static_cast<uint32_t>(i) : in.table_members[i];
    };
    item_table t{static_cast<uint64_t*>(big_alloc(n * sizeof(uint64_t))), nullptr, entry_tie()};
    for (size_t i = 0; i < n; i++) t.key[i] = prefix_of(entry_at(number(i)));
    open_ties(bs.path != PATH_GENERAL);
    t.number = static_cast<uint32_t*>(big_alloc(n * sizeof(uint32_t)));
    for (size_t i = 0; i < n; i++) t.number[i] = number(i);
    t.order.count_ties();
    return t;
}

// The entries in sorted order as the entry table, written over the prefixes.
index_entry** take_entries(item_table& t, size_t n) {
    static_assert(sizeof(index_entry*) <= sizeof(uint64_t), "entries outgrow prefixes");
    char* room = reinterpret_cast<char*>(t.key);
    // the i-th entry lands on the i-th prefix, whose sort is done
    for (size_t i = 0; i < n; i++) {
        index_entry* e = entry_at(t.number[i]);
        memcpy(room + i * sizeof e, &e, sizeof e);
    }
    big_free(t.number);
    t.number = nullptr;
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
        std::vector<uint32_t>().swap(table.order.spots);
        close_ties();
        so.cmp_count = table.order.count;
        bs.idx_dc = static_cast<int>(table.order.count % CMP_PER_DOT);
        bs.idx_dot = 1;
        in.idx_key = take_entries(table, n);
    }
    progress("done (%lld comparisons).\n", so.cmp_count);
}
