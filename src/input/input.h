// Index input: the entry record and table, and the reader of raw index files with its key and
// page number parsers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// One accepted request. Its texts live in one block (`text`), each ending in a NUL, in the order
// key[0..2], actual[0..2], encap, page_text, followed by the encoded page fields; the record
// keeps their offsets, so an entry costs one small record and one block sized to its texts.
struct index_entry {
    const char* text;
    index_entry* next;
    const char* fn;      // the input file's name, shared by all its entries
    int32_t group;       // class of key[0]: -1 symbol, -2 letter, 0 or more number (saturated)
    int32_t lc;
    uint16_t off[8];     // key[0..2], actual[0..2], encap, page_text
    uint16_t num_off;    // offset of the page fields (4-byte aligned)
    int16_t page_cnt;
    int16_t page_type;   // page kind of the first field, or 9999 for a duplicate
    uint8_t cls[7];      // text classes of key[0..2], actual[0..2], encap (TEXT_* below)

    const char* key(int l) const { return text + off[l]; }
    const char* actual(int l) const { return text + off[3 + l]; }
    const char* encap() const { return text + off[6]; }
    const char* page_text() const { return text + off[7]; }
    const int32_t* page_num() const {
        return reinterpret_cast<const int32_t*>(text + num_off);
    }
};

// Classes of a text as group_type gives them, precomputed for every text of an entry.
enum { TEXT_EMPTY = 0, TEXT_SYMBOL = 1, TEXT_NUMBER = 2, TEXT_LETTER = 3 };

constexpr int16_t PAGE_UNSET = -9999;
constexpr int16_t DUPLICATE = 9999;
constexpr int PAGE_FIELDS_MAX = 10;
constexpr int ARG_MAX = 1024;       // room of key_arg: 1023 characters and a terminator
constexpr int PAGE_ARG_MAX = 16;    // room of page_arg: 15 characters and a terminator

// The entry being built from one request: the fields cut from key_arg and the parsed page.
// Nothing is kept of a request that fails; add_entry packs an accepted one into a record.
struct entry_draft {
    std::string key[3];
    std::string actual[3];
    std::string encap;
    int32_t group;
    char page_text[PAGE_ARG_MAX];
    int32_t page_num[PAGE_FIELDS_MAX];
    int16_t page_cnt;
    int16_t page_type;
    void clear();
};

// The entry list, in the order the entries were accepted, and the table built from it.
extern index_entry* head;
extern index_entry* tail;
extern int list_empty;
extern index_entry** idx_key;

// Packs an accepted draft into a new record and appends it (taking idx_fn and idx_lc).
index_entry* append_entry(const entry_draft& d);
void make_table();
// Frees every record and empties the list and the table.
void reset_entries();

// Class of a text for the sort, and group_type's value.
int text_class(const char* s);
int32_t group_type(const char* s);

// The scanner and its per-file state.
extern std::string idx_fn;
extern FILE* idx_fp;
extern int idx_lc;
extern int idx_tc;
extern int idx_ec;
extern char key_arg[ARG_MAX];
extern char page_arg[PAGE_ARG_MAX];
extern size_t page_comp_len;

void scan_idx();
int read_key_arg();
int read_page_arg();
void discard_line();
int add_entry();

// Reports an input error with the line-break rule and the "!! Input index error" prefix
// (idx_fn, idx_lc) and counts the request as rejected in idx_ec.
void idx_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Key parsing.
int parse_key(entry_draft& e);
int parse_field(size_t& pos, std::string& field, size_t room, int end_level, int end_encap,
                int end_actual);
void german_subst(std::string& key, std::string& actual);

// Page numbers.
int parse_page(const char* t, int32_t* page_num, int16_t& page_cnt, int16_t& kind);
int parse_arabic(const char* t, int32_t* page_num, int16_t& page_cnt);
int parse_roman(const char* t, int32_t* page_num, int16_t& page_cnt, int upper);
int parse_alpha(const char* t, int32_t* page_num, int16_t& page_cnt, int upper);
int32_t strtoint(const char* s);

// Puts the input subsystem's globals (list, counters, buffers) back to their start values.
void reset_input();
