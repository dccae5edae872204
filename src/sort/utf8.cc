// The first character of a text: the length of a well-formed UTF-8 sequence at its start.
#include "utf8.h"

size_t utf8_char_len(const char* text) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    unsigned c = s[0];
    if (c == 0) return 0;
    if (c < 0x80) return 1;
    // The lead byte fixes the length and the range of the second byte; every later byte is a
    // continuation 80..BF. The narrowed second ranges are what rule out the overlong forms
    // (E0, F0), the surrogates (ED) and everything past U+10FFFF (F4). The NUL that ends the
    // text is no continuation byte, so a sequence cut short fails on it.
    size_t len;
    unsigned lo = 0x80, hi = 0xbf;
    if (c >= 0xc2 && c <= 0xdf) {
        len = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        len = 3;
        if (c == 0xe0) lo = 0xa0;
        if (c == 0xed) hi = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        len = 4;
        if (c == 0xf0) lo = 0x90;
        if (c == 0xf4) hi = 0x8f;
    } else {
        return 1;
    }
    if (s[1] < lo || s[1] > hi) return 1;
    for (size_t k = 2; k < len; k++)
        if (s[k] < 0x80 || s[k] > 0xbf) return 1;
    return len;
}
