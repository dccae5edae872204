// Page precedence: the check of page_prec and the base value of each page kind it gives.
#include "style_internal.h"

// The attribute has been read up to its closing quote; whatever follows it on the line goes
// with a rejected precedence (skip_line).
int set_page_offset() {
    const char* p = sp.page_prec.c_str();
    bool seen[PAGE_KINDS] = {};
    for (int i = 0; p[i]; i++) {
        if (i == PAGE_KINDS) {
            skip_line();
            sty_error("Page precedence specification string too long.\n");
            return 0;
        }
        int k = kind_of(static_cast<unsigned char>(p[i]));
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
    }
    for (int k = 0; k < PAGE_KINDS; k++) sp.page_offset[k] = kind_base(p, k);
    return 1;
}
