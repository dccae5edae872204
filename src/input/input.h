// Index input: the entry record and the entry table, and the reader of raw index files that
// fills it. The scanner's machinery and the key and page parsers are in input_internal.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

int32_t group_type(const char* s);

// The names of the inputs read so far, each once; an entry names its input by its place here.
extern std::vector<const char*> input_names;

// Classes of a text as group_type gives them, worked out once for every distinct text.
enum { TEXT_EMPTY = 0, TEXT_SYMBOL = 1, TEXT_NUMBER = 2, TEXT_LETTER = 3 };

constexpr int16_t DUPLICATE = 9999;

// One distinct level of the run's entries: a sort key and its display text, stored once
// however many entries share them, with what the run derives from them worked out once: the
// classes of both texts and the class value of the key. Level 0 is the level that is not given
// (both texts empty). Anything else made from a level's texts belongs here too, once a level.
struct level_text {
    const char* key;     // the display text follows the key's NUL
    int32_t group;       // group_type(key)
    uint16_t key_len;
    uint8_t key_cls;     // TEXT_*
    uint8_t actual_cls;
    const char* actual() const { return key + key_len + 1; }
};
extern std::vector<level_text> level_texts;

// One distinct page as written with its encapsulator: the encoded fields, the page text and the
// encapsulator, stored once (fields first, then the two texts, each ending in a NUL).
struct page_spot {
    const int32_t* num;
    int16_t cnt;
    int16_t kind;        // page kind of the first field
    uint16_t text_len;
    const char* text() const { return reinterpret_cast<const char*>(num + cnt); }
    const char* encap() const { return text() + text_len + 1; }
};
extern std::vector<page_spot> page_spots;

// The sub-item and sub-sub-item levels of entries, each distinct pair of level numbers once:
// most entries have neither (pair 0), and the pairs are few beside the entries.
struct sub_levels {
    uint32_t level[2];
};
extern std::vector<sub_levels> sub_pairs;

// One accepted request. Ten million entries are held at once, so the record is 20 bytes: the
// number of its first level, of its pair of lower levels and of its page, and the input line
// with the input's place in input_names. The texts are the levels' and the page's, shared by
// all entries that have them.
struct index_entry {
    uint32_t top;             // the number of level 0
    uint32_t sub;             // the pair of levels 1 and 2 in sub_pairs
    uint32_t spot;
    uint32_t line_low;
    uint32_t line_high : 20;  // a line number of 52 bits: more lines would take petabytes
    uint32_t file : 11;       // at most FILES_MAX inputs and the standard input
    uint32_t duplicate : 1;   // the sort found the entry identical to another one

    // The number of level l: the same number, the same two texts.
    uint32_t level(int l) const { return l == 0 ? top : sub_pairs[sub].level[l - 1]; }
    const level_text& lv(int l) const { return level_texts[level(l)]; }
    const page_spot& pg() const { return page_spots[spot]; }
    const char* key(int l) const { return lv(l).key; }
    const char* actual(int l) const { return lv(l).actual(); }
    // Class of key[0..2] (i = 0..2) and actual[0..2] (3..5), TEXT_*.
    int cls(int i) const { return i < 3 ? lv(i).key_cls : lv(i - 3).actual_cls; }
    // Class of key[0]: -1 symbol, -2 letter, 0 or more number (saturated).
    int32_t group() const { return lv(0).group; }
    const int32_t* page_num() const { return pg().num; }
    int16_t page_cnt() const { return pg().cnt; }
    // Page kind of the first field, or 9999 for a duplicate.
    int16_t page_type() const { return duplicate ? DUPLICATE : pg().kind; }
    const char* page_text() const { return pg().text(); }
    const char* encap() const { return pg().encap(); }
    long long lc() const { return static_cast<long long>(uint64_t(line_high) << 32 | line_low); }
    void set_lc(long long lc);
    const char* fn() const { return input_names[file]; }
};

// Class of a text for the sort (TEXT_*); group_type's value is declared above.
int text_class(const char* s);

// The entries in the order they were accepted, by number from 0: blocks of records that never
// move, list_len of them.
extern std::vector<index_entry*>& entry_blocks;
extern size_t list_len;
constexpr int ENTRY_BLOCK_BITS = 16;
inline index_entry* entry_at(size_t i) {
    return entry_blocks[i >> ENTRY_BLOCK_BITS] + (i & ((size_t(1) << ENTRY_BLOCK_BITS) - 1));
}

// The entry table: idx_gt entries, made from the entry list once every input has been read.
extern index_entry** idx_key;
// Makes idx_key of idx_gt entries from the list; the tables that found the distinct levels and
// pages while the input was read are dropped.
void make_table();

// The input being read; the driver names and opens it, scan_idx reads it to its end, adds its
// counts to the run totals and closes it.
extern std::string idx_fn;
extern FILE* idx_fp;
void scan_idx();

// Value of the decimal digits at the head of s (at most n of them), saturated at INT32_MAX.
int32_t strtoint(const char* s, size_t n = SIZE_MAX);

// Puts the input subsystem's globals (list, counters, buffers) back to their start values.
void reset_input();
