// The checks of --check: what a reader of the finished index would find amiss in it, from the
// items as the writer formed them, warned of once the index is complete.
#include <algorithm>
#include <cstring>

#include <string>
#include <unordered_map>
#include <vector>

#include "base/base.h"
#include "base/chars.h"
#include "input/input.h"
#include "input/input_internal.h"
#include "output_internal.h"
#include "sort/sort.h"
#include "style/style.h"

// The text an item shows, from its level's texts: its display text, or else its key.
static const char* shown_text(uint32_t number) {
    const level_text& t = in.level_texts[number];
    const char* a = t.actual();
    return a[0] != '\0' ? a : t.key();
}

// The text an item's sibling is compared with: markup taken out, runs of blanks made one
// blank, and letters folded to lower case, or under a locale the sort key at secondary
// strength, which folds case by the locale's rules and keeps accents.
static void compared_text(const char* text, std::string& plain, std::string& out) {
    const char* p = text;
    while (*p && !markup_start(static_cast<unsigned char>(*p))) p++;
    if (*p) {
        strip_markup_text(text, plain);
    } else {
        plain.assign(text);
    }
    size_t n = 0;
    for (size_t i = 0; i < plain.size(); i++) {
        unsigned char c = static_cast<unsigned char>(plain[i]);
        if (is_blank(c)) {
            if (n > 0 && plain[n - 1] == ' ') continue;
            c = ' ';
        }
        plain[n++] = static_cast<char>(bs.locale_sort ? c : fold(c));
    }
    plain.resize(n);
    if (bs.locale_sort)
        collate_key_secondary(plain.c_str(), out);
    else
        out.swap(plain);
}

// The bytes go into a word eight at a time, and each full word into the hash, so that the
// hash's multiplication is not waited on at every byte; the first byte is the word's highest.
struct word_hash {
    uint64_t h = 0x9e3779b97f4a7c15u, word = 0;
    int bytes = 0;
    void add(unsigned char c) {
        word = word << 8 | c;
        if (++bytes == 8) flush();
    }
    void flush() {
        h = (h ^ word) * 0xff51afd7ed558ccdu;
        h ^= h >> 32;
        word = 0;
        bytes = 0;
    }
    uint64_t end() {
        flush();
        return h;
    }
};

uint64_t compared_hash_general(const char* text) {
    check_state& c = ws.check;
    compared_text(text, c.plain, c.compared);
    word_hash w;
    for (char b : c.compared) w.add(static_cast<unsigned char>(b));
    return w.end();
}

// What the hash takes of each byte of a text without markup: its letter folded to lower
// case, a blank as ' ', and 0 for the bytes that begin markup, which stop the shortcut.
struct byte_classes {
    unsigned char to[256];
    byte_classes() {
        for (int c = 0; c < 256; c++) {
            unsigned char b = static_cast<unsigned char>(c);
            to[c] = markup_start(b) ? 0 : b == '\t' ? ' ' : fold(b);
        }
    }
};
static const byte_classes hashed_bytes;

// Eight bytes of a text at once, the first the lowest: 0x80 in each byte equal to c.
static inline uint64_t bytes_equal(uint64_t v, unsigned char c) {
    const uint64_t low7 = 0x7f7f7f7f7f7f7f7fu;
    uint64_t t = v ^ (c * 0x0101010101010101u);
    return ~(((t & low7) + low7) | t | low7);
}

