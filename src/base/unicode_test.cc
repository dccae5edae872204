// Unicode and locales: the first character of a text, by name and against ICU's own reading
// of UTF-8 for every lead and second byte; the letter class; the locales ICU knows.
#include "base/unicode.h"

#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <cstring>
#include <string>

namespace {

TEST(Utf8CharLen, NamedSequences) {
    struct {
        const char* text;
        size_t len;
    } cases[] = {
        {"", 0},
        {"a", 1},
        {"\x7f", 1},
        {"\xc3\x84rger", 2},        // Ä
        {"\xc2\x80", 2},            // the first two-byte character
        {"\xdf\xbf", 2},
        {"\xe6\xbc\xa2\xe5\xad\x97", 3},  // 漢字: the first character only
        {"\xe0\xa0\x80", 3},        // U+0800, the first three-byte character
        {"\xed\x9f\xbf", 3},        // U+D7FF, the last before the surrogates
        {"\xee\x80\x80", 3},        // U+E000, the first after them
        {"\xef\xbf\xbd", 3},        // U+FFFD
        {"\xf0\x90\x80\x80", 4},    // U+10000
        {"\xf4\x8f\xbf\xbf", 4},    // U+10FFFF, the last character
        {"\xc4rger", 1},            // Latin-1 Ä
        {"\xe9t\xe9", 1},           // Latin-1 été
        {"\xc0\x81", 1},            // overlong forms
        {"\xc1\xbf", 1},
        {"\xe0\x9f\xbf", 1},
        {"\xf0\x8f\xbf\xbf", 1},
        {"\xed\xa0\x80", 1},        // a surrogate, U+D800
        {"\xed\xbf\xbf", 1},
        {"\xf4\x90\x80\x80", 1},    // U+110000
        {"\xf5\x80\x80\x80", 1},
        {"\xff", 1},
        {"\x80", 1},                // a continuation byte on its own
        {"\xc3", 1},                // cut short by the end of the text
        {"\xe6\xbc", 1},
        {"\xf0\x9f\x98", 1},
        {"\xe6" "a\xa2", 1},        // cut short by an ASCII byte
        {"\xc3\xc3\x84", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_char_len(c.text), c.len) << c.text;
}

// Every lead byte with every second byte (the end of the text included) and a choice of
// third and fourth bytes at the edges of the ranges, against ICU's reading of UTF-8.
TEST(Utf8CharLen, AgreesWithIcu) {
    const unsigned char later[] = {0x00, 0x41, 0x7f, 0x80, 0x8f, 0x90, 0x9f,
                                   0xa0, 0xbf, 0xc0, 0xc3, 0xff};
    for (int b0 = 1; b0 < 256; b0++)
        for (int b1 = 0; b1 < 256; b1++)
            for (unsigned char b2 : later)
                for (unsigned char b3 : later) {
                    unsigned char s[5] = {static_cast<unsigned char>(b0),
                                          static_cast<unsigned char>(b1), b2, b3, 0};
                    int32_t length = static_cast<int32_t>(strlen(reinterpret_cast<char*>(s)));
                    int32_t i = 0;
                    UChar32 c;
                    U8_NEXT(s, i, length, c);
                    size_t want = c >= 0 ? static_cast<size_t>(i) : 1;
                    ASSERT_EQ(utf8_char_len(reinterpret_cast<char*>(s)), want)
                        << std::hex << b0 << ' ' << b1 << ' ' << int(b2) << ' ' << int(b3);
                }
}

TEST(StartsWithLetter, ByTheAlphabeticProperty) {
    // the kana length mark ー is one too
    const char* letters[] = {"a", "Z", "École", "ß", "α", "ж", "中", "あ", "カ", "한", "ー"};
    for (const char* s : letters) EXPECT_TRUE(starts_with_letter(s)) << s;
    // fullwidth digit one, a Latin-1 byte, a cut-off sequence, a surrogate, U+FFFD itself
    const char* others[] = {"", "1", "1a", "*", " a", "\ta", "_", "\\alpha", "€",
                            "１", "\377a", "\303a", "\xed\xa0\x80", "\uFFFD"};
    for (const char* s : others) EXPECT_FALSE(starts_with_letter(s)) << s;
}

TEST(LocaleId, KnownLocales) {
    const char* known[] = {
        "root", "und", "ROOT", "und-u-co-emoji", "en", "fr", "de", "de-u-co-phonebk", "sv", "es",
        "pl", "cs", "ru", "zh", "zh-u-co-stroke", "ja", "ko",
        // ICU locale IDs, region and script subtags, case, a POSIX-style name
        "de@collation=phonebook", "zh_TW", "fr_CA", "FR", "fr-FR", "sr-Latn", "zh-Hant",
        "en_US.UTF-8",
        // a language with collation data through its parent (Cantonese through zh_Hant)
        "yue"};
    for (const char* l : known) EXPECT_TRUE(locale_known(l)) << l;
    std::string very_long(3000, 'a');
    const char* unknown[] = {
        "xx-nonsense", "xx", "tlh", "la", "C", "POSIX", "xx-u-co-phonebk", "", " ", "@",
        "_", "-", "x-foo", "@collation=phonebook", "fr@@@", "fr;", "en US", "!!",
        very_long.c_str()};
    for (const char* l : unknown) EXPECT_FALSE(locale_known(l)) << l;
}

// The ID is what ICU opens: tags are translated, and the root locale has a name of its own.
TEST(LocaleId, IcuIds) {
    struct {
        const char* locale;
        const char* id;
    } cases[] = {{"fr", "fr"},
                 {"FR", "fr"},
                 {"de-u-co-phonebk", "de@collation=phonebook"},
                 {"de@collation=phonebook", "de@collation=phonebook"},
                 {"zh-u-co-stroke", "zh@collation=stroke"},
                 {"zh_TW", "zh_TW"},
                 {"root", "root"},
                 {"und", "root"},
                 {"xx-nonsense", ""}};
    for (const auto& c : cases) EXPECT_EQ(locale_id(c.locale), c.id) << c.locale;
}

}  // namespace
