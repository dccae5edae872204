// The index as a JSON document: the same walk, groups, items and page groups as the typeset
// index, written as it goes, every text a JSON string in UTF-8.
#include <cstdio>
#include <cstring>

#include "base/base.h"
#include "base/unicode.h"
#include "input/input.h"
#include "output_internal.h"

namespace {

// The document is written through one buffer, flushed when it grows past this.
constexpr size_t FLUSH_AT = 1 << 16;

struct json_writer {
    std::string out;
    long long groups = 0;      // groups begun
    int open_items = 0;        // the item at level l is open while l < open_items
    bool pages_open[3] = {};   // item l is still in its list of pages
    bool any_item[3] = {};     // the list that an item at level l joins has an element
    bool any_page[3] = {};     // item l's list of pages has an element
};
json_writer jw;

const char* const kind_names[] = {"roman_lower", "roman_upper", "arabic", "alpha_lower",
                                  "alpha_upper"};
const char* const form_names[] = {"single", "pair", "range", "suffix"};
const char* const class_names[] = {"letter", "symbol", "number"};

void flush() {
    ind_put(jw.out);
    jw.out.clear();
}

// A line break and the indentation of depth d; the document's lines are counted in ind_lc,
// so that a warning names the line of the item it concerns.
void new_line(int d) {
    jw.out += '\n';
    jw.out.append(static_cast<size_t>(2 * d), ' ');
    ind_lc++;
}

void put(const char* s) { jw.out += s; }

// A text as a JSON string. Each byte that begins no well-formed UTF-8 character is written as
// U+FFFD, and the text gets one warning naming e, unless e is null.
void put_string(const char* s, const index_entry* e) {
    static const char hex[] = "0123456789abcdef";
    bool bad = false;
    jw.out += '"';
    const char* run = s;  // bytes copied as they are, up to p
    const char* p = s;
    while (*p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            p++;
            continue;
        }
        size_t n = c < 0x80 ? 1 : utf8_char_len(p);
        if (c >= 0x80 && n > 1) {
            p += n;
            continue;
        }
        jw.out.append(run, static_cast<size_t>(p - run));
        if (c >= 0x80) {
            jw.out += "\xEF\xBF\xBD";
            bad = true;
        } else if (c == '"' || c == '\\') {
            jw.out += '\\';
            jw.out += static_cast<char>(c);
        } else if (c == '\n') {
            jw.out += "\\n";
        } else if (c == '\t') {
            jw.out += "\\t";
        } else {
            jw.out += "\\u00";
            jw.out += hex[c >> 4];
            jw.out += hex[c & 15];
        }
        run = ++p;
    }
    jw.out.append(run, static_cast<size_t>(p - run));
    jw.out += '"';
    if (bad && e)
        ind_warning(e, "Text %s is not valid UTF-8: each bad byte is written as U+FFFD.\n", s);
}

void close_item(int l) {
    if (jw.pages_open[l])
        put("], \"xrefs\": [], \"items\": []}");
    else
        put("]}");
    jw.open_items = l;
}

void close_items_from(int l) {
    while (jw.open_items > l) close_item(jw.open_items - 1);
}

}  // namespace

void json_begin() {
    jw = json_writer();
    put("{");
    if (init_page) {
        put("\"start_page\": ");
        put_string(pageno.c_str(), nullptr);
        put(", ");
    }
    put("\"groups\": [");
}

void json_group(const char* heading, const index_entry* e) {
    close_items_from(0);
    if (jw.groups++) put("]},");
    new_line(1);
    int g = e->group();
    put("{\"class\": \"");
    put(class_names[g == -2 ? 0 : g == -1 ? 1 : 2]);
    put("\", \"heading\": ");
    put_string(heading, nullptr);  // a part of a key, which its item reports
    put(", \"items\": [");
    jw.any_item[0] = false;
}

void json_item(int l, const char* text, const char* sort, const index_entry* e) {
    close_items_from(l);
    if (l > 0 && jw.pages_open[l - 1]) {
        // the parent's pages are all written: its sub-items follow
        put("], \"xrefs\": [], \"items\": [");
        jw.pages_open[l - 1] = false;
        jw.any_item[l] = false;
    }
    if (jw.any_item[l]) put(",");
    jw.any_item[l] = true;
    new_line(l + 2);
    put("{\"text\": ");
    put_string(text, e);
    put(", \"sort\": ");
    put_string(sort, sort == text ? nullptr : e);  // a text that is its own sort key is one text
    put(", \"pages\": [");
    jw.open_items = l + 1;
    jw.pages_open[l] = true;
    jw.any_page[l] = false;
    if (jw.out.size() >= FLUSH_AT) flush();
}

void json_pages(const index_entry* first, const index_entry* last, int form, const char* encap) {
    int l = jw.open_items - 1;
    if (jw.any_page[l]) put(", ");
    jw.any_page[l] = true;
    put("{\"first\": ");
    put_string(first->page_text(), first);
    put(", \"last\": ");
    put_string(last->page_text(), strcmp(last->page_text(), first->page_text()) ? last : nullptr);
    put(", \"form\": \"");
    put(form_names[form]);
    put("\", \"kind\": \"");
    put(kind_names[first->page_type]);
    put("\", \"encap\": ");
    put_string(encap, first);
    put("}");
}

void json_end() {
    close_items_from(0);
    if (jw.groups) put("]}");
    new_line(0);
    put("]}\n");
    ind_lc++;
    flush();
}
