// The order of two entries: level by level, then page, then range operators and
// encapsulators; marks duplicates.
#include <cstring>
#include <string>

#include "base/base.h"
#include "base/chars.h"
#include "base/unicode.h"
#include "input/input.h"
#include "sort_internal.h"
#include "style/style.h"


// Sign of a - b without the subtraction, which could overflow.
static inline int sign_of(long long a, long long b) { return (a > b) - (a < b); }

// Two texts of decimal digits by their exact values: leading zeros do not count, so "007" and
// "7" are equal, and numbers too large for any integer still compare by value.
static int number_order(const char* s, const char* t) {
    if (bs.locale_sort) return number_value_order(s, t);
    while (*s == '0') s++;
    while (*t == '0') t++;
    size_t ls = strlen(s), lt = strlen(t);
    if (ls != lt) return ls < lt ? -1 : 1;
    return memcmp(s, t, ls);
}

int symbol_order(const char* s, const char* t) {
    int ds = is_digit(static_cast<unsigned char>(*s));
    int dt = is_digit(static_cast<unsigned char>(*t));
    if (ds != dt) return ds ? 1 : -1;
    return strcmp(s, t);
}

int case_tiebreak(const char* s, const char* t) {
    while (*s == *t && *s) {
        s++;
        t++;
    }
    if (*s == *t) return 0;
    return is_upper(static_cast<unsigned char>(*s)) ? 1 : -1;
}

int letter_order(const char* s, const char* t) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(t);
    if (!bs.letter_ordering) {
        for (;; p++, q++) {
            if (!*p) {
                if (*q) return -1;
                break;
            }
            if (!*q) return 1;
            if (*p != *q) {
                unsigned x = fold(*p), y = fold(*q);
                if (x != y) return static_cast<int>(x) - static_cast<int>(y);
            }
        }
    } else {
        for (;; p++, q++) {
            if (!*p) {
                if (*q) return -1;
                break;
            }
            if (!*q) return 1;
            // One blank per string per step: a second blank in a row is compared as a
            // character, so a double blank never equals a single one.
            if (*p == ' ') p++;
            if (*q == ' ') q++;
            if (!*p && !*q) break;
            // A string that ran out through the skip reads as 0 here; the other one cannot, so
            // the walk returns before stepping past an end.
            unsigned x = fold(*p), y = fold(*q);
            if (x != y) return static_cast<int>(x) - static_cast<int>(y);
        }
    }
    return bs.german_sort ? case_tiebreak(s, t) : strcmp(s, t);
}

int class_rank(int c) {
    if (c == TEXT_SYMBOL) return 0;
    if (c == TEXT_NUMBER) return bs.german_sort ? 2 : 1;
    return bs.german_sort ? 1 : 2;
}

int text_order(const char* s, int cs, const char* t, int ct) {
    if (cs == TEXT_EMPTY) return ct == TEXT_EMPTY ? 0 : -1;
    if (ct == TEXT_EMPTY) return 1;
    if (cs == ct) {
        if (cs == TEXT_LETTER) return bs.locale_sort ? collate_order(s, t, bs.letter_ordering)
                                                  : letter_order(s, t);
        if (cs == TEXT_SYMBOL) return bs.locale_sort ? collate_order(s, t, bs.letter_ordering)
                                                  : symbol_order(s, t);
        return number_order(s, t);
    }
    return class_rank(cs) < class_rank(ct) ? -1 : 1;
}

int page_order(index_entry* a, index_entry* b) {
    // one number for one page with its encapsulator: the same number, the same fields
    bool same_spot = a->spot == b->spot;
    if (!same_spot) {
        const page_spot& sa = a->pg();
        const page_spot& sb = b->pg();
        int n = sa.cnt < sb.cnt ? sa.cnt : sb.cnt;
        for (int k = 0; k < n; k++)
            if (sa.num[k] != sb.num[k]) return sa.num[k] < sb.num[k] ? -1 : 1;
        if (sa.cnt != sb.cnt) return sa.cnt < sb.cnt ? -1 : 1;
    }

    const char* ea = a->encap();
    const char* eb = b->encap();
    int ra = is_range_op(static_cast<unsigned char>(*ea));
    int rb = is_range_op(static_cast<unsigned char>(*eb));
    // Range operators order by input line, so an opening stays before its closing on one
    // page; such entries are never duplicates of each other.
    if (ra && rb) return sign_of(a->lc(), b->lc());
    if (same_spot || strcmp(ea, eb) == 0) {
        if (!a->duplicate && !b->duplicate) b->duplicate = 1;
        return 0;
    }
    if (ra || rb) return sign_of(a->lc(), b->lc());
    return letter_order(ea, eb);
}

