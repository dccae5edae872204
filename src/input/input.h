// Index input: the entry record and the entry table, and the reader of raw index files that
// fills it. The entry store is in store.h, and above it the scanner's machinery and the key
// and page parsers in input_internal.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/tables.h"

int32_t group_type(const char* s);

// Classes of a text as group_type gives them, worked out once for every distinct text.
enum { TEXT_EMPTY = 0, TEXT_SYMBOL = 1, TEXT_NUMBER = 2, TEXT_LETTER = 3 };

constexpr int16_t DUPLICATE = 9999;

// One distinct level of the run's entries: a sort key and its display text, stored once
// however many entries share them, with what the run derives from them worked out once: the
// classes of both texts. Level 0 is the level that is not given (both texts empty). Anything
// else made from a level's texts belongs here too, once a level. A run can hold as many
// levels as entries, so the record is one word: the place of its texts as the block of the
// stores they lie in and the offset there (texts_at), the key's length and the two classes.
// Its class value (group) follows from the key's class but for a number, which is read again
// from its digits.
constexpr int TEXT_OFFSET_BITS = 20;  // a level's texts begin in the first 1 MiB of a block
struct level_text {
    uint64_t where : 40;
    uint64_t key_len : 16;
    uint64_t key_cls : 4;     // TEXT_*
    uint64_t actual_cls : 4;
    inline const char* key() const;
    // The display text follows the key's NUL; an empty one is the key's NUL itself.
    const char* actual() const {
        return key() + key_len + (actual_cls != TEXT_EMPTY);
    }
    // group_type(key): a key that is no number is a symbol or a letter by its class
    int32_t group() const {
        switch (key_cls) {
        case TEXT_LETTER: return -2;
        case TEXT_SYMBOL: return -1;
        case TEXT_EMPTY: return 0;
        default: return group_type(key());
        }
    }
};
static_assert(sizeof(level_text) == 8, "level_text grew");

// A level's display text as the order compares it under --strip-markup: its letter form, or
// the empty text where that is the level's sort key, as for a level without markup.
struct level_form {
    const char* text;
    uint8_t cls;  // TEXT_*
};

// One distinct page as written with its encapsulator: the encoded fields, the page text and the
// encapsulator, stored once (fields first, then the two texts, each ending in a NUL).
struct page_spot {
    const int32_t* num;
    int16_t cnt;
    int16_t kind;        // page kind of the first field
    uint16_t text_len;
    uint16_t encap_len;
    const char* text() const { return reinterpret_cast<const char*>(num + cnt); }
    const char* encap() const { return text() + text_len + 1; }
};

// The levels of an entry: the item, the sub-item and the sub-sub-item.
constexpr int LEVELS = 3;

// The sub-item and sub-sub-item levels of entries, each distinct pair of level numbers once:
// most entries have neither (pair 0), and the pairs are few beside the entries.
struct sub_levels {
    uint32_t level[LEVELS - 1];
};

struct index_entry;

// A key on which a filing rule first reached PCRE2's match limit: the level its entries took,
// whether below the first, the rule's pattern and the key as it stood before the rule.
struct rule_limit {
    uint32_t level;
    bool sub;
    std::string pattern;
    std::string key;
};

constexpr int16_t PAGE_UNSET = -9999;
constexpr int PAGE_FIELDS_MAX = 10;
constexpr int ARG_MAX = 1024;       // room of key_arg: 1023 characters and a terminator
constexpr int PAGE_ARG_MAX = 16;    // room of page_arg: 15 characters and a terminator

// The entry being built from one request: the fields cut from key_arg and the parsed page.
// Nothing is kept of a request that fails; add_entry packs an accepted one into a record.
struct entry_draft {
    std::string key[LEVELS];
    std::string actual[LEVELS];
    std::string encap;
    char page_text[PAGE_ARG_MAX];
    int32_t page_num[PAGE_FIELDS_MAX];
    int16_t page_cnt;
    int16_t page_type;
    void clear();
};

// Blocks of memory the input holds for the run, freed with their handles.
struct free_deleter {
    void operator()(void* p) const { big_free(p); }
};

