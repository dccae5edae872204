// The sort table's prefixes: the distinct levels of the entries (a sort key with its display
// text, numbered as the input was read) ranked once, so that nearly every comparison of the
// sort is between two integers rather than between two entries scattered in memory.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/tables.h"
#include "input/input.h"
#include "qqsort.h"
#include "sort_internal.h"
#include "style/style.h"

// With letter_ordering and german_sort together and no locale, two texts that differ only
// where one has a blank each come before the other, so texts have no ranks; the prefix is then
// the first bytes of key[0] alone. Every other setting orders texts consistently, and so
// levels, by key then display text; under a locale the collation ranks the texts, then their
// bytes. A prefix is then, most significant part first:
//
//   rank of level 0
//   rank of level 1 (the level not given, number 0, ranks first)
//   1 bit: level 2 is given
//   rank of level 2 if given, and in the bits left below it the first page field, shifted
//   so that the highest fits; else the first page field
//
// Equal ranks mean levels equal to text_order, so each part counts only where all parts before
// it are equal, as in full_order. Ranks and pages past the bits they are given tie with the
// highest that fit, and equal prefixes go to the full comparison.

namespace {

constexpr size_t STORE_BLOCK = 1 << 16;

std::vector<char>& store_block(size_t size) {
    if (so.store.empty() || so.store.back().capacity() - so.store.back().size() < size) {
        so.store.emplace_back();
        so.store.back().reserve(size > STORE_BLOCK ? size : STORE_BLOCK);
    }
    return so.store.back();
}

const char* store_sort_key(const std::string& key) {
    std::vector<char>& b = store_block(key.size() + 1);
    size_t at = b.size();
    b.insert(b.end(), key.c_str(), key.c_str() + key.size() + 1);
    return b.data() + at;
}

// The sort key of a level's text under a locale, by its place in level_keys, made the first
// time it is asked for.
const char* level_key(size_t at, const char* text) {
    const char*& key = so.level_keys[at];
    if (!key) {
        collate_key(text, bs.letter_ordering, so.prefix_key);
        key = store_sort_key(so.prefix_key);
    }
    return key;
}

// Two texts of a level under a locale, as text_order orders them: by the sort keys where both
// have one (both symbols or both letters), then by their bytes. ks and kt are the texts'
// places in level_keys.
int keyed_text_order(const char* s, int cs, size_t ks, const char* t, int ct, size_t kt) {
    if (cs != ct || (cs != TEXT_SYMBOL && cs != TEXT_LETTER)) return text_order(s, cs, t, ct);
    int r = strcmp(level_key(ks, s), level_key(kt, t));
    return r ? r : strcmp(s, t);
}

// The order of two levels, by number, whose keys' prefixes and next words are equal: the keys
// and the display texts, as text_order has them; under a locale by their sort keys.
struct level_order {
    void counted(size_t) {}
    int tie(uint32_t x, uint32_t y) const {
        const level_text& s = in.level_texts[x];
        const level_text& t = in.level_texts[y];
        level_form fs = compared_display(x);
        level_form ft = compared_display(y);
        if (!bs.locale_sort) {
            int r = text_order(s.key(), s.key_cls, t.key(), t.key_cls);
            return r ? r : text_order(fs.text, fs.cls, ft.text, ft.cls);
        }
        int r = keyed_text_order(s.key(), s.key_cls, 2 * x, t.key(), t.key_cls, 2 * y);
        if (r) return r;
        return keyed_text_order(fs.text, fs.cls, 2 * x + 1, ft.text, ft.cls, 2 * y + 1);
    }
};

int bit_width(uint32_t v) {
    int w = 0;
    for (; v; v >>= 1) w++;
    return w;
}

// A level's prefix and number, as the ranking sorts them: the prefix's high bits with the
// number in the bits below, one word a level, sorted in place and then holding each level's
// rank, so that the ranking takes no more than a word a level, and the ranks after it.
using level_words = std::vector<uint64_t, big_allocator<uint64_t>>;

// A level as the ranking sorts it by its whole prefix: the prefix, its next word and its
// number.
struct level_item {
    uint64_t prefix;
    uint64_t next;
    uint32_t number;
};
using level_item_table = std::vector<level_item, big_allocator<level_item>>;

// Sorts the items by their prefixes, eleven bits at a time from the lowest, with room for as
// many beside them; a digit that every prefix shares takes no pass. The ranking's comparisons
// are not counted, so any sort that orders the prefixes serves, and this one makes no
// comparison.
void sort_by_prefix(level_item_table& items, level_item_table& room) {
    constexpr int DIGIT = 11;
    constexpr uint64_t DIGITS = uint64_t(1) << DIGIT;
    constexpr int PASSES = (64 + DIGIT - 1) / DIGIT;
    size_t n = items.size();
    std::vector<uint32_t> counts(PASSES * DIGITS, 0);
    auto digit = [](const level_item& it, int d) {
        return (it.prefix >> (DIGIT * d)) & (DIGITS - 1);
    };
    for (const level_item& it : items)
        for (int d = 0; d < PASSES; d++) counts[d * DIGITS + digit(it, d)]++;
    for (int d = 0; d < PASSES; d++) {
        uint32_t* c = counts.data() + d * DIGITS;
        if (c[digit(items[0], d)] == n) continue;
        uint32_t at = 0;
        for (uint64_t b = 0; b < DIGITS; b++) {
            uint32_t k = c[b];
            c[b] = at;
            at += k;
        }
        for (const level_item& it : items) room[c[digit(it, d)]++] = it;
        items.swap(room);
    }
}

// Sorts n words in place, most significant byte first: each byte's stretches are put in
// their places by swaps (no room beside the words), a byte that every word of a stretch shares
// takes no pass, and short stretches are sorted by insertion. shift is the lowest bit of the
// byte the stretch is sorted by.
void sort_words_in_place(uint64_t* w, size_t n, int shift) {
    constexpr size_t SHORT = 32;
    for (;;) {
        if (n <= SHORT) {
            for (size_t i = 1; i < n; i++) {
                uint64_t v = w[i];
                size_t j = i;
                for (; j > 0 && w[j - 1] > v; j--) w[j] = w[j - 1];
                w[j] = v;
            }
            return;
        }
        size_t count[256] = {};
        for (size_t i = 0; i < n; i++) count[(w[i] >> shift) & 0xff]++;
        if (count[(w[0] >> shift) & 0xff] == n) {
            if (shift == 0) return;
            shift -= 8;
            continue;
        }
        size_t head[256], end[256];
        size_t at = 0;
        for (int b = 0; b < 256; b++) {
            head[b] = at;
            at += count[b];
            end[b] = at;
        }
        for (int b = 0; b < 256; b++)
            while (head[b] < end[b]) {
                uint64_t v = w[head[b]];
                for (size_t d = (v >> shift) & 0xff; d != size_t(b); d = (v >> shift) & 0xff)
                    std::swap(v, w[head[d]++]);
                w[head[b]++] = v;
            }
        if (shift == 0) return;
        size_t from = 0;
        for (int b = 0; b < 256; b++) {
            if (count[b] > 1) sort_words_in_place(w + from, count[b], shift - 8);
            from += count[b];
        }
        return;
    }
}

// The prefix of level k's key and its next word. Under a locale a symbol or letter key's
// prefix takes the first bytes of its sort key; the ranking compares the rest of the sort
// keys, and those of the display texts, for the few levels whose prefixes tie, and makes them
// then. bucket, where given, gets the key's bucket while the key is at hand if it holds -2.
uint64_t level_prefix(size_t k, uint64_t* next, int32_t* bucket) {
    const level_text& lt = in.level_texts[k];
    int key_cls = lt.key_cls;
    if (bs.locale_sort && (key_cls == TEXT_SYMBOL || key_cls == TEXT_LETTER)) {
        char head[17];
        collate_key_head(lt.key(), bs.letter_ordering, head, sizeof head - 1);
        if (bucket && *bucket == -2 && !so.buckets_in_order) *bucket = keyed_bucket();
        return sort_key_prefix(key_cls, head, next);
    }
    return text_prefix(lt.key(), key_cls, next);
}

// Ranks from 1 by number, levels equal to text_order sharing one; returns the highest. Under a
// locale, bucket holds -2 for each level whose key's bucket is wanted, which is put there
// while the key is at hand.
uint32_t rank_levels(level_ranks& rank, std::vector<int32_t>& bucket) {
    size_t n = in.level_texts.size();
    rank.clear();
    if (!n) return 0;
    uint32_t r = 0;
    // The levels of one whole prefix by the next words of their keys, then by their texts. The
    // counted quicksort rather than a library sort: it stays within the table whatever the
    // order says, and its keyed partition compares texts only where the next words are equal.
    std::vector<uint64_t> run_next;
    std::vector<uint32_t> run_number;
    // a level's rank goes to the table of ranks, or where the words are ranked, to the next
    // word as its rank over its number
    uint64_t* ranked = nullptr;
    int ranked_low = 0;
    auto give = [&](uint32_t number, uint32_t rk) {
        if (ranked)
            *ranked++ = uint64_t(rk) << ranked_low | number;
        else
            rank[number] = rk;
    };
    auto rank_prefix = [&](const level_item* run, size_t len) {
        if (len == 1) {
            give(run[0].number, ++r);
            return;
        }
        run_next.resize(len);
        run_number.resize(len);
        for (size_t m = 0; m < len; m++) {
            run_number[m] = run[m].number;
            run_next[m] = run[m].next;
        }
        qq::keyed_table<level_order> levels{run_next.data(), run_number.data(), level_order{}};
        qq::sort(levels, len);
        for (size_t m = 0; m < len; m++) {
            if (m == 0 || run_next[m - 1] != run_next[m] || levels.tie(m - 1, m) != 0) r++;
            give(run_number[m], r);
        }
    };
    // each stretch of items of one whole prefix, the items sorted by their prefixes
    auto rank_items = [&](const level_item* items, size_t len) {
        for (size_t j = 0; j < len;) {
            size_t to = j + 1;
            while (to < len && items[to].prefix == items[j].prefix) to++;
            rank_prefix(items + j, to - j);
            j = to;
        }
    };

    // Where the levels are few beside the entries, each is an item of its whole prefix, next
    // word and number from the start, sorted by the prefixes, in no more room than the sort's
    // items take after.
    if (2 * n * sizeof(level_item) <= 16 * in.list_len) {
        level_item_table items(n);
        for (size_t k = 0; k < n; k++) {
            items[k].prefix = level_prefix(k, &items[k].next, bs.locale_sort ? &bucket[k] : nullptr);
            items[k].number = static_cast<uint32_t>(k);
        }
        {
            level_item_table room(n);
            sort_by_prefix(items, room);
        }
        rank.assign(n, 0);
        rank_items(items.data(), n);
        return r;
    }

    // Else each level is a word, its prefix's high bits over its number. The high bits that
    // every prefix has clear (the class's place takes few) make way for more of the texts'.
    const int low = bit_width(static_cast<uint32_t>(n - 1));
    const uint64_t low_mask = (uint64_t(1) << low) - 1;
    level_words words(n);
    uint64_t any = 0;
    for (size_t k = 0; k < n; k++) {
        words[k] = level_prefix(k, nullptr, bs.locale_sort ? &bucket[k] : nullptr);
        any |= words[k];
    }
    int clear = 0;
    while (clear < 63 && !(any >> (63 - clear) & 1)) clear++;
    for (size_t k = 0; k < n; k++) words[k] = (words[k] << clear & ~low_mask) | k;
    sort_words_in_place(words.data(), n, 56);
    // The levels whose words tie get their whole prefixes and next words, made in the order
    // of their numbers, so that their records and texts are read in the order they lie, and
    // then sorted by them: the stretches of words that tie are those of the sorted levels, in
    // the same order.
    std::vector<uint64_t> tied((n + 63) / 64, 0);
    size_t tied_count = 0;
    for (size_t k = 0; k + 1 < n; k++) {
        if ((words[k] ^ words[k + 1]) & ~low_mask) continue;
        for (size_t j : {k, k + 1}) {
            uint64_t number = words[j] & low_mask, bit = uint64_t(1) << (number % 64);
            tied_count += !(tied[number / 64] & bit);
            tied[number / 64] |= bit;
        }
    }
    level_item_table whole;
    whole.reserve(tied_count);
    for (size_t w = 0; w < tied.size(); w++)
        for (uint64_t bits = tied[w]; bits; bits &= bits - 1) {
            level_item it;
            it.number = static_cast<uint32_t>(64 * w + static_cast<size_t>(__builtin_ctzll(bits)));
            it.prefix = level_prefix(it.number, &it.next, nullptr);
            whole.push_back(it);
        }
    std::vector<uint64_t>().swap(tied);
    std::sort(whole.begin(), whole.end(),
              [](const level_item& x, const level_item& y) { return x.prefix < y.prefix; });
    const level_item* run = whole.data();
    // Each word takes its level's rank over its number, in the order the levels are ranked;
    // the ranks go to their table once the tied levels' room is let go, which they then take.
    ranked_low = low;
    for (size_t k = 0; k < n;) {
        size_t end = k + 1;
        while (end < n && ((words[end] ^ words[k]) & ~low_mask) == 0) end++;
        ranked = &words[k];
        if (end - k == 1) {
            give(static_cast<uint32_t>(words[k] & low_mask), ++r);
        } else {
            rank_items(run, end - k);
            run += end - k;
        }
        k = end;
    }
    level_item_table().swap(whole);
    rank.assign(n, 0);
    for (uint64_t w : words) rank[w & low_mask] = static_cast<uint32_t>(w >> low);
    return r;
}

// Two ranks must leave a bit for the page: beyond this many levels the prefixes are those of
// the keys alone.
constexpr size_t LEVELS_MAX = (size_t(1) << 31) - 1;

// Under a locale a letter key's prefix holds its letter group between the class's place and
// the first bytes of its sort key, as first_key_order orders them.
uint64_t first_key_prefix(const char* key, int cls) {
    uint64_t p = text_prefix(key, cls);
    if (!bs.locale_sort || cls != TEXT_LETTER) return p;
    uint64_t bucket = static_cast<uint16_t>(collate_group(key, bs.letter_ordering).bucket);
    return (p >> 56) << 56 | bucket << 40 | (p & ((uint64_t(1) << 56) - 1)) >> 16;
}

// Under a locale, which levels stand first in an entry (1), and the buckets to be found for
// them: -2 for a letter key, -1 for the others.
void mark_first_levels(std::vector<uint8_t>& first, std::vector<int32_t>& bucket) {
    size_t n = in.level_texts.size();
    first.assign(n, 0);
    for (size_t i = 0; i < in.list_len; i++) first[entry_at(i)->top] = 1;
    bucket.assign(n, -1);
    for (size_t k = 0; k < n; k++)
        if (first[k] && in.level_texts[k].key_cls == TEXT_LETTER) bucket[k] = -2;
}

// Under a locale the ranks of the levels that stand first in an entry, ordered as
// first_key_order orders their keys: by class, by the letter group of a letter key (bucket,
// by level number, -1 for the others), then by their rank. The ranks stay within those given.
void rank_first_levels(const level_ranks& rank, uint32_t top,
                       const std::vector<uint8_t>& first, std::vector<int32_t>& bucket,
                       level_ranks& first_rank) {
    size_t n = in.level_texts.size();
    // the first levels in the order of their ranks, which puts the classes in their order
    std::vector<uint32_t> at(top + 2, 0);
    for (size_t k = 0; k < n; k++)
        if (first[k]) at[rank[k] + 1]++;
    for (size_t r = 1; r < at.size(); r++) at[r] += at[r - 1];
    std::vector<uint32_t> by_rank(at.back());
    for (size_t k = 0; k < n; k++)
        if (first[k]) by_rank[at[rank[k]]++] = static_cast<uint32_t>(k);

    // The groups do not always follow the collation (in zh the Latin keys come after every
    // Han key, but share its letters), so there each key's group was asked of the index as the
    // key was collated; where they do, the keys are taken in the order of their ranks. The
    // letter keys are those with a bucket.
    if (so.buckets_in_order) {
        // the letter keys, one stretch of the ranks
        size_t from = 0, to = by_rank.size();
        while (from < to && bucket[by_rank[from]] != -2) from++;
        while (to > from && bucket[by_rank[to - 1]] != -2) to--;
        ordered_buckets(
            to - from, [&](size_t i) { return in.level_texts[by_rank[from + i]].key(); },
            [&](size_t i) -> int32_t& { return bucket[by_rank[from + i]]; }, bs.letter_ordering);
    }
    size_t letters_from = by_rank.size(), letters_to = 0;
    int32_t buckets = 0;
    for (size_t i = 0; i < by_rank.size(); i++) {
        uint32_t k = by_rank[i];
        if (bucket[k] < 0) continue;
        if (i < letters_from) letters_from = i;
        letters_to = i + 1;
        if (bucket[k] + 1 > buckets) buckets = bucket[k] + 1;
    }
    // the letter keys, one stretch of the ranks, put in the order of their groups, each
    // group's keys in the order of their ranks (which they are in already where the groups
    // follow the collation)
    if (letters_from < letters_to && !so.buckets_in_order) {
        std::vector<uint32_t> start(static_cast<size_t>(buckets) + 1, 0);
        for (size_t i = letters_from; i < letters_to; i++) start[bucket[by_rank[i]] + 1]++;
        for (size_t g = 1; g < start.size(); g++) start[g] += start[g - 1];
        std::vector<uint32_t> letters(letters_to - letters_from);
        for (size_t i = letters_from; i < letters_to; i++)
            letters[start[bucket[by_rank[i]]]++] = by_rank[i];
        std::copy(letters.begin(), letters.end(), by_rank.begin() + letters_from);
    }
    keep_first_buckets(bucket);

    first_rank = rank;
    uint32_t r = 0;
    for (size_t i = 0; i < by_rank.size(); i++) {
        uint32_t k = by_rank[i];
        if (i == 0 || rank[k] != rank[by_rank[i - 1]]) r++;
        first_rank[k] = r;
    }
}


}  // namespace

