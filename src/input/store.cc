// The entry store: the entry record, the stores of the distinct levels and pages that records
// refer to, the entry list and the entry table built from it.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/base.h"
#include "base/platform.h"
#include "base/unicode.h"
#include "store.h"
#include "style/style.h"


static_assert(sizeof(index_entry) == 20, "index_entry grew");
// The lengths of a level's key and of a page text fit 16 bits: a key is cut from key_arg, and
// the German substitution keeps its length, so it holds at most ARG_MAX - 1 bytes; a page text
// at most PAGE_ARG_MAX - 1.
static_assert(ARG_MAX - 1 <= UINT16_MAX && PAGE_ARG_MAX - 1 <= UINT16_MAX,
              "text lengths outgrow 16 bits");

void entry_draft::clear() {
    for (int l = 0; l < LEVELS; l++) {
        key[l].clear();
        actual[l].clear();
    }
    encap.clear();
    page_text[0] = '\0';
    page_cnt = 0;
    page_type = PAGE_UNSET;
}

void index_entry::set_lc(long long lc) {
    // past 52 bits the line number stays the largest that fits
    uint64_t v = lc < 0 ? 0 : static_cast<uint64_t>(lc);
    if (v >> 52) v = (uint64_t(1) << 52) - 1;
    line_low = static_cast<uint32_t>(v);
    line_high = static_cast<uint32_t>(v >> 32);
}

// The texts of the stores come from large blocks that are never freed before the run ends:
// one allocation per block rather than per text, and no bookkeeping per allocation. Sixteen
// bytes past the last text of a block can be read, as past the input block's end.
constexpr size_t BLOCK = 1 << 20;
constexpr size_t BLOCK_SLACK = 16;

void* arena_alloc(size_t size, size_t align) {
    size_t pad = (align - reinterpret_cast<uintptr_t>(in.block_next) % align) % align;
    if (!in.block_next || pad + size > in.block_left) {
        size_t want = size + align + BLOCK_SLACK > BLOCK ? size + align + BLOCK_SLACK : BLOCK;
        char* b = static_cast<char*>(big_alloc(want));
        in.blocks.emplace_back(b);
        in.block_next = b;
        in.block_left = want - BLOCK_SLACK;
        pad = (align - reinterpret_cast<uintptr_t>(in.block_next) % align) % align;
    }
    char* p = in.block_next + pad;
    in.block_next = p + size;
    in.block_left -= pad + size;
    return p;
}


uint64_t hash_bytes(const void* p, size_t n, uint64_t h) { return hash_run(p, n, h); }

void choose_hash_key() {
    uint64_t k[2];
    if (!sys_random(k, sizeof k)) {
        // without the system's randomness the clock still keeps a file from aiming at the key
        uint64_t t = static_cast<uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count());
        k[0] = t * 0x9e3779b97f4a7c15ULL;
        k[1] = (t ^ reinterpret_cast<uintptr_t>(&k)) * 0xbf58476d1ce4e5b9ULL;
    }
    // odd multipliers: a product with them loses no bit
    in.hash_key[0] = k[0] | 1;
    in.hash_key[1] = k[1] | 1;
    in.hash_key_set = true;
}