// An open-addressing table of numbers into a store: each slot holds the text's hash in its
// high half and its number + 1 in its low half, 0 when free, and with `stride` 2 a second word
// the search can compare without a look into the store (the text's place, a pair of numbers).
// At most seven slots in ten are taken, so a search ends after a few steps. Only the reading
// of the input uses the tables. A table whose second words are a copy of what the store holds
// (wide_most bytes set) drops them once its slots would take more: its searches then look into
// the store, and it stays as small as its contents allow.
//
// A hash picks its first slot by the hash's place in the range of 32 bits scaled to the count
// of slots, which need not be a power of two. A table doubles while it is small; once its
// slots take STEP_FROM bytes it grows by half of itself from a power of two and by a third from
// there, so that its load after a growth stays above half the most, and a table of a million
// texts takes 12.6 MB rather than 16.8.
struct number_table {
    size_t stride;
    size_t made_stride;
    std::unique_ptr<uint64_t, free_deleter> room;  // the slots, all 0 when made
    size_t used = 0;
    size_t slot_count = 0;
    size_t wide_most = SIZE_MAX;
    static constexpr size_t STEP_FROM = size_t(1) << 22;

    explicit number_table(size_t words) : stride(words), made_stride(words) {}
    size_t count() const { return slot_count; }
    uint64_t* slots() const { return room.get(); }
    size_t home(uint32_t h) const { return static_cast<size_t>((uint64_t(h) * slot_count) >> 32); }
    size_t after(size_t i) const { return i + 1 == slot_count ? 0 : i + 1; }

    // The slot of the number with hash h for which same(number, word) holds, or the free slot
    // where it goes.
    template <class Same>
    size_t find(uint32_t h, Same same) {
        if (!room) make(1024);
        const uint64_t* t = slots();
        for (size_t i = home(h);; i = after(i)) {
            uint64_t s = t[i * stride];
            if (!s) return i;
            if (static_cast<uint32_t>(s >> 32) == h &&
                same(static_cast<uint32_t>(s) - 1, stride > 1 ? t[i * stride + 1] : 0))
                return i;
        }
    }
    // The number in the first slot of hash h, the one a search most likely ends at, or
    // UINT32_MAX.
    uint32_t likely_number(uint32_t h) const {
        if (!room) return UINT32_MAX;
        const uint64_t* t = slots();
        for (size_t i = home(h);; i = after(i)) {
            uint64_t s = t[i * stride];
            if (!s) return UINT32_MAX;
            if (static_cast<uint32_t>(s >> 32) == h) return static_cast<uint32_t>(s) - 1;
        }
    }
    // The second word of the first slot of hash h, or 0.
    uint64_t likely_word(uint32_t h) const {
        if (!room || stride < 2) return 0;
        const uint64_t* t = slots();
        for (size_t i = home(h);; i = after(i)) {
            uint64_t s = t[i * stride];
            if (!s) return 0;
            if (static_cast<uint32_t>(s >> 32) == h) return t[i * stride + 1];
        }
    }
    uint32_t number_at(size_t i) const { return static_cast<uint32_t>(slots()[i * stride]) - 1; }
    uint64_t word_at(size_t i) const { return slots()[i * stride + 1]; }
    void fetch(uint32_t h) const {
        if (room) __builtin_prefetch(&slots()[home(h) * stride]);
    }
    bool taken(size_t i) const { return slots()[i * stride] != 0; }

