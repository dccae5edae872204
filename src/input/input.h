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

// One accepted request, in one block: this record, then the encoded page fields, then the
// texts, each ending in a NUL, key[0] first; every empty text is the NUL that ends key[0]. A
// million entries are held at once, so the record keeps only what cannot be found from the
// texts: their offsets and classes, not the class value of key[0] (group()). The entry list
// holds the order, so the record has no link.
struct index_entry {
    long long lc;
    uint16_t file;       // the input's place in input_names
    int16_t page_cnt;
    int16_t page_type;   // page kind of the first field, or 9999 for a duplicate
    uint16_t off[7];     // key[1..2], actual[0..2], encap, page_text, from key[0]
    uint16_t classes;    // text classes (TEXT_* below), two bits each, as cls() numbers them

    const char* fn() const { return input_names[file]; }
    const int32_t* page_num() const { return reinterpret_cast<const int32_t*>(this + 1); }
    const char* key(int l) const { return texts() + (l ? off[l - 1] : 0); }
    const char* actual(int l) const { return texts() + off[2 + l]; }
    const char* encap() const { return texts() + off[5]; }
    const char* page_text() const { return texts() + off[6]; }
    // Class of key[0..2] (i = 0..2), actual[0..2] (3..5) and encap (6).
    int cls(int i) const { return classes >> (2 * i) & 3; }
    // Class of key[0]: -1 symbol, -2 letter, 0 or more number (saturated).
    int32_t group() const { return group_type(key(0)); }
    const char* texts() const { return reinterpret_cast<const char*>(page_num() + page_cnt); }
};

// Classes of a text as group_type gives them, precomputed for every text of an entry.
enum { TEXT_EMPTY = 0, TEXT_SYMBOL = 1, TEXT_NUMBER = 2, TEXT_LETTER = 3 };

constexpr int16_t DUPLICATE = 9999;

// Class of a text for the sort (TEXT_*); group_type's value is declared above.
int text_class(const char* s);

// The entry table: idx_gt entries, made from the entry list once every input has been read.
extern index_entry** idx_key;
// Makes idx_key of idx_gt entries from the list, which is left empty.
void make_table();

// Several indexes from one raw file (--split): a request whose keyword is followed by [NAME]
// belongs to the index NAME. index_names holds the names in the order of their first request,
// after "" for the requests without a name; make_index_table makes idx_key of the entries of
// index k, in input order, leaving the entry list for the other indexes, and gives their number.
constexpr size_t INDEX_NAME_MAX = 64;
extern std::vector<std::string> index_names;
long long make_index_table(uint32_t k);

// The input being read; the driver names and opens it, scan_idx reads it to its end, adds its
// counts to the run totals and closes it.
extern std::string idx_fn;
extern FILE* idx_fp;
void scan_idx();

// Value of the decimal digits at the head of s (at most n of them), saturated at INT32_MAX.
int32_t strtoint(const char* s, size_t n = SIZE_MAX);

// Puts the input subsystem's globals (list, counters, buffers) back to their start values.
void reset_input();