// The shortcut: without a locale, a text without markup is hashed as it is read, and eight
// bytes that hold no tab, no two blanks in a row (nor a first blank after one) and no markup
// go in as one word, their capitals folded at once, whenever the hash stands at a word's start;
// so do the last bytes, fewer than eight.
// Anything else takes the bytes one at a time; a text with markup is left to the general hash
// (false). The general path has the general hash alone.
static bool plain_hash(const char* text, size_t len, uint64_t& hash) {
    word_hash w;
    bool blank = false;  // the byte before was a blank
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + len;
    const uint64_t high = 0x8080808080808080u;
    while (p != end) {
        if (w.bytes == 0) {
            // the last bytes, fewer than eight, as the low bytes of a word: the word that ends
            // the text, or the bytes copied into one
            int k = end - p >= 8 ? 8 : static_cast<int>(end - p);
            uint64_t v;
            if (k == 8) {
                v = load_first_low(p);
            } else if (end - reinterpret_cast<const unsigned char*>(text) >= 8) {
                v = load_first_low(end - 8) >> (8 * (8 - k));
            } else {
                unsigned char last[8] = {};
                memcpy(last, p, static_cast<size_t>(k));
                v = load_first_low(last);
            }
            uint64_t blanks = bytes_equal(v, ' ');
            // the bytes markup begins with (markup_start's), tabs, and a blank after a blank
            uint64_t odd = bytes_equal(v, '\t') | bytes_equal(v, '\\') | bytes_equal(v, '{') |
                           bytes_equal(v, '}') | bytes_equal(v, '$') | bytes_equal(v, '~') |
                           (blanks & (blanks << 8)) | (blank ? blanks & 0x80 : 0);
            if (odd == 0) {
                // ASCII capitals, A to Z, get 0x20
                uint64_t h7 = v & ~high;
                uint64_t upper = (h7 + 0x3f3f3f3f3f3f3f3fu) & ~(h7 + 0x2525252525252525u) & ~v & high;
                v |= upper >> 2;
                if (k < 8) {
                    w.word = __builtin_bswap64(v) >> (8 * (8 - k));
                    w.bytes = k;
                    break;
                }
                w.word = __builtin_bswap64(v);
                w.flush();
                blank = (blanks >> 63) != 0;
                p += 8;
                continue;
            }
        }
        unsigned char c = hashed_bytes.to[*p];
        if (c == 0) return false;
        p++;
        if (c == ' ') {
            if (blank) continue;
            blank = true;
        } else {
            blank = false;
        }
        w.add(c);
    }
    hash = w.end();
    return true;
}

// The shortcut for a text with the common kinds of markup, without a locale: math shifts,
// braces with no control word just inside, ties, and control words that stand for no letter
// or accent, taken out as stripping markup takes them out, into a buffer of its own, then
// folded and hashed as the compared text is. False, for the general hash, at any other markup:
// a control symbol, an accent, a letter's control word, a declaration inside a group.
static bool stripped_hash(const char* text, size_t len, uint64_t& hash) {
    char plain[2048];
    if (len > sizeof plain) return false;
    auto letter = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
    size_t n = 0;
    const char* p = text;
    const char* end = text + len;
    while (p < end) {
        char c = *p++;
        switch (c) {
        case '\\': {
            if (p == end || !letter(*p)) return false;
            const char* name = p;
            while (p < end && letter(*p)) p++;
            size_t name_len = static_cast<size_t>(p - name);
            // the accents' control words have one letter
            if (name_len == 1 || letter_of(std::string_view(name, name_len))) return false;
            while (p < end && (*p == ' ' || *p == '\t' || *p == '\n')) p++;
            // a group after the word stands for it, and an empty group only ends it
            if (p < end && *p == '{') {
                if (end - p < 2 || p[1] != '}') break;
                p += 2;
            }
            memcpy(plain + n, name, name_len);
            n += name_len;
            break;
        }
        case '{':
            if (end - p >= 2 && p[0] == '\\' && letter(p[1])) return false;
            break;
        case '}':
        case '$':
            break;
        case '~':
            plain[n++] = ' ';
            break;
        default:
            plain[n++] = c;
        }
    }
    word_hash w;
    bool blank = false;  // the byte before was a blank
    for (size_t i = 0; i < n; i++) {
        unsigned char c = static_cast<unsigned char>(plain[i]);
        if (is_blank(c)) {
            if (blank) continue;
            blank = true;
            c = ' ';
        } else {
            blank = false;
        }
        w.add(fold(c));
    }
    hash = w.end();
    return true;
}

uint64_t compared_hash(const char* text) {
    uint64_t h;
    size_t len = strlen(text);
    if (bs.locale_sort || bs.path == PATH_GENERAL ||
        !(plain_hash(text, len, h) || stripped_hash(text, len, h)))
        return compared_hash_general(text);
    return h;
}