    void put(size_t i, uint32_t h, uint32_t number, uint64_t word = 0) {
        uint64_t* t = slots();
        t[i * stride] = uint64_t(h) << 32 | (uint64_t(number) + 1);
        if (stride > 1) t[i * stride + 1] = word;
        if (++used * 10 > count() * 7) grow();
    }
    void make(size_t n) {
        if (n > SIZE_MAX / sizeof(uint64_t) / stride || n > (size_t(1) << 32)) out_of_core();
        room.reset(static_cast<uint64_t*>(big_alloc_zero(n * stride * sizeof(uint64_t))));
        slot_count = n;
    }
    void grow() {
        std::unique_ptr<uint64_t, free_deleter> old = std::move(room);
        const uint64_t* from = old.get();
        size_t n = count(), from_stride = stride;
        size_t to = (n & (n - 1)) != 0                     ? n + n / 3
                    : n * stride * sizeof(uint64_t) >= STEP_FROM ? n + n / 2
                                                                 : 2 * n;
        if (stride > 1 && to * stride * sizeof(uint64_t) > wide_most) stride = 1;
        make(to);
        uint64_t* t = slots();
        for (size_t k = 0; k < n * from_stride; k += from_stride) {
            if (!from[k]) continue;
            size_t i = home(static_cast<uint32_t>(from[k] >> 32));
            while (t[i * stride]) i = after(i);
            for (size_t w = 0; w < stride; w++) t[i * stride + w] = from[k + w];
        }
    }
    void clear() {
        room.reset();
        used = 0;
        slot_count = 0;
        stride = made_stride;
    }
};


// The scanner reads its input in blocks of this many bytes; after a block's bytes stands a
// line feed and then room, so that a walk over the block may read this many bytes past its
// last byte, sixteen at a time, and a text in it may be compared and hashed by reading past
// its end.
constexpr size_t IN_BLOCK = 1 << 16;
constexpr size_t READ_PAST = 16;
// The most bytes with a part of their own in a first argument: seven characters with a rule, the
// line end, the NUL, the two blanks and the German double quote.
constexpr int PART_BYTES = 12;
// The most of them that stop the shortcut: the line end, the NUL, the quote, the compressed tab
// and the German double quote.
constexpr int STOPS_MAX = 5;

// The input state: the input being read with the scanner's counts, arguments and block, the
// stores of the distinct levels and pages with the tables that find them, the entry list with
// the blocks its records and texts come from, and the entry table made from the list.
struct input_state {
    // The input being read; the driver names and opens it, scan_idx reads it to its end and
    // adds its counts to the run totals.
    std::string idx_fn;
    FILE* idx_fp = nullptr;
    long long idx_lc = 0;
    long long idx_tc = 0;
    long long idx_ec = 0;
    char key_arg[ARG_MAX] = {};
    char page_arg[PAGE_ARG_MAX] = {};
    // The draft is kept between requests so that its texts keep their room.
    entry_draft draft;

    // The scanner takes its bytes one at a time from the current block (in_pos to in_end, both
    // null before the first read); once the stream has ended it is not asked again: a terminal
    // would wait for more.
    // A line feed stands after the bytes read, so that a walk through a line needs no test of
    // the block's end, and the room after it lets a walk look at READ_PAST bytes at once.
    unsigned char in_block[IN_BLOCK + READ_PAST];
    const unsigned char* in_pos = nullptr;
    const unsigned char* in_end = nullptr;
    bool in_done = false;
    bool cr_held = false;  // the last block ended in a carriage return, held back
    // The shortcut for the plain request held whole in the block (shortcut.h): fast_class gives
    // each byte's part in a first argument, made for each file, with fast_ok set where the
    // parameters let the shortcut run at all and the run's path has it.
    bool fast_ok = false;
    bool fast_digits = false;  // a page of up to five digits is one arabic field
    size_t fast_count = 0;  // the requests it took
    unsigned char fast_class[256] = {};
    unsigned char fast_parts[PART_BYTES] = {};  // the bytes of another class, repeated
    int fast_part_count = 0;                      // how many differ
    int fast_stop_count = 0;                      // how many of them stop the shortcut
    // Set while the shortcut tries a page number: a page the parser rejects is left to the
    // general reading, which reports it, so the errors are neither written nor counted.
    bool errors_held = false;
    // The head of an input error up to its line number, for the file being read.
    std::string error_head;
    // The bytes that no rule of the first argument touches, set for each file from the
    // parameters; all clear until then, so that every byte takes the general path.
    bool key_plain[256] = {};
    // The bytes at which a key field's plain run stops, kept for the five characters with a
    // rule they were made from, which change only with a style file.
    bool field_stop[256] = {};
    unsigned char stop_made_for[5] = {};
    bool stop_made = false;

