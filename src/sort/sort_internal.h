// Sorting, internal: the sort table's items and prefixes, the order of two entries and its
// parts, and the counted quicksort.
#pragma once

#ifdef INDEXER_ICU
#include <unicode/alphaindex.h>
#include <unicode/locid.h>
#include <unicode/ucol.h>
#endif

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "input/input.h"
#include "sort.h"

// The ranks of the levels by number, in the room of the run's large tables, which the
// ranking's own tables leave behind.
using level_ranks = std::vector<uint32_t, big_allocator<uint32_t>>;

// The sort state: the comparisons counted, the open locale with its collator and alphabetic
// index, the texts and keys of the collation, and the ranks of the levels for the prefixes.
struct sort_state {
    // Comparisons made by the current sort; entry_order counts them, sort_idx resets them.
    long long cmp_count = 0;

#ifdef INDEXER_ICU
    // The open locale, if any (collate_open).
    icu::LocalUCollatorPointer collator;
    // The same at secondary strength, made when first asked for (collate_key_secondary).
    icu::LocalUCollatorPointer secondary;
    std::unique_ptr<icu::Locale> open_locale;
    std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> alpha_index;
#endif
    // Whether the index's buckets follow the collator's order (ordered_buckets).
    bool buckets_in_order = false;
    // The buckets the sort found for the first-level keys, by level number (-1: not looked up).
    std::vector<int32_t> first_buckets;
    // Whether each bucket of the index is one of an alphabet's letters (1) or not (0), by
    // number, -1 where not yet asked; the last for any number outside the index.
    std::vector<int8_t> bucket_normal;
    // The texts of a comparison as collated; they only grow, so a run allocates them a few
    // times.
    std::vector<char16_t> form_s;
    std::vector<char16_t> form_t;
    // The length of form_s as collate_key left it, for keyed_bucket.
    int32_t form_len = 0;
    // Sort keys are written here first; a key is rarely longer than four bytes a character. Its
    // room is made with the first key, so that nothing is allocated before the run begins.
    std::vector<uint8_t> key_buf;
    // The sort key and the ASCII digits of the text whose prefix (or stored sort key) is being
    // made.
    std::string prefix_key;
    std::string prefix_digits;

    // Under a locale the sort keys are copied into blocks of their own (store), a copy never
    // moving once it is made. level_keys holds those of the levels' texts by their places
    // (twice the level's number, plus one for the display text), each made the first time the
    // ranking compares the texts past the first bytes of their keys, which few texts need.
    std::vector<std::vector<char>> store;
    std::unordered_map<size_t, const char*> level_keys;
    // The ranks by level number and the widths of the prefix's parts; keys_only when the
    // prefixes are the first bytes of key[0] alone. Under a locale a level that stands first
    // takes its rank there from first_rank.
    level_ranks rank;
    level_ranks first_rank;
    int rank_bits = 0;
    int rest_bits = 0;
    // The bits the first page field has below the rank of a level 2, and the shift that fits
    // the highest there.
    int deep_page_bits = 0;
    int deep_page_shift = 0;
    bool keys_only = false;

    // The ties of the sort (open_ties): whether tie_order may answer from the ranks and the page
    // spots rather than the texts, whether two equal prefixes always have equal levels (when
    // not, the ranks stay for tie_order), and whether each page spot's encapsulator is a range
    // operator.
    bool ties_ranked = false;
    bool levels_in_prefix = false;
    // Both: two entries of one prefix and one spot are equal but for their lines.
    bool spot_ties = false;
    std::vector<uint8_t> spot_range;
};
extern sort_state so;

// An element of the table the sort works on: the entry, and eight bytes (set_prefixes) that
// decide most comparisons without a look at the entry itself.
struct sort_item {
    uint64_t prefix;
    index_entry* entry;
};

// A dot at the 1st, 1501st, 3001st... comparison of a sort.
constexpr int CMP_PER_DOT = 1500;

