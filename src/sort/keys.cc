// The sort table's prefixes: the distinct levels of the entries (a sort key with its display
// text) ranked once, so that nearly every comparison of the sort is between two integers
// rather than between two entries scattered in memory.
#include <sys/random.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "input/input.h"
#include "sort_internal.h"
#include "style/style.h"

// With letter_ordering and german_sort together and no locale, two texts that differ only
// where one has a blank each come before the other, so texts have no ranks; the prefix is then
// the first bytes of key[0] alone. Every other setting orders texts consistently, and so
// levels, by key then display text; under a locale the collation ranks the texts, then their
// bytes. A prefix is then, most significant part first:
//
//   rank of level 0
//   rank of level 1, 0 when it has neither key nor display text
//   1 bit: level 2 is given
//   rank of level 2 if given, else the first page field
//
// Equal ranks mean levels equal to text_order, so each part counts only where all parts before
// it are equal, as in full_order. Ranks and pages past the bits they are given tie with the
// highest that fit, and equal prefixes go to the full comparison.

namespace {

// The distinct levels met, by number, each copied once as its key and display text, both
// ending in a NUL, into blocks of their own: a search that finds a level compares it with the
// copy, near the other copies, rather than with the first entry it came from, somewhere in
// the whole input.
struct slot {
    uint32_t hash;
    uint32_t number;  // number + 1 of the level; 0 for a free slot
};
std::vector<const char*> levels;
std::vector<slot> slots;
std::vector<std::vector<char>> store;
constexpr size_t STORE_BLOCK = 1 << 16;

// The block with room for size more bytes: a copy never moves once it is made.
std::vector<char>& store_block(size_t size) {
    if (store.empty() || store.back().capacity() - store.back().size() < size) {
        store.emplace_back();
        store.back().reserve(size > STORE_BLOCK ? size : STORE_BLOCK);
    }
    return store.back();
}

const char* store_level(const char* key, size_t key_len, const char* actual, size_t actual_len) {
    std::vector<char>& b = store_block(key_len + actual_len + 2);
    size_t at = b.size();
    b.insert(b.end(), key, key + key_len + 1);
    b.insert(b.end(), actual, actual + actual_len + 1);
    return b.data() + at;
}

const char* stored_actual(const char* level) { return level + strlen(level) + 1; }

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

// The levels are found by a hash keyed afresh in every run: an input cannot be made whose
// levels all fall into a few slots, since it cannot know the key. The numbers and ranks do not
// depend on the hash, so neither does anything the run writes. Each step multiplies in 128 bits
// and folds the halves, so every bit of the input reaches the low bits that pick the slot.
uint64_t hash_key[2];

inline uint64_t fold_mul(uint64_t a, uint64_t b) {
    __uint128_t r = static_cast<__uint128_t>(a) * b;
    return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
}

uint64_t hash_bytes(const char* s, size_t n, uint64_t h) {
    h = fold_mul(h ^ n ^ hash_key[0], hash_key[1]);
    for (; n >= 8; s += 8, n -= 8) {
        uint64_t w;
        memcpy(&w, s, 8);
        h = fold_mul(h ^ w ^ hash_key[0], hash_key[1]);
    }
    uint64_t w = 0;
    memcpy(&w, s, n);
    return fold_mul(h ^ w ^ hash_key[1], hash_key[0]);
}

void choose_hash_key() {
    uint64_t k[2];
    if (getrandom(k, sizeof k, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof k)) {
        // without the system's randomness the clock still keeps a file from aiming at the key
        uint64_t t = static_cast<uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count());
        k[0] = t * 0x9e3779b97f4a7c15ULL;
        k[1] = (t ^ reinterpret_cast<uintptr_t>(&k)) * 0xbf58476d1ce4e5b9ULL;
    }
    // odd multipliers: a product with them loses no bit
    hash_key[0] = k[0] | 1;
    hash_key[1] = k[1] | 1;
}

