// The locale mode: opening a locale, the order of texts in each common locale, sort keys
// against that order, and the letter groups with their headings, in and outside each
// locale's alphabet.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/base.h"
#include "sort/sort_internal.h"

namespace {

class CollateTest : public ::testing::Test {
protected:
    void TearDown() override { collate_close(); }
    void open(const char* locale) { ASSERT_TRUE(collate_open(locale)) << locale; }
};

int sign(int r) { return (r > 0) - (r < 0); }

TEST_F(CollateTest, AnUnknownLocaleLeavesTheOpenOneAlone) {
    EXPECT_FALSE(collate_open("xx-nonsense"));
    EXPECT_EQ(bs.locale_sort, 0);
    open("sv");
    EXPECT_FALSE(collate_open("xx-nonsense"));
    EXPECT_EQ(bs.locale_sort, 1);
    // still Swedish: Ä after Z
    EXPECT_LT(collate_order("Zebra", "Äpple", 0), 0);
    collate_close();
    EXPECT_EQ(bs.locale_sort, 0);
    collate_close();
    // the root collation orders by the common rules, every script in its place
    for (const char* root : {"root", "und"}) {
        open(root);
        EXPECT_LT(collate_order("\xc3\x84pple", "Zebra", 0), 0) << root;
        EXPECT_EQ(group_heading(collate_group("\xc3\xa9t\xc3\xa9", 0), 1), "E") << root;
        collate_close();
    }
}

// Each list is in the order the locale's readers expect.
TEST_F(CollateTest, OrderOfEachLocale) {
    struct {
        const char* locale;
        std::vector<const char*> texts;
    } cases[] = {
        // accents after base letters, case after accents, the small letter first
        {"fr",
         {"apple", "Apple", "cote", "coté", "côte", "côté", "éclair", "École", "été", "Zola"}},
        // Canadian French weighs the last accent first
        {"fr-CA", {"cote", "côte", "coté", "côté"}},
        {"de", {"Adler", "Affe", "Apfel", "Ärger", "Arm", "Ober", "Öl", "Zoo"}},
        // the phone book reads Ä as ae
        {"de-u-co-phonebk", {"Adler", "Aerger", "Ärger", "Affe", "Apfel", "Arm"}},
        {"sv", {"Vasa", "Wasa", "Zebra", "Åsa", "Äpple", "Öl"}},
        {"es", {"llama", "luz", "nube", "ñandú", "oso"}},
        {"pl", {"cyrk", "ćma", "lwy", "łąka", "mama", "zebra", "źle", "żaba"}},
        {"cs", {"cena", "čaj", "hrad", "chata", "ijk", "rys", "řeka"}},
        // е and ё differ by an accent only
        {"ru", {"еж", "ёж", "ель", "жук"}},
        // pinyin: 阿 a, 白 bai, 国 guo, 汉字 hanzi, 中 zhong; Latin after Han
        {"zh", {"阿", "白", "国", "汉字", "中", "abc"}},
        // strokes: 一 1, 中 4, 国 8
        {"zh-u-co-stroke", {"一", "中", "国"}},
        // Latin, then kana by the gojuon (あ か が さ), then kanji
        {"ja", {"abc", "あ", "か", "が", "さ", "漢字"}},
        // 가 나 한
        {"ko", {"가", "나", "한"}},
    };
    for (const auto& c : cases) {
        open(c.locale);
        for (size_t i = 0; i < c.texts.size(); i++)
            for (size_t j = 0; j < c.texts.size(); j++)
                EXPECT_EQ(sign(collate_order(c.texts[i], c.texts[j], 0)), i < j ? -1 : i > j)
                    << c.locale << ": " << c.texts[i] << " against " << c.texts[j];
        collate_close();
    }
}

TEST_F(CollateTest, TextsEqualToTheCollationOrderByTheirBytes) {
    open("fr");
    struct {
        const char* first;
        const char* second;
    } cases[] = {
        // é decomposed and precomposed
        {"e\u0301té", "été"},
        // an ill-formed byte is U+FFFD, written out
        {"a\uFFFDb", "a\377b"},
        // a cut-off sequence and a lone continuation byte: U+FFFD each
        {"\xc3", "\uFFFD"},
        {"x\x80", "x\uFFFD"},
    };
    for (const auto& c : cases) {
        std::string k1, k2;
        collate_key(c.first, 0, k1);
        collate_key(c.second, 0, k2);
        EXPECT_EQ(k1, k2) << c.first << " and " << c.second;
        EXPECT_LT(collate_order(c.first, c.second, 0), 0) << c.first;
        EXPECT_GT(collate_order(c.second, c.first, 0), 0) << c.second;
    }
    EXPECT_EQ(collate_order("\xff\xfe", "\xff\xfe", 0), 0);
    // U+FFFD sorts after every letter
    EXPECT_LT(collate_order("zzz", "\xff", 0), 0);
}

// Letter ordering skips one space per step of its walk, so of a run of spaces the first,
// third... go; what is left collates, and the bytes break the tie.
TEST_F(CollateTest, LetterOrderingRemovesTheBlanksItSkips) {
    open("en");
    std::string base;
    collate_key("database", 1, base);
    for (const char* t : {"data base", "data base ", " database", "d a t a b a s e"}) {
        std::string k;
        collate_key(t, 1, k);
        EXPECT_EQ(k, base) << '"' << t << '"';
    }
    // two or three spaces leave one, four leave two
    std::string single, k2, k3, k4, twice;
    collate_key("data base", 0, single);
    collate_key("data  base", 1, k2);
    collate_key("data   base", 1, k3);
    collate_key("data    base", 1, k4);
    collate_key("data  base", 0, twice);
    EXPECT_EQ(k2, single);
    EXPECT_EQ(k3, single);
    EXPECT_EQ(k4, twice);
    EXPECT_NE(base, single);
    EXPECT_LT(collate_order("data base", "database", 1), 0);
    EXPECT_LT(collate_order("data  base", "datab", 1), 0);  // a space is left, before b
}

// Random texts of letters, accents, blanks, digits, punctuation and ill-formed bytes: the
// sort keys order them as collate_order does, which is a strict order.
TEST_F(CollateTest, KeysAgreeWithTheOrder) {
    const char* pieces[] = {"a", "A", "e", "é", "e\u0301", "É", "z", " ", "  ", "1",
                            "-", "α", "中", "か", "ch", "ä", "abcdefgh",
                            "\xff", "\xc3", "\xed\xa0\x80"};
    std::mt19937 rng(12);
    auto text = [&] {
        std::string s;
        for (int n = 1 + static_cast<int>(rng() % 6); n > 0; n--)
            s += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
        return s;
    };
    for (const char* locale : {"fr", "de-u-co-phonebk", "cs", "ja"}) {
        open(locale);
        for (int skip = 0; skip < 2; skip++) {
            std::vector<std::string> texts(300);
            std::vector<std::string> keys(texts.size());
            for (size_t i = 0; i < texts.size(); i++) {
                texts[i] = text();
                collate_key(texts[i].c_str(), skip, keys[i]);
                ASSERT_EQ(keys[i].find('\0'), std::string::npos);
            }
            for (size_t i = 0; i < texts.size(); i++)
                for (size_t j = 0; j < texts.size(); j++) {
                    const char* s = texts[i].c_str();
                    const char* t = texts[j].c_str();
                    int r = sign(collate_order(s, t, skip));
                    int byk = sign(strcmp(keys[i].c_str(), keys[j].c_str()));
                    ASSERT_EQ(r, byk ? byk : sign(strcmp(s, t))) << locale << skip << s << '|' << t;
                    ASSERT_EQ(r, -sign(collate_order(t, s, skip)));
                }
        }
        collate_close();
    }
}

TEST_F(CollateTest, LetterGroupsAndHeadings) {
    struct {
        const char* locale;
        const char* key;
        const char* upper;
        const char* lower;
    } cases[] = {
        {"fr", "École", "E", "e"},
        {"fr", "été", "E", "e"},
        {"fr", "Œuvre", "O", "o"},
        {"de", "Ärger", "A", "a"},
        {"de", "ß", "S", "s"},
        {"de-u-co-phonebk", "Öl", "O", "o"},
        {"sv", "Åsa", "Å", "å"},
        {"sv", "äpple", "Ä", "ä"},
        {"sv", "Ørsted", "Ö", "ö"},
        {"es", "ñandú", "Ñ", "ñ"},
        {"cs", "chata", "CH", "ch"},
        {"ru", "жук", "Ж", "ж"},
        {"ru", "ёж", "Е", "е"},
        {"zh", "中", "Z", "z"},      // zhong
        {"zh", "汉字", "H", "h"},    // hanzi
        {"zh-u-co-stroke", "中", "4劃", "4劃"},
        {"ja", "が", "か", "か"},    // kana by their row
        {"ja", "カ", "か", "か"},
        {"ja", "ん", "わ", "わ"},
        {"ko", "한", "ㅎ", "ㅎ"},
        // outside the alphabet: the first letter without its accents
        {"fr", "άλφα", "Α", "α"},
        {"fr", "中", "中", "中"},
        {"ru", "Windows", "W", "w"},
        {"ja", "Émile", "E", "e"},
        {"ja", "漢字", "漢", "漢"},
        {"ko", "abc", "A", "a"},
    };
    for (const auto& c : cases) {
        open(c.locale);
        letter_group g = collate_group(c.key, 0);
        EXPECT_EQ(group_heading(g, 1), c.upper) << c.locale << ' ' << c.key;
        EXPECT_EQ(group_heading(g, 0), c.lower) << c.locale << ' ' << c.key;
        collate_close();
    }
}

TEST_F(CollateTest, SameGroup) {
    struct {
        const char* locale;
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"fr", "été", "Eden", true},
        {"fr", "École", "éclair", true},
        {"fr", "Zola", "zero", true},
        {"fr", "École", "Dune", false},
        {"de", "Ärger", "Apfel", true},
        {"sv", "Äpple", "Apfel", false},
        {"sv", "Åsa", "Äpple", false},
        {"cs", "chata", "hrad", false},
        {"ja", "か", "こ", true},
        {"ja", "か", "さ", false},
        // outside the alphabet: one group a letter, whatever its case and accents
        {"fr", "α", "Αβ", true},
        {"fr", "ά", "α", true},
        {"fr", "α", "β", false},
        {"ja", "Windows", "web", true},
        {"ja", "Windows", "Xerox", false},
        {"ja", "漢", "字", false},
    };
    for (const auto& c : cases) {
        open(c.locale);
        EXPECT_EQ(same_letter_group(collate_group(c.a, 0), collate_group(c.b, 0)), c.same)
            << c.locale << ' ' << c.a << ' ' << c.b;
        collate_close();
    }
}

TEST_F(CollateTest, IllFormedKeysHaveAGroupAndAHeading) {
    open("fr");
    for (const char* key :
         {"\xff", "\xc3", "a\xff", "\xed\xa0\x80", "\xc0\x80", "\xf4\x90\x80\x80"}) {
        letter_group g = collate_group(key, 1);
        EXPECT_GE(g.bucket, 0) << key;
        EXPECT_FALSE(group_heading(g, 1).empty()) << key;
    }
    EXPECT_EQ(group_heading(collate_group("a\xff", 0), 1), "A");
}

TEST_F(CollateTest, NoLocaleNoGroup) {
    letter_group g = collate_group("abc", 0);
    EXPECT_EQ(g.bucket, -1);
    EXPECT_EQ(group_heading(g, 1), "");
}

}  // namespace
