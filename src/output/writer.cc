// The index writer: the walk over the sorted table with its level, group and range decisions,
// the writer's warnings and its summary line.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/base.h"
#include "base/chars.h"
#include "base/unicode.h"
#include "input/input.h"
#include "output_internal.h"
#include "style/style.h"

writer_state ws;

void reset_output() { ws = writer_state(); }

// Whether two letter keys begin one group without a locale: their first characters are the
// same, a single byte folded to lower case, a multi-byte UTF-8 character byte for byte.
static bool same_initial(const char* a, const char* b) {
    unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca < 0x80 && cb < 0x80) return fold(ca) == fold(cb);
    size_t n = utf8_char_len(a), m = utf8_char_len(b);
    if (n == 1 && m == 1)
        return fold(static_cast<unsigned char>(*a)) == fold(static_cast<unsigned char>(*b));
    return n == m && memcmp(a, b, n) == 0;
}

// Ends the page list of the item. When its entries are gathered, writes its steps in order,
// each warning after the progress of the entries before the one that gave it, as if the item
// were written entry by entry.
template <class W>
static __attribute__((noinline)) void write_gathered_item();

template <class W>
static void write_item() {
    if (W::forms_directly && ws.direct_pages) {
        end_item_pages();
        ws.item_size = 0;
        if (bs.check_index) check_add_item(ws.item_first, nullptr);
        return;
    }
    write_gathered_item<W>();
}

// Kept out of write_item, whose common path is then a short call.
template <class W>
static void write_gathered_item() {
    form_pages(ws.item_entries, ws.page_steps);
    if (bs.check_index) check_add_item(ws.item_first, &ws.page_steps);
    size_t last_put = ws.page_steps.size();
    for (size_t i = 0; i < ws.page_steps.size(); i++)
        if (ws.page_steps[i].what != STEP_WARNING) last_put = i;
    size_t counted = 0;
    for (size_t i = 0; i < ws.page_steps.size(); i++) {
        const page_step& s = ws.page_steps[i];
        if (s.what == STEP_WARNING) {
            count_entries(counted, s.entry_no);
            ind_warning(s.first, "%s", warning_text(s).c_str());
            continue;
        }
        W::step(s, i == last_put);
        if (s.what == STEP_XREF) {
            // a cross-reference without braces has no target to check
            xref_parts x = xref_parse(s.encap);
            if (x.target_brace) ws.xref_checks.push_back({xref_target(x), s.first, ws.item_line});
        }
    }
    count_entries(counted, ws.item_entries.size());
    ws.item_entries.clear();
    ws.item_size = 0;
}

// Each item's text at every level it has, as a cross-reference may name it: the display text
// of level 0, and below it the texts of the levels joined by the level character or by ", ".
static void item_names(const index_entry* e, int from, std::vector<std::string>& names) {
    names.clear();
    std::string by_level, by_comma;
    for (int l = 0; l <= 2 && (l == 0 || e->key(l)[0] != '\0'); l++) {
        const char* a = e->actual(l);
        const char* text = a[0] != '\0' ? a : e->key(l);
        if (l > 0) {
            by_level += static_cast<char>(sp.idx_level);
            by_comma += ", ";
        }
        by_level += text;
        by_comma += text;
        if (l < from) continue;
        names.push_back(by_level);
        if (l > 0) names.push_back(by_comma);
    }
}

// Warns of every cross-reference whose target names no item of the index, naming its first
// entry and the output line of its item. Under --strip-markup an item is one for all the
// spellings of its word, printed as one of them: a target names it in any of them.
static void check_xrefs() {
    if (ws.xref_checks.empty()) return;
    std::unordered_set<std::string> wanted, found;
    wanted.reserve(ws.xref_checks.size());
    std::vector<std::string> targets;
    targets.reserve(ws.xref_checks.size());
    for (const xref_check& x : ws.xref_checks) {
        targets.push_back(x.target);
        as_target_name(targets.back());
        wanted.insert(targets.back());
    }
    std::vector<std::string> names;
    const index_entry* prev = nullptr;
    for (long long i = 0; i < bs.idx_gt; i++) {
        const index_entry* e = in.idx_key[i];
        if (e->page_type() == DUPLICATE) continue;
        int from = 0;
        if (prev) {
            // the same level number, the same texts
            while (from < 3 && (e->level(from) == prev->level(from) ||
                                (strcmp(e->key(from), prev->key(from)) == 0 &&
                                 strcmp(e->actual(from), prev->actual(from)) == 0)))
                from++;
        }
        prev = e;
        if (from == 3) continue;
        item_names(e, from, names);
        for (std::string& n : names) {
            as_target_name(n);
            if (wanted.count(n)) found.insert(n);
        }
    }
    for (size_t i = 0; i < ws.xref_checks.size(); i++) {
        const xref_check& x = ws.xref_checks[i];
        if (!found.count(targets[i]))
            ind_warning_at(x.entry, x.line, "Cross-reference target %s not in the index.\n",
                           x.target.c_str());
    }
}

