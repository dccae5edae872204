// The typeset index's items and headings: the preamble and postamble, the item strings and
// texts that begin each item line at its level, and the group headings.
#include <cstring>

#include "base/base.h"
#include "base/chars.h"
#include "base/unicode.h"
#include "input/input.h"
#include "output_internal.h"
#include "style/style.h"

// The text a level shows on the item line.
static void add_item_text(const level_text& t) {
    const char* a = t.actual();
    if (a[0] != '\0')
        line_add(a, strlen(a));
    else
        line_add(t.key(), t.key_len);
}

void put_setpage() {
    ind_put(sp.setpage_open);
    ind_put(bs.pageno);
    ind_put(sp.setpage_close);
    ws.ind_lc += sp.setpagelen;
}

void typeset_writer::begin() {
    ind_put(sp.preamble);
    ws.ind_lc += sp.prelen;
    if (bs.init_page) put_setpage();
}

long long typeset_writer::end() {
    // the postamble's line ends are in the count, not in ind_lc
    long long lines = ws.ind_lc;
    ind_put(sp.delim_t);
    ind_put(sp.postamble);
    ind_flush();
    return lines + sp.postlen;
}

// Whether the item of e at level L opens the levels below it too, each a parent line without
// pages: the levels the previous entry did not share.
static bool opens_levels(const index_entry* e, int L) {
    return L < 2 && opened_level(e, L + 1) != nullptr;
}

static __attribute__((noinline)) void start_item_lines(const std::string& prefix);

// The item at cur_level, its line begun with prefix.
static void start_item(const std::string& prefix) {
    int L = ws.cur_level;
    const index_entry* e = ws.cur_entry;
    if (!opens_levels(e, L)) {
        // most items: the prefix, the item string, the text and the level delimiter on the
        // item line, in one piece
        bool deeper = ws.last_level < L;
        const std::string& item = deeper ? sp.item_u[L] : sp.item_r[L];
        ws.ind_lc += deeper ? sp.ilen_u[L] : sp.ilen_r[L];
        const level_text& t = e->lv(L);
        const char* text = t.actual();
        size_t text_len = text[0] != '\0' ? strlen(text) : t.key_len;
        if (text[0] == '\0') text = t.key();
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

// An item that opens levels below it; kept out of start_item, whose common path is then a
// short call.
static void start_item_lines(const std::string& prefix) {
    int L = ws.cur_level;
    const index_entry* e = ws.cur_entry;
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
    ws.level_line[L] = ws.ind_lc + 1;

    // levels the previous entry did not share: each parent line goes out without pages
    for (int l = L + 1; l <= 2; l++) {
        const level_text* t = opened_level(e, l);
        if (!t) break;
        ind_check();
        ws.line_len = 0;
        line_add(sp.item_x[l]);
        add_item_text(*t);
        ws.ind_lc += sp.ilen_x[l];
        ws.level_line[l] = ws.ind_lc + 1;
        ws.cur_level = l;
    }

    ws.line_indent = 0;
    line_add(sp.delim_p[ws.cur_level]);
    ws.item_line = ws.ind_lc + 1;
}

// The heading of the group that cur_entry begins: for a letter key its first character (a
// whole UTF-8 character, or a byte in the case headings_flag asks for), or under a locale the
// heading of key_letters.
static void write_heading() {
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

void typeset_writer::group(bool first) {
    if (!first) {
        ind_put(sp.delim_t);
        ind_put(sp.group_skip);
        ws.ind_lc += sp.skiplen;
    }
    write_heading();
    start_item(std::string());
}

void typeset_writer::item() { start_item(sp.delim_t); }
