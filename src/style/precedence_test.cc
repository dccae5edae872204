// Tests of the page precedence: the built-in table, the three messages and what an error
// leaves behind, and the order and spacing of the kinds under every precedence.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "style/style_internal.h"
#include "tests/harness.h"

namespace {

class PrecedenceTest : public ::testing::Test {
protected:
    test_run run;

    void SetUp() override {
        reset_all();
        bs.idx_dot = 0;
        bs.sty_fn = "p.ist";
        run.open();
    }
    void TearDown() override {
        run.close();
        if (bs.sty_fp) fclose(bs.sty_fp);
        bs.sty_fp = nullptr;
    }
    std::string take() { return run.ilg.take(); }
    std::vector<int32_t> offsets() { return std::vector<int32_t>(sp.page_offset, sp.page_offset + 5); }
};

// The built-in table is the one the default precedence gives; where each kind lies under
// every precedence is the property tested at the end.
TEST_F(PrecedenceTest, BuiltInTableIsTheDefaultPrecedence) {
    const std::vector<int32_t> built_in = offsets();
    sp.page_prec = "nr";
    ASSERT_EQ(set_page_offset(), 1);
    EXPECT_NE(offsets(), built_in);
    sp.page_prec = "rnaRA";
    ASSERT_EQ(set_page_offset(), 1);
    EXPECT_EQ(offsets(), built_in);
    EXPECT_EQ(take(), "");
    EXPECT_EQ(sp.sty_ec, 0);
}

TEST_F(PrecedenceTest, ErrorsDropTheRestOfTheLineAndKeepTheTable) {
    const struct {
        const char* prec;
        const char* msg;
    } cases[] = {
        {"aa", "Multiple instances of type `a' in page precedence specification `aa'.\n"},
        {"rnr", "Multiple instances of type `r' in page precedence specification `rnr'.\n"},
        {"rnaRAn", "Page precedence specification string too long.\n"},
        {"rnaRAx", "Page precedence specification string too long.\n"},
        {"rx", "Unknow type `x' in page precedence specification.\n"},
        {"xr", "Unknow type `x' in page precedence specification.\n"},
        {"rrx", "Multiple instances of type `r' in page precedence specification `rrx'.\n"},
    };
    sp.page_prec = "nr";
    ASSERT_EQ(set_page_offset(), 1);
    const std::vector<int32_t> before = offsets();
    int n = 0;
    for (const auto& c : cases) {
        bs.sty_fp = tmpfile();
        fputs(" more text\nnext line\n", bs.sty_fp);
        rewind(bs.sty_fp);
        sp.sty_lc = 4;
        sp.spec_ok = 1;
        sp.page_prec = c.prec;
        EXPECT_EQ(set_page_offset(), 0) << c.prec;
        EXPECT_EQ(take(), std::string("** Input style error (file = p.ist, line = 5):\n   -- ") + c.msg);
        EXPECT_EQ(offsets(), before) << c.prec;
        EXPECT_EQ(sp.page_prec, c.prec);
        EXPECT_EQ(sp.spec_ok, 0);
        EXPECT_EQ(sp.sty_ec, ++n);
        char rest[32] = "";
        EXPECT_TRUE(fgets(rest, sizeof rest, bs.sty_fp));
        EXPECT_STREQ(rest, "next line\n") << c.prec;
        fclose(bs.sty_fp);
        bs.sty_fp = nullptr;
    }
}

TEST_F(PrecedenceTest, EveryPrecedenceKeepsKindsApartAndInOrder) {
    // The largest value each kind accepts: fifteen roman thousands, five arabic digits, z.
    const int32_t largest[5] = {15000, 15000, 99999, 25, 25};
    const char letters[] = "rRnaA";
    int kinds[5] = {0, 1, 2, 3, 4};
    do {
        for (int named = 0; named <= 5; named++) {
            // the kinds in the order they must be placed: the named ones, then the rest by index
            std::vector<int> order(kinds, kinds + named);
            for (int k = 0; k < 5; k++)
                if (std::find(order.begin(), order.end(), k) == order.end()) order.push_back(k);
            std::string prec;
            for (int i = 0; i < named; i++) prec += letters[kinds[i]];
            sp.page_prec = prec;
            ASSERT_EQ(set_page_offset(), 1) << prec;
            EXPECT_EQ(sp.page_offset[order[0]], 0) << prec;
            for (int i = 0; i + 1 < 5; i++) {
                int lo = order[i], hi = order[i + 1];
                EXPECT_GE(sp.page_offset[hi] - (sp.page_offset[lo] + largest[lo]), 3) << prec;
            }
        }
    } while (std::next_permutation(kinds, kinds + 5));
}

}  // namespace