    // The distinct levels, pairs of lower levels and pages, by number, and the tables that find
    // them while the input is read, by a hash keyed afresh in every run (hash_key).
    grow_vector<level_text> level_texts;
    grow_vector<page_spot> page_spots;
    grow_vector<sub_levels> sub_pairs;
    number_table level_table{2};
    number_table spot_table{1};
    number_table sub_table{2};
    uint64_t hash_key[2] = {};
    bool hash_key_set = false;
    // The numbers of the spots met last without and with an encapsulator: the requests of a
    // page mostly follow each other, the encapsulated ones among the plain ones, so most spots
    // are found here without a search.
    uint32_t last_spot[2] = {0, 0};

    // The entries in the order they were accepted, by number from 0: blocks of records that
    // never move, list_len of them, with head the first.
    std::vector<std::unique_ptr<index_entry, free_deleter>> entry_blocks;
    size_t list_len = 0;
    index_entry* head = nullptr;
    int list_empty = 1;
    // The entry table: idx_gt entries, made from the entry list once every input has been read.
    index_entry** idx_key = nullptr;

    // The blocks the stores' texts come from, and the room left in the last.
    std::vector<std::unique_ptr<char, free_deleter>> blocks;
    char* block_next = nullptr;
    size_t block_left = 0;
    // The names of the inputs read so far, each once; an entry names its input by its place
    // here. last_name is the latest as a string and last_file its place: the requests of one
    // input come together, so most find their input's place there without a search.
    std::vector<const char*> input_names;
    std::string last_name;
    uint16_t last_file = 0;

    // Several indexes from one raw file (--split): the names in the order of their first
    // request, after "" for the requests without a name, with their numbers; the index of the
    // request being read; each entry's index; and the numbers in the entry list of the entries
    // of the table make_index_table made, in input order, empty when the table holds the whole
    // list (make_table).
    std::vector<std::string> index_names = {std::string()};
    number_table name_table{1};
    uint32_t request_index = 0;
    std::vector<uint32_t> entry_index;
    std::vector<uint32_t> table_members;
    // The key texts stripped of markup so far, each stripped once: each text as written and
    // then as stripped, both ending in a NUL, in the stores' blocks.
    number_table strip_table{2};
    // Filing rules: the level each level is filed as, by number, at the first level ([0]) and
    // below it ([1]), UINT32_MAX where not yet known, so that each distinct level is rewritten
    // once at each; and the keys on which a rule reached its match limit, for the writer.
    std::vector<uint32_t> ruled_as[2];
    std::vector<rule_limit> rule_limits;
    // Under --strip-markup, each level's letter form by level number (join_spellings).
    std::vector<level_form> level_forms;
};
extern input_state in;

inline const char* level_text::key() const {
    return in.blocks[where >> TEXT_OFFSET_BITS].get() + (where & ((1u << TEXT_OFFSET_BITS) - 1));
}

// One accepted request. Ten million entries are held at once, so the record is 20 bytes: the
// number of its first level, of its pair of lower levels and of its page, and the input line
// with the input's place in input_names. The texts are the levels' and the page's, shared by
// all entries that have them.
constexpr int FILE_BITS = 11;  // the width of an entry's place of its input in input_names
static_assert(FILES_MAX + 1 <= 1 << FILE_BITS, "an entry cannot name every input");
struct index_entry {
    uint32_t top;             // the number of level 0
    uint32_t sub;             // the pair of levels 1 and 2 in sub_pairs
    uint32_t spot;
    uint32_t line_low;
    uint32_t line_high : 20;  // a line number of 52 bits: more lines would take petabytes
    uint32_t file : FILE_BITS;  // at most FILES_MAX inputs and the standard input
    uint32_t duplicate : 1;   // the sort found the entry identical to another one

