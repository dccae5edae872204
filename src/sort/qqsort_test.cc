// The counted quicksort: its exact comparisons, element sizes, inconsistent orders, and the
// sort phase with its transcript lines and duplicate marks.
#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "sort/qqsort.h"
#include "sort/sort_fixture.h"

namespace {

// Comparisons of ints, recorded as the pairs of values compared.
std::vector<std::pair<int, int>> seen;

int int_order(const void* a, const void* b) {
    int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    seen.emplace_back(x, y);
    return (x > y) - (x < y);
}

TEST(QqsortTest, ComparisonCounts) {
    struct {
        std::vector<int> in;
        size_t count;
    } cases[] = {
        {{}, 0},
        {{7}, 0},
        {{1, 2}, 2},
        {{2, 1}, 2},
        {{2, 1, 0}, 4},
        {{0, 2, 1}, 5},
        {{0, 1, 2, 3}, 9},
        {{3, 2, 1, 0}, 9},
        {{0, 1, 2, 3, 4, 5}, 15},
        {{5, 4, 3, 2, 1, 0}, 16},
    };
    for (auto& c : cases) {
        std::vector<int> v = c.in;
        seen.clear();
        qqsort(v.data(), v.size(), sizeof(int), int_order);
        EXPECT_EQ(seen.size(), c.count) << testing::PrintToString(c.in);
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end())) << testing::PrintToString(c.in);
    }
}

// Keys compared by their tens, so that elements can be equal and still told apart.
int tens_order(const void* a, const void* b) {
    int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    seen.emplace_back(x, y);
    return (x / 10 > y / 10) - (x / 10 < y / 10);
}

// Every comparison with its arguments in their order, and where equal elements end up.
TEST(QqsortTest, ComparisonSequences) {
    struct {
        const char* what;
        int (*order)(const void*, const void*);
        std::vector<int> in;
        std::vector<std::pair<int, int>> want;
        std::vector<int> out;
    } cases[] = {
        {"median, both kinds of exchange", int_order, {5, 4, 3, 2, 1, 0},
         {{5, 2}, {5, 0}, {2, 0},                  // median: the middle one stays
          {5, 2}, {2, 0}, {4, 2}, {2, 1}, {3, 2},  // partition around 2
          {0, 1}, {0, 2}, {0, 3},                  // sentinel
          {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}},
         {0, 1, 2, 3, 4, 5}},
        {"equal parts: the left one first", int_order, {0, 1, 2, 3, 4, 5, 6, 7, 8},
         {{0, 4}, {4, 8},
          {0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 8}, {4, 7}, {4, 6}, {4, 5},
          {0, 2}, {1, 2}, {2, 3},  // left part, by recursion
          {5, 7}, {6, 7}, {7, 8},  // right part, by the loop
          {0, 1}, {0, 2}, {0, 3},
          {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}},
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"equal to the pivot stays on its side", tens_order, {11, 12, 13, 14, 15, 16},
         {{11, 14}, {14, 16},
          {11, 14}, {12, 14}, {13, 14},
          {14, 16}, {14, 15},
          {11, 12}, {11, 13}, {11, 14},
          {11, 12}, {12, 13}, {13, 14}, {14, 15}, {15, 16}},
         {11, 12, 13, 14, 15, 16}},
        {"median tie keeps the middle; pivot moves right", tens_order, {20, 21, 22, 10, 23, 11},
         {{20, 10}, {20, 11}, {10, 11},
          {20, 10}, {10, 11}, {10, 23}, {10, 22}, {10, 21},  // pivot 10 moves to the front
          {21, 20}, {22, 20}, {20, 11}, {23, 20},            // pivot 20 moves to the end
          {21, 11}, {11, 23}, {11, 22},
          {10, 11}, {10, 22}, {10, 21},
          {10, 11}, {11, 22}, {22, 21}, {21, 23}, {23, 20}},
         {10, 11, 22, 21, 23, 20}},
    };
    for (auto& c : cases) {
        std::vector<int> v = c.in;
        seen.clear();
        qqsort(v.data(), v.size(), sizeof(int), c.order);
        EXPECT_EQ(seen, c.want) << c.what;
        EXPECT_EQ(v, c.out) << c.what;
    }
}

