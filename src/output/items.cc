// Items and headings: the item strings and texts that begin each item at its level, the group
// headings, and the item line assembled from its page groups and wrapped at linemax.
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

void start_item(const std::string& prefix) {
    int L = cur_level;
    if (bs.json_output) {
        json_item(L, item_text(cur_entry, L), cur_entry->key(L), cur_entry);
    } else {
        line_buf = prefix;
        if (last_level < L) {
            line_buf += sp.item_u[L];
            ind_lc += sp.ilen_u[L];
        } else {
            line_buf += sp.item_r[L];
            ind_lc += sp.ilen_r[L];
        }
        line_buf += item_text(cur_entry, L);
    }

    // levels the previous entry did not share: each parent line goes out without pages
    for (int l = L + 1; l <= 2 && cur_entry->key(l)[0] != '\0'; l++) {
        if (bs.json_output) {
            json_item(l, item_text(cur_entry, l), cur_entry->key(l), cur_entry);
        } else {
            ind_put(line_buf);
            line_buf = sp.item_x[l];
            line_buf += item_text(cur_entry, l);
            ind_lc += sp.ilen_x[l];
        }
        cur_level = l;
    }

    if (!bs.json_output) {
        line_indent = 0;
        line_buf += sp.delim_p[cur_level];
    }
    item_line = ind_lc + 1;
}

// The heading of a group as JSON shows it, whatever headings_flag says: the letter group's
// label under a locale, else the first character of the group's first key.
static void json_heading() {
    const char* key = cur_entry->key(0);
    if (cur_entry->group() == -2 && bs.locale_sort)
        json_group(group_heading(key_letters, 1).c_str(), cur_entry);
    else
        json_group(std::string(key, utf8_char_len(key)).c_str(), cur_entry);
}

void write_heading() {
    if (bs.json_output) {
        json_heading();
        return;
    }
    if (sp.headings_flag == 0) return;
    ind_put(sp.heading_pre);
    ind_lc += sp.headprelen;
    int group = cur_entry->group();
    if (group == -2 && bs.locale_sort) {
        ind_put(group_heading(key_letters, sp.headings_flag > 0));
    } else if (group == -2) {
        // a multi-byte character goes out as it is; case is changed in single bytes only
        const char* key = cur_entry->key(0);
        size_t n = utf8_char_len(key);
        unsigned char c = static_cast<unsigned char>(key[0]);
        if (n > 1) {
            fwrite(key, 1, n, bs.ind_fp);
        } else {
            if (sp.headings_flag > 0 && is_lower(c)) c = static_cast<unsigned char>(c - 'a' + 'A');
            if (sp.headings_flag < 0) c = fold(c);
            fputc(c, bs.ind_fp);
        }
    } else if (group == -1) {
        ind_put(sp.headings_flag > 0 ? sp.symhead_pos : sp.symhead_neg);
    } else {
        ind_put(sp.headings_flag > 0 ? sp.numhead_pos : sp.numhead_neg);
    }
    ind_put(sp.heading_suf);
    ind_lc += sp.headsuflen;
}

void place_pages(int final) {
    // every byte is one column, line ends and indentation included
    long long width = static_cast<long long>(line_buf.size()) +
                      static_cast<long long>(page_buf.size()) + line_indent;
    bool wrap = width > sp.linemax;
    if (final) {
        ind_put(line_buf);
        if (wrap) {
            fputc('\n', bs.ind_fp);
            ind_put(sp.indent_space);
            ind_lc++;
            line_indent = sp.indent_length;
        }
        ind_put(page_buf);
        line_buf.clear();
    } else if (wrap) {
        ind_put(line_buf);
        fputc('\n', bs.ind_fp);
        ind_lc++;
        line_buf = sp.indent_space;
        line_buf += page_buf;
        line_buf += sp.delim_n;
        line_indent = sp.indent_length;
    } else {
        line_buf += page_buf;
        line_buf += sp.delim_n;
    }
}