// A level is given when it has a key or a display text.
bool level_given(const index_entry* e, int l) {
    return e->cls(l) != TEXT_EMPTY || e->cls(3 + l) != TEXT_EMPTY;
}

// The number of level l of an entry, the same for every level of the same texts.
uint32_t level_number(const index_entry* e, int l) {
    const char* key = e->key(l);
    const char* actual = e->actual(l);
    size_t key_len = strlen(key);
    size_t actual_len = strlen(actual);
    // each length goes into the hash: "ab" + "c" and "a" + "bc" differ
    uint32_t h = static_cast<uint32_t>(hash_bytes(actual, actual_len, hash_bytes(key, key_len, 0)));

    size_t mask = slots.size() - 1;
    size_t i = h & mask;
    for (; slots[i].number; i = (i + 1) & mask) {
        uint32_t k = slots[i].number - 1;
        if (slots[i].hash == h && strcmp(levels[k], key) == 0 &&
            strcmp(levels[k] + key_len + 1, actual) == 0)
            return k;
    }
    levels.push_back(store_level(key, key_len, actual, actual_len));
    uint32_t number = static_cast<uint32_t>(levels.size());
    slots[i] = slot{h, number};
    // at most seven slots in ten taken, so a search ends after a few steps
    if (levels.size() * 10 > slots.size() * 7) grow_slots();
    return number - 1;
}

struct level_item {
    uint64_t prefix;  // of the key
    uint32_t number;
    uint16_t key_cls;
    uint16_t actual_cls;
};

// Under a locale: the sort keys of each level's key and display text, two a level by number,
// made once; null for a text that is empty or a number.
std::vector<const char*> level_keys;

const char* store_sort_key(const std::string& key) {
    std::vector<char>& b = store_block(key.size() + 1);
    size_t at = b.size();
    b.insert(b.end(), key.c_str(), key.c_str() + key.size() + 1);
    return b.data() + at;
}

// Two texts of a level under a locale, as text_order orders them: by the sort keys where both
// have one (both symbols or both letters), then by their bytes.
int keyed_text_order(const char* s, int cs, const char* ks, const char* t, int ct,
                     const char* kt) {
    if (cs != ct || !ks) return text_order(s, cs, t, ct);
    int r = strcmp(ks, kt);
    return r ? r : strcmp(s, t);
}

int keyed_level_order(const void* a, const void* b) {
    const level_item* x = static_cast<const level_item*>(a);
    const level_item* y = static_cast<const level_item*>(b);
    if (x->prefix != y->prefix) return x->prefix < y->prefix ? -1 : 1;
    const char* s = levels[x->number];
    const char* t = levels[y->number];
    int r = keyed_text_order(s, x->key_cls, level_keys[2 * x->number], t, y->key_cls,
                             level_keys[2 * y->number]);
    if (r) return r;
    return keyed_text_order(stored_actual(s), x->actual_cls, level_keys[2 * x->number + 1],
                            stored_actual(t), y->actual_cls, level_keys[2 * y->number + 1]);
}

int level_item_order(const void* a, const void* b) {
    const level_item* x = static_cast<const level_item*>(a);
    const level_item* y = static_cast<const level_item*>(b);
    if (x->prefix != y->prefix) return x->prefix < y->prefix ? -1 : 1;
    const char* s = levels[x->number];
    const char* t = levels[y->number];
    int r = text_order(s, x->key_cls, t, y->key_cls);
    if (r) return r;
    return text_order(stored_actual(s), x->actual_cls, stored_actual(t), y->actual_cls);
}

