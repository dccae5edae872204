// The order of two texts and of two entries, the duplicate mark and the comparison's dots.
#include <climits>
#include <cstring>
#include <vector>

#include "sort/sort_fixture.h"

namespace {

int sign(int r) { return (r > 0) - (r < 0); }

enum { PLAIN = 0, BLANKS = 1, GERMAN = 2 };

struct TextCase {
    const char* s;
    const char* t;
    int mode;  // BLANKS for letter_ordering, GERMAN for german_sort
    int want;
};

const TextCase text_cases[] = {
    // Empty texts first.
    {"", "", PLAIN, 0},
    {"", "a", PLAIN, -1},
    {"a", "", PLAIN, 1},
    {"", "!", PLAIN, -1},
    // Symbols, then numbers, then letters.
    {"!", "7", PLAIN, -1},
    {"7", "!", PLAIN, 1},
    {"!", "a", PLAIN, -1},
    {"7", "a", PLAIN, -1},
    {"a", "7", PLAIN, 1},
    {"@", "A", PLAIN, -1},
    {"Z", "[", PLAIN, 1},
    {"\x01", "!", PLAIN, 1},
    {"\x7f", "~", PLAIN, 1},
    {"\x80", "!", PLAIN, 1},
    // A symbol beginning with a digit after the other symbols, before the numbers.
    {"1a", "!", PLAIN, 1},
    {"!", "1a", PLAIN, -1},
    {"1a", "0", PLAIN, -1},
    {"1a", "1b", PLAIN, -1},
    {"1a", "~", PLAIN, 1},
    {"~", "1a", PLAIN, -1},
    {"9z", "[", PLAIN, 1},
    {"~", "!", PLAIN, 1},
    // Numbers by exact value.
    {"10", "9", PLAIN, 1},
    {"007", "7", PLAIN, 0},
    {"0", "000", PLAIN, 0},
    {"4294967296", "4294967297", PLAIN, -1},
    {"2147483648", "2147483647", PLAIN, 1},
    {"99999999999999999999", "000100000000000000000000", PLAIN, -1},
    // Letters case-folded, then the raw bytes: the capital first.
    {"b", "A", PLAIN, 1},
    {"Ab", "ab", PLAIN, -1},
    {"ab", "Ab", PLAIN, 1},
    {"ab", "abc", PLAIN, -1},
    {"\xe9", "z", PLAIN, 1},
    {" b", "a", PLAIN, -1},
    {"a b", "Ab", PLAIN, -1},
    // German mode: letters before numbers, the small letter first.
    {"7", "a", GERMAN, 1},
    {"a", "7", GERMAN, -1},
    {"!", "a", GERMAN, -1},
    {"7", "!", GERMAN, 1},
    {"Ab", "ab", GERMAN, 1},
    {"ab", "Ab", GERMAN, -1},
    {"aB", "Ab", GERMAN, -1},
    {"Ab", "aB", GERMAN, 1},
    {"ab", "abc", GERMAN, -1},
    {"ab", "ab", GERMAN, 0},
    // Single blanks skipped.
    {"a b", "Ab", BLANKS, 1},
    {" b", "a", BLANKS, 1},
    {"ab c", "abc", BLANKS, -1},
    {"abc", "ab c", BLANKS, 1},
    {"a  b", "A b", BLANKS, -1},
    {"a\tb", "Ab", BLANKS, -1},
    {"Ab", "a\tb", BLANKS, 1},
    {"ab ", "ab", BLANKS, 1},
    {"ab", "ab ", BLANKS, -1},
    {"ab ", "abc", BLANKS, -1},
    {"abc", "ab ", BLANKS, 1},
    {"a ", "A ", BLANKS, 1},
    // Both: a blank at the first difference makes each text the smaller one.
    {"ab c", "abc", BLANKS | GERMAN, -1},
    {"abc", "ab c", BLANKS | GERMAN, -1},
    {"a b", "Ab", BLANKS | GERMAN, -1},
    {"ab ", "ab", BLANKS | GERMAN, 1},
};

class OrderTest : public SortTest {};

TEST_F(OrderTest, TextOrder) {
    for (const TextCase& c : text_cases) {
        bs.letter_ordering = (c.mode & BLANKS) != 0;
        bs.german_sort = (c.mode & GERMAN) != 0;
        // Texts of their own, exactly sized, so that a walk past an end is caught.
        std::vector<char> s(c.s, c.s + strlen(c.s) + 1), t(c.t, c.t + strlen(c.t) + 1);
        EXPECT_EQ(sign(text_order(s.data(), text_class(c.s), t.data(), text_class(c.t))), c.want)
            << '"' << c.s << "\" vs \"" << c.t << "\" mode " << c.mode;
    }
}

// Two entries built from one key each, and the order of the first against the second.
struct EntryCase {
    E a;
    E b;
    int want;
};

TEST_F(OrderTest, EntryOrder) {
    const EntryCase cases[] = {
        // Level by level, key before display text, an absent text first.
        {E("alpha"), E("alpha", "beta"), -1},
        {E("alpha").actual(0, "Alpha"), E("alpha"), 1},
        {E("a", "a").actual(0, "z"), E("a", "z"), 1},
        {E("a", "b"), E("a", "a", "z"), 1},
        {E("a", "b", "c").actual(2, "x"), E("a", "b", "c"), 1},
        {E("a").pages({4}), E("b").pages({3}), -1},
        // Pages field by field, the shorter first.
        {E("a").pages({3}), E("a").pages({4}), -1},
        {E("a").pages({3, 2}), E("a").pages({3, 1}), 1},
        {E("a").pages({3}), E("a").pages({3, 1}), -1},
        {E("a").pages({3, 1}), E("a").pages({3}), 1},
        {E("a").pages({3, INT32_MIN}), E("a").pages({3}), 1},
        {E("a").pages({INT32_MAX}), E("a").pages({-INT32_MAX}), 1},
        // Encapsulators, an empty one first; range operators by input line.
        {E("a").encap(""), E("a").encap("textbf"), -1},
        {E("a").encap("textbf"), E("a").encap("emph"), 1},
        {E("a").encap("TEXTBF"), E("a").encap("textbf"), -1},
        {E("a").encap("(").lc(5), E("a").lc(3), 1},
        {E("a").lc(5), E("a").encap("(").lc(3), 1},
        {E("a").encap("(").lc(5), E("a").encap("a").lc(3), 1},
        {E("a").encap("(").lc(2), E("a").encap(")").lc(9), -1},
        {E("a").encap(")textbf").lc(9), E("a").encap("textbf").lc(2), 1},
        {E("a").encap("(").lc(7), E("a").encap("(").lc(7), 0},
        {E("a").encap(")").lc(INT32_MAX), E("a").encap("(").lc(-INT32_MAX), 1},
    };
    int n = 0;
    for (const EntryCase& c : cases) {
        index_entry* a = c.a.add();
        index_entry* b = c.b.add();
        EXPECT_EQ(sign(order(a, b)), c.want) << "case " << n;
        n++;
    }
}

TEST_F(OrderTest, RangeCharactersAreTheCurrentOnes) {
    sp.idx_ropen = '<';
    sp.idx_rclose = '>';
    index_entry* a = E("a").encap("(").lc(5).add();
    index_entry* b = E("a").encap("a").lc(3).add();
    index_entry* c = E("a").encap("<").lc(5).add();
    EXPECT_LT(order(a, b), 0);
    EXPECT_GT(order(c, b), 0);
}

TEST_F(OrderTest, EncapsulatorsFollowBlankAndGermanRules) {
    index_entry* a = E("a").encap("text bf").add();
    index_entry* b = E("a").encap("Textbf").add();
    EXPECT_LT(order(a, b), 0);
    bs.letter_ordering = 1;
    EXPECT_GT(order(a, b), 0);
    bs.german_sort = 1;
    EXPECT_LT(order(a, b), 0);
    EXPECT_NE(a->page_type(), DUPLICATE);
    EXPECT_NE(b->page_type(), DUPLICATE);
}

struct DupCase {
    E a;
    E b;
    int marked;  // 1 when b gets the mark
};

TEST_F(OrderTest, OnlyIdenticalEntriesAreMarked) {
    const DupCase cases[] = {
        {E("alpha").lc(1), E("alpha").lc(2), 1},
        {E("007").lc(1), E("7").lc(2), 1},
        {E("a", "b").actual(1, "B").encap("textbf"), E("a", "b").actual(1, "B").encap("textbf"), 1},
        {E("a").pages({1, 2}), E("a").pages({1, 2}), 1},
        {E("a").encap("Textbf"), E("a").encap("textbf"), 0},
        {E("a").pages({1, 2}), E("a").pages({1}), 0},
        {E("a b"), E("ab"), 0},
        {E("a").encap("(").lc(4), E("a").encap("(").lc(4), 0},
        {E("a").encap(")").lc(4), E("a").encap(")").lc(6), 0},
    };
    int n = 0;
    for (const DupCase& c : cases) {
        index_entry* a = c.a.add();
        index_entry* b = c.b.add();
        int r = order(a, b);
        EXPECT_EQ(b->page_type() == DUPLICATE, c.marked != 0) << "case " << n;
        if (c.marked) {
            EXPECT_EQ(r, 0) << "case " << n;
        }
        EXPECT_EQ(a->page_type(), arabic) << "case " << n;
        n++;
    }
}

TEST_F(OrderTest, AMarkIsNotRepeated) {
    index_entry* a = E("alpha").add();
    index_entry* b = E("alpha").add();
    a->duplicate = 1;
    EXPECT_EQ(order(a, b), 0);
    EXPECT_EQ(b->page_type(), arabic);
    EXPECT_EQ(order(b, a), 0);
    EXPECT_EQ(a->page_type(), DUPLICATE);
    EXPECT_EQ(b->page_type(), arabic);
}

// Where a prefix cannot hold every level's rank, the order of tied entries comes from the
// ranks, then from the pages: as the full comparison has it, marks included, for every pair.
TEST_F(OrderTest, TiesFromRanksAsTheFullComparison) {
    std::vector<E> es = {E("alpha"),        E("alpha").lc(2),     E("Alpha"),
                         E("007"),          E("7").lc(3),         E("alpha", "sub"),
                         E("alpha", "Sub"), E("alpha", "sub", "deep"), E("alpha", "sub", "Deep"),
                         E("beta").encap("("), E("beta").encap("(").lc(5), E("beta").encap("textbf"),
                         E("beta").pages({1, 2}), E("beta").pages({1})};
    std::vector<index_entry*> made;
    for (E& e : es) made.push_back(e.add());
    for (int mode : {PLAIN, BLANKS, GERMAN}) {
        bs.letter_ordering = (mode & BLANKS) != 0;
        bs.german_sort = (mode & GERMAN) != 0;
        rank_prefixes();
        open_ties(true);
        // as a run of more levels than a prefix holds: the ranks kept, no answer from spots
        rank_prefixes();
        so.levels_in_prefix = false;
        so.spot_ties = false;
        for (size_t i = 0; i < made.size(); i++)
            for (size_t j = 0; j < made.size(); j++) {
                for (index_entry* e : made) e->duplicate = 0;
                int want = sign(full_order(made[i], made[j]));
                bool marked = made[j]->duplicate;
                made[j]->duplicate = 0;
                EXPECT_EQ(sign(tie_order(made[i], made[j])), want) << mode << ": " << i << " " << j;
                EXPECT_EQ(made[j]->duplicate != 0, marked) << mode << ": " << i << " " << j;
            }
        close_ties();
    }
}

TEST_F(OrderTest, ADotEveryFifteenHundredComparisons) {
    struct {
        int calls;
        const char* dots;
    } cases[] = {{1, "."}, {1499, "."}, {1500, "."}, {1501, ".."}, {3000, ".."}, {3001, "..."}};
    index_entry* a = E("a").add();
    index_entry* b = E("b").add();
    for (auto& c : cases) {
        transcript();
        bs.idx_dc = 0;
        so.cmp_count = 0;
        bs.idx_dot = 0;
        for (int i = 0; i < c.calls; i++) order(a, b);
        EXPECT_EQ(transcript(), c.dots) << c.calls;
        EXPECT_EQ(so.cmp_count, c.calls);
        EXPECT_EQ(bs.idx_dc, c.calls % 1500);
        EXPECT_EQ(bs.idx_dot, 1);
    }
}

TEST_F(OrderTest, DotsEchoedWhenVerbose) {
    bs.verbose = 1;
    index_entry* a = E("a").add();
    testing::internal::CaptureStderr();
    order(a, a);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ".");
    EXPECT_EQ(transcript(), ".");
}

}  // namespace
