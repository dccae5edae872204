// Sorting: the order of two entries with duplicate marking, the counted quicksort that
// applies it to the entry table, and the locale mode, in which a locale's collation orders the
// texts and its alphabetic index groups the keys (ICU). The order's parts and the prefixes are
// in sort_internal.h.
#pragma once

#include <cstdint>
#include <string>

// Sorts idx_key with the entry order, which marks duplicates, reporting the comparisons in the
// transcript.
void sort_idx();

// Opens a locale for the run (locale_id must know it) and sets locale_sort; returns 0 for an
// unknown one and then leaves everything as it was.
int collate_open(const char* locale);
// Closes the open locale, if any, and clears locale_sort.
void collate_close();

// The letter group of a key under the open locale: its bucket in the locale's alphabetic
// index (A to Z in fr and de, ... Z Å Ä Ö in sv, pinyin initials in zh, kana rows in ja).
// A key outside the locale's alphabet (a Greek key in fr, a Latin or kanji key in ja) falls
// into one of ICU's underflow, inflow or overflow buckets, which would lump every script
// together under one heading; such a key is grouped instead by its first letter without
// accents, so a Greek key in a French index gets the heading of its Greek initial, a Latin
// key in a Russian index that of its Latin initial, and a kanji key in a Japanese index its
// kanji.
struct letter_group {
    int bucket;      // index of the bucket; -1 with no locale open
    int32_t letter;  // outside the alphabet: the first letter, accents removed, in upper case;
                     // 0 for a key in the alphabet
};
// The key as collated (skip_blanks: as -l collates it) decides the bucket.
letter_group collate_group(const char* key, int skip_blanks);
inline bool same_letter_group(const letter_group& a, const letter_group& b) {
    return a.bucket == b.bucket && a.letter == b.letter;
}
// The heading of a letter group as UTF-8: the bucket's label (or the first letter) in upper
// case when upper is set, in lower case by the locale's rules otherwise (CH and ch in cs).
std::string group_heading(const letter_group& g, int upper);