// The hash of an item's shown text, the text of its level. A text that only the general hash
// takes (one with markup, or any under a locale) is hashed once for each level on the
// shortcut, and kept: a sub-item's text recurs under many headings.
static uint64_t level_hash(uint32_t number, const char* text) {
    uint64_t h;
    if (bs.path == PATH_GENERAL) return compared_hash_general(text);
    // a key's length is known
    const level_text& t = in.level_texts[number];
    size_t len = text == t.key() ? t.key_len : strlen(text);
    if (!bs.locale_sort && (plain_hash(text, len, h) || stripped_hash(text, len, h))) return h;
    std::vector<uint64_t>& kept = ws.check.level_hashes;
    if (number >= kept.size()) kept.resize(in.level_texts.size(), 0);
    // a text whose hash is 0 is hashed again each time
    if (kept[number] == 0) kept[number] = compared_hash_general(text);
    return kept[number];
}

// The deepest level of an entry's item, as the writer opens its levels.
static int item_level(const index_entry* e) {
    int l = 0;
    while (l < 2 && opened_level(e, l + 1)) l++;
    return l;
}

static uint32_t new_item(const index_entry* e, int level) {
    check_state& c = ws.check;
    checked_item it = {};
    it.first = e;
    it.line = static_cast<uint64_t>(ws.level_line[level]);
    uint32_t number = e->level(level);
    it.text = shown_text(number);
    it.parent = level > 0 ? c.open[level - 1] : NO_ITEM;
    c.hashes.push_back(level_hash(number, it.text) ^
                       (uint64_t(it.parent) * 0x9e3779b97f4a7c15u));
    if (it.parent != NO_ITEM && c.items[it.parent].sub_items < 2) c.items[it.parent].sub_items++;
    uint32_t n = static_cast<uint32_t>(c.items.size());
    c.items.push_back(it);
    c.open[level] = n;
    c.open_number[level] = number;
    for (int l = level + 1; l < 3; l++) c.open[l] = NO_ITEM;
    return n;
}

void check_add_item(const index_entry* e, const std::vector<page_step>* steps) {
    check_state& c = ws.check;
    int level = item_level(e);
    // The parents the item shares with the items before it are open; the others begin with
    // it, on the lines the writer gave them.
    bool shared = true;
    for (int l = 0; l < level; l++) {
        uint32_t p = c.open[l];
        shared = shared && p != NO_ITEM && c.open_number[l] == e->level(l);
        if (!shared) new_item(e, l);
    }
    uint32_t own = new_item(e, level);
    checked_item& it = c.items[own];
    if (!steps) {
        it.page_groups = static_cast<uint32_t>(std::min<size_t>(ws.groups_put, UINT32_MAX));
        ws.groups_put = 0;
        return;
    }
    for (const page_step& s : *steps) {
        if (s.what == STEP_PAGES) it.page_groups++;
        if (s.what != STEP_XREF) continue;
        it.refers = true;
        // named as crossref_encaps lists it, inside a format or not
        xref_parts x = xref_parse(s.encap);
        if (x.rank >= 0 && ws.crossref_names[x.rank] == "see") it.see = true;
        if (x.target_brace) {
            c.targets.push_back(xref_target(x));
            c.target_items.push_back(own);
        }
    }
}