template <class W>
static void write_entry(index_entry* entry);
template <class W>
static void next_key();

// What the walk reads of an entry's record to decide how it is written.
struct entry_brief {
    uint32_t top;
    uint32_t sub;
    uint32_t spot;
    uint32_t duplicate;
};
// The entries of a stretch of the table briefed at once: enough for the reads of one stretch
// to overlap while the one before is written, few enough for their briefs to stay at hand.
constexpr long long BRIEF_STRETCH = 128;

// The walk with the writer W; returns the number of lines written.
template <class W>
static long long walk() {
    W::begin();
    ws.precedence_words = blank_words(sp.encap_precedence);
    ws.crossref_names = blank_words(sp.crossref_encaps);
    ws.crossref_ranks.clear();  // its keys are views of the names just replaced
    for (size_t i = 0; i < ws.crossref_names.size(); i++)
        ws.crossref_ranks.emplace(ws.crossref_names[i], static_cast<int>(i));
    ws.direct_pages =
        W::forms_directly && ws.crossref_names.empty() && ws.precedence_words.empty();

    bs.idx_dc = 0;
    // The table is in sorted order but the records lie in input order, and each refers to its
    // page and levels elsewhere, each a fetch from memory that waits on the one before: a
    // record, then its page and level, then their texts. The walk takes the table a stretch at
    // a time: it asks for the records two stretches ahead, copies what the walk reads of each
    // record of the next stretch into a brief (whose reads then overlap, a tight loop of
    // them) and asks for their pages and levels, and asks for the texts of this stretch's
    // pages. Most entries, one more page of the item, are then written from their briefs and
    // pages alone, without a look at their records. On the general path the walk reads the
    // records themselves.
    const long long n = bs.idx_gt;
    index_entry* const* table = in.idx_key;
    // the table and the stores stay as they are while the index is written
    const page_spot* spots = in.page_spots.data();
    const level_text* levels = in.level_texts.data();
    const sub_levels* pairs = in.sub_pairs.data();
    const bool direct = W::forms_directly && ws.direct_pages;
    const bool briefed = bs.path != PATH_GENERAL;
    entry_brief briefs[2][BRIEF_STRETCH];
    auto fetch = [&](long long from) {
        for (long long j = from; j < from + BRIEF_STRETCH && j < n; j++)
            __builtin_prefetch(table[j]);
    };
    auto brief_stretch = [&](entry_brief* to, long long from) {
        for (long long j = from; j < from + BRIEF_STRETCH && j < n; j++) {
            const index_entry* e = table[j];
            to[j - from] = entry_brief{e->top, e->sub, e->spot, e->duplicate};
            __builtin_prefetch(&spots[e->spot]);
            __builtin_prefetch(&levels[e->top]);
            __builtin_prefetch(&pairs[e->sub]);
        }
    };
    fetch(0);
    fetch(BRIEF_STRETCH);
    brief_stretch(briefs[0], 0);
    // the levels of the entry last written, read from its brief
    const index_entry* briefed_last = nullptr;
    uint32_t last_top = 0, last_sub = 0;
    for (long long i = 0; i < n; i++) {
        long long at = i % BRIEF_STRETCH;
        entry_brief* stretch = briefs[(i / BRIEF_STRETCH) & 1];
        if (at == 0) {
            fetch(i + 2 * BRIEF_STRETCH);
            if (i + BRIEF_STRETCH < n)
                brief_stretch(briefs[((i / BRIEF_STRETCH) + 1) & 1], i + BRIEF_STRETCH);
            for (long long j = 0; j < BRIEF_STRETCH && i + j < n; j++) {
                const page_spot& pg = spots[stretch[j].spot];
                __builtin_prefetch(pg.num);
                __builtin_prefetch(levels[stretch[j].top].key());
            }
        }
        index_entry* e = table[i];
        const entry_brief b =
            briefed ? stretch[at] : entry_brief{e->top, e->sub, e->spot, e->duplicate};
        if (b.duplicate) continue;
        // most entries: one more plain page of the item, after a plain run
        index_entry* last = ws.cur_entry;
        bool same_item = false;
        if (last) {
            if (last != briefed_last) {
                last_top = last->top;
                last_sub = last->sub;
            }
            same_item = b.top == last_top && b.sub == last_sub;
        }
        briefed_last = e;
        last_top = b.top;
        last_sub = b.sub;
        const page_spot* pg = &spots[b.spot];
        if (direct && same_item && pg->encap_len == 0 && !ws.run.range_active &&
            ws.run.run_encap[0] == '\0') {
            ws.last_entry = last;
            ws.cur_entry = e;
            ws.last_level = ws.cur_level;
            ws.cur_level = 3;
            join_plain_page(e, pg, ws.item_size++);
            continue;
        }
        write_entry<W>(e);
    }

    // an empty table leaves no item to close
    if (ws.item_size) write_item<W>();
    return W::end();
}

