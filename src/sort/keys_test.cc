// The sort table's prefixes against the full comparison, under every setting of -l and -g,
// without and with a locale: wherever two prefixes differ they must order the entries as
// full_order does, and a sort with them must make the same comparisons, order and marks as one
// without them.
#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sort/sort_fixture.h"

namespace {

int sign(int r) { return (r > 0) - (r < 0); }

// Texts made to tie in their first bytes, in case only, in blanks, in value, or in bytes past
// what a byte of the prefix holds, in each class.
const char* const stems[] = {
    "",        "a",        "A",        "ab",        "aB",         "a b",      "a  b",
    "ab ",     " ab",      "abcdefg",  "abcdefgh",  "ABCDEFG",    "abcdef ",  "abc def",
    "abcdefg ", "abcdefg h", "abcdefgHijklmno", "abcdefghijklmn ", "abcdefghijklmnop",
    "abcdefghijklm  o", "x\xfe",   "x\xff",    "\xfe",      "\xff",       "\xe9t\xe9", "\x01",
    "\x7f",    "\t",       " ",        "  ",        "!",          "!a",       "!abcdefg",
    "[",       "`",        "{",        "~",         "@x",         "1a",       "1abcdefg",
    "9",       "0",        "007",      "7",         "01234567",   "1234567",  "00001234567",
    "12345678901234567890", "12345678901234567891", "9999999999999999999999",
    "!abcdefghijklmno", "!abcdefghijklmnO",
    // UTF-8 that a locale collates: accents, decomposed accents, other scripts, a symbol
    "\xc3\xa9t\xc3\xa9", "\xc3\x89t\xc3\xa9", "e\xcc\x81t\xc3\xa9", "\xc3\xa6", "ae",
    "\xce\xb1", "\xe4\xb8\xad", "\xe2\x82\xac", "\xc3\xa9 t",
    // Han keys that zh files under A, T and Z among the Latin keys
    "\xe9\x98\xbf", "\xe5\xa4\xa9\xe7\xa9\xba", "TeX", "zebra",
};
const char tail_chars[] = "aAbB z0!~\xfe\xff";

std::string text(std::mt19937& rng) {
    std::string s = stems[rng() % (sizeof stems / sizeof stems[0])];
    for (int n = static_cast<int>(rng() % 4); n > 0; n--)
        s += tail_chars[rng() % (sizeof tail_chars - 1)];
    return s;
}

std::string maybe(std::mt19937& rng, int percent) {
    return static_cast<int>(rng() % 100) < percent ? text(rng) : std::string();
}

const int32_t pages[] = {0, 1, 2, 3, 100000, 130068, -5, INT32_MIN, INT32_MAX, 1 << 20};

// Display texts that spell a few words in several ways, and some that only look alike, for
// the letter forms of --strip-markup.
const char* const spellings[] = {
    "M\\\"uller", "M{\\\"u}ller", "M\\\"{u}ller", "M\xc3\xbcller", "Mu\xcc\x88ller", "M\\IeC {\\\"u}ller",
    "\\emph{a}",   "{\\em a}",     "{a}",           "a",              "A",                "\\'Ecole",
    "\\'{E}cole",  "\u00c9cole",  "\\IeC {\\CYRB }", "\xd0\x91",  "{\\textalpha}",   "\\\"",
};

std::string display(std::mt19937& rng, int percent, bool spelt) {
    if (!spelt || rng() % 2) return maybe(rng, percent);
    return static_cast<int>(rng() % 100) < 2 * percent
               ? spellings[rng() % (sizeof spellings / sizeof spellings[0])]
               : std::string();
}

index_entry* random_entry(std::mt19937& rng, int line, bool spelt = false) {
    E e(text(rng).c_str());
    e.d.key[1] = maybe(rng, 50);
    e.d.key[2] = maybe(rng, 15);
    for (int l = 0; l < 3; l++) e.d.actual[l] = display(rng, l == 0 ? 20 : 8, spelt);
    if (rng() % 3 == 0)
        e.pages({pages[rng() % 10], pages[rng() % 10]});
    else
        e.pages({pages[rng() % 10]});
    const char* encaps[] = {"", "", "", "textbf", "(", ")"};
    e.encap(encaps[rng() % 6]).lc(line);
    return e.add();
}

class PrefixTest : public SortTest {};

// The settings of a mode: bit 0 -l, bit 1 -g, bit 2 the French locale, bit 3 the Chinese one
// (before the French); false when the locale does not open.
bool set_mode(int mode) {
    bs.letter_ordering = mode & 1;
    bs.german_sort = mode >> 1 & 1;
    if (mode & 8) return collate_open("zh");
    if (mode & 4) return collate_open("fr");
    collate_close();
    return true;
}

// Under one mode, 400 random entries sorted with their prefixes and without; with spelt, their
// display texts spell words in several ways and are compared by their letter forms.
void check_prefixes(int mode, bool spelt) {
    {
        ASSERT_TRUE(set_mode(mode));
        reset_input();
        std::mt19937 rng(11 + mode + (spelt ? 100 : 0));
        std::vector<index_entry*> made;
        for (int i = 0; i < 400; i++) made.push_back(random_entry(rng, i % 37, spelt));
        if (spelt) {
            join_spellings();
            ASSERT_FALSE(in.level_forms.empty());
        }

        std::vector<sort_item> t;
        for (index_entry* e : made) t.push_back({0, e});
        set_prefixes(t.data(), t.size());
        size_t decided = 0, pairs = 0;
        for (const sort_item& a : t) {
            for (const sort_item& b : t) {
                pairs++;
                if (a.prefix == b.prefix) continue;
                decided++;
                int got = a.prefix < b.prefix ? -1 : 1;
                ASSERT_EQ(got, sign(full_order(a.entry, b.entry)))
                    << "mode " << mode << ": \"" << a.entry->key(0) << "\" vs \"" << b.entry->key(0)
                    << "\"";
            }
        }
        // Prefixes that decided nothing would pass the loop above.
        EXPECT_GT(decided, pairs * 3 / 4) << "mode " << mode;

        // The whole sort, with the prefixes and with none: the same comparisons, the same
        // order, the same entries marked.
        std::vector<int16_t> kinds;
        for (index_entry* e : made) kinds.push_back(e->page_type());
        std::vector<sort_item> fast = t, slow = t;
        for (sort_item& s : slow) s.prefix = 0;
        so.cmp_count = 0;
        qqsort(fast.data(), fast.size(), sizeof(sort_item), entry_order);
        long long fast_count = so.cmp_count;
        std::vector<int16_t> fast_marks;
        for (index_entry* e : made) fast_marks.push_back(e->page_type());
        for (size_t i = 0; i < made.size(); i++) made[i]->duplicate = kinds[i] == DUPLICATE;
        so.cmp_count = 0;
        qqsort(slow.data(), slow.size(), sizeof(sort_item), entry_order);
        EXPECT_EQ(fast_count, so.cmp_count) << "mode " << mode;
        for (size_t i = 0; i < made.size(); i++) {
            EXPECT_EQ(fast[i].entry, slow[i].entry) << "mode " << mode << " at " << i;
            EXPECT_EQ(fast_marks[i], made[i]->page_type()) << "mode " << mode << " at " << i;
        }

        // And the sort phase, whose table inlines the order: the same once more.
        for (size_t i = 0; i < made.size(); i++) made[i]->duplicate = kinds[i] == DUPLICATE;
        bs.idx_gt = static_cast<long long>(made.size());
        make_table();
        sort_idx();
        EXPECT_EQ(fast_count, so.cmp_count) << "mode " << mode;
        for (size_t i = 0; i < made.size(); i++) {
            EXPECT_EQ(fast[i].entry, in.idx_key[i]) << "mode " << mode << " at " << i;
            EXPECT_EQ(fast_marks[i], made[i]->page_type()) << "mode " << mode << " at " << i;
        }
    }
}

// Modes 0 to 3 are -l and -g without a locale, 4 to 7 the same under fr, 8 to 11 under zh,
// whose letter groups do not follow its collation (Han keys before Latin ones, the same letters).
TEST_F(PrefixTest, AgreeWithTheFullOrder) {
    for (int mode = 0; mode < 12; mode++) check_prefixes(mode, false);
}

// Display texts compared by their letter forms rank and order as the full comparison has them,
// and the levels joined for one word share their entries' prefixes.
TEST_F(PrefixTest, LetterFormsAgreeWithTheFullOrder) {
    for (int mode = 0; mode < 12; mode++) check_prefixes(mode, true);
}

// The ranks of the distinct levels against text_order over their keys, then their display
// texts: a rank shared by two levels that differ, or ranks in the wrong order, would slip past
// the sort as long as the full comparison is asked. Many texts share their first bytes, and
// many their next eight as well. With copies of each entry the levels are few beside the
// entries, which the ranking takes another way.
TEST_F(PrefixTest, LevelRanksFollowTheTextOrder) {
    // -l and -g together rank nothing
    for (int copies : {1, 4})
    for (int mode : {0, 1, 2, 4, 5, 8}) {
        ASSERT_TRUE(set_mode(mode));
        reset_input();
        std::mt19937 rng(5 + mode);
        for (int i = 0; i < 600; i++) {
            E e(text(rng).c_str());
            if (i % 4 == 0) e.d.actual[0] = text(rng);
            for (int c = 0; c < copies; c++) e.add();
        }
        rank_prefixes();
        size_t n = in.level_texts.size();
        ASSERT_EQ(so.rank.size(), n);
        for (size_t x = 0; x < n; x++) {
            for (size_t y = 0; y < n; y++) {
                const level_text& s = in.level_texts[x];
                const level_text& t = in.level_texts[y];
                int want = text_order(s.key(), s.key_cls, t.key(), t.key_cls);
                if (!want) want = text_order(s.actual(), s.actual_cls, t.actual(), t.actual_cls);
                ASSERT_EQ(sign(want), (so.rank[x] > so.rank[y]) - (so.rank[x] < so.rank[y]))
                    << "mode " << mode << " copies " << copies << ": \"" << s.key() << "\" @ \""
                    << s.actual()
                    << "\" vs \"" << t.key() << "\" @ \"" << t.actual() << "\"";
            }
        }
        clear_prefixes();
    }
}

// Many levels, far more than a stretch that is sorted by insertion, with long runs of shared
// first bytes: the ranks of the levels, in the order text_order gives them, rise by one exactly
// where two neighbours differ.
TEST_F(PrefixTest, ManyLevelRanksRiseWithTheTextOrder) {
    for (int mode : {0, 1, 4}) {
        ASSERT_TRUE(set_mode(mode));
        reset_input();
        std::mt19937 rng(11 + mode);
        for (int i = 0; i < 30000; i++) {
            std::string k = text(rng);
            if (i % 3 == 0) k = "commonprefix" + k;
            E e(k.c_str());
            if (i % 5 == 0) e.d.actual[0] = text(rng);
            e.add();
        }
        rank_prefixes();
        size_t n = in.level_texts.size();
        ASSERT_EQ(so.rank.size(), n);
        auto order = [](uint32_t x, uint32_t y) {
            const level_text& s = in.level_texts[x];
            const level_text& t = in.level_texts[y];
            int r = text_order(s.key(), s.key_cls, t.key(), t.key_cls);
            return r ? r : text_order(s.actual(), s.actual_cls, t.actual(), t.actual_cls);
        };
        std::vector<uint32_t> by(n);
        for (size_t k = 0; k < n; k++) by[k] = static_cast<uint32_t>(k);
        std::sort(by.begin(), by.end(),
                  [&](uint32_t x, uint32_t y) { return order(x, y) < 0; });
        EXPECT_EQ(so.rank[by[0]], 1u) << "mode " << mode;
        for (size_t k = 1; k < n; k++)
            ASSERT_EQ(so.rank[by[k]], so.rank[by[k - 1]] + (order(by[k - 1], by[k]) != 0))
                << "mode " << mode << ": \"" << in.level_texts[by[k]].key() << "\"";
        clear_prefixes();
    }
}

// With more distinct texts than 2^16 the ranks take so many bits that a page field no longer
// fits beside them: pages past the bits must tie, never reorder.
TEST_F(PrefixTest, PagesPastTheirBitsTie) {
    std::mt19937 rng(3);
    const int32_t big[] = {3, 1 << 27, (1 << 28) - 1, 1 << 28, 1 << 30, INT32_MAX, -1};
    std::vector<sort_item> t, same;
    for (int i = 0; i < 70000; i++) {
        t.push_back({0, E(("w" + std::to_string(i)).c_str()).add()});
        if (i % 10 == 0) t.push_back({0, E("same").pages({big[rng() % 7]}).add()});
    }
    set_prefixes(t.data(), t.size());
    for (const sort_item& s : t)
        if (strcmp(s.entry->key(0), "same") == 0) same.push_back(s);
    for (const sort_item& a : same) {
        for (const sort_item& b : same) {
            if (a.prefix == b.prefix) continue;
            ASSERT_EQ(a.prefix < b.prefix ? -1 : 1, sign(full_order(a.entry, b.entry)))
                << a.entry->page_num()[0] << " vs " << b.entry->page_num()[0];
        }
    }
    // while pages that fit still decide
    auto on = [&](int32_t p) {
        for (const sort_item& s : same)
            if (s.entry->page_num()[0] == p) return s.prefix;
        ADD_FAILURE() << "no entry on page " << p;
        return uint64_t(0);
    };
    EXPECT_LT(on(3), on(1 << 27));
}

}  // namespace