namespace {

// The item as a message names it: its levels' texts joined by ", ".
std::string item_name(const grow_vector<checked_item>& items, uint32_t i) {
    const checked_item& it = items[i];
    std::string name = it.parent != NO_ITEM ? item_name(items, it.parent) + ", " : std::string();
    return name + it.text;
}

// The warnings of the shortcut are formatted one after another into ws.check.messages and
// reported together, as many as fill a block, where none goes to the standard error stream
// (whose lines would have to come between the transcript's); else each as it is formatted.
constexpr size_t MESSAGES_FULL = 1 << 16;

inline void put_text(const char* s, size_t n) {
    check_state& c = ws.check;
    if (c.message_len + n > c.messages.size())
        c.messages.resize(std::max(2 * c.messages.size(), c.message_len + n + MESSAGES_FULL));
    memcpy(c.messages.data() + c.message_len, s, n);
    c.message_len += n;
}
inline void put_text(const char* s) { put_text(s, strlen(s)); }

// A number of a warning, a line or a count, its digits straight into the block.
void put_number(long long v) {
    char digits[24];
    put_text(digits, put_decimal(digits, v));
}

// The item's name: its levels' texts joined by ", ", as item_name makes it.
void put_name(const grow_vector<checked_item>& items, uint32_t i) {
    uint32_t chain[3];
    int k = 0;
    for (uint32_t j = i; j != NO_ITEM && k < 3; j = items[j].parent) chain[k++] = j;
    while (k-- > 0) {
        put_text(items[chain[k]].text);
        if (k > 0) put_text(", ", 2);
    }
}

void report_messages() {
    check_state& c = ws.check;
    report_texts(c.messages.data(), c.message_len, c.message_count);
    c.message_len = 0;
    c.message_count = 0;
}

// A warning of item it, the message fmt naming item a (%s), then item b (a second %s) or the
// number (%d). The shortcut formats it in one pass, the head as ind_warning_at puts it and the
// names written straight in; the general path names the items as texts and formats them there.
void item_warning(const grow_vector<checked_item>& items, const checked_item& it, const char* fmt,
                  uint32_t a, uint32_t b, int number) {
    const index_entry* e = it.first;
    if (bs.path == PATH_GENERAL) {
        std::string first = item_name(items, a);
        if (b != NO_ITEM)
            ind_warning_at(e, static_cast<long long>(it.line), fmt, first.c_str(),
                           item_name(items, b).c_str());
        else
            ind_warning_at(e, static_cast<long long>(it.line), fmt, first.c_str(), number);
        return;
    }
    check_state& c = ws.check;
    size_t from = c.message_len;
    const char* fn = e->fn();
    if (fn != c.head_fn) {
        c.head_fn = fn;
        c.head_input = std::string("## Warning (input = ") + fn + ", line = ";
        c.head_output = "; output = " + bs.ind_fn + ", line = ";
    }
    put_text(c.head_input.data(), c.head_input.size());
    put_number(e->lc());
    put_text(c.head_output.data(), c.head_output.size());
    put_number(static_cast<long long>(it.line));
    put_text("):\n   -- ");
    size_t head_len = c.message_len - from;
    bool named = false;
    for (const char* p = fmt; *p;) {
        const char* q = strchr(p, '%');
        if (!q) {
            put_text(p);
            break;
        }
        put_text(p, static_cast<size_t>(q - p));
        if (q[1] == 'd') {
            put_number(number);
        } else {
            put_name(items, named ? b : a);
            named = true;
        }
        p = q + 2;
    }
    ws.ind_wc++;
    c.message_count++;
    if (bs.file_line_error || bs.ilg_fp == stderr) {
        report_text("warning", e->fn(), e->lc(), c.messages.data(), c.message_len, head_len);
        c.message_len = 0;
        c.message_count = 0;
    } else if (c.message_len >= MESSAGES_FULL) {
        report_messages();
    }
}

// An item of one hash with its text as compared.
struct compared_item {
    uint32_t item;
    uint32_t parent;
    std::string plain, text;
};

// An item whose text reads as an earlier sibling's, and the first of those siblings.
struct twin_pair {
    uint32_t item, first;
};

// Each item of texts whose parent and compared text are an earlier one's is paired with the
// first of those. They are put in order of parent, text and place, so that texts that only
// share a hash cost a sort, never a comparison of each with every other.
void pair_twins(std::vector<compared_item>& texts, std::vector<twin_pair>& twins) {
    std::sort(texts.begin(), texts.end(), [](const compared_item& a, const compared_item& b) {
        if (a.parent != b.parent) return a.parent < b.parent;
        int c = a.text.compare(b.text);
        return c != 0 ? c < 0 : a.item < b.item;
    });
    uint32_t first = texts[0].item;
    for (size_t k = 1; k < texts.size(); k++) {
        const compared_item& a = texts[k - 1];
        const compared_item& b = texts[k];
        if (a.parent == b.parent && a.text == b.text)
            twins.push_back({b.item, first});
        else
            first = b.item;
    }
}

// One stable pass of counting and spreading the n words of from by the 11 bits of each word
// from shift up: its 2048 places stay in the cache, so the spread costs about what a copy
// costs.
void spread(const uint64_t* from, uint64_t* to, uint32_t n, int shift) {
    std::vector<uint32_t> place(2049, 0);
    for (uint32_t i = 0; i < n; i++) place[((from[i] >> shift) & 2047) + 1]++;
    for (size_t b = 1; b < place.size(); b++) place[b] += place[b - 1];
    for (uint32_t i = 0; i < n; i++) to[place[(from[i] >> shift) & 2047]++] = from[i];
}

// Each item that has an earlier sibling whose text compares equal to its own, with the first
// of them, in index order. The items' hashes are used up.
std::vector<twin_pair> find_twins(const grow_vector<checked_item>& items) {
    const uint32_t n = static_cast<uint32_t>(items.size());
    std::vector<twin_pair> twins;
    // Each item as the high half of its hash and its number in one word, in the hash's place,
    // put in order of the top 22 bits of the hash by two passes: the items of one hash, in
    // index order, then lie together, among few others. The second list takes room the run's
    // earlier tables gave back where there is any, whose pages need no faulting in, and is
    // written before it is read.
    uint64_t* words = ws.check.hashes.data();
    for (uint32_t i = 0; i < n; i++) words[i] = (words[i] & 0xffffffff00000000u) | i;
    uint64_t* other = static_cast<uint64_t*>(big_alloc(size_t(n) * sizeof(uint64_t)));
    spread(words, other, n, 42);
    spread(other, words, n, 53);
    big_free(other);
    std::vector<compared_item> run_texts;
    for (uint32_t from = 0; from < n;) {
        uint32_t to = from + 1;
        while (to < n && (words[to] >> 42) == (words[from] >> 42)) to++;
        // most groups hold no two items of one hash, which a look at each pair tells
        bool shared = false;
        for (uint32_t k = from + 1; k < to && !shared; k++)
            for (uint32_t j = from; j < k && !shared; j++)
                shared = (words[j] >> 32) == (words[k] >> 32);
        if (shared) {
            // the items of one half hash together, in index order; their texts tell the rest
            std::sort(words + from, words + to);
            for (uint32_t run = from; run < to;) {
                uint32_t end = run + 1;
                while (end < to && (words[end] >> 32) == (words[run] >> 32)) end++;
                if (end - run > 1) {
                    run_texts.resize(end - run);
                    for (uint32_t k = run; k < end; k++) {
                        compared_item& c = run_texts[k - run];
                        c.item = static_cast<uint32_t>(words[k]);
                        c.parent = items[c.item].parent;
                        compared_text(items[c.item].text, c.plain, c.text);
                    }
                    pair_twins(run_texts, twins);
                }
                run = end;
            }
        }
        from = to;
    }
    std::sort(twins.begin(), twins.end(),
              [](const twin_pair& a, const twin_pair& b) { return a.item < b.item; });
    return twins;
}

// An item that sends the reader on and nowhere else: no pages, no sub-items, only
// cross-references.
bool only_refers(const checked_item& it) {
    return it.page_groups == 0 && it.sub_items == 0 && it.refers;
}

}  // namespace

