// The entry record and its stores: equal levels and pages are stored once and told apart by
// every byte, whatever depth or input they come from, and a record keeps its line and input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "input/input_internal.h"
#include "style/style.h"
#include "tests/harness.h"

namespace {

struct Draft {
    entry_draft d;
    explicit Draft(const char* k0, const char* k1 = "", const char* page = "3") {
        d.clear();
        d.key[0] = k0;
        d.key[1] = k1;
        snprintf(d.page_text, sizeof d.page_text, "%s", page);
        EXPECT_TRUE(parse_page(d.page_text, d.page_num, d.page_cnt, d.page_type));
    }
    Draft& actual(int l, const char* a) {
        d.actual[l] = a;
        return *this;
    }
    Draft& encap(const char* e) {
        d.encap = e;
        return *this;
    }
    index_entry* add(long long line = 1) {
        in.idx_lc = line;
        return append_entry(d);
    }
};

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all();
        in.idx_fn = "a.idx";
    }
    void TearDown() override { reset_input(); }
};

TEST_F(EntryTest, EqualLevelsShareOneNumber) {
    index_entry* a = Draft("alpha").add();
    index_entry* b = Draft("beta", "alpha").add();
    index_entry* c = Draft("alpha").actual(0, "\\emph{alpha}").add();
    index_entry* d = Draft("ab", "c").add();
    index_entry* e = Draft("a", "bc").add();
    index_entry* f = Draft("alpha", "", "4").add();
    // one store for every depth
    EXPECT_EQ(a->level(0), b->level(1));
    EXPECT_EQ(a->level(0), f->level(0));
    // the display text is part of the level, and no text runs into the next
    EXPECT_NE(a->level(0), c->level(0));
    EXPECT_NE(d->level(0), e->level(0));
    EXPECT_NE(d->level(1), e->level(1));
    // the lower levels go by pairs, shared whatever the first level
    index_entry* g = Draft("gamma", "alpha").add();
    EXPECT_EQ(b->sub, g->sub);
    EXPECT_NE(b->sub, e->sub);
    EXPECT_EQ(a->sub, 0u);
    // a level not given is number 0, whose texts are empty
    EXPECT_EQ(a->level(1), 0u);
    EXPECT_EQ(a->level(2), 0u);
    EXPECT_STREQ(a->key(1), "");
    EXPECT_STREQ(a->actual(2), "");
    EXPECT_STREQ(c->key(0), "alpha");
    EXPECT_STREQ(c->actual(0), "\\emph{alpha}");
    EXPECT_STREQ(e->key(1), "bc");
    // display texts that begin alike, short or past sixteen bytes, are levels apart
    const std::string q(20, 'q');
    const std::string shown[] = {"a", "ab", q, q + "r", q.substr(0, 17)};
    std::vector<uint32_t> numbers;
    for (const std::string& t : shown)
        numbers.push_back(Draft("alpha").actual(0, t.c_str()).add()->top);
    for (size_t i = 0; i < numbers.size(); i++) {
        EXPECT_EQ(Draft("alpha").actual(0, shown[i].c_str()).add()->top, numbers[i]) << shown[i];
        EXPECT_NE(numbers[i], a->top) << shown[i];
        for (size_t j = 0; j < i; j++) EXPECT_NE(numbers[i], numbers[j]) << shown[i];
    }
}

TEST_F(EntryTest, ClassesWorkedOutOnce) {
    struct {
        const char* key;
        const char* actual;
        int key_cls, actual_cls;
        int32_t group;
    } cases[] = {
        {"alpha", "", TEXT_LETTER, TEXT_EMPTY, -2},
        {"007", "", TEXT_NUMBER, TEXT_EMPTY, 7},
        {"--x", "$x$", TEXT_SYMBOL, TEXT_SYMBOL, -1},
        {"2D plots", "2D", TEXT_SYMBOL, TEXT_SYMBOL, -1},
        {"x", "12", TEXT_LETTER, TEXT_NUMBER, -2},
    };
    for (auto& c : cases) {
        index_entry* e = Draft(c.key).actual(0, c.actual).add();
        EXPECT_EQ(e->cls(0), c.key_cls) << c.key;
        EXPECT_EQ(e->cls(3), c.actual_cls) << c.key;
        EXPECT_EQ(e->group(), c.group) << c.key;
        EXPECT_EQ(e->cls(1), TEXT_EMPTY) << c.key;
    }
}

