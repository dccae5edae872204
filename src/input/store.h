// The entry store, below the parsers: accepted requests packed into records, their distinct
// levels, pairs and pages each stored once and found again by a keyed hash, and the room their
// texts take.
#pragma once

#include <cstring>

#include "input.h"

// An accepted request cut into its texts, wherever their bytes lie: in a draft's strings, or in
// the input block when the scanner cut them there. No text holds a NUL.
struct request_view {
    const char* key[LEVELS];
    size_t key_len[LEVELS];
    const char* actual[LEVELS];
    size_t actual_len[LEVELS];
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
    uint32_t level_h[LEVELS];      // 0 for a level not given
    uint32_t level_n[LEVELS];
    uint32_t spot_h;
    bool spot_hashed;              // false: the page is the one before's, the last spot's
    uint32_t sub_h;
};
inline void hash_ahead(request_ahead& a, const request_ahead* before);
void append_batch(request_ahead* a, int n);

// The stores' memory and the hash that finds their texts: arena_alloc gives room that lasts
// the run; hash_bytes hashes n bytes after h by the run's key, which choose_hash_key picks
// (in.hash_key_set) before the first text is hashed.
void* arena_alloc(size_t size, size_t align);
uint64_t hash_bytes(const void* p, size_t n, uint64_t h);
void choose_hash_key();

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
// A word whose low byte is the first of the eight, whatever the processor's byte order.
inline uint64_t load_first_low(const void* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap64(load_word(p));
#else
    return load_word(p);
#endif
}
inline uint64_t load_first_low_half(const void* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap32(static_cast<uint32_t>(load_half(p)));
#else
    return load_half(p);
#endif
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

// The distinct levels and pages are found by a hash keyed afresh in every run: an input cannot
// be made whose texts all fall into a few slots, since it cannot know the key. The numbers do
// not depend on the hash, so neither does anything the run writes. Each step multiplies in 128
// bits and folds the halves, so every bit of the input reaches the low bits that pick the slot.
// Equal bytes hash alike wherever they lie, in a request's draft or in the input block, read
// there past their end or not. The hashes of a level's texts and of a page are inline for the
// scanner's loop of cut lines.
inline uint64_t fold_mul(uint64_t a, uint64_t b) {
    __uint128_t r = static_cast<__uint128_t>(a) * b;
    return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
}

// The last 0 to 16 bytes of a run as two words, each byte in its place and zeros after the end.
inline void tail_words(const unsigned char* s, size_t n, uint64_t& a, uint64_t& b) {
    a = b = 0;
    if (n > 8) {
        a = load_first_low(s);
        b = load_first_low(s + n - 8) >> (8 * (16 - n));
    } else if (n >= 4) {
        a = load_first_low_half(s) | (load_first_low_half(s + n - 4) >> (8 * (8 - n))) << 32;
    } else if (n > 0) {
        a = uint64_t(s[0]) | uint64_t(s[n / 2]) << (8 * (n / 2)) | uint64_t(s[n - 1]) << (8 * (n - 1));
    }
}

// The same words from a run with READ_PAST bytes after it that may be read, as the input block
// has after each text in it: masked, with no branch on the length.
// (the masks of the first n bytes of two words, n at most 16, are looked up)
static_assert(READ_PAST >= 16, "the texts of the block are read sixteen bytes past their end");
struct word_masks {
    uint64_t m[17][2];
    constexpr word_masks() : m() {
        for (int n = 0; n <= 16; n++)
            for (int i = 0; i < n; i++) m[n][i / 8] |= uint64_t(0xff) << (8 * (i % 8));
    }
};
inline constexpr word_masks first_bytes;
inline void tail_words_read_past(const unsigned char* s, size_t n, uint64_t& a, uint64_t& b) {
    a = load_first_low(s) & first_bytes.m[n][0];
    b = load_first_low(s + 8) & first_bytes.m[n][1];
}

// Sixteen bytes a step, the two words keyed and multiplied with each other, and the last step
// on the bytes left, with zeros after them. read_past for a run in the input block.
template <bool read_past = false>
inline uint64_t hash_run(const void* p, size_t n, uint64_t h) {
    const unsigned char* s = static_cast<const unsigned char*>(p);
    const uint64_t k0 = in.hash_key[0], k1 = in.hash_key[1];
    h ^= n;
    for (; n > 16; s += 16, n -= 16) h = fold_mul(load_word(s) ^ k0 ^ h, load_word(s + 8) ^ k1);
    uint64_t a, b;
    if (read_past)
        tail_words_read_past(s, n, a, b);
    else
        tail_words(s, n, a, b);
    return fold_mul(a ^ k0 ^ h, b ^ k1 ^ n);
}

template <bool read_past = false>
inline uint32_t level_hash(const char* key, size_t key_len, const char* actual, size_t actual_len) {
    // each length goes into the hash: "ab" + "c" and "a" + "bc" differ
    uint64_t h = hash_run<read_past>(key, key_len, 0);
    if (actual_len) h = hash_run<read_past>(actual, actual_len, h);
    return static_cast<uint32_t>(h);
}

template <bool read_past = false>
inline uint32_t spot_hash(const request_view& r) {
    size_t fields = sizeof(int32_t) * static_cast<size_t>(r.page_cnt);
    uint64_t h64 =
        hash_run(r.page_num, fields, hash_run<read_past>(r.page_text, r.page_len, r.page_type));
    return static_cast<uint32_t>(hash_run<read_past>(r.encap, r.encap_len, h64));
}

// Not 0 where two runs of n bytes (at most 16), each with 16 bytes after it that may be read,
// differ.
inline uint64_t bytes_differ_read_past(const void* x, const void* y, size_t n) {
    const char* u = static_cast<const char*>(x);
    const char* v = static_cast<const char*>(y);
    uint64_t d0 = load_first_low(u) ^ load_first_low(v);
    uint64_t d1 = load_first_low(u + 8) ^ load_first_low(v + 8);
    return (d0 & first_bytes.m[n][0]) | (d1 & first_bytes.m[n][1]);
}

// Two runs of n bytes the same, each with 16 bytes after it that may be read: sixteen bytes a
// step, so that a run of up to sixteen takes no branch on its length.
inline bool same_read_past(const char* x, const char* y, size_t n) {
    for (; n > 16; x += 16, y += 16, n -= 16)
        if (bytes_differ_read_past(x, y, 16)) return false;
    return !bytes_differ_read_past(x, y, n);
}

// hash_ahead, declared above, is inline: the scanner calls it for each line it cuts, with cut
// set: the texts lie in the input block, the levels given are those before the first without
// a key, and the page and encapsulator hold at most 15 bytes.
template <bool cut>
inline void hash_ahead(request_ahead& a, const request_ahead* before) {
    if (!in.hash_key_set) choose_hash_key();
    const request_view& r = a.r;
    for (int l = 0; l < LEVELS; l++) a.level_h[l] = 0;
    for (int l = 0; l < LEVELS; l++) {
        if (cut && !r.key_len[l]) break;
        if (!r.key_len[l] && !r.actual_len[l]) continue;
        a.level_h[l] = level_hash<cut>(r.key[l], r.key_len[l], r.actual[l], r.actual_len[l]);
        in.level_table.fetch(a.level_h[l]);
    }
    // most requests have the page of the one before, found without a search
    const request_view* b = before ? &before->r : nullptr;
    if (cut)
        a.spot_hashed = !b || ((b->page_len ^ r.page_len) | (b->encap_len ^ r.encap_len)) ||
                        !(r.encap_len > 16
                              ? same_bytes(b->page_text, r.page_text, r.page_len) &&
                                    same_bytes(b->encap, r.encap, r.encap_len)
                              : !(bytes_differ_read_past(b->page_text, r.page_text, r.page_len) |
                                  bytes_differ_read_past(b->encap, r.encap, r.encap_len)));
    else
        a.spot_hashed = !b || b->page_len != r.page_len || b->encap_len != r.encap_len ||
                        !same_bytes(b->page_text, r.page_text, r.page_len) ||
                        !same_bytes(b->encap, r.encap, r.encap_len);
    a.spot_h = 0;
    if (a.spot_hashed) {
        a.spot_h = spot_hash<cut>(r);
        in.spot_table.fetch(a.spot_h);
    }
}
inline void hash_ahead(request_ahead& a, const request_ahead* before) {
    hash_ahead<false>(a, before);
}
