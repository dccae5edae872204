// Entry keys: splitting the first argument into levels, display texts and the encapsulator,
// and the class of a key.
#include <cstring>

#include "driver/driver.h"
#include "input.h"
#include "style/style.h"

static bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The printable punctuation and the digits.
static bool is_symbol_start(unsigned char c) {
    return (c >= '!' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

static bool all_digits(const char* s) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; p++)
        if (!is_digit(*p)) return false;
    return true;
}

int text_class(const char* s) {
    if (!*s) return TEXT_EMPTY;
    if (all_digits(s)) return TEXT_NUMBER;
    return is_symbol_start(static_cast<unsigned char>(*s)) ? TEXT_SYMBOL : TEXT_LETTER;
}

int32_t group_type(const char* s) {
    if (all_digits(s)) {
        // a number too large for the field stays the largest value rather than wrapping;
        // the sorter compares such numbers by their digits
        int32_t v = 0;
        for (const char* p = s; *p; p++) {
            int d = *p - '0';
            if (v > (INT32_MAX - d) / 10) return INT32_MAX;
            v = v * 10 + d;
        }
        return v;
    }
    return is_symbol_start(static_cast<unsigned char>(*s)) ? -1 : -2;
}

static const char* const too_long_msg[3] = {
    "Index sort key too long (max. %d).\n",
    "Text of key entry too long (max. %d).\n",
    "Encapsulator of page number too long (max. %d).\n",
};

// Which message a field's overflow gives: a field that may end at the display separator is a
// key, one that may end at the level or encapsulator separator but not at the display
// separator is a display text, one that ends at nothing is the encapsulator.
static int field_kind(int end_level, int end_encap, int end_actual) {
    if (end_actual) return 0;
    if (end_level || end_encap) return 1;
    return 2;
}

int parse_field(size_t& pos, std::string& field, size_t room, int end_level, int end_encap,
                int end_actual) {
    const char* arg = key_arg;
    const unsigned char esc = idx_escape, quote = idx_quote;
    const unsigned char lev = idx_level, enc = idx_encap, act = idx_actual;
    field.clear();
    auto put = [&](const char* s, size_t k) {
        if (field.size() + k > room) {
            idx_error(too_long_msg[field_kind(end_level, end_encap, end_actual)],
                      static_cast<int>(room));
            return false;
        }
        field.append(s, k);
        return true;
    };
    auto at = [&](size_t i) { return static_cast<unsigned char>(arg[i]); };

    if (compress_blanks && (arg[pos] == ' ' || arg[pos] == '\t')) pos++;
    for (;;) {
        // the characters that no rule touches go over in one piece
        size_t run = pos;
        for (unsigned char c = at(run); c && c != esc && c != quote && c != lev && c != enc &&
                                        c != act;
             c = at(++run)) {
        }
        if (run > pos && !put(arg + pos, run - pos)) return 0;
        pos = run;

        int escapes = 0;
        while (at(pos) && at(pos) == esc) {
            if (!put(arg + pos, 1)) return 0;
            pos++;
            escapes++;
        }
        if (at(pos) && at(pos) == quote) {
            if (escapes % 2 == 0) {
                pos++;
                // a quote at the very end protects nothing: the field ends with it
                if (!at(pos)) break;
            }
            if (!put(arg + pos, 1)) return 0;
            pos++;
            continue;
        }
        unsigned char c = at(pos);
        if (!c || (end_level && c == lev) || (end_encap && c == enc) || (end_actual && c == act))
            break;
        if (!put(arg + pos, 1)) return 0;
        if (c == lev || c == enc || c == act) {
            idx_error("Extra `%c' at position %d of first argument.\n", c,
                      static_cast<int>(pos + 1));
            return 0;
        }
        pos++;
    }
    if (compress_blanks && !field.empty() && field.back() == ' ') field.pop_back();
    return 1;
}

void german_subst(std::string& key, std::string& actual) {
    actual = key;
    bool replaced = false;
    for (size_t i = 0; i + 1 < key.size(); i++) {
        if (key[i] != '"') continue;
        const char* with = nullptr;
        switch (key[i + 1]) {
        case 'A': with = "Ae"; break;
        case 'a': with = "ae"; break;
        case 'O': with = "Oe"; break;
        case 'o': with = "oe"; break;
        case 'U': with = "Ue"; break;
        case 'u': with = "ue"; break;
        case 's': with = "ss"; break;
        }
        if (!with) continue;
        key[i] = with[0];
        key[i + 1] = with[1];
        replaced = true;
    }
    if (!replaced) actual.clear();
}

int parse_key(entry_draft& e) {
    const size_t room = strlen(key_arg);
    size_t pos = 0;
    int level = 0;
    bool have_key = false;
    while (pos < room) {
        unsigned char c = static_cast<unsigned char>(key_arg[pos]);
        if (c == idx_encap) {
            pos++;
            if (!parse_field(pos, e.encap, room, 0, 0, 0)) return 0;
            break;
        }
        if (c == idx_actual) {
            pos++;
            if (!parse_field(pos, e.actual[level], room, level < 2, 1, 0)) return 0;
            continue;
        }
        // Past the first key, only the level separator can end a field and leave the loop
        // here: the display and encapsulator separators are taken above, and a level-3 field
        // never ends at the level separator.
        if (have_key) {
            pos++;
            level++;
        }
        if (!parse_field(pos, e.key[level], room, level < 2, 1, 1)) return 0;
        have_key = true;
        if (german_sort && e.key[level].find('"') != std::string::npos)
            german_subst(e.key[level], e.actual[level]);
    }
    if (e.key[0].empty() || (e.key[1].empty() && (!e.actual[1].empty() || !e.key[2].empty())) ||
        (e.key[2].empty() && !e.actual[2].empty())) {
        idx_error("Illegal null field.\n");
        return 0;
    }
    return 1;
}
