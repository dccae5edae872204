// The locale mode: opening a locale, the order of texts in each common locale, sort keys
// against that order, and the letter groups with their headings, in and outside each
// locale's alphabet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/unicode.h"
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
    for (const char* locale : {"fr", "de-u-co-phonebk", "cs", "ja", "fr-CA", "zh", "en-u-kn-kc",
                               "de-u-ka-shifted-ks-level4", "de-u-ks-identic"}) {
        open(locale);
        for (int skip = 0; skip < 2; skip++) {
            std::vector<std::string> texts(300);
            std::vector<std::string> keys(texts.size());
            for (size_t i = 0; i < texts.size(); i++) {
                texts[i] = text();
                collate_key(texts[i].c_str(), skip, keys[i]);
                ASSERT_EQ(keys[i].find('\0'), std::string::npos);
                // the head of a key is its first bytes, then NULs
                for (size_t n : {1, 5, 16, 40}) {
                    std::vector<char> head(n + 1, 'x');
                    collate_key_head(texts[i].c_str(), skip, head.data(), n);
                    std::string want = keys[i].substr(0, n);
                    want.resize(n + 1, '\0');
                    ASSERT_EQ(std::string(head.data(), n + 1), want) << locale << ' ' << texts[i];
                }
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

std::vector<int32_t> ordered(const std::vector<const char*>& texts, int skip) {
    std::vector<int32_t> buckets(texts.size(), -3);
    ordered_buckets(
        texts.size(), [&](size_t i) { return texts[i]; },
        [&](size_t i) -> int32_t& { return buckets.at(i); }, skip);
    return buckets;
}

// The buckets found for texts in their collation order are the index's own, for each text:
// every label of the index, with what follows it and what comes just before it, random code
// points of every script, ignorable, empty and ill-formed texts, with and without -l.
TEST_F(CollateTest, OrderedBucketsAreTheIndexs) {
    std::mt19937 rng(7);
    // code points of Latin, Greek, Cyrillic, Armenian, Hebrew, Arabic, the Indic scripts,
    // Thai, Georgian, Hangul jamo, Ethiopic, Cherokee, Khmer, kana, Han, Hangul, fullwidth
    const char32_t ranges[][2] = {
        {0x20, 0x7e},       {0xa0, 0x24f},     {0x300, 0x36f},     {0x370, 0x52f},
        {0x531, 0x6ff},     {0x900, 0xdff},    {0xe00, 0xeff},     {0xf00, 0x10ff},
        {0x1100, 0x11ff},   {0x1200, 0x139f},  {0x13a0, 0x13ff},   {0x1780, 0x17ff},
        {0x1e00, 0x1fff},   {0x2000, 0x206f},  {0x3040, 0x30ff},   {0x4e00, 0x9fff},
        {0xac00, 0xd7a3},   {0xfdd0, 0xfdef},  {0xff00, 0xffef},   {0xfffd, 0xffff},
        {0x10000, 0x10fff}, {0x20000, 0x2a6df},
    };
    auto random_text = [&] {
        std::string s;
        for (int n = 1 + static_cast<int>(rng() % 4); n > 0; n--) {
            const char32_t* r = ranges[rng() % (sizeof ranges / sizeof ranges[0])];
            append_utf8(s, r[0] + rng() % (r[1] - r[0] + 1));
        }
        return s;
    };
    struct {
        const char* locale;
        bool in_order;  // the index is asked about a few texts only
    } cases[] = {
        {"fr", true}, {"de", true}, {"de-u-co-phonebk", true}, {"sv", true}, {"es", true},
        {"cs", true}, {"pl", true}, {"ru", true}, {"el", true}, {"ja", true}, {"ko", true},
        {"hi", true}, {"ar", true}, {"th", true}, {"root", true}, {"de-u-ka-shifted", true},
        {"en-u-kn", true}, {"de-u-ks-level1", true}, {"zh-u-co-stroke", false},
        // the pinyin buckets are shown under the Latin letters
        {"zh", false},
        // the case level comes before the accents
        {"fr-u-kc", false},
    };
    for (const auto& c : cases) {
        open(c.locale);
        std::vector<std::string> texts = {"", " ", "\xe2\x80\x8b", "\xc2\xad", "\xff", "\xc3",
                                          "0", "!", "\xef\xbf\xbf", "a\xef\xbf\xbf"};
        for (int32_t i = 0; i < so.alpha_index->getBucketCount(); i++) {
            std::string label;
            so.alpha_index->getBucket(i)->getLabel().toUTF8String(label);
            for (const char* after : {"", "a", "z", " a", "\xef\xbf\xbf", "\xcc\x81"}) {
                texts.push_back(label + after);
                texts.push_back(group_heading(collate_group(label.c_str(), 0), 0) + after);
            }
            // just before the label: its last character one lower
            std::u32string u;
            for (const char* p = label.c_str(); *p;) {
                int32_t k = 0;
                UChar32 ch;
                U8_NEXT(p, k, -1, ch);
                u += static_cast<char32_t>(ch < 0 ? 0xfffd : ch);
                p += k;
            }
            if (!u.empty() && u.back() > 0x20) {
                u.back()--;
                std::string before;
                for (char32_t ch : u) append_utf8(before, ch);
                texts.push_back(before);
                texts.push_back(before + "\xef\xbf\xbf");
            }
        }
        for (int i = 0; i < 3000; i++) texts.push_back(random_text());
        EXPECT_EQ(so.buckets_in_order, c.in_order) << c.locale;
        for (int skip = 0; skip < 2; skip++) {
            // in the order of the ranking: by sort key, then by bytes
            std::vector<std::pair<std::string, std::string>> keyed;
            for (const std::string& t : texts) {
                std::string k;
                collate_key(t.c_str(), skip, k);
                keyed.push_back({k, t});
            }
            std::sort(keyed.begin(), keyed.end());
            std::vector<const char*> sorted;
            for (const auto& kt : keyed) sorted.push_back(kt.second.c_str());
            std::vector<int32_t> buckets = ordered(sorted, skip);
            bool rising = true;
            for (size_t i = 0; i < sorted.size(); i++) {
                int32_t b = collate_group(sorted[i], skip).bucket;
                ASSERT_EQ(buckets[i], b) << c.locale << ' ' << skip << ' ' << sorted[i];
                if (i > 0 && b < buckets[i - 1]) rising = false;
            }
            // what the few questions rest on
            if (c.in_order) {
                EXPECT_TRUE(rising) << c.locale << ' ' << skip;
            }
            if (strcmp(c.locale, "zh") == 0) {
                EXPECT_FALSE(rising) << skip;
            }
        }
        collate_close();
    }
    // one text, and none
    open("fr");
    EXPECT_EQ(ordered({"abc"}, 0), std::vector<int32_t>{collate_group("abc", 0).bucket});
    EXPECT_TRUE(ordered({}, 0).empty());
    collate_close();
    // in Chinese order, the two ends under A and Z between them
    open("zh");
    std::vector<int32_t> buckets = ordered({"\xe9\x98\xbf", "\xe4\xb8\xad", "abc"}, 0);
    EXPECT_EQ(buckets[0], buckets[2]);
    EXPECT_EQ(buckets[1], collate_group("\xe4\xb8\xad", 0).bucket);
    EXPECT_NE(buckets[0], buckets[1]);
}

TEST_F(CollateTest, NoLocaleNoGroup) {
    letter_group g = collate_group("abc", 0);
    EXPECT_EQ(g.bucket, -1);
    EXPECT_EQ(group_heading(g, 1), "");
}

}  // namespace