// Elements of any size: the first byte is the key, the next two an identity, the rest filler
// that must travel with the element.
size_t elem_size;
int byte_order(const void* a, const void* b) {
    unsigned x = *static_cast<const unsigned char*>(a), y = *static_cast<const unsigned char*>(b);
    return (x > y) - (x < y);
}

std::vector<unsigned char> random_table(size_t n, size_t size, std::mt19937& rng, int keys) {
    std::vector<unsigned char> t(n * size);
    for (size_t i = 0; i < n; i++) {
        unsigned char* e = &t[i * size];
        e[0] = static_cast<unsigned char>(rng() % keys);
        for (size_t k = 1; k < size; k++)
            e[k] = static_cast<unsigned char>(k == 1 ? i : k == 2 ? i >> 8 : i * 7 + k);
    }
    return t;
}

std::vector<std::vector<unsigned char>> elements(const unsigned char* t, size_t n, size_t size) {
    std::vector<std::vector<unsigned char>> v;
    for (size_t i = 0; i < n; i++) v.emplace_back(t + i * size, t + (i + 1) * size);
    std::sort(v.begin(), v.end());
    return v;
}

TEST(QqsortTest, AnyElementSize) {
    std::mt19937 rng(1);
    for (size_t size : {1, 3, 4, 8, 12, 20}) {
        for (size_t n : {0, 1, 2, 3, 4, 5, 6, 7, 9, 16, 50, 300}) {
            for (int keys : {3, 256}) {
                std::vector<unsigned char> t = random_table(n, size, rng, keys);
                auto before = elements(t.data(), n, size);
                qqsort(t.data(), n, size, byte_order);
                EXPECT_EQ(elements(t.data(), n, size), before) << size << " " << n;
                for (size_t i = 1; i < n; i++)
                    ASSERT_LE(t[(i - 1) * size], t[i * size]) << size << " " << n;
            }
        }
    }
}

// Orders that are no order at all. Every comparison must be given two elements of the table,
// and the table must end as a permutation of itself with the guards around it untouched.
const unsigned char* table_lo;
const unsigned char* table_hi;
int stray;
std::mt19937 noise(7);
int kind;

int wild_order(const void* a, const void* b) {
    for (const void* p : {a, b}) {
        const unsigned char* e = static_cast<const unsigned char*>(p);
        if (e < table_lo || e >= table_hi || (e - table_lo) % elem_size) stray++;
    }
    unsigned x = *static_cast<const unsigned char*>(a), y = *static_cast<const unsigned char*>(b);
    switch (kind) {
    case 0: return static_cast<int>(noise() % 3) - 1;
    case 1: return (x + 3 - y) % 3 == 1 ? 1 : (x == y ? 0 : -1);  // each beats the next
    case 2: return 1;
    case 3: return -1;
    default: return (x < y) - (x > y) + 2 * static_cast<int>(noise() % 2);
    }
}

TEST(QqsortTest, StaysInTheTableWhateverTheOrder) {
    std::mt19937 rng(3);
    const size_t guard = 8;
    for (kind = 0; kind < 5; kind++) {
        for (size_t size : {1, 4, 8, 12}) {
            for (size_t n : {2, 3, 4, 5, 6, 7, 8, 13, 64, 500}) {
                elem_size = size;
                std::vector<unsigned char> all = random_table(n + 2 * guard, size, rng, 256);
                std::vector<unsigned char> copy = all;
                unsigned char* t = all.data() + guard * size;
                table_lo = t;
                table_hi = t + n * size;
                stray = 0;
                auto before = elements(t, n, size);
                qqsort(t, n, size, wild_order);
                EXPECT_EQ(stray, 0) << kind << " " << size << " " << n;
                EXPECT_EQ(elements(t, n, size), before) << kind << " " << size << " " << n;
                EXPECT_TRUE(std::equal(all.begin(), all.begin() + guard * size, copy.begin()));
                EXPECT_TRUE(
                    std::equal(all.end() - guard * size, all.end(), copy.end() - guard * size));
            }
        }
    }
}

// The keyed sort against the plain one over a comparison function, on the same elements: each
// has a key and an identity, equal keys go to a tie that may say anything (and, drawn from a
// stream, something different at each call). The two must make the same count of
// comparisons, meet the same ties in the same order, each after the same count, and leave
// the same permutation.
struct keyed_element {
    uint64_t key;
    uint32_t id;
};

struct tie_seen {
    uint32_t a, b;
    long long after;
    bool operator==(const tie_seen& o) const { return a == o.a && b == o.b && after == o.after; }
};

