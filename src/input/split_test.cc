// Tests of requests that name their index: the names an index may have after any keyword, and
// the table of each index's entries across input files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/input_internal.h"
#include "style/style.h"
#include "tests/harness.h"

namespace {

class SplitTest : public ::testing::Test {
protected:
    test_run run;

    void SetUp() override {
        reset_all();
        run.open();
        bs.split_indexes = 1;
    }
    void TearDown() override {
        run.close();
        reset_input();
    }
    void scan(const std::string& bytes, const char* name) {
        in.idx_fn = name;
        in.idx_fp = file_of(bytes);
        scan_idx();
    }
    // The sort keys of index k's table, in its order.
    std::vector<std::string> table(uint32_t k) {
        std::vector<std::string> keys;
        long long n = make_index_table(k);
        for (long long i = 0; i < n; i++) keys.push_back(in.idx_key[i]->key(0));
        return keys;
    }
};

TEST_F(SplitTest, NamesFollowTheKeywordTheStyleSets) {
    sp.idx_keyword = "\\glossaryentry";
    const std::string longest(INDEX_NAME_MAX, 'n');
    const struct {
        std::string keyword;
        int result;
        const char* name;
    } cases[] = {
        {"\\glossaryentry[names]", 1, "names"},
        {"\\glossaryentry[A-z_09]", 1, "A-z_09"},
        {"\\glossaryentry[" + longest + "]", 1, longest.c_str()},
        {"\\glossaryentry[" + longest + "n]", -1, nullptr},
        {"\\glossaryentry[]", -1, nullptr},
        {"\\glossaryentry[a.b]", -1, nullptr},
        {"\\glossaryentry[a]b", -1, nullptr},
        {"\\glossaryentry[a", -1, nullptr},
        {"\\glossaryentry[", -1, nullptr},
        // another keyword, and the keyword with something else after it, are no named request
        {"\\indexentry[names]", 0, nullptr},
        {"\\glossaryentryx[a]", 0, nullptr},
        {"\\glossaryentr[a]", 0, nullptr},
    };
    for (const auto& c : cases) {
        in.request_index = 0;
        EXPECT_EQ(named_keyword(c.keyword.c_str(), c.keyword.size()), c.result) << c.keyword;
        if (c.name) {
            EXPECT_EQ(in.index_names[in.request_index], c.name) << c.keyword;
        }
    }
}

TEST_F(SplitTest, EachIndexHoldsItsEntriesInInputOrderAcrossFiles) {
    scan("\\indexentry[b]{b1}{1}\n"
         "\\indexentry{u1}{1}\n"
         "\\indexentry[a]{a1}{1}\n"
         "\\indexentry[b]{b2}{2}\n",
         "one.idx");
    scan("\\indexentry[c]{c1}{1}\n"
         "\\indexentry[a]{a2}{2}\n"
         "\\indexentry{u2}{2}\n"
         "\\indexentry[a]{@}{3}\n",
         "two.idx");
    // the names in the order of their first request, after the requests without one
    EXPECT_EQ(in.index_names, (std::vector<std::string>{"", "b", "a", "c"}));
    EXPECT_EQ(table(0), (std::vector<std::string>{"u1", "u2"}));
    EXPECT_EQ(table(1), (std::vector<std::string>{"b1", "b2"}));
    EXPECT_EQ(table(2), (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(table(3), (std::vector<std::string>{"c1"}));
    EXPECT_EQ(bs.idx_et, 1);
}

// Two names that one file system would take for one file, and a name with a blank, which the
// keyword would otherwise lose, are bad names; the first spelling of a name keeps its index.
TEST_F(SplitTest, NamesThatCouldMeetInOneFileAreBadNames) {
    scan("\\indexentry[names]{a}{1}\n"
         "\\indexentry[Names]{b}{2}\n"
         "\\indexentry[NAMES]{c}{3}\n"
         "\\indexentry[a b]{d}{4}\n"
         "\\indexentry[ a]{e}{5}\n"
         "\\indexentry[a ]{f}{6}\n"
         "\\indexentry [names] {g}{7}\n",
         "t.idx");
    EXPECT_EQ(in.index_names, (std::vector<std::string>{"", "names"}));
    EXPECT_EQ(table(1), (std::vector<std::string>{"a", "g"}));
    EXPECT_EQ(bs.idx_et, 5);
    EXPECT_NE(run.ilg.text().find("line = 2):\n   -- Illegal index name in keyword \\indexentry[Names].\n"),
              std::string::npos);
    EXPECT_NE(run.ilg.text().find("line = 4):\n   -- Illegal index name in keyword \\indexentry[a b].\n"),
              std::string::npos);
}

TEST_F(SplitTest, WithoutTheOptionANamedRequestIsAnUnknownKeyword) {
    bs.split_indexes = 0;
    scan("\\indexentry[a]{a1}{1}\n", "t.idx");
    EXPECT_EQ(in.index_names.size(), 1u);
    EXPECT_NE(run.ilg.text().find("Unknown index keyword \\indexentry[a].\n"), std::string::npos);
}

}  // namespace