void check_items() {
    const grow_vector<checked_item>& items = ws.check.items;
    const std::vector<std::string>& targets = ws.check.targets;
    const uint32_t n = static_cast<uint32_t>(items.size());
    auto name = [&](uint32_t i) { return item_name(items, i); };
    // each item's targets, from targets_from[i] up to targets_from[i + 1]
    std::vector<uint32_t> targets_from(targets.empty() ? 0 : n + 1, 0);
    if (!targets.empty()) {
        for (uint32_t item : ws.check.target_items) targets_from[item + 1]++;
        for (uint32_t i = 0; i < n; i++) targets_from[i + 1] += targets_from[i];
    }
    auto targets_end = [&](uint32_t i) { return targets_from[i + 1]; };

    // Near-duplicates: each item whose text reads as an earlier sibling's is paired with the
    // first of them.
    std::vector<twin_pair> twins = find_twins(items);
    size_t next_twin = 0;

    // The targets' items, looked up as the target check finds them: by the levels' texts
    // joined by the level character or by ", ", under --strip-markup in any spelling of the
    // item's word; the first item of a name wins.
    std::vector<uint32_t> target_item(targets.size(), NO_ITEM);
    if (!targets.empty()) {
        auto as_named = [](std::string name) {
            as_target_name(name);
            return name;
        };
        std::unordered_map<std::string, uint32_t> named;
        std::vector<std::string> by_level(n);
        for (uint32_t i = 0; i < n; i++) {
            const checked_item& it = items[i];
            const char* text = it.text;
            if (it.parent == NO_ITEM) {
                by_level[i] = text;
            } else {
                by_level[i] = by_level[it.parent] + static_cast<char>(sp.idx_level) + text;
                named.emplace(as_named(name(i)), i);
            }
            named.emplace(as_named(by_level[i]), i);
        }
        for (size_t t = 0; t < targets.size(); t++) {
            auto got = named.find(as_named(targets[t]));
            if (got != named.end()) target_item[t] = got->second;
        }
    }

    // Circles: the strongly connected parts of two items or more among the items that only
    // refer, by their cross-references to each other (Tarjan's, without recursion).
    std::vector<uint32_t> circle(targets.empty() ? 0 : n, NO_ITEM);  // the circle's first item
    if (!targets.empty()) {
        std::vector<uint32_t> index(n, NO_ITEM), low(n, 0), stack, path;
        std::vector<uint32_t> next_target(n, 0);
        std::vector<bool> on_stack(n, false);
        uint32_t counter = 0;
        auto edge_to = [&](uint32_t t) -> uint32_t {
            uint32_t to = target_item[t];
            return to != NO_ITEM && only_refers(items[to]) ? to : NO_ITEM;
        };
        for (uint32_t root = 0; root < n; root++) {
            if (!only_refers(items[root]) || index[root] != NO_ITEM) continue;
            path.push_back(root);
            index[root] = low[root] = counter++;
            next_target[root] = targets_from[root];
            stack.push_back(root);
            on_stack[root] = true;
            while (!path.empty()) {
                uint32_t v = path.back();
                if (next_target[v] < targets_end(v)) {
                    uint32_t w = edge_to(next_target[v]++);
                    if (w == NO_ITEM) continue;
                    if (index[w] == NO_ITEM) {
                        index[w] = low[w] = counter++;
                        next_target[w] = targets_from[w];
                        stack.push_back(w);
                        on_stack[w] = true;
                        path.push_back(w);
                    } else if (on_stack[w]) {
                        low[v] = std::min(low[v], index[w]);
                    }
                    continue;
                }
                path.pop_back();
                if (!path.empty()) low[path.back()] = std::min(low[path.back()], low[v]);
                if (low[v] != index[v]) continue;
                size_t from = stack.size();
                while (stack[from - 1] != v) from--;
                from--;
                if (stack.size() - from >= 2) {
                    uint32_t first = *std::min_element(stack.begin() + from, stack.end());
                    for (size_t k = from; k < stack.size(); k++) circle[stack[k]] = first;
                }
                for (size_t k = from; k < stack.size(); k++) on_stack[stack[k]] = false;
                stack.resize(from);
            }
        }
    }

    // the item an item was last named the target of, so that each is named once
    std::vector<uint32_t> named_from(targets.empty() ? 0 : n, NO_ITEM);
    for (uint32_t i = 0; i < n; i++) {
        // A warning reads the item's text and its entry, which lie anywhere in memory: both
        // are fetched far enough ahead that the warning does not wait on them.
        if (i + 32 < n) {
            __builtin_prefetch(items[i + 32].text);
            __builtin_prefetch(items[i + 32].first);
        }
        const checked_item& it = items[i];
        if (next_twin < twins.size() && twins[next_twin].item == i)
            item_warning(items, it, "Items %s and %s differ only in case, blanks or markup.\n",
                         twins[next_twin++].first, i, 0);
        if (it.see && it.page_groups > 0)
            item_warning(items, it,
                         "Item %s has pages and a see cross-reference; see also is meant.\n", i,
                         NO_ITEM, 0);
        bool any_targets = !targets.empty();
        if (any_targets && circle[i] == NO_ITEM) {
            for (uint32_t t = targets_from[i]; t < targets_end(i); t++) {
                uint32_t to = target_item[t];
                if (to == NO_ITEM || !only_refers(items[to]) || named_from[to] == i) continue;
                named_from[to] = i;
                item_warning(items, it, "Cross-reference from %s to %s, which only refers on.\n",
                             i, to, 0);
            }
        } else if (any_targets && circle[i] == i) {
            uint32_t second = i + 1;
            while (circle[second] != i) second++;
            item_warning(items, it, "Cross-references of %s and %s refer to each other.\n", i,
                         second, 0);
        }
        if (sp.check_max_pages > 0 && it.sub_items == 0 &&
            it.page_groups > static_cast<uint32_t>(sp.check_max_pages))
            item_warning(items, it, "Item %s has %d page groups and no sub-items.\n", i, NO_ITEM,
                         static_cast<int>(std::min<uint32_t>(it.page_groups, INT32_MAX)));
        if (it.page_groups == 0 && it.sub_items == 1)
            item_warning(items, it, "Item %s has a single sub-item.\n", i, NO_ITEM, 0);
    }
    report_messages();
}