// The order of two elements of the sort table (pointers to sort_item), counted, with its
// progress dots. Only the sign matters. Marks b's entry as a duplicate when the two are
// identical.
int entry_order(const void* a, const void* b);
// The same order between two entries, uncounted: level by level, then page_order.
int full_order(index_entry* a, index_entry* b);
// Readies tie_order for the sort of the entries whose levels rank_prefixes has just ranked,
// with the shortcuts or (shortcuts false) as full_order alone; drops the ranks where the ties
// need them no more. close_ties drops what is left.
void open_ties(bool shortcuts);
void close_ties();
// full_order of two entries whose prefixes (prefix_of) are equal: where their levels are equal
// and their page spot one, from the spot alone; where the ranks of their levels differ, from
// the ranks.
int ranked_tie_order(index_entry* a, index_entry* b);
inline int tie_order(index_entry* a, index_entry* b) {
    // The sort's ties are mostly of one entry with its copies: the answer is the spot's.
    if (so.spot_ties && a->spot == b->spot) {
        if (so.spot_range[a->spot]) return (a->lc() > b->lc()) - (a->lc() < b->lc());
        if (!a->duplicate && !b->duplicate) b->duplicate = 1;
        return 0;
    }
    return so.ties_ranked ? ranked_tie_order(a, b) : full_order(a, b);
}
// Eight bytes from a text and its class (TEXT_*) such that, when the prefixes of two texts
// differ, their order as unsigned integers is text_order's (under the current letter_ordering
// and german_sort). Equal prefixes decide nothing. With next, the prefix's next word goes
// there: where two texts have equal prefixes and their next words differ, the words order
// them in the same way.
uint64_t text_prefix(const char* s, int cls, uint64_t* next = nullptr);
// The prefix text_prefix gives a symbol or letter text under a locale, from the text's sort
// key (collate_key).
uint64_t sort_key_prefix(int cls, const char* sort_key, uint64_t* next = nullptr);
// Sets the prefix of each of the n items from its entry so that, whenever two prefixes
// differ, their order as unsigned integers is full_order's for the two entries. Equal
// prefixes decide nothing. Prefixes compare only within one run's entries.
void set_prefixes(sort_item* t, size_t n);
// The same in three steps: rank_prefixes ranks the distinct levels of the entries read,
// prefix_of gives an entry's prefix, clear_prefixes drops the ranks.
void rank_prefixes();
uint64_t prefix_of(const index_entry* e);
void clear_prefixes();
// The order of two key or display texts, given with their precomputed classes (TEXT_*).
int text_order(const char* s, int cs, const char* t, int ct);
// The order of two first-level keys: under a locale, letter keys go by the letter group of
// the index first (every key of a group together, the groups in the index's order, so that
// TeX stands under T among the Han keys of a Chinese index), then as text_order has them.
int first_key_order(const char* s, int cs, const char* t, int ct);
// The place of a class (TEXT_*) among the others: symbols, then numbers and letters, whose
// places german_sort exchanges.
int class_rank(int cls);
int symbol_order(const char* s, const char* t);
// Case-folded walk (single blanks skipped with letter_ordering); also orders encapsulators.
int letter_order(const char* s, const char* t);
int case_tiebreak(const char* s, const char* t);
// The order of two entries whose six texts are equal: page fields, then range operators and
// encapsulators.
int page_order(index_entry* a, index_entry* b);

// Sorts n elements of size bytes in place. The exact sequence of comparisons is part of the
// program's behaviour (it is counted and decides which duplicate is marked). Whatever compare
// returns, the table ends as a permutation of itself and nothing outside it is touched.
void qqsort(void* base, size_t n, size_t size, int (*compare)(const void*, const void*));

// The locale mode's order. A text is collated as UTF-16 with each ill-formed UTF-8 sequence
// read as U+FFFD and, with skip_blanks (-l), without the spaces letter ordering skips: the
// first, third... of every run of spaces.
//
// The order of two texts under the open locale: the collation at tertiary strength (base
// letters, then accents, then case), and where it finds them equal, their bytes, so that only
// identical texts are equal.
int collate_order(const char* s, const char* t, int skip_blanks);
// The sort key of a text (no NUL inside it): two keys compare as unsigned bytes (strcmp) as
// the collation orders the texts, equal keys meaning equal to the collation. Made once per
// distinct text, it lets the sort rank texts with byte comparisons alone.
void collate_key(const char* s, int skip_blanks, std::string& key);
// The first n bytes of the text's sort key (collate_key's), then a NUL: n + 1 bytes at head,
// those past the end of a shorter key 0. ICU reads no more of the text than those bytes need.
void collate_key_head(const char* s, int skip_blanks, char* head, size_t n);
// The bucket of the index (letter_group's) of the text collate_key or collate_key_head was
// last given, as collate_group finds it with the same skip_blanks, without converting the
// text again.
int keyed_bucket();
// The buckets (letter_group's) of n texts that stand in the order of their sort keys
// (collate_key with the same skip_blanks), text(i) the i-th, as collate_group finds them, put
// in bucket(i). Where the index's buckets follow the collation (buckets_in_order), the index
// is asked about only a few texts of each bucket.
void ordered_buckets(size_t n, const std::function<const char*(size_t)>& text,
                     const std::function<int32_t&(size_t)>& bucket, int skip_blanks);
