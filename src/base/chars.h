// Character classes of the default locale, by byte value: the process locale never changes
// how a run reads its input.
#pragma once

inline bool is_digit(unsigned char c) { return static_cast<unsigned>(c - '0') < 10u; }
inline bool is_upper(unsigned char c) { return static_cast<unsigned>(c - 'A') < 26u; }
inline bool is_lower(unsigned char c) { return static_cast<unsigned>(c - 'a') < 26u; }
inline bool is_blank(int c) { return c == ' ' || c == '\t'; }
// An ASCII capital to its small letter; every other byte as it is.
inline unsigned char fold(unsigned char c) {
    return is_upper(c) ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}