TEST_F(EntryTest, PagesTellEncapsulatorsAndFieldsApart) {
    index_entry* p = Draft("k", "", "3").add();
    index_entry* q = Draft("j", "", "3").add();
    index_entry* bold = Draft("k", "", "3").encap("textbf").add();
    index_entry* open = Draft("k", "", "3").encap("(").add();
    index_entry* roman = Draft("k", "", "iii").add();
    index_entry* comp = Draft("k", "", "A-3").add();
    index_entry* again = Draft("k", "", "3").add();
    EXPECT_EQ(p->spot, q->spot);
    EXPECT_EQ(p->spot, again->spot);
    EXPECT_NE(p->spot, bold->spot);
    EXPECT_NE(bold->spot, open->spot);
    EXPECT_NE(p->spot, roman->spot);
    EXPECT_STREQ(bold->encap(), "textbf");
    EXPECT_STREQ(open->encap(), "(");
    EXPECT_STREQ(p->encap(), "");
    EXPECT_STREQ(comp->page_text(), "A-3");
    ASSERT_EQ(comp->page_cnt(), 2);
    EXPECT_EQ(comp->page_type(), alpha_upper);
    EXPECT_EQ(comp->page_num()[1], p->page_num()[0]);
    EXPECT_EQ(roman->page_type(), roman_lower);
    // the duplicate mark is the record's own, not its page's
    again->duplicate = 1;
    EXPECT_EQ(again->page_type(), DUPLICATE);
    EXPECT_EQ(p->page_type(), arabic);
}

TEST_F(EntryTest, LinesAndInputs) {
    index_entry* a = Draft("a").add(7);
    index_entry* big = Draft("a").add(1LL << 40);
    in.idx_fn = "b.idx";
    index_entry* b = Draft("a").add(3000000000LL);
    in.idx_fn = "a.idx";
    index_entry* c = Draft("a").add(2);
    EXPECT_EQ(a->lc(), 7);
    EXPECT_EQ(big->lc(), 1LL << 40);
    EXPECT_EQ(b->lc(), 3000000000LL);
    EXPECT_STREQ(a->fn(), "a.idx");
    EXPECT_STREQ(b->fn(), "b.idx");
    EXPECT_STREQ(c->fn(), "a.idx");
    EXPECT_EQ(a->file, c->file);
    // records never move: the first stays where it was after a block's worth more
    for (int i = 0; i < 70000; i++) Draft(("k" + std::to_string(i)).c_str()).add(i);
    EXPECT_EQ(entry_at(0), a);
    EXPECT_STREQ(a->key(0), "a");
    EXPECT_STREQ(entry_at(69999 + 4)->key(0), "k69999");
}

// The words of a text's last bytes and of a page's digits are read with the first byte lowest,
// on a processor of either byte order.
TEST(WordLoads, FirstByteIsLowestOnEveryByteOrder) {
    const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(load_first_low(bytes), 0x0807060504030201u);
    EXPECT_EQ(load_first_low_half(bytes), 0x04030201u);
}

// A table grown past its first sizes by half and by a third holds every number it was given,
// found by its hash and told apart from the others of that hash: among them a cluster of
// hashes at the top of the range, whose slots run over the table's end to its start.
TEST(NumberTable, GrowsInSmallStepsAndFindsEveryNumber) {
    number_table t{1};
    const uint32_t count = 700000;
    auto hash = [](uint32_t k) { return k < 3000 ? 0xffffffffu - k % 24 : k * 2654435761u; };
    auto put = [&](uint32_t k) {
        size_t i = t.find(hash(k), [&](uint32_t number, uint64_t) { return number == k; });
        ASSERT_FALSE(t.taken(i)) << k;
        t.put(i, hash(k), k);
    };
    std::vector<size_t> sizes;
    for (uint32_t k = 0; k < count; k++) {
        put(k);
        if (sizes.empty() || sizes.back() != t.count()) sizes.push_back(t.count());
    }
    // doubling while small, then half and a third in turn
    ASSERT_GE(sizes.size(), 3u);
    EXPECT_EQ(sizes[sizes.size() - 3], size_t(1) << 19);
    EXPECT_EQ(sizes[sizes.size() - 2], 3 * (size_t(1) << 18));
    EXPECT_EQ(sizes.back(), size_t(1) << 20);
    for (uint32_t k = 0; k < count; k++) {
        size_t i = t.find(hash(k), [&](uint32_t number, uint64_t) { return number == k; });
        ASSERT_TRUE(t.taken(i)) << k;
        ASSERT_EQ(t.number_at(i), k);
    }
}

}  // namespace