void gen_ind() {
    progress("Generating output file %s...", bs.ind_fn.c_str());
    // the format is chosen here once: each walk calls its own writer directly
    long long lines = bs.json_output ? walk<json_writer>() : walk<typeset_writer>();
    check_xrefs();
    if (bs.check_index) check_items();
    progress("done (%lld %s, %lld %s).\n", lines, "lines written", ws.ind_wc,
             ws.ind_wc == 1 ? "warning" : "warnings");
}

// The first key on which a filing rule reached its match limit is named at the first item of its
// level, at every level the entry begins.
static __attribute__((noinline)) void warn_rule_limits(const index_entry* e) {
    std::vector<rule_limit>& limits = in.rule_limits;
    for (size_t i = 0; i < limits.size();) {
        bool here = false;
        for (int l = ws.cur_level; l <= 2 && !here; l++)
            here = (l > 0) == limits[i].sub && e->level(l) == limits[i].level;
        if (!here) {
            i++;
            continue;
        }
        ind_warning_at(e, ws.item_line, "Sort rule %s reached its match limit on %s.\n",
                       limits[i].pattern.c_str(), limits[i].key.c_str());
        limits.erase(limits.begin() + static_cast<long>(i));
    }
}

// An entry of the table: it begins a new item, or it is one more page of the current one.
// Its page is formed as it comes (direct_pages), or kept until the item is complete.
template <class W>
static void write_entry(index_entry* entry) {
    index_entry* last = ws.cur_entry;
    ws.last_entry = last;
    ws.cur_entry = entry;

    if (last && entry->top == last->top && entry->sub == last->sub) {
        // most entries: one more page of the item
        ws.last_level = ws.cur_level;
        ws.cur_level = 3;
    } else if (!last) {
        ws.cur_level = ws.last_level = 0;
        ws.item_first = entry;
        if (bs.locale_sort && entry->group() == -2)
            ws.key_letters = first_level_group(entry->top, entry->key(0));
        W::group(true);
    } else {
        ws.last_level = ws.cur_level;
        // a level's number stands for its two texts, a pair's for the two lower levels
        int l = 0;
        if (entry->top == ws.last_entry->top) {
            l = 3;
            if (entry->sub != ws.last_entry->sub) {
                const sub_levels& a = in.sub_pairs[entry->sub];
                const sub_levels& b = in.sub_pairs[ws.last_entry->sub];
                l = a.level[0] != b.level[0] ? 1 : 2;
            }
        }
        ws.cur_level = l;
        if (ws.cur_level < 3) next_key<W>();
    }
    if (!in.rule_limits.empty() && ws.cur_level < 3) warn_rule_limits(entry);
    ws.item_size++;
    if (W::forms_directly && ws.direct_pages)
        form_item_page(entry);
    else
        ws.item_entries.push_back(entry);
}

template <class W>
static void next_key() {
    write_item<W>();
    ws.item_first = ws.cur_entry;

    const char* cur_key = ws.cur_entry->key(0);
    const char* last_key = ws.last_entry->key(0);
    int cur_group = ws.cur_entry->group(), last_group = ws.last_entry->group();
    // the same level, the same key (other levels may still have the same key)
    bool same_top = ws.cur_entry->top == ws.last_entry->top;
    bool new_group;
    if (cur_group != -2) {
        new_group = last_group == -1 && cur_group != -1;  // two numbers share one group
    } else if (bs.locale_sort) {
        // A key's group is looked up at its first entry; its other entries and sub-items follow.
        new_group = false;
        if (!same_top && strcmp(cur_key, last_key) != 0) {
            letter_group g = first_level_group(ws.cur_entry->top, cur_key);
            new_group = last_group != -2 || !same_letter_group(g, ws.key_letters);
            ws.key_letters = g;
        }
    } else {
        new_group = last_group != -2 || (!same_top && !same_initial(cur_key, last_key));
    }
    if (bs.german_sort && cur_group != -2 && last_group == -2) new_group = true;

    if (new_group)
        W::group(false);
    else
        W::item();
}
