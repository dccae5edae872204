// Character classes of the default locale, by byte value: the process locale never changes
// how a run reads its input. And the progress tick of a phase's work.
#pragma once

#include "base.h"

inline bool is_digit(unsigned char c) { return static_cast<unsigned>(c - '0') < 10u; }
inline bool is_upper(unsigned char c) { return static_cast<unsigned>(c - 'A') < 26u; }
inline bool is_lower(unsigned char c) { return static_cast<unsigned>(c - 'a') < 26u; }
inline bool is_blank(int c) { return c == ' ' || c == '\t'; }
// An ASCII capital to its small letter; every other byte as it is.
inline unsigned char fold(unsigned char c) {
    return is_upper(c) ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// One unit of a phase's work counted in idx_dc: a dot for the first unit and again each time
// the count wraps to 0 after per_dot units.
inline void progress_tick(int per_dot) {
    bs.idx_dot = 1;
    if (++bs.idx_dc == 1) progress_dot();
    if (bs.idx_dc == per_dot) bs.idx_dc = 0;
}