enum tie_kind { TIE_BY_ID, TIE_EQUAL, TIE_CYCLE, TIE_STREAM };

struct tie_log {
    explicit tie_log(tie_kind k) : kind(k) {}
    tie_kind kind;
    std::mt19937 stream{11};
    long long count = 0;
    std::vector<tie_seen> seen;

    int decide(uint32_t a, uint32_t b) {
        seen.push_back({a, b, count});
        switch (kind) {
        case TIE_BY_ID: return (a > b) - (a < b);
        case TIE_EQUAL: return 0;
        case TIE_CYCLE: {
            uint32_t d = (a % 3 + 3 - b % 3) % 3;  // each beats the next
            return d == 0 ? 0 : d == 1 ? 1 : -1;
        }
        default: return static_cast<int>(stream() % 3) - 1;
        }
    }
};

tie_log* plain_log;

int plain_keyed_order(const void* pa, const void* pb) {
    const keyed_element* a = static_cast<const keyed_element*>(pa);
    const keyed_element* b = static_cast<const keyed_element*>(pb);
    plain_log->count++;
    if (a->key != b->key) return a->key < b->key ? -1 : 1;
    return plain_log->decide(a->id, b->id);
}

struct logged_order {
    tie_log* log;
    void counted(size_t k) { log->count += static_cast<long long>(k); }
    int tie(uint32_t a, uint32_t b) { return log->decide(a, b); }
};

std::vector<uint64_t> keys_of(const char* shape, size_t n, std::mt19937& rng) {
    std::vector<uint64_t> k(n);
    std::string s = shape;
    for (size_t i = 0; i < n; i++) {
        if (s == "random") k[i] = rng();
        else if (s == "few") k[i] = rng() % 4;
        else if (s == "one") k[i] = 7;
        else if (s == "sorted") k[i] = i / 3;
        else if (s == "reversed") k[i] = n - i / 3;
        else if (s == "organ pipe") k[i] = i < n / 2 ? i : n - i;
        else if (s == "sorted, a few out of place") k[i] = rng() % 50 ? i : rng() % n;
        else k[i] = ~uint64_t(0) - rng() % 3;  // "highest": keys at the top of the range
    }
    if (s == "adversary") {
        std::vector<long> worst = adversary_order(static_cast<long>(n));
        k.assign(worst.begin(), worst.end());
    }
    return k;
}

// Each path's partitions, the keys compared one at a time or four or eight at a time, or one
// comparison at a time on the general path.
class KeyedSortTest : public ::testing::TestWithParam<code_path> {};

TEST_P(KeyedSortTest, MakesThePlainSortsComparisons) {
    if (!path_available(GetParam())) GTEST_SKIP() << "this processor has no " << path_name(GetParam());
    const code_path before = bs.path;
    bs.path = GetParam();
    const char* shapes[] = {"random", "few", "one", "sorted", "reversed", "organ pipe",
                            "sorted, a few out of place", "highest", "adversary"};
    std::mt19937 rng(17);
    for (const char* shape : shapes) {
        for (size_t n : {2, 5, 15, 16, 17, 63, 64, 65, 130, 1000, 20000}) {
            // the adversary's order, and equal elements, which stay on their side of the pivot,
            // take the sort a number of comparisons that grows with n^2
            std::string s = shape;
            bool quadratic = s == "adversary" || s == "few" || s == "one" || s == "highest";
            if (n > 2000 && quadratic) continue;
            for (tie_kind kind : {TIE_BY_ID, TIE_EQUAL, TIE_CYCLE, TIE_STREAM}) {
                std::vector<uint64_t> keys = keys_of(shape, n, rng);
                std::vector<keyed_element> plain(n);
                for (size_t i = 0; i < n; i++) plain[i] = {keys[i], static_cast<uint32_t>(i)};
                tie_log want{kind};
                plain_log = &want;
                qqsort(plain.data(), n, sizeof(keyed_element), plain_keyed_order);

                std::vector<uint64_t> sorted = keys;
                std::vector<uint32_t> ids(n);
                for (size_t i = 0; i < n; i++) ids[i] = static_cast<uint32_t>(i);
                tie_log got{kind};
                qq::keyed_table<logged_order> t{sorted.data(), ids.data(), logged_order{&got}};
                qq::sort(t, n);

                std::string what = s + ", " + std::to_string(n) + " elements, ties " +
                                   std::to_string(kind);
                ASSERT_EQ(got.count, want.count) << what;
                ASSERT_TRUE(got.seen == want.seen) << what;
                for (size_t i = 0; i < n; i++) {
                    ASSERT_EQ(ids[i], plain[i].id) << what << ", at " << i;
                    ASSERT_EQ(sorted[i], plain[i].key) << what << ", at " << i;
                }
            }
        }
    }
    bs.path = before;
}

