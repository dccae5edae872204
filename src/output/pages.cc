// Page lists as text: a page group or a cross-reference written with its delimiters, suffix
// and encapsulator, and placed on the item's line.
#include "base/base.h"
#include "input/input.h"
#include "output_internal.h"
#include "style/style.h"

// encap_p, the encapsulator, encap_i, the pages, encap_s.
static void wrap(std::string& out, const char* encap, const char* pages) {
    out += sp.encap_p;
    out += encap;
    out += sp.encap_i;
    out += pages;
    out += sp.encap_s;
}

void put_group(const page_step& s, int final) {
    const char* first = s.first->page_text();
    bool encapsulated = s.encap[0] != '\0';
    ws.page_buf.clear();
    if (encapsulated && sp.encap_each_page && s.form != FORM_SINGLE) {
        // each page in the encapsulator of its own, so that each is a link of its own
        wrap(ws.page_buf, s.encap, first);
        if (s.form == FORM_SUFFIX) {
            ws.page_buf += *s.suffix;
        } else {
            ws.page_buf += s.form == FORM_PAIR ? sp.delim_n : sp.delim_r;
            wrap(ws.page_buf, s.encap, s.last->page_text());
        }
        place_pages(final);
        return;
    }
    std::string& group = ws.group;
    group = first;
    if (s.form == FORM_PAIR || s.form == FORM_RANGE) {
        group += s.form == FORM_PAIR ? sp.delim_n : sp.delim_r;
        group += s.last->page_text();
    } else if (s.form == FORM_SUFFIX) {
        group += *s.suffix;
    }
    if (encapsulated)
        wrap(ws.page_buf, s.encap, group.c_str());
    else
        ws.page_buf.swap(group);
    place_pages(final);
}