namespace {

// A number fits 32 bits with one value to spare for the free slot.
constexpr size_t NUMBERS_MAX = 0xfffffffe;

// Room for a level's texts in the stores' blocks, and its place there: the block's number and
// the offset, which is below 1 MiB (a block made for a larger text holds it first).
char* level_room(size_t size, uint64_t& where) {
    char* p = static_cast<char*>(arena_alloc(size, 1));
    size_t offset = static_cast<size_t>(p - in.blocks.back().get());
    if (offset >> TEXT_OFFSET_BITS) {
        in.block_left = 0;
        p = static_cast<char*>(arena_alloc(size, 1));
        offset = static_cast<size_t>(p - in.blocks.back().get());
    }
    if ((in.blocks.size() - 1) >> (40 - TEXT_OFFSET_BITS)) out_of_core();
    where = uint64_t(in.blocks.size() - 1) << TEXT_OFFSET_BITS | offset;
    return p;
}

level_text stored_level(uint64_t where, size_t key_len, int key_cls, int actual_cls) {
    level_text t;
    t.where = where;
    t.key_len = static_cast<uint16_t>(key_len);
    t.key_cls = static_cast<unsigned>(key_cls);
    t.actual_cls = static_cast<unsigned>(actual_cls);
    return t;
}

// A level's record as the second word of its slot in the table of levels, and the record of
// number k, from the word where the slots hold one.
inline uint64_t record_word(const level_text& t) {
    uint64_t w;
    memcpy(&w, &t, sizeof w);
    return w;
}
inline level_text slot_level(uint32_t k, uint64_t word) {
    if (in.level_table.stride < 2) return in.level_texts[k];
    level_text t;
    memcpy(&t, &word, sizeof t);
    return t;
}

// A stored level's texts against the bytes of a request: the key's length first, so that a
// level which is not the one is told apart without reading its texts. With read_past, the
// request's texts lie in the input block. The stored display text is known by its NUL: its
// bytes are compared no further than the first that differs, and the blocks of the texts can
// be read sixteen bytes past any NUL in them.
template <bool read_past>
inline bool same_level(const level_text& t, const char* key, size_t key_len, const char* actual,
                       size_t actual_len) {
    if (t.key_len != key_len) return false;
    if ((actual_len == 0) != (t.actual_cls == TEXT_EMPTY)) return false;
    const char* k = t.key();
    const char* a = k + key_len + 1;
    if (read_past) {
        bool same_key = same_read_past(k, key, key_len);
        bool same_actual =
            actual_len == 0 || (same_read_past(a, actual, actual_len) && a[actual_len] == '\0');
        return same_key & same_actual;
    }
    return same_bytes(k, key, key_len) &&
           (actual_len == 0 || (strncmp(a, actual, actual_len) == 0 && a[actual_len] == '\0'));
}

uint32_t new_level(const char* key, size_t key_len, const char* actual, size_t actual_len,
                   uint32_t h, size_t i);

// The number of a level, found among those met before or stored as a new one.
template <bool read_past = false>
inline uint32_t level_number(const char* key, size_t key_len, const char* actual,
                             size_t actual_len, uint32_t h) {
    if (!key_len && !actual_len) return 0;
    size_t i = in.level_table.find(h, [&](uint32_t k, uint64_t word) {
        return same_level<read_past>(slot_level(k, word), key, key_len, actual, actual_len);
    });
    if (!in.level_table.taken(i)) return new_level(key, key_len, actual, actual_len, h, i);
    return in.level_table.number_at(i);
}

// A level not met before, whose slot would be slot i of the table.
__attribute__((noinline)) uint32_t new_level(const char* key, size_t key_len, const char* actual,
                                             size_t actual_len, uint32_t h, size_t i) {
    // Under a locale a text typed composed and the same text typed with combining accents are
    // one text, sorted and written in the composed form, the only form a level is kept in: a
    // level found as typed is composed already, and only the others are put into that form.
    // The limits of the key parser were those of the text as typed.
    if (bs.locale_sort && !(nfc_composed(key, key_len) && nfc_composed(actual, actual_len))) {
        std::string nfc_key(key, key_len), nfc_actual(actual, actual_len);
        nfc_text(nfc_key);
        nfc_text(nfc_actual);
        if (nfc_key.compare(0, std::string::npos, key, key_len) != 0 ||
            nfc_actual.compare(0, std::string::npos, actual, actual_len) != 0)
            return level_number(nfc_key.data(), nfc_key.size(), nfc_actual.data(),
                                nfc_actual.size(),
                                level_hash(nfc_key.data(), nfc_key.size(), nfc_actual.data(),
                                           nfc_actual.size()));
    }
    if (in.level_texts.size() >= NUMBERS_MAX) out_of_core();

    // an empty display text is the key's NUL
    uint64_t where;
    char* text = level_room(key_len + 1 + (actual_len ? actual_len + 1 : 0), where);
    memcpy(text, key, key_len);
    text[key_len] = '\0';
    if (actual_len) {
        memcpy(text + key_len + 1, actual, actual_len);
        text[key_len + 1 + actual_len] = '\0';
    }
    level_text t = stored_level(where, key_len, text_class(text),
                                actual_len ? text_class(text + key_len + 1) : TEXT_EMPTY);
    uint32_t number = static_cast<uint32_t>(in.level_texts.size());
    in.level_texts.push_back(t);
    // while the table's slots take no more room than the sort's items will, each holds a
    // copy of its level's record, so that a search does not wait on the records
    in.level_table.wide_most = (size_t(1) << 20) + in.list_len * 16;
    in.level_table.put(i, h, number, record_word(t));
    return number;
}



template <bool read_past>
inline bool same_spot(uint32_t k, const request_view& r) {
    const page_spot& s = in.page_spots[k];
    if (s.cnt != r.page_cnt || s.kind != r.page_type || s.text_len != r.page_len ||
        s.encap_len != r.encap_len)
        return false;
    if (!same_bytes(s.num, r.page_num, sizeof(int32_t) * static_cast<size_t>(r.page_cnt)))
        return false;
    if (read_past) {
        bool same_text = same_read_past(s.text(), r.page_text, r.page_len);
        bool same_encap = r.encap_len == 0 || same_read_past(s.encap(), r.encap, r.encap_len);
        return same_text & same_encap;
    }
    return same_bytes(s.text(), r.page_text, r.page_len) &&
           same_bytes(s.encap(), r.encap, r.encap_len);
}

// A page not the last one met of its kind (without or with an encapsulator), of hash h, found
// in the table or stored as new.
template <bool read_past>
__attribute__((noinline)) uint32_t find_spot(const request_view& r, uint32_t h) {
    uint32_t& last = in.last_spot[r.encap_len != 0];
    size_t i =
        in.spot_table.find(h, [&](uint32_t k, uint64_t) { return same_spot<read_past>(k, r); });
    if (in.spot_table.taken(i)) return last = in.spot_table.number_at(i);
    if (in.page_spots.size() >= NUMBERS_MAX) out_of_core();

    size_t fields = sizeof(int32_t) * static_cast<size_t>(r.page_cnt);
    char* data = static_cast<char*>(
        arena_alloc(fields + r.page_len + r.encap_len + 2, alignof(int32_t)));
    memcpy(data, r.page_num, fields);
    memcpy(data + fields, r.page_text, r.page_len);
    data[fields + r.page_len] = '\0';
    memcpy(data + fields + r.page_len + 1, r.encap, r.encap_len);
    data[fields + r.page_len + 1 + r.encap_len] = '\0';
    page_spot s{reinterpret_cast<const int32_t*>(data), r.page_cnt, r.page_type,
                static_cast<uint16_t>(r.page_len), static_cast<uint16_t>(r.encap_len)};
    uint32_t number = static_cast<uint32_t>(in.page_spots.size());
    in.page_spots.push_back(s);
    in.spot_table.put(i, h, number);
    return last = number;
}

// With read_past, the request's page lies in the input block.
template <bool read_past>
inline uint32_t spot_number(const request_view& r, uint32_t h) {
    uint32_t last = in.last_spot[r.encap_len != 0];
    if (last < in.page_spots.size() && same_spot<read_past>(last, r)) return last;
    return find_spot<read_past>(r, h);
}

uint32_t sub_hash(uint32_t l1, uint32_t l2) {
    uint64_t pair = uint64_t(l1) << 32 | l2;
    return static_cast<uint32_t>(hash_bytes(&pair, sizeof pair, 0));
}

__attribute__((noinline)) uint32_t find_sub(uint32_t l1, uint32_t l2, uint32_t h) {
    uint64_t pair = uint64_t(l1) << 32 | l2;
    size_t i = in.sub_table.find(h, [&](uint32_t, uint64_t word) { return word == pair; });
    if (in.sub_table.taken(i)) return in.sub_table.number_at(i);
    if (in.sub_pairs.size() >= NUMBERS_MAX) out_of_core();
    uint32_t number = static_cast<uint32_t>(in.sub_pairs.size());
    in.sub_pairs.push_back(sub_levels{{l1, l2}});
    in.sub_table.put(i, h, number, pair);
    return number;
}

inline uint32_t sub_number(uint32_t l1, uint32_t l2, uint32_t h) {
    if (in.sub_pairs.empty()) in.sub_pairs.push_back(sub_levels{{0, 0}});
    if (!l1 && !l2) return 0;
    return find_sub(l1, l2, h);
}

// The place of the current input's name in input_names, the name copied into the stores'
// blocks, to be kept for the whole run, when it is new. The name is compared with last_name,
// the latest, first: the requests of one input come together, a batch of them asks once, and
// only a new input searches the names.
uint16_t idx_fn_file() {
    if (!in.input_names.empty() && in.idx_fn == in.last_name) return in.last_file;
    size_t k = 0;
    while (k < in.input_names.size() && in.idx_fn != in.input_names[k]) k++;
    if (k == in.input_names.size()) {
        if (k >= size_t(1) << FILE_BITS) out_of_core();
        char* n = static_cast<char*>(arena_alloc(in.idx_fn.size() + 1, 1));
        memcpy(n, in.idx_fn.c_str(), in.idx_fn.size() + 1);
        in.input_names.push_back(n);
    }
    in.last_name = in.idx_fn;
    in.last_file = static_cast<uint16_t>(k);
    return in.last_file;
}

constexpr size_t ENTRIES_PER_BLOCK = size_t(1) << ENTRY_BLOCK_BITS;
}  // namespace