INSTANTIATE_TEST_SUITE_P(EveryPath, KeyedSortTest,
                         ::testing::Values(PATH_GENERAL, PATH_PORTABLE, PATH_SSE2, PATH_AVX2,
                                           PATH_AVX512),
                         [](const ::testing::TestParamInfo<code_path>& p) {
                             return std::string(path_name(p.param));
                         });

class SortIdxTest : public SortTest {};

TEST_F(SortIdxTest, CountsAndOrderOfSmallTables) {
    struct {
        std::vector<const char*> keys;  // two levels with '/', in input order
        const char* line;
        std::vector<int> order;  // input positions in sorted order
    } cases[] = {
        {{}, "Sorting entries...done (0 comparisons).\n", {}},
        {{"alpha"}, "Sorting entries...done (0 comparisons).\n", {0}},
        {{"beta", "alpha"}, "Sorting entries....done (2 comparisons).\n", {1, 0}},
        {{"a", "b", "c", "d"}, "Sorting entries....done (9 comparisons).\n", {0, 1, 2, 3}},
        {{"d", "c", "b", "a"}, "Sorting entries....done (9 comparisons).\n", {3, 2, 1, 0}},
    };
    for (auto& c : cases) {
        reset_input();
        transcript();
        std::vector<index_entry*> made;
        for (const char* k : c.keys) made.push_back(E(k).add());
        table(static_cast<int>(made.size()));
        sort_idx();
        EXPECT_EQ(transcript(), c.line);
        for (size_t i = 0; i < c.order.size(); i++) EXPECT_EQ(in.idx_key[i], made[c.order[i]]);
    }
}

// Two pages of one key and a sub-item on a third: four comparisons, one dot.
TEST_F(SortIdxTest, ThreeRequestsOfOneDocument) {
    index_entry* p3 = E("alpha").pages({3}).lc(1).add();
    index_entry* p4 = E("alpha").pages({4}).lc(2).add();
    index_entry* p5 = E("alpha", "beta").pages({5}).lc(3).add();
    table(3);
    sort_idx();
    EXPECT_EQ(transcript(), "Sorting entries....done (4 comparisons).\n");
    EXPECT_EQ(in.idx_key[0], p3);
    EXPECT_EQ(in.idx_key[1], p4);
    EXPECT_EQ(in.idx_key[2], p5);
}

TEST_F(SortIdxTest, ProgressEchoedWhenVerbose) {
    bs.verbose = 1;
    E("b").add();
    E("a").add();
    table(2);
    testing::internal::CaptureStderr();
    sort_idx();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Sorting entries....done (2 comparisons).\n");
}

// A comparison marks its second entry when the two are identical and neither is marked yet, so
// which entries keep their place depends on the sort's exact comparisons. Leading zeros do not
// make a key different.
TEST_F(SortIdxTest, DuplicatesMarkedAsTheSortMeetsThem) {
    index_entry* e[] = {E("007").lc(1).add(), E("alpha").lc(2).add(), E("7").lc(3).add(),
                        E("alpha").lc(4).add(), E("alpha").lc(5).add()};
    table(5);
    sort_idx();
    // The partition around "7" compares "007" with it; the insertion pass compares the first
    // "alpha" with the second, then the marked second with the third, which stays unmarked.
    EXPECT_EQ(transcript(), "Sorting entries....done (11 comparisons).\n");
    const index_entry* order[] = {e[0], e[2], e[1], e[3], e[4]};
    const int16_t marks[] = {arabic, DUPLICATE, arabic, DUPLICATE, arabic};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(in.idx_key[i], order[i]) << i;
        EXPECT_EQ(in.idx_key[i]->page_type(), marks[i]) << i;
    }
}

