// Output generation, internal: the writer's state and the steps of the walk, the page lists and
// the items.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/base.h"
#include "ind_buffer.h"
#include "input/input.h"
#include "output.h"
#include "sort/sort.h"

struct index_entry;
struct page_spot;

// How a page group shows its pages: one page, two pages joined by delim_n, the first and the
// last page joined by delim_r, or the first page and a suffix.
enum page_form { FORM_SINGLE, FORM_PAIR, FORM_RANGE, FORM_SUFFIX };

// The warnings that fall between the page groups of an item.
enum page_warning {
    WARN_CONFLICT,          // the same page with another encapsulator
    WARN_TYPES,             // a page of another kind inside an explicit range
    WARN_BREAKS,            // a page of other leading fields inside an explicit range
    WARN_EXTRA_OPEN,        // a range opened inside one
    WARN_CLOSE_ENCAP,       // a range closed with another encapsulator (text: that one)
    WARN_UNMATCHED_CLOSE,   // a range closed that was not open
    WARN_ENCAP_IN_RANGE,    // another encapsulator inside a range (text: that one)
    WARN_UNMATCHED_OPEN,    // a range still open when the item ends
};

// One step of an item's page list, in the order it is written: a page group, a cross-reference
// (after every page group), or a warning that falls between two groups. These are the writer's
// decisions on an item's pages; put_group writes a group's text. An item of many entries has
// as many steps, so a step stays small.
enum step_kind : unsigned char { STEP_PAGES, STEP_XREF, STEP_WARNING };
struct page_step {
    // A group's first and last page; a cross-reference's first entry (its lowest page) in
    // both; the entry a warning names in first.
    const index_entry* first = nullptr;
    const index_entry* last = nullptr;
    // The encapsulator around the group or the cross-reference, "" for none; the text a
    // warning shows.
    const char* encap = "";
    // FORM_SUFFIX: suffix_2p, suffix_3p or suffix_mp.
    const std::string* suffix = nullptr;
    // The place in the item of the entry that gave the step (the item's size for the steps
    // of its end): progress counts the item's entries up to there before a warning.
    size_t entry_no = 0;
    step_kind what = STEP_PAGES;
    unsigned char form = FORM_SINGLE;     // page_form
    unsigned char warning = WARN_CONFLICT;  // page_warning
};
// The message of a warning step.
std::string warning_text(const page_step& s);
// What an encapsulator (without its range operator) is as a cross-reference. Its name is its
// text up to the first brace without the blanks before it; or, when that name is not listed
// but the rest is one brace group opening with a listed control word, as a format wrapped
// around a cross-reference (W{\NAME{target}}), that control word. The target is inside the
// braces that begin at target_brace.
struct xref_parts {
    int rank = -1;                    // the name's place in crossref_encaps; -1: a page
    bool inner = false;               // named by the control word inside a format
    const char* name = "";
    size_t name_len = 0;
    const char* target_brace = nullptr;  // null: it has no target
};
xref_parts xref_parse(const char* encap);
// The text inside a cross-reference's target braces, up to the brace that closes them (or
// to the end), a brace after a backslash counting as a character.
std::string xref_target(const xref_parts& x);
// A target or an item's name as targets are matched with names: under --strip-markup in the
// letter form of its word, so that any spelling of an item names it; else as it stands.
void as_target_name(std::string& name);

// Every cross-reference written with a target, checked when the index is complete: the
// target, the cross-reference's first entry and the output line of its item.
struct xref_check {
    std::string target;
    const index_entry* entry;
    long long line;
};

