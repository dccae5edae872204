// The index as a JSON document: the same walk, groups, items and page groups as the typeset
// index, written as it goes, every text a JSON string in UTF-8.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/base.h"
#include "base/unicode.h"
#include "input/input.h"
#include "output_internal.h"

namespace {

const char* const kind_names[] = {"roman_lower", "roman_upper", "arabic", "alpha_lower",
                                  "alpha_upper"};
const char* const form_names[] = {"single", "pair", "range", "suffix"};
const char* const class_names[] = {"letter", "symbol", "number"};

void flush() {
    fwrite(ws.json.buf, 1, ws.json.len, bs.ind_fp);
    ws.json.len = 0;
}

void raw(const char* s, size_t n) {
    if (ws.json.len + n > JSON_BUF_SIZE) {
        flush();
        if (n > JSON_BUF_SIZE) {
            fwrite(s, 1, n, bs.ind_fp);
            return;
        }
    }
    copy_bytes(ws.json.buf + ws.json.len, s, n);
    ws.json.len += n;
}

void byte(char c) {
    if (ws.json.len == JSON_BUF_SIZE) flush();
    ws.json.buf[ws.json.len++] = c;
}

// A literal, its length known at compile time.
template <size_t N>
void put(const char (&s)[N]) {
    raw(s, N - 1);
}

void put(const std::string& s) { raw(s.data(), s.size()); }

// The part of a page group between its last page and its encapsulator, for each form and kind.
struct page_middles {
    std::string text[4][5];
    page_middles() {
        for (int f = 0; f < 4; f++)
            for (int k = 0; k < 5; k++)
                text[f][k] = std::string(",\"form\":\"") + form_names[f] + "\",\"kind\":\"" +
                             kind_names[k] + "\",\"encap\":";
    }
};
// made on first use, when the run's allocations have their handler
const page_middles& middles() {
    static const page_middles m;
    return m;
}

// A line break and the indentation of depth d; the document's lines are counted in ind_lc,
// so that a warning names the line of the item it concerns.
void new_line(int d) {
    static const char spaces[] = "\n          ";
    raw(spaces, static_cast<size_t>(1 + 2 * d));
    ws.ind_lc++;
}

// The bytes a JSON string holds as they are: printable ASCII but the quote and the backslash.
// A table, since every byte of every text is looked up.
struct plain_bytes {
    bool plain[256] = {};
    constexpr plain_bytes() {
        for (int c = 0x20; c < 0x80; c++) plain[c] = c != '"' && c != '\\';
    }
};
constexpr plain_bytes plain_table;

inline bool plain(unsigned char c) { return plain_table.plain[c]; }

// A text as a JSON string. Each byte that begins no well-formed UTF-8 character is written as
// U+FFFD, and the text gets one warning naming e, unless e is null.
void put_string(const char* s, const index_entry* e) {
    static const char hex[] = "0123456789abcdef";
    bool bad = false;
    byte('"');
    const char* p = s;
    for (;;) {
        const char* run = p;
        while (plain(static_cast<unsigned char>(*p))) p++;
        raw(run, static_cast<size_t>(p - run));
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\0') break;
        if (c >= 0x80) {
            size_t n = utf8_char_len(p);
            if (n > 1) {
                raw(p, n);
                p += n;
                continue;
            }
            put("\xEF\xBF\xBD");
            bad = true;
        } else if (c == '"' || c == '\\') {
            byte('\\');
            byte(static_cast<char>(c));
        } else if (c == '\n') {
            put("\\n");
        } else if (c == '\t') {
            put("\\t");
        } else {
            char esc[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            raw(esc, sizeof esc);
        }
        p++;
    }
    byte('"');
    if (bad && e)
        ind_warning(e, "Text %s is not valid UTF-8: each bad byte is written as U+FFFD.\n", s);
}

// Closes item l's lists up to the one of part p and opens that one.
void move_to(int l, item_part p) {
    if (ws.json.part[l] >= p) return;
    if (ws.json.part[l] == IN_PAGES && p == IN_ITEMS)
        put("],\"xrefs\":[],\"items\":[");
    else if (ws.json.part[l] == IN_PAGES)
        put("],\"xrefs\":[");
    else
        put("],\"items\":[");
    ws.json.part[l] = p;
    ws.json.any[l + 1] = false;
}

// Starts an element of the list item l is in (l = -1: the group's items).
void element(int l) {
    if (ws.json.any[l + 1]) put(",");
    ws.json.any[l + 1] = true;
}

void close_item(int l) {
    move_to(l, IN_ITEMS);
    put("]}");
    ws.json.open_items = l;
}

void close_items_from(int l) {
    while (ws.json.open_items > l) close_item(ws.json.open_items - 1);
}

// What an item shows at level l: its display text, or the sort key when it has none.
const char* item_text(const index_entry* e, int l) {
    const char* a = e->actual(l);
    return a[0] != '\0' ? a : e->key(l);
}

}  // namespace

void json_writer::begin() {
    ws.json = json_doc();  // whatever a run that ended in a fatal error left
    put("{");
    if (bs.init_page) {
        put("\"start_page\":");
        put_string(bs.pageno.c_str(), nullptr);
        put(",");
    }
    put("\"groups\":[");
}

// A group with its heading, and the entry that begins it.
static void json_group(const char* heading, const index_entry* e) {
    close_items_from(0);
    if (ws.json.groups++) put("]},");
    new_line(1);
    int g = e->group();
    put("{\"class\":\"");
    const char* name = class_names[g == -2 ? 0 : g == -1 ? 1 : 2];
    raw(name, strlen(name));
    put("\",\"heading\":");
    put_string(heading, nullptr);  // a part of a key, which its item reports
    put(",\"items\":[");
    ws.json.any[0] = false;
}

// An item at level l with its text and sort key, and the entry it is written for. Its texts
// that are not UTF-8 get a warning naming that entry.
static void json_item(int l, const char* text, const char* sort, const index_entry* e) {
    close_items_from(l);
    // the parent's pages are all written: its sub-items follow
    if (l > 0) move_to(l - 1, IN_ITEMS);
    element(l - 1);
    new_line(l + 2);
    put("{\"text\":");
    put_string(text, e);
    put(",\"sort\":");
    put_string(sort, sort == text ? nullptr : e);  // a text that is its own sort key is one text
    put(",\"pages\":[");
    ws.json.open_items = l + 1;
    ws.json.part[l] = IN_PAGES;
    ws.json.any[l + 1] = false;
}

static void json_pages(const index_entry* first, const index_entry* last, int form,
                       const char* encap) {
    element(ws.json.open_items - 1);
    put("{\"first\":");
    put_string(first->page_text(), first);
    put(",\"last\":");
    // a last page of the same text has been reported with the first
    const char* text = last->page_text();
    bool same = text == first->page_text() || strcmp(text, first->page_text()) == 0;
    put_string(text, same ? nullptr : last);
    put(middles().text[form][first->page_type()]);
    put_string(encap, first);
    put("}");
}

// A cross-reference of the item: its encapsulator, its name, its target and its lowest page.
static void json_xref(const index_entry* e, const char* encap) {
    int l = ws.json.open_items - 1;
    move_to(l, IN_XREFS);
    element(l);
    xref_parts x = xref_parse(encap);
    put("{\"encap\":");
    put_string(encap, e);
    // the name and the target are parts of the encapsulator, reported there
    put(",\"name\":");
    put_string(std::string(x.name, x.name_len).c_str(), nullptr);
    put(",\"target\":");
    put_string(xref_target(x).c_str(), nullptr);
    put(",\"page\":");
    put_string(e->page_text(), e);
    put("}");
}

// The item at cur_level, and the levels below it that its entry opens, each without pages.
static void json_items() {
    int L = ws.cur_level;
    const index_entry* e = ws.cur_entry;
    json_item(L, item_text(e, L), e->key(L), e);
    ws.level_line[L] = ws.ind_lc + 1;
    for (int l = L + 1; l <= 2; l++) {
        const level_text* t = opened_level(e, l);
        if (!t) break;
        json_item(l, item_text(e, l), t->key(), e);
        ws.level_line[l] = ws.ind_lc + 1;
        ws.cur_level = l;
    }
    ws.item_line = ws.ind_lc + 1;
}

// A group and its first item. JSON shows the group's heading whatever headings_flag says:
// the letter group's label under a locale, else the first character of the group's first key.
void json_writer::group(bool) {
    const char* key = ws.cur_entry->key(0);
    if (ws.cur_entry->group() == -2 && bs.locale_sort)
        json_group(group_heading(ws.key_letters, 1).c_str(), ws.cur_entry);
    else
        json_group(std::string(key, utf8_char_len(key)).c_str(), ws.cur_entry);
    json_items();
}

void json_writer::item() { json_items(); }

void json_writer::step(const page_step& s, bool) {
    if (s.what == STEP_XREF)
        json_xref(s.first, s.encap);
    else
        json_pages(s.first, s.last, s.form, s.encap);
}

long long json_writer::end() {
    close_items_from(0);
    if (ws.json.groups) put("]}");
    new_line(0);
    put("]}\n");
    ws.ind_lc++;
    flush();
    return ws.ind_lc;
}