int first_key_order(const char* s, int cs, const char* t, int ct) {
    if (bs.locale_sort && cs == TEXT_LETTER && ct == TEXT_LETTER && strcmp(s, t) != 0) {
        int gs = collate_group(s, bs.letter_ordering).bucket;
        int gt = collate_group(t, bs.letter_ordering).bucket;
        if (gs != gt) return gs < gt ? -1 : 1;
    }
    return text_order(s, cs, t, ct);
}

int full_order(index_entry* a, index_entry* b) {
    // The classes were fixed when the entries were made, so a level both entries lack costs
    // two byte compares and no look at the texts.
    // one number for one level's two texts, one for a pair of lower levels: the same number,
    // the same texts
    int levels = a->top == b->top ? (a->sub == b->sub ? 3 : 1) : 0;
    for (int l = levels; l < LEVELS; l++) {
        if (a->level(l) == b->level(l)) continue;
        int r = l ? text_order(a->key(l), a->cls(l), b->key(l), b->cls(l))
                  : first_key_order(a->key(0), a->cls(0), b->key(0), b->cls(0));
        if (r) return r;
        level_form fa = compared_display(a->level(l));
        level_form fb = compared_display(b->level(l));
        r = text_order(fa.text, fa.cls, fb.text, fb.cls);
        if (r) return r;
    }
    return page_order(a, b);
}

// The levels of two entries by their ranks, as prefix_of packs them.
static int rank_order(const index_entry* a, const index_entry* b) {
    if (a->top != b->top) {
        const level_ranks& first = bs.locale_sort ? so.first_rank : so.rank;
        if (first[a->top] != first[b->top]) return first[a->top] < first[b->top] ? -1 : 1;
    }
    if (a->sub == b->sub) return 0;
    const sub_levels& la = in.sub_pairs[a->sub];
    const sub_levels& lb = in.sub_pairs[b->sub];
    if (so.rank[la.level[0]] != so.rank[lb.level[0]])
        return so.rank[la.level[0]] < so.rank[lb.level[0]] ? -1 : 1;
    bool da = la.level[1] != 0, db = lb.level[1] != 0;
    if (da != db) return da ? 1 : -1;
    if (so.rank[la.level[1]] != so.rank[lb.level[1]])
        return so.rank[la.level[1]] < so.rank[lb.level[1]] ? -1 : 1;
    return 0;
}

int ranked_tie_order(index_entry* a, index_entry* b) {
    if (!so.levels_in_prefix) {
        int r = rank_order(a, b);
        if (r) return r;
    }
    // equal levels: page_order, which on one spot needs nothing but the spot's kind
    if (a->spot != b->spot) return page_order(a, b);
    if (so.spot_range[a->spot]) return sign_of(a->lc(), b->lc());
    if (!a->duplicate && !b->duplicate) b->duplicate = 1;
    return 0;
}

// entry_order without the count: the prefixes, and the entries where they are equal.
static inline int item_order(const sort_item& a, const sort_item& b) {
    // The entries lie scattered in memory; most comparisons end here, on the table alone.
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    return full_order(a.entry, b.entry);
}

int entry_order(const void* pa, const void* pb) {
    const sort_item* a = static_cast<const sort_item*>(pa);
    const sort_item* b = static_cast<const sort_item*>(pb);

    so.cmp_count++;
    progress_tick(CMP_PER_DOT);
    return item_order(*a, *b);
}

