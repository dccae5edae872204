// The first character of a text as a reader sees it: a whole UTF-8 character where the text
// begins with one, its first byte otherwise.
#pragma once

#include <cstddef>

// The length of the well-formed UTF-8 sequence that begins s (1 to 4 bytes: no overlong form,
// no surrogate, nothing above U+10FFFF, not cut short by the end of the text), or 1 when s
// begins with anything else, a Latin-1 byte or a stray continuation byte say; 0 for "".
size_t utf8_char_len(const char* s);