index_entry* append_entry(const entry_draft& d) {
    request_view r;
    for (int l = 0; l < LEVELS; l++) {
        r.key[l] = d.key[l].data();
        r.key_len[l] = d.key[l].size();
        r.actual[l] = d.actual[l].data();
        r.actual_len[l] = d.actual[l].size();
    }
    r.encap = d.encap.data();
    r.encap_len = d.encap.size();
    // the page as written ends at its first NUL, as the page parser read it
    r.page_text = d.page_text;
    r.page_len = strnlen(d.page_text, PAGE_ARG_MAX - 1);
    r.page_num = d.page_num;
    r.page_cnt = d.page_cnt;
    r.page_type = d.page_type;
    return append_request(r);
}


namespace {

inline void add_level_zero() {
    if (in.level_texts.empty()) {
        // level 0, the level not given
        uint64_t where;
        *level_room(1, where) = '\0';
        in.level_texts.push_back(stored_level(where, 0, TEXT_EMPTY, TEXT_EMPTY));
    }
}

// The steps of finding a request's levels, pair and page, each taking what the one before
// fetched: first the texts its level slots most likely name, where the slots hold the
// records, else those records, and the page its spot slot names; then the texts of those
// records.
inline void fetch_records(request_ahead& a) {
    for (int l = 0; l < LEVELS; l++) {
        a.level_n[l] = UINT32_MAX;
        if (!a.level_h[l]) continue;
        if (in.level_table.stride > 1) {
            if (uint64_t word = in.level_table.likely_word(a.level_h[l]))
                __builtin_prefetch(slot_level(0, word).key());
            continue;
        }
        uint32_t k = in.level_table.likely_number(a.level_h[l]);
        a.level_n[l] = k;
        if (k < in.level_texts.size()) __builtin_prefetch(&in.level_texts[k]);
    }
    if (a.spot_hashed) {
        uint32_t k = in.spot_table.likely_number(a.spot_h);
        if (k < in.page_spots.size()) __builtin_prefetch(&in.page_spots[k]);
    }
}

inline void fetch_texts(const request_ahead& a) {
    for (int l = 0; l < LEVELS; l++) {
        uint32_t k = a.level_n[l];
        if (k < in.level_texts.size()) __builtin_prefetch(in.level_texts[k].key());
    }
}

// The level that level n is filed as, at the first level (sub 0) or below it (1): its key
// rewritten by the filing rules, then by the German substitution, which waits for the rules
// under -g, with its text as it was for display. Each level is rewritten once at each.
__attribute__((noinline)) uint32_t filed_level(uint32_t n, int sub) {
    std::vector<uint32_t>& as = in.ruled_as[sub];
    if (n < as.size() && as[n] != UINT32_MAX) return as[n];
    const level_text t = in.level_texts[n];
    std::string key(t.key(), t.key_len), actual(t.actual()), filed;
    std::vector<std::string> limited;
    bool changed = rewrite_key(key, sub != 0, filed, limited);
    if (bs.german_sort && filed.find('"') != std::string::npos) {
        std::string replaced;
        german_subst(filed, replaced);
        changed = changed || !replaced.empty();
    }
    uint32_t to = n;
    if (changed && filed != key) {
        const std::string& shown = actual.empty() ? key : actual;
        to = level_number(filed.data(), filed.size(), shown.data(), shown.size(),
                          level_hash(filed.data(), filed.size(), shown.data(), shown.size()));
    }
    if (as.size() < in.level_texts.size()) as.resize(in.level_texts.size(), UINT32_MAX);
    as[n] = to;
    for (std::string& pattern : limited)
        in.rule_limits.push_back(rule_limit{to, sub != 0, std::move(pattern), key});
    return to;
}

// Then the numbers of its levels, each as the filing rules file it, and the slot of its pair.
// With read_past, its texts lie in the input block.
template <bool read_past>
inline void number_levels(request_ahead& a) {
    const request_view& r = a.r;
    for (int l = 0; l < LEVELS; l++)
        a.level_n[l] = level_number<read_past>(r.key[l], r.key_len[l], r.actual[l],
                                               r.actual_len[l], a.level_h[l]);
    if (rules_apply(true))
        for (int l = 0; l < 3; l++)
            if (a.level_n[l] && rules_apply(l > 0)) a.level_n[l] = filed_level(a.level_n[l], l > 0);
    a.sub_h = 0;
    if (a.level_n[1] || a.level_n[2]) {
        a.sub_h = sub_hash(a.level_n[1], a.level_n[2]);
        in.sub_table.fetch(a.sub_h);
    }
}

// The record of a request whose page is spot, appended to the list.
inline index_entry* append_ahead(const request_ahead& a, uint32_t spot, long long lc,
                                 uint16_t file) {
    if (in.list_len % ENTRIES_PER_BLOCK == 0) {
        void* b = big_alloc(ENTRIES_PER_BLOCK * sizeof(index_entry));
        in.entry_blocks.emplace_back(static_cast<index_entry*>(b));
    }
    index_entry* e = entry_at(in.list_len++);
    e->spot = spot;
    e->top = a.level_n[0];
    e->sub = sub_number(a.level_n[1], a.level_n[2], a.sub_h);
    e->set_lc(lc);
    e->file = file & ((1u << FILE_BITS) - 1);
    // a draft may come marked already (the writer's tests make such tables)
    e->duplicate = a.r.page_type == DUPLICATE;
    if (bs.split_indexes) in.entry_index.push_back(in.request_index);
    if (in.list_empty) {
        in.head = e;
        in.list_empty = 0;
    }
    return e;
}

}  // namespace

