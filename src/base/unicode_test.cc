// Unicode and locales: the first character of a text, by name and against ICU's own reading
// of UTF-8 for every lead and second byte; the letter class; the locales ICU knows.
#include "base/unicode.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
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
    for (int c = 1; c < 0x80; c++) {
        const char s[] = {static_cast<char>(c), 'a', 0};
        EXPECT_EQ(starts_with_letter(s) != 0, u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) << c;
    }
}

TEST(LocaleId, KnownLocales) {
    const char* known[] = {
        "root", "und", "ROOT", "und-u-co-emoji", "en", "fr", "de", "de-u-co-phonebk", "sv", "es",
        "pl", "cs", "ru", "zh", "zh-u-co-stroke", "ja", "ko",
        // ICU locale IDs, region and script subtags, case, a POSIX-style name
        "de@collation=phonebook", "zh_TW", "fr_CA", "FR", "fr-FR", "sr-Latn", "zh-Hant",
        "en_US.UTF-8",
        // a language with collation data through its parent (Cantonese through zh_Hant)
        "yue",
        // languages with locale data and the root order
        "eu", "gd", "rm", "tl", "jv",
        // collation keywords ICU honours, and keywords that do not touch the collation
        "de-u-ks-level1", "de@colStrength=primary", "und-u-ka-shifted", "en-u-kn",
        "en-u-kf-upper", "sv-u-co-trad", "zh-u-co-zhuyin", "en-u-kr-grek-latn",
        "de-u-co-phonebk-ks-level2", "de-u-nu-arab", "de@currency=EUR",
        // no locale
        "", "C", "POSIX"};
    for (const char* l : known) EXPECT_TRUE(locale_known(l)) << l;
    std::string very_long(3000, 'a');
    const char* unknown[] = {
        "xx-nonsense", "xx", "tlh", "la", "xx-u-co-phonebk", " ", "@", "_", "-", "x-foo",
        "@collation=phonebook", "fr@@@", "fr;", "en US", "!!", "c", "posix", very_long.c_str(),
        // collation types and keywords the locale does not have
        "de-u-co-phonebook", "de@collation=phonebok", "zh-u-co-strokes", "ja-u-co-stroke",
        "de-u-co", "de-u-ks-level9", "de@colstrength=huge", "en-u-kn-maybe",
        "en-u-kr-latn-latn", "en-u-kr-foo", "en-u-kh-yes", "en-u-vt-0020", "en-u-kz-foo",
        "de@colfoo=bar"};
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
                 {"und-u-ks-level1", "root@colstrength=primary"},
                 {"tl", "fil"},
                 {"iw", "he"},
                 {"de-u-nu-arab", "de@numbers=arab"},
                 {"C", ""},
                 {"POSIX", ""},
                 {"xx-nonsense", ""}};
    for (const auto& c : cases) EXPECT_EQ(locale_id(c.locale), c.id) << c.locale;
}

// Composed and decomposed spellings become one; ill-formed bytes stay where they were. The
// check without a copy tells the texts left as they are from the others.
TEST(NfcText, ComposesWellFormedRuns) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},
        {"e\u0301t\u00e9", "\u00e9t\u00e9"},
        {"a\u0323\u0301", "\u1ea1\u0301"},   // ạ́ from a and two accents
        {"a\u0301\u0323", "\u1ea1\u0301"},   // the same in the other order
        {"\u0958", "\u0915\u093c"},          // longer than the text as typed
        {"e\xff\u0301", "e\xff\u0301"},      // an ill-formed byte parts base and accent
        {"\xc3" "e\u0301\xc3", "\xc3\u00e9\xc3"},
        {"\xed\xa0\x80", "\xed\xa0\x80"},    // a surrogate stays as written
        {"eight ch\u00e9", "eight ch\u00e9"},  // past the ASCII words
        {"eight che\u0301", "eight ch\u00e9"},
        {"\u00e9\u4e2d\u0301", "\u00e9\u4e2d\u0301"},
        {"\u4e2d\u6587 e\u0301", "\u4e2d\u6587 \u00e9"},  // past the Han
        {"\u4e2d\xe4\xb8", "\u4e2d\xe4\xb8"},             // cut short
    };
    for (const auto& c : cases) {
        std::string t = c.in;
        EXPECT_EQ(nfc_composed(t.data(), t.size()), t == c.out) << c.in;
        nfc_text(t);
        EXPECT_EQ(t, c.out) << c.in;
    }
}

// The characters told composed without a look at their neighbours can be: each is its own
// composed form and composes with nothing before it, and its combining class is 0, so no
// accent after it moves.
TEST(NfcText, CharactersToldComposedByTheirBytes) {
    for (UChar32 c = 0x80; c <= 0x9fff; c++) {
        if (c == 0x300) c = 0x4000;
        ASSERT_EQ(u_getIntPropertyValue(c, UCHAR_NFC_QUICK_CHECK), UNORM_YES) << std::hex << c;
        ASSERT_EQ(u_getCombiningClass(c), 0) << std::hex << c;
        std::string s;
        append_utf8(s, static_cast<char32_t>(c));
        ASSERT_TRUE(nfc_composed(s.data(), s.size())) << std::hex << c;
    }
}

TEST(UnicodeNumber, DigitsOfOneScriptByValue) {
    for (const char* n : {"0", "123", "١٢٣", "１２", "०७", "٠"})
        EXPECT_TRUE(unicode_number(n)) << n;
    for (const char* n : {"", "1٢", "12a", "\u00b2", "\u2160", "\u0661\u06f2", "\xff"})
        EXPECT_FALSE(unicode_number(n)) << n;
    EXPECT_EQ(number_digits("١٢٣"), "123");
    struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"٣", "١٢٣", -1}, {"١٢٣", "123", 0}, {"007", "٧", 0}, {"००९", "10", -1},
        {"99", "１００", -1}, {"0", "٠٠", 0}, {"12345678901234567890", "１２", 1},
    };
    for (const auto& c : cases) {
        int r = number_value_order(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.order) << c.a << " " << c.b;
    }
}

}  // namespace