    // The number of level l: the same number, the same two texts.
    uint32_t level(int l) const { return l == 0 ? top : in.sub_pairs[sub].level[l - 1]; }
    const level_text& lv(int l) const { return in.level_texts[level(l)]; }
    const page_spot& pg() const { return in.page_spots[spot]; }
    const char* key(int l) const { return lv(l).key(); }
    const char* actual(int l) const { return lv(l).actual(); }
    // Class of key[0..2] (i = 0..2) and actual[0..2] (3..5), TEXT_*.
    int cls(int i) const { return i < LEVELS ? lv(i).key_cls : lv(i - LEVELS).actual_cls; }
    // Class of key[0]: -1 symbol, -2 letter, 0 or more number (saturated).
    int32_t group() const { return lv(0).group(); }
    const int32_t* page_num() const { return pg().num; }
    int16_t page_cnt() const { return pg().cnt; }
    // Page kind of the first field, or 9999 for a duplicate.
    int16_t page_type() const { return duplicate ? DUPLICATE : pg().kind; }
    const char* page_text() const { return pg().text(); }
    const char* encap() const { return pg().encap(); }
    long long lc() const { return static_cast<long long>(uint64_t(line_high) << 32 | line_low); }
    void set_lc(long long lc);
    const char* fn() const { return in.input_names[file]; }
};

// The text without the typesetter's markup (control words, accent commands composed into
// their characters, groups, math shifts), as --strip-markup sorts it; a text without a byte
// that markup begins with is its own.
void strip_markup_text(const std::string& text, std::string& key);
bool markup_start(unsigned char c);

// Class of a text for the sort (TEXT_*); group_type's value is declared above.
int text_class(const char* s);

// The display text of level n as the order compares it: its letter form once join_spellings
// has made them, the text itself otherwise.
inline level_form compared_display(uint32_t n) {
    if (n < in.level_forms.size()) return in.level_forms[n];
    const level_text& t = in.level_texts[n];
    return {t.actual(), static_cast<uint8_t>(t.actual_cls)};
}

constexpr int ENTRY_BLOCK_BITS = 16;
inline index_entry* entry_at(size_t i) {
    return in.entry_blocks[i >> ENTRY_BLOCK_BITS].get() + (i & ((size_t(1) << ENTRY_BLOCK_BITS) - 1));
}

// Makes idx_key of idx_gt entries from the list; the tables that found the distinct levels and
// pages while the input was read are dropped. When the sort follows, which makes its own table
// of two entries or more from the list, only a table of fewer is made and idx_key is left null.
void make_table(bool sort_follows = false);

// Under --strip-markup, once every input is read: makes the letter form of every level and
// makes the levels of one parent whose sort keys and letter forms are equal one level, the
// one the earliest entry read has, so that M\"uller and M{\"u}ller are one item spelt as
// first read. With --split, within each index.
void join_spellings();
// The letter form of a text: the accent commands, the letter commands, \IeC {...} and the
// braces around a single letter replaced by the characters they stand for, every other piece
// of markup as written, composed (NFC). The writer names items by it under --strip-markup.
void letter_form_text(const std::string& text, std::string& form);

// Several indexes from one raw file (--split): a request whose keyword is followed by [NAME]
// belongs to the index NAME. index_names holds the names in the order of their first request,
// after "" for the requests without a name; make_index_table makes idx_key of the entries of
// index k, in input order, leaving the entry list for the other indexes, and gives their number.
constexpr size_t INDEX_NAME_MAX = 64;
long long make_index_table(uint32_t k);

// Reads in.idx_fp to its end, its counts started at 0: each accepted request goes into the
// entry list; at the end the file's closing line is written and its counts are added to the
// run totals.
void scan_idx();

// Value of the decimal digits at the head of s (at most n of them), saturated at INT32_MAX.
int32_t strtoint(const char* s, size_t n = SIZE_MAX);
// The German spelling of a key under -g ("a as ae...), in place; a display text already set
// (the key as written, before its markup was taken out) stays, else it becomes the key as
// written when the key changed.
void german_subst(std::string& key, std::string& actual);

// Frees the entry table and puts the input state back to its start.
void reset_input();
