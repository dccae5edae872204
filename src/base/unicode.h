// What every layer knows of Unicode and of locales: the first character of a UTF-8 text,
// whether it is a letter, and whether ICU has collation data for a locale.
#pragma once

#include <cstddef>
#include <string>

// The length of the well-formed UTF-8 sequence that begins s (1 to 4 bytes: no overlong form,
// no surrogate, nothing above U+10FFFF, not cut short by the end of the text), or 1 when s
// begins with anything else, a Latin-1 byte or a stray continuation byte say; 0 for "".
size_t utf8_char_len(const char* s);

// Appends the UTF-8 form of the code point c.
void append_utf8(std::string& s, char32_t c);

// The text composed in Unicode's normalization form C (e + U+0301 becomes é); each ill-formed
// UTF-8 sequence becomes U+FFFD.
std::string utf8_nfc(const std::string& s);

// Whether the first character of s is a letter to Unicode (the Alphabetic property: Latin,
// Greek, Cyrillic, Han, kana, Hangul...). A text beginning with ill-formed UTF-8 begins with
// U+FFFD, which is not.
int starts_with_letter(const char* s);

// The ICU locale ID ("fr", "de@collation=phonebook", "root") of a locale given as a BCP 47
// tag (fr, de-u-co-phonebk) or an ICU locale ID (de@collation=phonebook, zh_TW), when ICU has
// collation data for its language; "" when it has none (xx-nonsense), when ICU cannot read
// the ID, and for "". root and und are known.
std::string locale_id(const char* locale);
inline bool locale_known(const char* locale) { return !locale_id(locale).empty(); }