// What --check needs to know of an item of the index, taken as the item is written: a parent
// that only its sub-items make is an item too. Items are numbered in index order.
// Every item has one, so it is kept to 32 bytes: the checks ask of the sub-items only whether
// there are none, one or more, and of the cross-references only whether there are any, and
// the output line takes less than 60 bits.
struct checked_item {
    const index_entry* first;  // the item's first entry (its first sub-item's for a parent)
    const char* text;          // the text it shows: its display text, or else its key
    uint64_t line : 60;        // the output line the item begins on
    uint64_t sub_items : 2;    // 0, 1, or 2 for two or more
    uint64_t refers : 1;       // it has cross-references, with a target or not
    uint64_t see : 1;          // one of its cross-references is named see
    uint32_t parent;           // NO_ITEM for an item of level 0
    uint32_t page_groups;
};
static_assert(sizeof(checked_item) <= 32, "an item's record stays small");
constexpr uint32_t NO_ITEM = UINT32_MAX;
// The items met so far, the targets of their cross-references, and the last item opened at
// each level, which the next item's parents are looked for among.
struct check_state {
    grow_vector<checked_item> items;
    // By item, a hash of its text as siblings are compared (markup, case and runs of blanks
    // left out) and of its parent, taken while the item's texts are at hand; apart from the
    // items, so that the search for near-duplicates reads no more than these (and uses them up).
    grow_vector<uint64_t> hashes;
    // By level number, the hash of its shown text where only the general hash takes it, 0
    // until it is taken.
    std::vector<uint64_t> level_hashes;
    std::vector<std::string> targets;
    std::vector<uint32_t> target_items;  // by target, the item it is of
    uint32_t open[3] = {NO_ITEM, NO_ITEM, NO_ITEM};
    uint32_t open_number[3] = {};  // the numbers of their levels, which hold their texts
    // Kept between items, so that comparing them costs no allocation.
    std::string plain, compared;
    // The warnings formatted and not yet reported: message_len bytes of messages, messages of
    // them.
    std::vector<char> messages;
    size_t message_len = 0;
    long long message_count = 0;
    // The head of a warning up to its input line and from there to its output line, for the
    // input named head_fn.
    const char* head_fn = nullptr;
    std::string head_input, head_output;
};

// An entry of an item with its place among the item's entries.
struct item_page {
    const index_entry* e;
    size_t no;
};

// A cross-reference of an item with its name's place in crossref_encaps and its own place
// among the item's entries.
struct item_xref {
    const index_entry* e;
    int rank;
    size_t no;
};

// An open item of the JSON index is in its list of pages, then of cross-references, then of
// sub-items.
enum item_part { IN_PAGES, IN_XREFS, IN_ITEMS };

// The JSON document goes out through one buffer of its own: most of it is short literals and
// texts, and a page group alone is a dozen pieces.
constexpr size_t JSON_BUF_SIZE = 1 << 16;

// The JSON document being written: its buffer, the groups begun, the items open (the item at
// level l is open while l < open_items), the list each open item is in, and whether a list has
// an element ([0] the group's items, [l + 1] the list item l is in).
struct json_doc {
    char buf[JSON_BUF_SIZE];
    size_t len = 0;
    long long groups = 0;
    int open_items = 0;
    item_part part[3] = {};
    bool any[4] = {};
};

// The run of pages being gathered while an item's pages are formed, each entry with its
// page, and where the steps go: into a list, or with steps null straight onto the item line,
// the progress of the entries counted up to each warning as the list's writer counts it.
struct page_run {
    std::vector<page_step>* steps = nullptr;
    size_t entry_no = 0;                   // the place of the entry being formed
    const index_entry* cur = nullptr;      // the page being formed
    const page_spot* cur_pg = nullptr;
    const page_spot* last_pg = nullptr;    // the page formed before it
    const char* cur_encap = "";            // its encapsulator without a range operator
    const index_entry* run_first = nullptr;
    const index_entry* run_last = nullptr;
    const page_spot* run_first_pg = nullptr;
    const page_spot* run_last_pg = nullptr;
    const char* run_encap = "";
    int range_active = 0;
    const index_entry* range_entry = nullptr;
    int force_range = 0;  // the open range has taken pages into the run
    size_t counted = 0;   // the entries whose progress is shown
};

