// Unicode and locales: the first character of a text, whether it is a letter, and which
// locales ICU has collation data for.
#include "unicode.h"

#include <strings.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstring>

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

void append_utf8(std::string& s, char32_t c) {
    char buf[U8_MAX_LENGTH];
    int32_t n = 0;
    UBool bad = false;
    U8_APPEND(buf, n, U8_MAX_LENGTH, static_cast<UChar32>(c), bad);
    if (!bad) s.append(buf, n);
}

std::string utf8_nfc(const std::string& s) {
    UErrorCode st = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(st);
    if (U_FAILURE(st)) return s;
    icu::UnicodeString u = nfc->normalize(icu::UnicodeString::fromUTF8(s), st);
    if (U_FAILURE(st)) return s;
    std::string out;
    u.toUTF8String(out);
    return out;
}

int starts_with_letter(const char* s) {
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(s, i, -1, c);
    return c > 0 && u_hasBinaryProperty(c, UCHAR_ALPHABETIC);
}

// A BCP 47 tag is read strictly; what ICU refuses as a tag is read as an ICU locale ID, whose
// '_' and '@' a tag cannot hold.
static icu::Locale parse_locale(const char* id) {
    UErrorCode st = U_ZERO_ERROR;
    icu::Locale l = icu::Locale::forLanguageTag(id, st);
    if (U_SUCCESS(st)) return l;
    return icu::Locale::createFromName(id);
}

// ICU reads "@", "_" and many another odd ID as the root locale too, so an empty language
// counts only when the ID names it.
static bool names_root(const char* id) {
    for (const char* word : {"root", "und"}) {
        size_t n = strlen(word);
        if (strncasecmp(id, word, n) == 0 &&
            (id[n] == '\0' || id[n] == '-' || id[n] == '_' || id[n] == '@'))
            return true;
    }
    return false;
}

std::string locale_id(const char* locale) {
    if (!*locale) return std::string();
    icu::Locale loc = parse_locale(locale);
    if (loc.isBogus()) return std::string();
    const char* lang = loc.getLanguage();
    bool root = !*lang || strcmp(lang, "root") == 0;
    if (root && !names_root(locale)) return std::string();
    // ICU falls back to the root collation for a language it has no data for; the valid
    // locale of the collator shows that fall back.
    UErrorCode st = U_ZERO_ERROR;
    UCollator* c = ucol_open(loc.getName(), &st);
    const char* valid = U_SUCCESS(st) ? ucol_getLocaleByType(c, ULOC_VALID_LOCALE, &st) : nullptr;
    bool known = U_SUCCESS(st) && valid && (root || strcmp(valid, "root") != 0);
    ucol_close(c);
    if (!known) return std::string();
    return *loc.getName() ? loc.getName() : "root";
}