// Ranks from 1 by number, levels equal to text_order sharing one; returns the highest.
uint32_t rank_levels(std::vector<uint32_t>& rank) {
    std::vector<level_item> items(levels.size());
    std::string key;
    if (locale_sort) level_keys.assign(2 * levels.size(), nullptr);
    for (size_t k = 0; k < levels.size(); k++) {
        int key_cls = text_class(levels[k]);
        int actual_cls = text_class(stored_actual(levels[k]));
        uint64_t prefix;
        if (locale_sort) {
            // each text is collated once here; the ranking then compares bytes alone
            const char* texts[2] = {levels[k], stored_actual(levels[k])};
            int classes[2] = {key_cls, actual_cls};
            for (int i = 0; i < 2; i++) {
                if (classes[i] != TEXT_SYMBOL && classes[i] != TEXT_LETTER) continue;
                collate_key(texts[i], letter_ordering, key);
                level_keys[2 * k + i] = store_sort_key(key);
            }
            prefix = level_keys[2 * k] ? sort_key_prefix(key_cls, level_keys[2 * k])
                                       : text_prefix(levels[k], key_cls);
        } else {
            prefix = text_prefix(levels[k], key_cls);
        }
        items[k] = level_item{prefix, static_cast<uint32_t>(k), static_cast<uint16_t>(key_cls),
                              static_cast<uint16_t>(actual_cls)};
    }
    int (*order)(const void*, const void*) = locale_sort ? keyed_level_order : level_item_order;
    // qqsort rather than a library sort: it stays within the table whatever the order says.
    qqsort(items.data(), items.size(), sizeof(level_item), order);
    rank.assign(levels.size(), 0);
    uint32_t r = 0;
    for (size_t k = 0; k < items.size(); k++) {
        if (k == 0 || order(&items[k - 1], &items[k]) != 0) r++;
        rank[items[k].number] = r;
    }
    return r;
}

int bit_width(uint32_t v) {
    int w = 0;
    for (; v; v >>= 1) w++;
    return w;
}

// Under a locale a letter key's prefix holds its letter group between the class's place and
// the first bytes of its sort key, as first_key_order orders them.
uint64_t first_key_prefix(const char* key, int cls) {
    uint64_t p = text_prefix(key, cls);
    if (!locale_sort || cls != TEXT_LETTER) return p;
    uint64_t bucket = static_cast<uint16_t>(collate_group(key, letter_ordering).bucket);
    return (p >> 56) << 56 | bucket << 40 | (p & ((uint64_t(1) << 56) - 1)) >> 16;
}

void set_key_prefixes(sort_item* t, size_t n) {
    for (size_t i = 0; i < n; i++)
        t[i].prefix = first_key_prefix(t[i].entry->key(0), t[i].entry->cls(0));
}

// Under a locale the ranks of the levels that stand first in an entry, ordered as
// first_key_order orders their keys: by class, by the letter group of a letter key, then by
// their rank. Each key's group is looked up once. The ranks stay within those given.
void rank_first_levels(const sort_item* t, size_t n, std::vector<uint32_t>& rank) {
    std::vector<uint8_t> first(levels.size(), 0);
    for (size_t i = 0; i < n; i++) {
        uint32_t number = static_cast<uint32_t>(t[i].prefix >> 32);
        if (number) first[number - 1] = 1;
    }
    // The groups do not follow the collation (in zh the Latin keys come after every Han key,
    // but share its letters), so each key's group is asked of the index: once for each key,
    // which the levels of one key with several display texts share, next to each other in
    // the order of their ranks.
    std::vector<uint32_t> letters;
    for (size_t k = 0; k < levels.size(); k++)
        if (first[k] && text_class(levels[k]) == TEXT_LETTER)
            letters.push_back(static_cast<uint32_t>(k));
    std::sort(letters.begin(), letters.end(),
              [&rank](uint32_t a, uint32_t b) { return rank[a] < rank[b]; });
    std::vector<uint32_t> group(levels.size(), 0);
    for (size_t i = 0; i < letters.size(); i++) {
        uint32_t k = letters[i];
        if (i > 0 && strcmp(levels[k], levels[letters[i - 1]]) == 0)
            group[k] = group[letters[i - 1]];
        else
            group[k] = static_cast<uint32_t>(collate_group(levels[k], letter_ordering).bucket) &
                       0x3fffff;
    }

    // class place (2 bits), group (22 bits), rank (32 bits), as one integer
    std::vector<std::pair<uint64_t, uint32_t>> order;
    for (size_t k = 0; k < levels.size(); k++) {
        if (!first[k]) continue;
        int cls = text_class(levels[k]);
        // an empty key (a display text alone) comes before every other
        uint64_t place = cls == TEXT_EMPTY ? 0 : static_cast<uint64_t>(class_rank(cls)) + 1;
        order.emplace_back(place << 54 | uint64_t(group[k]) << 32 | rank[k],
                           static_cast<uint32_t>(k));
    }
    std::sort(order.begin(), order.end());
    uint32_t r = 0;
    for (size_t i = 0; i < order.size(); i++) {
        if (i == 0 || order[i].first != order[i - 1].first) r++;
        rank[order[i].second] = r;
    }
}

