// Page precedence: the order of the five page kinds and the base value of each.
#include "style_internal.h"

static int kind_of(unsigned char c) {
    switch (c) {
    case 'r': return roman_lower;
    case 'R': return roman_upper;
    case 'n': return arabic;
    case 'a': return alpha_lower;
    case 'A': return alpha_upper;
    }
    return -1;
}

// The attribute has been read up to its closing quote; whatever follows it on the line goes
// with a rejected precedence (skip_line).

int set_page_offset() {
    const char* p = page_prec.c_str();
    int order[PAGE_KINDS];
    int listed = 0;
    bool seen[PAGE_KINDS] = {};
    for (int i = 0; p[i]; i++) {
        int k = kind_of(static_cast<unsigned char>(p[i]));
        if (i == PAGE_KINDS) {
            skip_line();
            sty_error("Page precedence specification string too long.\n");
            return 0;
        }
        if (k < 0) {
            skip_line();
            sty_error("Unknow type `%c' in page precedence specification.\n", p[i]);
            return 0;
        }
        if (seen[k]) {
            skip_line();
            sty_error("Multiple instances of type `%c' in page precedence specification `%s'.\n",
                      p[i], p);
            return 0;
        }
        seen[k] = true;
        order[listed++] = k;
    }
    // the kinds not named follow the named ones in index order, so every kind has its place
    for (int k = 0; k < PAGE_KINDS; k++)
        if (!seen[k]) order[listed++] = k;
    int32_t base = 0;
    for (int k : order) {
        page_offset[k] = base;
        base += page_span[k];
    }
    return 1;
}
