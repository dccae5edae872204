// Tests of page numbers: the five kinds, composite pages, roman evaluation, the limits and
// the messages, and compositors other than the hyphen.
#include <gtest/gtest.h>

#include <vector>

#include "input/input_internal.h"
#include "style/style.h"
#include "tests/harness.h"

namespace {

struct field {
    int kind;
    int32_t value;
};

class PageTest : public ::testing::Test {
protected:
    test_run run;

    void SetUp() override {
        reset_all();
        bs.idx_dot = 0;
        in.idx_fn = "p.idx";
        in.idx_lc = 3;
        run.open();
    }
    void TearDown() override { run.close(); }
    std::string take() { return run.ilg.take(); }
    void use_comp(const char* comp) { sp.page_comp = comp; }

    int32_t page_num[PAGE_FIELDS_MAX];
    int16_t page_cnt;
    int16_t page_type;
    int parse(const char* t) {
        page_cnt = 0;
        page_type = PAGE_UNSET;
        return parse_page(t, page_num, page_cnt, page_type);
    }
    // Checks that t is accepted with these fields, the first one's kind as page_type.
    void expect_fields(const char* t, std::vector<field> want) {
        ASSERT_EQ(parse(t), 1) << t << "\n" << take();
        ASSERT_EQ(page_cnt, static_cast<int16_t>(want.size())) << t;
        EXPECT_EQ(page_type, want[0].kind) << t;
        for (size_t i = 0; i < want.size(); i++)
            EXPECT_EQ(page_num[i], sp.page_offset[want[i].kind] + want[i].value) << t << " field " << i;
    }
    void expect_error(const char* t, const std::string& msg) {
        EXPECT_EQ(parse(t), 0) << t;
        EXPECT_EQ(take(), "!! Input index error (file = p.idx, line = 3):\n   -- " + msg) << t;
    }
};

TEST_F(PageTest, KindsAndCompositePages) {
    const struct {
        const char* text;
        std::vector<field> fields;
    } cases[] = {
        {"23", {{arabic, 23}}},
        {"0", {{arabic, 0}}},
        {"00042", {{arabic, 42}}},
        {"99999", {{arabic, 99999}}},
        {"xiv", {{roman_lower, 14}}},
        {"XIV", {{roman_upper, 14}}},
        {"b", {{alpha_lower, 1}}},
        {"z", {{alpha_lower, 25}}},
        {"B", {{alpha_upper, 1}}},
        {"A-3", {{alpha_upper, 0}, {arabic, 3}}},
        // a roman letter right before the compositor is a letter, except the capital I
        {"c-5", {{alpha_lower, 2}, {arabic, 5}}},
        {"cv-5", {{roman_lower, 105}, {arabic, 5}}},
        {"I-5", {{roman_upper, 1}, {arabic, 5}}},
        {"i-5", {{alpha_lower, 8}, {arabic, 5}}},
        {"V-x", {{alpha_upper, 21}, {roman_lower, 10}}},
        {"i", {{roman_lower, 1}}},
        // a letter field is one letter; the rest is not read
        {"ab", {{alpha_lower, 0}}},
        {"a1*", {{alpha_lower, 0}}},
        {"1-2-3-4-5-6-7-8-9-1", {{arabic, 1}, {arabic, 2}, {arabic, 3}, {arabic, 4}, {arabic, 5},
                                 {arabic, 6}, {arabic, 7}, {arabic, 8}, {arabic, 9}, {arabic, 1}}},
    };
    for (const auto& c : cases) expect_fields(c.text, c.fields);
}

TEST_F(PageTest, RomanNumeralsCountPairs) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"iv", 4},      {"ix", 9},    {"xix", 19},   {"xl", 40},    {"cd", 400},
        {"mcmxc", 1990}, {"mmxxiv", 2024}, {"iiii", 4}, {"iiv", 5}, {"vx", 5},
        {"iix", 10},    {"ivi", 5},   {"mmmmmmmmmmmmmmm", 15000}, {"imimimimimimimi", 6994},
    };
    for (const auto& c : cases) {
        expect_fields(c.text, {{roman_lower, c.value}});
        std::string upper;
        for (const char* p = c.text; *p; p++) upper += static_cast<char>(*p - 'a' + 'A');
        expect_fields(upper.c_str(), {{roman_upper, c.value}});
    }
}