void clear_levels() {
    std::vector<slot>().swap(slots);
    std::vector<const char*>().swap(levels);
    std::vector<const char*>().swap(level_keys);
    std::vector<std::vector<char>>().swap(store);
}

// Two ranks must leave a bit for the page: beyond this many levels the prefixes are those of
// the keys alone.
constexpr size_t LEVELS_MAX = (size_t(1) << 31) - 1;

}  // namespace

void set_prefixes(sort_item* t, size_t n) {
    if (letter_ordering && german_sort && !locale_sort) {
        set_key_prefixes(t, n);
        return;
    }

    // First the numbers of the first two levels, held in the prefix meanwhile; level 2, rarely
    // given, is numbered here and looked up again below.
    choose_hash_key();
    slots.assign(1024, slot{0, 0});
    for (size_t i = 0; i < n; i++) {
        if (levels.size() + 3 > LEVELS_MAX) {
            clear_levels();
            set_key_prefixes(t, n);
            return;
        }
        const index_entry* e = t[i].entry;
        uint32_t first = level_given(e, 0) ? level_number(e, 0) + 1 : 0;
        uint32_t second = level_given(e, 1) ? level_number(e, 1) + 1 : 0;
        if (level_given(e, 2)) level_number(e, 2);
        t[i].prefix = uint64_t(first) << 32 | second;
    }

    std::vector<uint32_t> rank;
    int rank_bits = bit_width(rank_levels(rank));
    // a level that stands first takes its rank there; one that stands deeper, its collation's
    std::vector<uint32_t> first_rank;
    if (locale_sort) {
        first_rank = rank;
        rank_first_levels(t, n, first_rank);
    }
    const std::vector<uint32_t>& rank0 = locale_sort ? first_rank : rank;
    int rest_bits = 63 - 2 * rank_bits;
    uint64_t rest_max = (uint64_t(1) << rest_bits) - 1;
    for (size_t i = 0; i < n; i++) {
        const index_entry* e = t[i].entry;
        uint32_t first = static_cast<uint32_t>(t[i].prefix >> 32);
        uint32_t second = static_cast<uint32_t>(t[i].prefix);
        unsigned deep = level_given(e, 2);
        uint64_t rest;
        if (deep) {
            rest = rank[level_number(e, 2)];
        } else {
            // a page below 0 ties with 0, as does an entry without page fields, which comes
            // before every entry with one
            int32_t p = e->page_cnt > 0 ? e->page_num()[0] : 0;
            rest = p < 0 ? 0 : uint64_t(p);
        }
        uint64_t x = first ? rank0[first - 1] : 0;
        x = x << rank_bits | (second ? rank[second - 1] : 0);
        x = x << 1 | deep;
        x = x << rest_bits | (rest > rest_max ? rest_max : rest);
        t[i].prefix = x;
    }
    clear_levels();
}