// The writer state: the entries of the walk and their levels, the output line counts and
// warnings, the item line being written, the item being written with its page steps, the
// cross-references to check, and the buffers of the typeset and the JSON index.
struct writer_state {
    index_entry* cur_entry = nullptr;
    index_entry* last_entry = nullptr;
    int cur_level = 0;
    int last_level = 0;
    long long ind_lc = 0;
    long long ind_wc = 0;
    // The item line goes into ind_buf as it is made; its bytes there so far are what line
    // wrapping measures, together with line_indent.
    size_t line_len = 0;
    int line_indent = 0;
    // Under a locale: the letter group of the last letter key[0] met, which the heading shows.
    letter_group key_letters = {-1, 0};
    // The number of entries of the item being written, duplicates left out. Where nothing
    // needs the whole item before its pages are written (direct_pages), each is formed into
    // run as it comes; else the entries are kept and the steps of their pages listed.
    size_t item_size = 0;
    bool direct_pages = false;
    page_run run;
    std::vector<index_entry*> item_entries;
    std::vector<page_step> page_steps;
    // The output line of the item being written, which a cross-reference's check names, and
    // the lines of the items at each level that it and the items before it began.
    long long item_line = 0;
    long long level_line[3] = {};
    // The first entry of the item being written, and the page groups put on item lines, which
    // --check counts for each item whose pages are written as they come.
    const index_entry* item_first = nullptr;
    size_t groups_put = 0;
    // encap_precedence and crossref_encaps as lists, taken when the writing begins.
    std::vector<std::string> precedence_words;
    std::vector<std::string> crossref_names;
    // Each name of crossref_names (which stays as it is while the index is written) with its
    // place there, so that a name's rank is one lookup however long the list.
    std::unordered_map<std::string_view, int> crossref_ranks;
    std::vector<xref_check> xref_checks;
    check_state check;
    // Kept between items, so that forming them costs no allocation: an item's pages and
    // cross-references with the pages that compete for one place.
    std::vector<item_page> pages;
    std::vector<item_xref> xrefs;
    std::vector<char> competes;
    // The typeset index's buffer, ind_len bytes of it taken: every piece of the index is
    // written straight into it. It is handed to the stream at the same places as a piece at a
    // time would be, once it holds IND_BUF_FULL bytes; between those places it grows as a long
    // line needs.
    std::vector<char> ind_buf;
    size_t ind_len = 0;

    json_doc json;
};
extern writer_state ws;

// The files of the writer, each calling only those below it: the walk (writer.cc), the two
// writers it drives (the typeset index's items and headings in items.cc, the JSON document in
// json.cc), the page groups' forming (groups.cc), the page groups' text (pages.cc), the
// warnings (ind_put.cc), and the typeset index's buffer (ind_buffer.cc).

// The writers of the index, one chosen for the run, which the walk drives through the same
// calls at the same places. Before each call the walk has made the entry it is at cur_entry,
// and its level cur_level.
struct typeset_writer {
    // Whether an item's pages may be written as they are formed, when no entry can be a
    // cross-reference or an outranked copy.
    static constexpr bool forms_directly = true;
    // Before the first group.
    static void begin();
    // A group's heading and its first item; first: the index's first group.
    static void group(bool first);
    // An item after the first of its group.
    static void item();
    // A page group or a cross-reference of an item whose steps were listed; final: the last
    // written on the item line.
    static void step(const page_step& s, bool final);
    // After the last item; returns the number of lines written.
    static long long end();
};
struct json_writer {
    static constexpr bool forms_directly = false;
    static void begin();
    static void group(bool first);
    static void item();
    static void step(const page_step& s, bool final);
    static long long end();
};

