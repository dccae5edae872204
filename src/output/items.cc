// Items and headings: the item strings and texts that begin each item line at its level, and
// the group headings.
#include <cstring>

#include "base/base.h"
#include "base/chars.h"
#include "base/unicode.h"
#include "input/input.h"
#include "output_internal.h"
#include "style/style.h"

// What an item shows at level l: its display text, or the sort key when it has none.
static const char* item_text(const index_entry* e, int l) {
    const char* a = e->actual(l);
    return a[0] != '\0' ? a : e->key(l);
}

// The text a level shows on the item line.
static void add_item_text(const level_text& t) {
    const char* a = t.actual();
    if (a[0] != '\0')
        line_add(a, strlen(a));
    else
        line_add(t.key, t.key_len);
}

// Whether the item of e at level L opens the levels below it too, each a parent line without
// pages: the levels the previous entry did not share.
static bool opens_levels(const index_entry* e, int L) {
    // pair 0 has no levels
    if (L == 2 || e->sub == 0) return false;
    uint32_t number = in.sub_pairs[e->sub].level[L];
    return number != 0 && in.level_texts[number].key[0] != '\0';
}

static __attribute__((noinline)) void start_item_lines(const std::string& prefix);

void start_item(const std::string& prefix) {
    int L = ws.cur_level;
    const index_entry* e = ws.cur_entry;
    ws.item_first = e;
    if (!bs.json_output && !opens_levels(e, L)) {
        // most items: the prefix, the item string, the text and the level delimiter on the
        // item line, in one piece
        bool deeper = ws.last_level < L;
        const std::string& item = deeper ? sp.item_u[L] : sp.item_r[L];
        ws.ind_lc += deeper ? sp.ilen_u[L] : sp.ilen_r[L];
        const level_text& t = e->lv(L);
        const char* text = t.actual();
        size_t text_len = text[0] != '\0' ? strlen(text) : t.key_len;
        if (text[0] == '\0') text = t.key;
        const std::string& delim = sp.delim_p[L];
        size_t len = prefix.size() + item.size() + text_len + delim.size();
        char* out = ind_room(len);
        copy_bytes(out, prefix.data(), prefix.size());
        out += prefix.size();
        copy_bytes(out, item.data(), item.size());
        out += item.size();
        copy_bytes(out, text, text_len);
        copy_bytes(out + text_len, delim.data(), delim.size());
        ws.ind_len += len;
        ws.line_len = len;
        ws.line_indent = 0;
        ws.item_line = ws.level_line[L] = ws.ind_lc + 1;
        return;
    }
    start_item_lines(prefix);
}

// An item that opens levels below it, or of the JSON index; kept out of start_item, whose
// common path is then a short call.
static void start_item_lines(const std::string& prefix) {
    int L = ws.cur_level;
    const index_entry* e = ws.cur_entry;
    if (bs.json_output) {
        json_item(L, item_text(e, L), e->key(L), e);
    } else {
        ws.line_len = 0;
        line_add(prefix);
        if (ws.last_level < L) {
            line_add(sp.item_u[L]);
            ws.ind_lc += sp.ilen_u[L];
        } else {
            line_add(sp.item_r[L]);
            ws.ind_lc += sp.ilen_r[L];
        }
        add_item_text(e->lv(L));
    }
    ws.level_line[L] = ws.ind_lc + 1;

    // levels the previous entry did not share: each parent line goes out without pages
    for (int l = L + 1; l <= 2; l++) {
        // level number 0 has no texts
        uint32_t number = in.sub_pairs[e->sub].level[l - 1];
        const level_text& t = in.level_texts[number];
        if (number == 0 || t.key[0] == '\0') break;
        if (bs.json_output) {
            json_item(l, item_text(e, l), t.key, e);
        } else {
            ind_check();
            ws.line_len = 0;
            line_add(sp.item_x[l]);
            add_item_text(t);
            ws.ind_lc += sp.ilen_x[l];
        }
        ws.level_line[l] = ws.ind_lc + 1;
        ws.cur_level = l;
    }

    if (!bs.json_output) {
        ws.line_indent = 0;
        line_add(sp.delim_p[ws.cur_level]);
    }
    ws.item_line = ws.ind_lc + 1;
}

// The heading of a group as JSON shows it, whatever headings_flag says: the letter group's
// label under a locale, else the first character of the group's first key.
static void json_heading() {
    const char* key = ws.cur_entry->key(0);
    if (ws.cur_entry->group() == -2 && bs.locale_sort)
        json_group(group_heading(ws.key_letters, 1).c_str(), ws.cur_entry);
    else
        json_group(std::string(key, utf8_char_len(key)).c_str(), ws.cur_entry);
}

void write_heading() {
    if (bs.json_output) {
        json_heading();
        return;
    }
    if (sp.headings_flag == 0) return;
    ind_put(sp.heading_pre);
    ws.ind_lc += sp.headprelen;
    int group = ws.cur_entry->group();
    if (group == -2 && bs.locale_sort) {
        ind_put(group_heading(ws.key_letters, sp.headings_flag > 0));
    } else if (group == -2) {
        // a multi-byte character goes out as it is; case is changed in single bytes only
        const char* key = ws.cur_entry->key(0);
        size_t n = utf8_char_len(key);
        unsigned char c = static_cast<unsigned char>(key[0]);
        if (n > 1) {
            ind_write(key, n);
        } else {
            if (sp.headings_flag > 0 && is_lower(c)) c = static_cast<unsigned char>(c - 'a' + 'A');
            if (sp.headings_flag < 0) c = fold(c);
            ind_write(reinterpret_cast<const char*>(&c), 1);
        }
    } else if (group == -1) {
        ind_put(sp.headings_flag > 0 ? sp.symhead_pos : sp.symhead_neg);
    } else {
        ind_put(sp.headings_flag > 0 ? sp.numhead_pos : sp.numhead_neg);
    }
    ind_put(sp.heading_suf);
    ws.ind_lc += sp.headsuflen;
}
