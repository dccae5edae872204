// What every layer knows of Unicode and of locales: the first character of a UTF-8 text,
// whether it is a letter, and which locales ICU can order an index by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The length of the well-formed UTF-8 sequence that begins s (1 to 4 bytes: no overlong form,
// no surrogate, nothing above U+10FFFF, not cut short by the end of the text), or 1 when s
// begins with anything else, a Latin-1 byte or a stray continuation byte say; 0 for "".
size_t utf8_char_len(const char* s);

// Appends the UTF-8 form of the code point c.
void append_utf8(std::string& s, char32_t c);

// Whether the first character of s is a letter to Unicode (the Alphabetic property: Latin,
// Greek, Cyrillic, Han, kana, Hangul...). A text beginning with ill-formed UTF-8 begins with
// U+FFFD, which is not.
int starts_with_letter(const char* s);

// s past the default-ignorable characters it begins with (zero width space and joiners, word
// joiner, soft hyphen, byte order mark...), which no reader sees.
const char* skip_ignorables(const char* s);
// Whether s is made only of decimal digits (Unicode Nd) that share one zero: ASCII,
// Arabic-Indic, Devanagari or fullwidth digits, but not a mixture.
bool unicode_number(const char* s);
// The digits of such a text in ASCII: "123" for the Arabic-Indic one two three.
std::string number_digits(const char* s);
// The order of two such texts by their values, of any length: leading zeros do not count.
int number_value_order(const char* s, const char* t);

// Puts a text into the composed normal form (NFC), so that é typed as one character or as e
// and an accent is one text. A byte that begins no well-formed character stays as it is, where
// it is; a text composed already is left untouched.
void nfc_text(std::string& text);
// Whether nfc_text would leave the n bytes at s as they are, told without a copy of them.
bool nfc_composed(const char* s, size_t n);

// Whether a name asks for no locale: "", and C and POSIX, which a Unix user reads as the order
// of the bytes.
bool locale_none(const char* name);
// The ICU locale ID in ICU's canonical form ("fr", "de@collation=phonebook", "fil" for tl,
// "root") of a locale given as a BCP 47 tag (fr, de-u-co-phonebk) or an ICU locale ID
// (de@collation=phonebook, zh_TW), when ICU has collation or locale data for its language and
// the collation honours every collation keyword it carries (a type the locale has, a valid
// strength...); "" when it has none (xx-nonsense, de-u-co-phonebook), when ICU cannot read the
// name, and for the names of locale_none. root and und are known.
std::string locale_id(const char* name);
inline bool locale_known(const char* name) {
    return locale_none(name) || !locale_id(name).empty();
}

// The collator of a locale (as locale_id names it) with collation rules appended to the
// locale's own, keeping the settings its name asks for (de-u-kn, a strength...); null when ICU
// refuses the rules, with ICU's message and the offset in the rules where it stopped.
struct UCollator;
UCollator* open_tailored(const char* id, const std::string& rules, std::string& error,
                         int32_t& position);
// Whether ICU takes the rules after the own rules of the locale name (as --locale takes it);
// when not, with its message and position as open_tailored gives them.
bool tailoring_ok(const char* locale, const std::string& rules, std::string& error,
                  int32_t& position);