int page_gap(const index_entry* a, const index_entry* b);
// The page gap of two pages (see page_gap).
inline int spot_gap(const page_spot& a, const page_spot& b) {
    int n = a.cnt;
    if (n != b.cnt) return -1;
    if (n <= 0) return 0;
    const int32_t* pa = a.num;
    const int32_t* pb = b.num;
    for (int i = 0; i < n - 1; i++)
        if (pa[i] != pb[i]) return -1;
    // 64 bits: the fields may lie anywhere in 32 bits
    int64_t d = int64_t(pb[n - 1]) - int64_t(pa[n - 1]);
    if (d > INT32_MAX) return INT32_MAX;
    if (d < INT32_MIN) return INT32_MIN;
    return static_cast<int>(d);
}
// A plain page after the first of an item whose pages are written as they come, after a plain
// run with no range open (form_item_page tells them): it joins the run, or the run is written
// and the page begins the next, with no warning, since a page the run ends on would have
// joined it.
void join_plain_page(const index_entry* e, const page_spot* pg, size_t no);
// The steps of the pages of an item, from its entries in table order: the copies of a page
// that encap_precedence outranks left out, runs, pairs and ranges formed, the range and page
// warnings placed, the cross-references last.
void form_pages(const std::vector<index_entry*>& item, std::vector<page_step>& steps);
// The same steps written as they are formed, for the typeset index when no entry can be a
// cross-reference or an outranked copy: the item's next entry, and the item's end.
void form_item_page(const index_entry* e);
void end_item_pages();
// Writes the text of a page group or a cross-reference on the item line, after a line break
// when it would make the line longer than linemax.
void put_group(const page_step& s, int final);
// The same for a group of one page without an encapsulator.
void put_page(const page_spot& p, int final);

// The texts of the level l (1 or 2) that the item of e opens below the level before it, as a
// line of its own without pages; null when e has no level l, or the level before was
// already open.
inline const level_text* opened_level(const index_entry* e, int l) {
    // pair 0 has no levels, and level number 0 no texts
    if (e->sub == 0) return nullptr;
    uint32_t number = in.sub_pairs[e->sub].level[l - 1];
    if (number == 0) return nullptr;
    const level_text& t = in.level_texts[number];
    return t.key()[0] != '\0' ? &t : nullptr;
}

// --check: an item once its pages are formed, from its steps, or with steps null from the
// page groups put since the item before; and the warnings of the complete index.
void check_add_item(const index_entry* first, const std::vector<page_step>* steps);
void check_items();
// The hash of a text as siblings are compared: compared_hash_general defines it, from the
// compared text; compared_hash is its shortcut.
uint64_t compared_hash(const char* text);
uint64_t compared_hash_general(const char* text);

// A warning with the "## Warning" prefix naming the given entry.
void ind_warning(const index_entry* e, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The same naming a given output line.
void ind_warning_at(const index_entry* e, long long out_line, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// The typeset index goes out through one buffer, ws.ind_buf: ind_add puts bytes into it,
// ind_check hands it to the output stream once it holds IND_BUF_FULL bytes, and ind_flush at
// the end of the index. ind_write and ind_put do both.
inline void ind_flush() { write_buffer(ws.ind_buf, ws.ind_len); }
// The progress of the entries of the item from the one numbered from up to to, one unit each.
inline void count_entries(size_t& from, size_t to) {
    if (from >= to) return;
    size_t left = to - from;
    from = to;
    bs.idx_dot = 1;
    // no dot falls due among the entries of most items
    if (bs.idx_dc != 0 && static_cast<size_t>(bs.idx_dc) + left < 1000)
        bs.idx_dc += static_cast<int>(left);
    else
        count_dots(left);
}
// Room for n more bytes in ind_buf.
inline char* ind_room(size_t n) {
    // never a null place to copy to, even for no bytes
    if (ws.ind_len + n >= ws.ind_buf.size()) grow_buffer(ws.ind_buf, ws.ind_len + n);
    return ws.ind_buf.data() + ws.ind_len;
}
inline void ind_add(const char* s, size_t n) {
    copy_bytes(ind_room(n), s, n);
    ws.ind_len += n;
}
inline void ind_add(const std::string& s) { ind_add(s.data(), s.size()); }
inline void ind_check() {
    if (ws.ind_len >= IND_BUF_FULL) ind_flush();
}
inline void ind_write(const char* s, size_t n) {
    ind_add(s, n);
    ind_check();
}
inline void ind_put(const std::string& s) { ind_write(s.data(), s.size()); }
// Bytes of the item line.
inline void line_add(const char* s, size_t n) {
    ind_add(s, n);
    ws.line_len += n;
}
inline void line_add(const std::string& s) { line_add(s.data(), s.size()); }
// The command that sets the page counter at the head of the index, to the page in pageno.
void put_setpage();