index_entry* append_request(const request_view& r) {
    request_ahead a;
    a.r = r;
    hash_ahead(a, nullptr);
    add_level_zero();
    number_levels<false>(a);
    return append_ahead(a, spot_number<false>(a.r, a.spot_h), in.idx_lc, idx_fn_file());
}

// The batch in four passes over its requests, each pass taking what the one before fetched,
// the requests in order in each, so the levels, pairs and pages are numbered as they are met.
void append_batch(request_ahead* a, int n) {
    add_level_zero();
    for (int i = 0; i < n; i++) fetch_records(a[i]);
    if (in.level_table.stride < 2)
        for (int i = 0; i < n; i++) fetch_texts(a[i]);
    for (int i = 0; i < n; i++) number_levels<true>(a[i]);
    uint16_t file = idx_fn_file();
    uint32_t spot = 0;
    for (int i = 0; i < n; i++) {
        // a page written as the one before is that one's spot, the last of its kind met
        if (a[i].spot_hashed) spot = spot_number<true>(a[i].r, a[i].spot_h);
        append_ahead(a[i], spot, in.idx_lc + 1 + i, file);
    }
}

void make_table(bool sort_follows) {
    if (!in.head) fatal("No valid index entries collected.\n");
    size_t n = bs.idx_gt > 0 ? size_t(bs.idx_gt) : 0;
    // the input is read: no text is looked up again
    in.level_table.clear();
    in.strip_table.clear();
    in.spot_table.clear();
    in.sub_table.clear();
    for (std::vector<uint32_t>& as : in.ruled_as) std::vector<uint32_t>().swap(as);
    big_free(in.idx_key);
    in.idx_key = nullptr;
    std::vector<uint32_t>().swap(in.table_members);
    // the sort of two entries or more makes its table from the list itself
    if (sort_follows && n >= 2) return;
    in.idx_key = static_cast<index_entry**>(big_alloc((n ? n : 1) * sizeof(index_entry*)));
    // slots past the entries listed (none, while the counts agree) stay empty
    for (size_t i = 0; i < n; i++) in.idx_key[i] = i < in.list_len ? entry_at(i) : nullptr;
}

long long make_index_table(uint32_t k) {
    in.level_table.clear();
    in.strip_table.clear();
    in.spot_table.clear();
    big_free(in.idx_key);
    in.idx_key = nullptr;
    in.table_members.clear();
    for (size_t i = 0; i < in.entry_index.size(); i++)
        if (in.entry_index[i] == k) in.table_members.push_back(static_cast<uint32_t>(i));
    size_t n = in.table_members.size();
    if (n == 0) return 0;
    in.idx_key = static_cast<index_entry**>(big_alloc(n * sizeof(index_entry*)));
    for (size_t i = 0; i < n; i++) in.idx_key[i] = entry_at(in.table_members[i]);
    return static_cast<long long>(n);
}
