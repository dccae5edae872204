// Page lists as text: a page group or a cross-reference written with its delimiters, suffix
// and encapsulator, and placed on the item's line, which wraps at linemax.
#include <cstring>

#include "base/base.h"
#include "input/input.h"
#include "output_internal.h"
#include "style/style.h"

namespace {

// A page group's text as the pieces it is made of, so that its length is known before any of
// it is written: the line it goes on is wrapped before it when it would not fit.
struct group_text {
    struct piece {
        const char* s;
        size_t n;
    };
    piece part[12];
    int count = 0;
    size_t len = 0;

    void add(const char* s, size_t n) {
        part[count++] = {s, n};
        len += n;
    }
    void add(const std::string& s) { add(s.data(), s.size()); }
    void add_page(const index_entry* e) { add(e->page_text(), e->pg().text_len); }
    void write() const {
        char* out = ind_room(len);
        for (int i = 0; i < count; i++) {
            copy_bytes(out, part[i].s, part[i].n);
            out += part[i].n;
        }
        ws.ind_len += len;
    }
};

// The pages between their delimiter and the suffix, or the delimiter and the last page.
void add_pages(group_text& g, const page_step& s) {
    g.add_page(s.first);
    if (s.form == FORM_PAIR || s.form == FORM_RANGE) {
        g.add(s.form == FORM_PAIR ? sp.delim_n : sp.delim_r);
        g.add_page(s.last);
    } else if (s.form == FORM_SUFFIX) {
        g.add(*s.suffix);
    }
}

// encap_p, the encapsulator and encap_i: what follows is closed by encap_s.
void open_encap(group_text& g, const char* encap, size_t encap_len) {
    g.add(sp.encap_p);
    g.add(encap, encap_len);
    g.add(sp.encap_i);
}

}  // namespace

// Places a group on the item line: after a line break when the line would be longer than
// linemax, and followed by delim_n unless it is the item's last.
static void place_group(const group_text& g, int final) {
    size_t len = g.len;
    // every byte is one column, line ends and indentation included
    long long width = static_cast<long long>(ws.line_len) + static_cast<long long>(len) +
                      ws.line_indent;
    bool wrap = width > sp.linemax;
    // The buffer is handed on where it was when the line, the line break, the indentation and
    // the group went out a piece at a time.
    if (final) {
        ind_check();
        if (wrap) {
            ind_write("\n", 1);
            ind_put(sp.indent_space);
            ws.ind_lc++;
            ws.line_indent = sp.indent_length;
        }
        g.write();
        ind_check();
        ws.line_len = 0;
        return;
    }
    if (wrap) {
        ind_check();
        ind_write("\n", 1);
        ws.ind_lc++;
        ws.line_len = sp.indent_space.size();
        ind_add(sp.indent_space);
        ws.line_indent = sp.indent_length;
    }
    g.write();
    ws.line_len += len;
    line_add(sp.delim_n);
}

// A page that goes on a line of its own, kept out of put_page, whose common paths then take a
// short call.
static __attribute__((noinline)) void put_wrapped_page(const char* text, size_t len, int final) {
    group_text g;
    g.add(text, len);
    place_group(g, final);
}

void put_page(const page_spot& p, int final) {
    ws.groups_put++;
    const std::string& delim = sp.delim_n;
    size_t len = p.text_len, total = len + delim.size();
    bool fits = static_cast<long long>(ws.line_len + len) + ws.line_indent <= sp.linemax;
    // most groups: a page that fits on the line, the item's last or another, placed as
    // place_group would
    if (fits && final) {
        ind_check();
        ind_add(p.text(), len);
        ind_check();
        ws.line_len = 0;
        return;
    }
    if (fits) {
        char* out = ind_room(total);
        copy_bytes(out, p.text(), len);
        copy_bytes(out + len, delim.data(), delim.size());
        ws.ind_len += total;
        ws.line_len += total;
        return;
    }
    put_wrapped_page(p.text(), len, final);
}

void put_group(const page_step& s, int final) {
    if (s.encap[0] == '\0' && s.form == FORM_SINGLE) {
        put_page(s.first->pg(), final);
        return;
    }
    ws.groups_put++;
    group_text g;
    if (s.encap[0] == '\0') {
        add_pages(g, s);
    } else {
        size_t encap_len = strlen(s.encap);
        open_encap(g, s.encap, encap_len);
        if (sp.encap_each_page && s.form != FORM_SINGLE) {
            // each page in the encapsulator of its own, so that each is a link of its own
            g.add_page(s.first);
            g.add(sp.encap_s);
            if (s.form == FORM_SUFFIX) {
                g.add(*s.suffix);
            } else {
                g.add(s.form == FORM_PAIR ? sp.delim_n : sp.delim_r);
                open_encap(g, s.encap, encap_len);
                g.add_page(s.last);
                g.add(sp.encap_s);
            }
        } else {
            add_pages(g, s);
            g.add(sp.encap_s);
        }
    }
    place_group(g, final);
}

void typeset_writer::step(const page_step& s, bool final) { put_group(s, final); }