// A text's prefix is the class's place in the top byte and seven bytes from the text below it,
// each set of bytes ordered as text_order orders the texts of that class. Where the bytes run
// out before the texts differ, the prefixes are equal and the full comparison decides, so the
// raw-byte and case tiebreaks never need to be foreseen. The eight bytes after them, in the
// same sequence, are the prefix's next word.
constexpr int PREFIX_TEXT = 7;
constexpr int TEXT_BYTES = PREFIX_TEXT + 8;

// The bytes of a letter-class text as letter_order's walk sees them with letter_ordering:
// one blank skipped per step, the end of the text (0) before a text that ran out through the
// skip (1) before any character (its folded value + 1). A character that has no room in a
// byte (folded 254 and 255) stops the bytes with the highest value, so two such texts tie
// there and fall to the full comparison.
static void blank_walk_bytes(const unsigned char* s, unsigned char* b) {
    for (int k = 0; k < TEXT_BYTES; k++) {
        if (!*s) return;
        if (*s == ' ') s++;
        if (!*s) {
            b[k] = 1;
            return;
        }
        unsigned v = fold(*s++) + 1;
        if (v >= 255) {
            memset(b + k, 255, TEXT_BYTES - k);
            return;
        }
        b[k] = static_cast<unsigned char>(v);
    }
}

// The place and the text's bytes as one prefix and its next word.
static uint64_t pack_prefix(unsigned place, const unsigned char* b, uint64_t* next) {
    uint64_t p = place;
    for (int k = 0; k < PREFIX_TEXT; k++) p = p << 8 | b[k];
    if (next) {
        uint64_t n = 0;
        for (int k = PREFIX_TEXT; k < TEXT_BYTES; k++) n = n << 8 | b[k];
        *next = n;
    }
    return p;
}

// Under a locale a symbol or letter text has the class's place and the first seven bytes of
// its sort key, which order as the collation does; symbols all share one place.
uint64_t sort_key_prefix(int cls, const char* sort_key, uint64_t* next) {
    unsigned char b[TEXT_BYTES] = {0};
    const unsigned char* k = reinterpret_cast<const unsigned char*>(sort_key);
    for (int n = 0; n < TEXT_BYTES && k[n]; n++) b[n] = k[n];
    return pack_prefix(cls == TEXT_SYMBOL ? 1 : bs.german_sort ? 3 : 4, b, next);
}

uint64_t text_prefix(const char* text, int cls, uint64_t* next) {
    if (bs.locale_sort && (cls == TEXT_SYMBOL || cls == TEXT_LETTER)) {
        collate_key(text, bs.letter_ordering, so.prefix_key);
        return sort_key_prefix(cls, so.prefix_key.c_str(), next);
    }
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    unsigned char b[TEXT_BYTES] = {0};
    unsigned place;
    switch (cls) {
    case TEXT_EMPTY:
        if (next) *next = 0;
        return 0;
    case TEXT_SYMBOL:
        // symbol_order puts a text beginning with a digit after the others, then strcmp
        place = is_digit(*s) ? 2 : 1;
        for (int k = 0; k < TEXT_BYTES && s[k]; k++) b[k] = s[k];
        break;
    case TEXT_NUMBER: {
        // by value: the count of significant digits first (at most 1023, two bytes), then
        // the digits themselves; under a locale, the digits of any script as ASCII ones
        place = bs.german_sort ? 4 : 3;
        if (bs.locale_sort) {
            so.prefix_digits = number_digits(text);
            s = reinterpret_cast<const unsigned char*>(so.prefix_digits.c_str());
        }
        while (*s == '0') s++;
        size_t len = strlen(reinterpret_cast<const char*>(s));
        b[0] = static_cast<unsigned char>(len >> 8);
        b[1] = static_cast<unsigned char>(len);
        for (int k = 2; k < TEXT_BYTES && *s; k++) b[k] = *s++;
        break;
    }
    default:
        place = bs.german_sort ? 3 : 4;
        if (bs.letter_ordering)
            blank_walk_bytes(s, b);
        else
            for (int k = 0; k < TEXT_BYTES && s[k]; k++)
                b[k] = static_cast<unsigned char>(fold(s[k]));
        break;
    }
    return pack_prefix(place, b, next);
}
