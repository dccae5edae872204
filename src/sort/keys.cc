// The sort table's prefixes: the distinct texts of the entries ranked once, so that nearly
// every comparison of the sort is between two integers rather than two scattered entries.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/driver.h"
#include "input/input.h"
#include "sort.h"
#include "style/style.h"

// With letter_ordering and german_sort together, two texts that differ only where one has a
// blank each come before the other, so texts have no ranks; the prefix is then the first bytes
// of key[0] alone. Every other setting orders texts consistently, and a prefix is built from
// the ranks of the entry's texts, most significant part first:
//
//   rank of key[0]
//   1 bit: actual[0] is given
//   rank of actual[0] if given, else rank of key[1]
//   1 bit: actual[0] is not given, and actual[1], key[2] or actual[2] is
//   the first page field, when neither bit is set
//
// Equal ranks mean equal texts to text_order, so each part counts only where all parts before
// it are equal, as in full_order. A part that cannot tell (a text after a given actual[0] or
// later level, a page past its bits) is left 0, and equal prefixes go to the full comparison.

namespace {

// The distinct texts met, by number, each copied once into blocks of their own: a search
// that finds a text compares it with the copy, near the other copies, rather than with the
// first entry it came from, somewhere in the whole input.
struct slot {
    uint32_t hash;
    uint32_t number;  // number + 1 of the text; 0 for a free slot
};
std::vector<const char*> texts;
std::vector<slot> slots;
std::vector<std::vector<char>> store;
constexpr size_t STORE_BLOCK = 1 << 16;

const char* store_text(const char* s, size_t len) {
    if (store.empty() || store.back().capacity() - store.back().size() < len + 1) {
        store.emplace_back();
        store.back().reserve(len + 1 > STORE_BLOCK ? len + 1 : STORE_BLOCK);
    }
    std::vector<char>& b = store.back();
    size_t at = b.size();
    b.insert(b.end(), s, s + len + 1);
    return b.data() + at;
}

void grow_slots() {
    std::vector<slot> old(slots.size() * 2, slot{0, 0});
    old.swap(slots);
    size_t mask = slots.size() - 1;
    for (const slot& s : old) {
        if (!s.number) continue;
        size_t i = s.hash & mask;
        while (slots[i].number) i = (i + 1) & mask;
        slots[i] = s;
    }
}

// The number of a text, the same for every text of the same bytes.
uint32_t text_number(const char* s) {
    uint32_t h = 2166136261u;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    for (; *p; p++) h = (h ^ *p) * 16777619u;
    size_t mask = slots.size() - 1;
    size_t i = h & mask;
    for (; slots[i].number; i = (i + 1) & mask) {
        uint32_t k = slots[i].number - 1;
        if (slots[i].hash == h && strcmp(texts[k], s) == 0) return k;
    }
    texts.push_back(store_text(s, p - reinterpret_cast<const unsigned char*>(s)));
    uint32_t number = static_cast<uint32_t>(texts.size());
    slots[i] = slot{h, number};
    // at most seven slots in ten taken, so a search ends after a few steps
    if (texts.size() * 10 > slots.size() * 7) grow_slots();
    return number - 1;
}

struct text_item {
    uint64_t prefix;
    uint32_t number;
    uint32_t cls;
};

int text_item_order(const void* a, const void* b) {
    const text_item* x = static_cast<const text_item*>(a);
    const text_item* y = static_cast<const text_item*>(b);
    if (x->prefix != y->prefix) return x->prefix < y->prefix ? -1 : 1;
    return text_order(texts[x->number], x->cls, texts[y->number], y->cls);
}

// Ranks from 1 by number, texts equal to text_order sharing one; returns the highest.
uint32_t rank_texts(std::vector<uint32_t>& rank) {
    std::vector<text_item> items(texts.size());
    for (size_t k = 0; k < texts.size(); k++) {
        int cls = text_class(texts[k]);
        items[k] = text_item{text_prefix(texts[k], cls), static_cast<uint32_t>(k),
                             static_cast<uint32_t>(cls)};
    }
    // qqsort rather than a library sort: it stays within the table whatever the order says.
    qqsort(items.data(), items.size(), sizeof(text_item), text_item_order);
    rank.assign(texts.size(), 0);
    uint32_t r = 0;
    for (size_t k = 0; k < items.size(); k++) {
        if (k == 0 || text_item_order(&items[k - 1], &items[k]) != 0) r++;
        rank[items[k].number] = r;
    }
    return r;
}

int bit_width(uint32_t v) {
    int w = 0;
    for (; v; v >>= 1) w++;
    return w;
}

}  // namespace

void set_prefixes(sort_item* t, size_t n) {
    if (letter_ordering && german_sort) {
        for (size_t i = 0; i < n; i++)
            t[i].prefix = text_prefix(t[i].entry->key(0), t[i].entry->cls(0));
        return;
    }

    // First the numbers of the texts each prefix needs, held in the prefix meanwhile.
    slots.assign(1024, slot{0, 0});
    for (size_t i = 0; i < n; i++) {
        const index_entry* e = t[i].entry;
        uint32_t first = e->cls(0) != TEXT_EMPTY ? text_number(e->key(0)) + 1 : 0;
        uint32_t second = 0;
        if (e->cls(3) != TEXT_EMPTY)
            second = text_number(e->actual(0)) + 1;
        else if (e->cls(1) != TEXT_EMPTY)
            second = text_number(e->key(1)) + 1;
        t[i].prefix = uint64_t(first) << 32 | second;
    }
    std::vector<slot>().swap(slots);

    std::vector<uint32_t> rank;
    int rank_bits = bit_width(rank_texts(rank));
    int page_bits = 64 - 2 * rank_bits - 2;
    uint64_t page_max = (uint64_t(1) << page_bits) - 1;
    for (size_t i = 0; i < n; i++) {
        const index_entry* e = t[i].entry;
        uint32_t first = static_cast<uint32_t>(t[i].prefix >> 32);
        uint32_t second = static_cast<uint32_t>(t[i].prefix);
        unsigned actual_given = e->cls(3) != TEXT_EMPTY;
        unsigned later_given = !actual_given && (e->cls(4) != TEXT_EMPTY ||
                                                 e->cls(2) != TEXT_EMPTY || e->cls(5) != TEXT_EMPTY);
        uint64_t page = 0;
        if (!actual_given && !later_given) {
            // a page below 0 or past the bits ties with the lowest or highest, never reorders
            int32_t p = e->page_num()[0];
            page = p < 0 ? 0 : uint64_t(p) > page_max ? page_max : uint64_t(p);
        }
        uint64_t x = first ? rank[first - 1] : 0;
        x = x << 1 | actual_given;
        x = x << rank_bits | (second ? rank[second - 1] : 0);
        x = x << 1 | later_given;
        x = x << page_bits | page;
        t[i].prefix = x;
    }
    std::vector<const char*>().swap(texts);
    std::vector<std::vector<char>>().swap(store);
}