TEST_F(PageTest, RejectsBadFieldsNamingTheRest) {
    const struct {
        const char* text;
        const char* msg;
    } cases[] = {
        {"", "Illegal page number .\n"},
        {"*", "Illegal page number *.\n"},
        {"3-", "Illegal page number .\n"},
        {"3--4", "Illegal page number -4.\n"},
        {"A-*", "Illegal page number *.\n"},
        {"12a", "Illegal Arabic digit: position 3 in 12a.\n"},
        {"x-1a", "Illegal Arabic digit: position 2 in 1a.\n"},
        {"100000", "Arabic page number 100000 too big (max 5 digits).\n"},
        {"1234567", "Arabic page number 1234567 too big (max 5 digits).\n"},
        {"xvq", "Illegal Roman number: position 3 in xvq.\n"},
        {"Xi", "Illegal Roman number: position 2 in Xi.\n"},
        {"iI", "Illegal Roman number: position 2 in iI.\n"},
        {"1-Iv", "Illegal Roman number: position 2 in Iv.\n"},
        // written without a line end: the transcript goes on on the same line
        {"1-2-3-4-5-6-7-8-9-1-2", "Page number 2 has too many fields (max. 10)."},
        {"1-2-3-4-5-6-7-8-9-1-ii", "Page number ii has too many fields (max. 10)."},
        {"1-2-3-4-5-6-7-8-9-1-b", "Page number b has too many fields (max. 10)."},
    };
    for (const auto& c : cases) expect_error(c.text, c.msg);
    // sixteen letters are more than a page argument can hold, but the limit stands on its own
    int16_t cnt = 0;
    EXPECT_EQ(parse_roman("iiiiiiiiiiiiiiii", page_num, cnt, 0), 0);
    EXPECT_EQ(take(), "!! Input index error (file = p.idx, line = 3):\n   -- Roman page number "
                      "iiiiiiiiiiiiiiii too big (max 16 digits).\n");
    EXPECT_EQ(cnt, 0);
}

TEST_F(PageTest, OtherCompositors) {
    use_comp("--");
    expect_fields("A--3", {{alpha_upper, 0}, {arabic, 3}});
    expect_fields("v--x", {{alpha_lower, 21}, {roman_lower, 10}});
    expect_fields("A-3", {{alpha_upper, 0}});
    expect_error("3-4", "Illegal Arabic digit: position 2 in 3-4.\n");
    expect_error("3--", "Illegal page number .\n");

    // With no compositor every field is empty after its first letter or before its first
    // digit, so every page number is refused.
    use_comp("");
    expect_error("5", "Page number 5 has too many fields (max. 10).");
    expect_error("I", "Page number I has too many fields (max. 10).");
    expect_error("v", "Illegal page number .\n");
    expect_error("a", "Illegal page number .\n");
    expect_error("ab", "Illegal page number .\n");
}

TEST_F(PageTest, KindsNeverMeetWithTheBuiltInPrecedence) {
    // Each kind's largest value stays at least 3 below the next kind's smallest, so no two
    // pages of different kinds are equal or form a run.
    const struct {
        const char* low;
        const char* high;
    } neighbours[] = {
        {"mmmmmmmmmmmmmmm", "0"}, {"99999", "a"}, {"z", "I"}, {"MMMMMMMMMMMMMMM", "A"},
    };
    for (const auto& n : neighbours) {
        ASSERT_EQ(parse(n.low), 1);
        int32_t low = page_num[0];
        ASSERT_EQ(parse(n.high), 1);
        EXPECT_GE(page_num[0] - low, 3) << n.low << " " << n.high;
    }
    ASSERT_EQ(parse("10000"), 1);
    int32_t ten_thousand = page_num[0];
    ASSERT_EQ(parse("a"), 1);
    EXPECT_LT(ten_thousand, page_num[0]);
}

TEST(StrToInt, DigitsAndSaturation) {
    EXPECT_EQ(strtoint(""), 0);
    EXPECT_EQ(strtoint("0"), 0);
    EXPECT_EQ(strtoint("00123"), 123);
    EXPECT_EQ(strtoint("2147483647"), INT32_MAX);
    EXPECT_EQ(strtoint("99999999999999999999"), INT32_MAX);
}

}  // namespace
