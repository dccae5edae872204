// The classes of a text: empty, a symbol, a number or a letter, and the class value of a key,
// which the entry store works out once for each distinct text; and the German spelling of a key.
#include <cstdint>
#include <string>

#include "base/base.h"
#include "base/chars.h"
#include "base/unicode.h"
#include "input.h"

// The printable punctuation and the digits.
static bool is_symbol_start(unsigned char c) {
    return (c >= '!' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

static bool all_digits(const char* s) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; p++)
        if (!is_digit(*p)) return false;
    return true;
}

// Under a locale a letter is one to Unicode, whatever its script, and everything else that is
// not a number is a symbol: a blank, a control character, ill-formed UTF-8. The characters no
// reader sees (a zero width space, a soft hyphen) do not count, as the collation skips them.
static bool is_symbol(const char* s) {
    if (bs.locale_sort) return !starts_with_letter(skip_ignorables(s));
    return is_symbol_start(static_cast<unsigned char>(*s));
}

// Under a locale the digits of every script are digits, one script's to a number.
static bool is_number(const char* s) { return bs.locale_sort ? unicode_number(s) : all_digits(s); }

int text_class(const char* s) {
    if (!*s) return TEXT_EMPTY;
    if (is_number(s)) return TEXT_NUMBER;
    return is_symbol(s) ? TEXT_SYMBOL : TEXT_LETTER;
}

int32_t group_type(const char* s) {
    // a number too large for the field stays the largest value rather than wrapping; the
    // sorter compares such numbers by their digits
    if (all_digits(s)) return strtoint(s);
    if (bs.locale_sort && unicode_number(s)) return strtoint(number_digits(s).c_str());
    return is_symbol(s) ? -1 : -2;
}

int32_t strtoint(const char* s, size_t n) {
    // held in 64 bits and kept within 32, so no text of any length can overflow it
    int64_t v = 0;
    for (size_t i = 0; i < n && is_digit(static_cast<unsigned char>(s[i])); i++) {
        v = v * 10 + (s[i] - '0');
        if (v > INT32_MAX) v = INT32_MAX;
    }
    return static_cast<int32_t>(v);
}

void german_subst(std::string& key, std::string& actual) {
    bool written = !actual.empty();
    if (!written) actual = key;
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
    if (!replaced && !written) actual.clear();
}
