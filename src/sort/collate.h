// The locale mode: texts ordered by a locale's collation and keys grouped by its alphabetic
// index, both from ICU; off (and untouched) unless a run names a locale.
#pragma once

#include <cstdint>
#include <string>

// Set while a locale is open: its collation orders the letter and symbol texts, and its
// alphabetic index makes the letter groups.
extern int locale_sort;

// Whether ICU has collation data for the language of a locale, given as a BCP 47 tag (fr,
// de-u-co-phonebk) or an ICU locale ID (de@collation=phonebook, zh_TW). root and und are
// known; a language ICU has no data for (xx-nonsense), an ID ICU cannot read and "" are not.
int locale_known(const char* locale);
// Opens a known locale for the run and sets locale_sort; returns 0 for an unknown one and
// then leaves everything as it was.
int collate_open(const char* locale);
// Closes the open locale, if any, and clears locale_sort.
void collate_close();

// Whether the first character of s is a letter to Unicode (the Alphabetic property: Latin,
// Greek, Cyrillic, Han, kana, Hangul...). A text beginning with ill-formed UTF-8 begins with
// U+FFFD, which is not.
int starts_with_letter(const char* s);

// A text as the open locale collates it: each ill-formed UTF-8 sequence read as U+FFFD, and,
// with skip_blanks (-l), the blanks that letter ordering skips removed: the first, third...
// space of every run of spaces. The comparison, the sort keys, the prefixes and the letter
// groups all start from this form.

// The order of two texts under the open locale: the collation at tertiary strength (base
// letters, then accents, then case), and where it finds them equal, their bytes, so that only
// identical texts are equal.
int collate_order(const char* s, const char* t, int skip_blanks);
// The sort key of a text (no NUL inside it): two keys compare as unsigned bytes (strcmp) as
// the collation orders the texts, equal keys meaning equal to the collation. Computed once
// per distinct text, it lets a sort rank texts with byte comparisons alone.
void collate_key(const char* s, int skip_blanks, std::string& key);
// The first seven bytes of the sort key in the low 56 bits, the end of a short key as 0:
// where the prefixes of two texts differ they order them as collate_order does.
uint64_t collate_prefix(const char* s, int skip_blanks);

// The letter group of a key under the open locale: its bucket in the locale's alphabetic
// index (A to Z in fr and de, ... Å Ä Ö in sv, pinyin initials in zh, kana rows in ja).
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
letter_group collate_group(const char* key, int skip_blanks);
inline bool same_letter_group(const letter_group& a, const letter_group& b) {
    return a.bucket == b.bucket && a.letter == b.letter;
}
// The heading of a letter group as UTF-8: the bucket's label (or the first letter) in upper
// case when upper is set, in lower case by the locale's rules otherwise (CH and ch in cs).
std::string group_heading(const letter_group& g, int upper);