// Range entries by line and plain ones by encapsulator, all on one page: the comparisons
// run in circles, and every entry must still be in the table once.
TEST_F(SortIdxTest, CyclicEntriesKeptOnce) {
    std::mt19937 rng(5);
    const char* encaps[] = {"(", ")", "", "a", "b", "(b", ")a"};
    for (int n : {3, 4, 7, 30, 400}) {
        reset_input();
        std::vector<index_entry*> made;
        if (n == 3) {
            made.push_back(E("k").encap("(").lc(2).add());
            made.push_back(E("k").encap("a").lc(3).add());
            made.push_back(E("k").encap("b").lc(1).add());
        } else {
            for (int i = 0; i < n; i++) {
                int line = static_cast<int>(rng() % 50);
                made.push_back(E("k").encap(encaps[rng() % 7]).lc(line).add());
            }
        }
        table(n);
        sort_idx();
        std::vector<index_entry*> got(in.idx_key, in.idx_key + n);
        std::sort(got.begin(), got.end());
        std::sort(made.begin(), made.end());
        EXPECT_EQ(got, made) << n;
    }
}

// Entries drawn from few keys, pages and encapsulators, so that most comparisons are ties:
// copies of one entry, range operators on one page, pages of one value but another text
// ("07" and "7"), keys of one value ("007" and "7") and levels given or not.
std::vector<index_entry*> tied_entries(std::mt19937& rng, int n, int keys) {
    static const char* const key0[] = {"alpha", "beta", "007", "7", "Alpha", "x  y"};
    static const char* const key1[] = {"", "", "sub", "Sub"};
    static const char* const encaps[] = {"", "", "", "(", ")", "textbf", "(textbf"};
    std::vector<index_entry*> made;
    for (int i = 0; i < n; i++) {
        E e(key0[rng() % keys], key1[rng() % 4], rng() % 5 ? "" : "deep");
        e.pages({1 + static_cast<int32_t>(rng() % 3)}).encap(encaps[rng() % 7]);
        if (rng() % 4 == 0) snprintf(e.d.page_text, sizeof e.d.page_text, "0%d", e.d.page_num[0]);
        made.push_back(e.lc(static_cast<int>(rng() % 100)).add());
    }
    return made;
}

// Every path answers the ties of the sort from what it already knows, the general path through
// the full comparison: the same count, the same order and the same marks. Two keys alternating
// on one page make far more ties than entries, as the quadratic case of the sort does.
TEST_F(SortIdxTest, TiesAsTheFullComparisonHasThem) {
    const code_path before = bs.path;
    struct {
        int n;
        int keys;
        int seed;
    } cases[] = {{6, 0, 0}, {40, 6, 1}, {300, 6, 2}, {2000, 2, 3}, {3000, 1, 4}};
    for (auto& c : cases) {
        reset_input();
        std::mt19937 rng(c.seed);
        std::vector<index_entry*> made;
        if (c.keys) {
            made = tied_entries(rng, c.n, c.keys);
        } else {
            // the seventh tie, past the entries, marks a copy: the words made then must hold it
            made = {E("a").pages({1}).lc(2).add(),
                    E("a").pages({1}).lc(3).add(),
                    E("a").pages({1}).encap("(").lc(4).add(),
                    E("a").pages({1}).encap(")").lc(5).add(),
                    E("7").lc(6).add(),
                    E("a", "b").actual(1, "c").pages({4}).lc(7).add()};
        }
        table(c.n);
        std::string want_line;
        std::vector<index_entry*> want_order;
        std::vector<int16_t> want_marks;
        for (int p = PATH_GENERAL; p < PATH_COUNT; p++) {
            if (!path_available(code_path(p))) continue;
            bs.path = code_path(p);
            for (index_entry* e : made) e->duplicate = 0;
            transcript();
            sort_idx();
            std::string line = transcript();
            std::vector<index_entry*> order(in.idx_key, in.idx_key + c.n);
            std::vector<int16_t> marks;
            for (index_entry* e : order) marks.push_back(e->page_type());
            if (p == PATH_GENERAL) {
                want_line = line;
                want_order = order;
                want_marks = marks;
                continue;
            }
            EXPECT_EQ(line, want_line) << c.n << " " << path_name(bs.path);
            EXPECT_EQ(order, want_order) << c.n << " " << path_name(bs.path);
            EXPECT_EQ(marks, want_marks) << c.n << " " << path_name(bs.path);
        }
    }
    bs.path = before;
}

}  // namespace
