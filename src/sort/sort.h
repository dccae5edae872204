// Sorting: the order of two entries with duplicate marking, the counted quicksort that
// applies it to the entry table, and the locale mode, in which a locale's collation orders the
// texts and its alphabetic index groups the keys (ICU). The order's parts and the prefixes are
// in sort_internal.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sorts idx_key with the entry order, which marks duplicates, reporting the comparisons in the
// transcript.
void sort_idx();

// Opens a locale for the run (locale_id must know it) and sets locale_sort; returns 0 for an
// unknown one and then leaves everything as it was.
int collate_open(const char* locale);
// The sort key of a text under the open locale at secondary strength, which tells accents
// apart but not case: texts of equal keys read as one word.
void collate_key_secondary(const char* s, std::string& key);
// Closes the open locale, if any, and clears locale_sort.
void collate_close();
// Puts the sort state back to its start, closing the open locale.
void reset_sort();

// The letter group of a key under the open locale: its bucket in the locale's alphabetic
// index (A to Z in fr and de, ... Z Å Ä Ö in sv, pinyin initials in zh, kana rows in ja), to
// which the alphabets of the other scripts are added (Latin in ru and ja, Greek and Cyrillic
// in fr...), so that a key goes under the letter of its own alphabet, decided by the
// collation that orders it (Łódź under L, ＵＲＬ under U). A key in a script that has no
// alphabet of its own (Han outside zh, Ethiopic...) falls into one of ICU's underflow, inflow
// or overflow buckets, which would lump every such script together under one heading; such
// a key is grouped instead by its first letter in its compatibility decomposition, in upper
// case (a kanji key in a Japanese index under its kanji).
struct letter_group {
    int bucket;      // index of the bucket; -1 with no locale open
    int32_t letter;  // outside every alphabet: the first letter, decomposed, in upper case;
                     // 0 for a key in an alphabet
};
// The key as collated (skip_blanks: as -l collates it) decides the bucket.
letter_group collate_group(const char* key, int skip_blanks);
// The sort keeps the buckets it found for the distinct first-level keys, by level number
// (-1 for a level not looked up), until the locale is closed: the writer takes a key's group
// from there rather than asking the index again.
void keep_first_buckets(std::vector<int32_t>& buckets);
// The letter group of a first-level key of the given level number, as the sort found it.
letter_group first_level_group(uint32_t level, const char* key);
inline bool same_letter_group(const letter_group& a, const letter_group& b) {
    return a.bucket == b.bucket && a.letter == b.letter;
}
// The heading of a letter group as UTF-8: the bucket's label (or the first letter) in upper
// case when upper is set, in lower case by the locale's rules otherwise (CH and ch in cs).
std::string group_heading(const letter_group& g, int upper);