void rank_prefixes() {
    so.rank.clear();
    so.keys_only = (bs.letter_ordering && bs.german_sort && !bs.locale_sort) ||
                in.level_texts.size() > LEVELS_MAX;
    if (so.keys_only) return;
    std::vector<uint8_t> first;
    std::vector<int32_t> bucket;
    if (bs.locale_sort) mark_first_levels(first, bucket);
    uint32_t top = rank_levels(so.rank, bucket);
    std::unordered_map<size_t, const char*>().swap(so.level_keys);
    std::vector<std::vector<char>>().swap(so.store);
    so.rank_bits = bit_width(top);
    so.rest_bits = 63 - 2 * so.rank_bits;
    if (bs.locale_sort) rank_first_levels(so.rank, top, first, bucket, so.first_rank);

    int32_t top_field = 0;
    for (const page_spot& p : in.page_spots)
        if (p.cnt > 0 && p.num[0] > top_field) top_field = p.num[0];
    // Below the rank of level 2 the bits left over take the first page field, shifted so that
    // the highest fits.
    so.deep_page_bits = so.rest_bits > so.rank_bits ? so.rest_bits - so.rank_bits : 0;
    int field_bits = bit_width(static_cast<uint32_t>(top_field));
    so.deep_page_shift = field_bits > so.deep_page_bits ? field_bits - so.deep_page_bits : 0;
}

