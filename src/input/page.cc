// Page numbers: checks each field of a page number and encodes it so that pages of every kind
// sort by comparing integers.
#include <cstring>

#include "base/chars.h"
#include "input_internal.h"
#include "style/style.h"

// The compositor as a C string: a NUL within the attribute ends it.
static const char* comp() { return sp.page_comp.c_str(); }

// With an empty compositor every text begins with it. Asked at every digit, so the first byte
// is looked at before the rest of the compositor.
static bool begins_comp(const char* t) {
    const char* c = comp();
    if (c[0] == '\0') return true;
    if (t[0] != c[0]) return false;
    for (size_t i = 1; c[i]; i++)
        if (t[i] != c[i]) return false;
    return true;
}

static int too_many_fields(const char* t) {
    idx_error("Page number %s has too many fields (max. %d).", t, PAGE_FIELDS_MAX);
    return 0;
}

// After a field: the next field follows the compositor, or the page number is complete.
static int next_field(const char* rest, int32_t* page_num, int16_t& page_cnt) {
    if (!begins_comp(rest)) return 1;
    int16_t kind;
    return parse_page(rest + strlen(comp()), page_num, page_cnt, kind);
}

int parse_page(const char* t, int32_t* page_num, int16_t& page_cnt, int16_t& kind) {
    unsigned char f = static_cast<unsigned char>(t[0]);
    if (is_digit(f)) {
        kind = arabic;
        return parse_arabic(t, page_num, page_cnt);
    }
    // A roman letter directly followed by the compositor is a letter page (c-5 is chapter c),
    // except the capital I, which is always a numeral.
    if (f && strchr("ivxlcdm", f) && !begins_comp(t + 1)) {
        kind = roman_lower;
        return parse_roman(t, page_num, page_cnt, 0);
    }
    if (f == 'I' || (f && strchr("VXLCDM", f) && !begins_comp(t + 1))) {
        kind = roman_upper;
        return parse_roman(t, page_num, page_cnt, 1);
    }
    if (is_lower(f)) {
        kind = alpha_lower;
        return parse_alpha(t, page_num, page_cnt, 0);
    }
    if (is_upper(f)) {
        kind = alpha_upper;
        return parse_alpha(t, page_num, page_cnt, 1);
    }
    idx_error("Illegal page number %s.\n", t);
    return 0;
}

int parse_arabic(const char* t, int32_t* page_num, int16_t& page_cnt) {
    int i = 0;
    while (t[i] && !begins_comp(t + i)) {
        if (!is_digit(static_cast<unsigned char>(t[i]))) {
            idx_error("Illegal Arabic digit: position %d in %s.\n", i + 1, t);
            return 0;
        }
        if (++i == 6) break;
    }
    if (i >= 6) {
        arabic_too_big(t, strlen(t));
        return 0;
    }
    if (page_cnt >= PAGE_FIELDS_MAX) return too_many_fields(t);
    page_num[page_cnt++] = strtoint(t, i) + sp.page_offset[arabic];
    return next_field(t + i, page_num, page_cnt);
}

static int roman_value(unsigned char c, int upper) {
    if (upper) {
        if (c < 'A' || c > 'Z') return 0;
        c = static_cast<unsigned char>(c - 'A' + 'a');
    }
    switch (c) {
    case 'i': return 1;
    case 'v': return 5;
    case 'x': return 10;
    case 'l': return 50;
    case 'c': return 100;
    case 'd': return 500;
    case 'm': return 1000;
    }
    return 0;
}

int parse_roman(const char* t, int32_t* page_num, int16_t& page_cnt, int upper) {
    int i = 0;
    int32_t sum = 0, pending = 0;
    while (t[i] && !begins_comp(t + i) && i < 16) {
        int32_t value = roman_value(static_cast<unsigned char>(t[i]), upper);
        if (!value) {
            idx_error("Illegal Roman number: position %d in %s.\n", i + 1, t);
            return 0;
        }
        // pairs only: a letter before a larger one counts as their difference, and the
        // letter after such a pair starts afresh (iiv is 1 + 4)
        if (!pending) {
            pending = value;
        } else if (pending < value) {
            sum += value - pending;
            pending = 0;
        } else {
            sum += pending;
            pending = value;
        }
        i++;
    }
    if (i == 16) {
        idx_error("Roman page number %s too big (max %d digits).\n", t, 16);
        return 0;
    }
    if (page_cnt >= PAGE_FIELDS_MAX) return too_many_fields(t);
    page_num[page_cnt++] = sum + pending + sp.page_offset[upper ? roman_upper : roman_lower];
    return next_field(t + i, page_num, page_cnt);
}

int parse_alpha(const char* t, int32_t* page_num, int16_t& page_cnt, int upper) {
    if (page_cnt >= PAGE_FIELDS_MAX) return too_many_fields(t);
    page_num[page_cnt++] =
        (t[0] - (upper ? 'A' : 'a')) + sp.page_offset[upper ? alpha_upper : alpha_lower];
    // one letter makes the field; whatever follows it, short of the compositor, is not read
    return next_field(t + 1, page_num, page_cnt);
}
