// Index input, internal: the request being parsed, the entry list, the scanner's per-file state
// and buffers, and the key and page parsers.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "input.h"

// An accepted request cut into its texts, wherever their bytes lie: in a draft's strings, or in
// the input block when the scanner cut them there. No text holds a NUL.
struct request_view {
    const char* key[3];
    size_t key_len[3];
    const char* actual[3];
    size_t actual_len[3];
    const char* encap;
    size_t encap_len;
    const char* page_text;
    size_t page_len;
    const int32_t* page_num;
    int16_t page_cnt;
    int16_t page_type;
};

// Packs an accepted request into a new record and appends it (taking idx_fn and idx_lc): its
// levels and page are found among those met before or stored as new ones.
index_entry* append_entry(const entry_draft& d);
index_entry* append_request(const request_view& r);

// Requests read some requests ahead of their records, so that the searches of their levels,
// pairs and pages wait on memory together: hash_ahead hashes the texts of a request as soon as
// it is cut and fetches their slots (before is the request of the line before, if cut with it);
// append_batch then finds the levels of n such requests of consecutive lines after idx_lc in
// order, fetching the slots of their pairs, and appends their records in order.
struct request_ahead {
    request_view r;
    int32_t num[PAGE_FIELDS_MAX];  // the page's fields, when the view holds them here
    uint32_t level_h[3];           // 0 for a level not given
    uint32_t level_n[3];
    uint32_t spot_h;
    bool spot_hashed;              // false: the page is the one before's, the last spot's
    uint32_t sub_h;
};
void hash_ahead(request_ahead& a, const request_ahead* before);
void append_batch(request_ahead* a, int n);

// The lines of idx_fp from the counts as they stand to the end, with the file's closing line and
// totals; scan_idx starts the counts at 0 first.
void scan_lines();
int read_key_arg();
int read_page_arg();
void discard_line();
int add_entry();

// The index of the request being read, and of each entry of the list with --split.
// With a keyword of len bytes that is idx_keyword followed by '[': 1 when [NAME] follows it and
// names an index (request_index set, the name noted), -1 for a bad name; 0 for any other.
int named_keyword(const char* keyword, size_t len);

// The stores' memory and the hash that finds their texts: arena_alloc gives room that lasts
// the run; hash_bytes hashes n bytes after h by the run's key, which choose_hash_key picks
// (in.hash_key_set) before the first text is hashed.
void* arena_alloc(size_t size, size_t align);
uint64_t hash_bytes(const void* p, size_t n, uint64_t h);
void choose_hash_key();

// Reports an input error with the line-break rule and the "!! Input index error" prefix
// (idx_fn, idx_lc) and counts the request as rejected in idx_ec.
void idx_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Words of 8 and 4 bytes from anywhere, and two runs of n bytes compared: the short runs of the
// requests in a few words, without a call.
inline uint64_t load_word(const void* p) {
    uint64_t w;
    memcpy(&w, p, sizeof w);
    return w;
}
inline uint64_t load_half(const void* p) {
    uint32_t w;
    memcpy(&w, p, sizeof w);
    return w;
}
inline bool same_bytes(const void* x, const void* y, size_t n) {
    const unsigned char* a = static_cast<const unsigned char*>(x);
    const unsigned char* b = static_cast<const unsigned char*>(y);
    if (n > 16) return memcmp(a, b, n) == 0;
    if (n >= 8) return load_word(a) == load_word(b) && load_word(a + n - 8) == load_word(b + n - 8);
    if (n >= 4) return load_half(a) == load_half(b) && load_half(a + n - 4) == load_half(b + n - 4);
    for (size_t i = 0; i < n; i++)
        if (a[i] != b[i]) return false;
    return true;
}

// Key parsing.
int parse_key(entry_draft& e);
int parse_field(size_t& pos, std::string& field, int end_level, int end_encap, int end_actual);
// Converts the key in place; a display text already set (the key as written, before its
// markup was taken out) stays, else it becomes the key as written when the key changed.
void german_subst(std::string& key, std::string& actual);

// Markup in keys. strip_markup_text gives the text without the typesetter's markup (control
// words, accent commands composed into their characters, groups, math shifts). strip_level,
// for a level without a display text of its own, makes that the sort key and the text as
// written its display text, unless the text is markup alone; each distinct text is converted
// once a run.
void strip_markup_text(const std::string& text, std::string& key);
void strip_level(std::string& key, std::string& actual);

// Page numbers.
int parse_page(const char* t, int32_t* page_num, int16_t& page_cnt, int16_t& kind);
int parse_arabic(const char* t, int32_t* page_num, int16_t& page_cnt);
int parse_roman(const char* t, int32_t* page_num, int16_t& page_cnt, int upper);
int parse_alpha(const char* t, int32_t* page_num, int16_t& page_cnt, int upper);