uint64_t prefix_of(const index_entry* e) {
    if (so.keys_only) return first_key_prefix(e->key(0), e->cls(0));
    uint64_t rest_max = (uint64_t(1) << so.rest_bits) - 1;
    const sub_levels& lower = in.sub_pairs[e->sub];
    unsigned deep = lower.level[1] != 0;
    // a page below 0 ties with 0, as does an entry without page fields, which comes before
    // every entry with one
    int32_t p = e->page_cnt() > 0 ? e->page_num()[0] : 0;
    uint64_t field = p < 0 ? 0 : uint64_t(p);
    uint64_t rest;
    if (deep && so.deep_page_bits)
        rest = uint64_t(so.rank[lower.level[1]]) << so.deep_page_bits |
               field >> so.deep_page_shift;
    else
        rest = deep ? so.rank[lower.level[1]] : field;
    uint64_t x = (bs.locale_sort ? so.first_rank : so.rank)[e->top];
    x = x << so.rank_bits | so.rank[lower.level[0]];
    x = x << 1 | deep;
    x = x << so.rest_bits | (rest > rest_max ? rest_max : rest);
    return x;
}

void clear_prefixes() {
    level_ranks().swap(so.rank);
    level_ranks().swap(so.first_rank);
}

// The ranks stay for the sort's ties where they can answer them (tie_order); they are the
// prefixes' own, so they are kept and dropped here.
void open_ties(bool shortcuts) {
    so.ties_ranked = shortcuts && !so.keys_only;
    // With fewer bits below the first two ranks than a rank takes, the prefix can cut the
    // rank of level 2 short, and two entries of one prefix can differ in their levels.
    so.levels_in_prefix = so.rest_bits >= so.rank_bits;
    so.spot_ties = so.ties_ranked && so.levels_in_prefix;
    so.spot_range.clear();
    if (so.ties_ranked) {
        so.spot_range.resize(in.page_spots.size());
        for (size_t k = 0; k < in.page_spots.size(); k++)
            so.spot_range[k] = is_range_op(static_cast<unsigned char>(*in.page_spots[k].encap()));
    }
    if (!so.ties_ranked || so.levels_in_prefix) clear_prefixes();
}

void close_ties() {
    std::vector<uint8_t>().swap(so.spot_range);
    clear_prefixes();
    so.ties_ranked = false;
    so.spot_ties = false;
}

void set_prefixes(sort_item* t, size_t n) {
    rank_prefixes();
    for (size_t i = 0; i < n; i++) t[i].prefix = prefix_of(t[i].entry);
    clear_prefixes();
}
