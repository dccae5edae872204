// Tests of key splitting: levels, display texts, the encapsulator, quote, escape and blank
// rules, the German conversion and the key classes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "input/input_internal.h"
#include "style/style.h"
#include "tests/harness.h"

namespace {

class KeyTest : public ::testing::Test {
protected:
    test_run run;

    void SetUp() override {
        reset_all();
        bs.idx_dot = 0;
        in.idx_fn = "k.idx";
        in.idx_lc = 7;
        run.open();
    }
    void TearDown() override { run.close(); }
    std::string take() { return run.ilg.take(); }
    int parse(const char* arg, entry_draft& d) {
        snprintf(in.key_arg, sizeof in.key_arg, "%s", arg);
        d.clear();
        return parse_key(d);
    }
};

struct key_case {
    const char* arg;
    const char* key[3];
    const char* actual[3];
    const char* encap;
};

TEST_F(KeyTest, SplitsLevelsDisplayTextsAndEncapsulator) {
    const key_case cases[] = {
        {"alpha", {"alpha", "", ""}, {"", "", ""}, ""},
        {"alpha@\\textbf{alpha}", {"alpha", "", ""}, {"\\textbf{alpha}", "", ""}, ""},
        {"a!b!c", {"a", "b", "c"}, {"", "", ""}, ""},
        {"a!", {"a", "", ""}, {"", "", ""}, ""},
        {"a!b@B!c@C|see{x}", {"a", "b", "c"}, {"", "B", "C"}, "see{x}"},
        {"a@A|textbf", {"a", "", ""}, {"A", "", ""}, "textbf"},
        {"a|(", {"a", "", ""}, {"", "", ""}, "("},
        {"a|\"(", {"a", "", ""}, {"", "", ""}, "("},
        {"a|)textbf", {"a", "", ""}, {"", "", ""}, ")textbf"},
        // braces have no meaning here: a separator inside them still separates
        {"{a!b}", {"{a", "b}", ""}, {"", "", ""}, ""},
        // quote protects the separator and is dropped
        {"a\"!b", {"a!b", "", ""}, {"", "", ""}, ""},
        {"a\"\"b", {"a\"b", "", ""}, {"", "", ""}, ""},
        {"a\"", {"a", "", ""}, {"", "", ""}, ""},
        {"a\"|b", {"a|b", "", ""}, {"", "", ""}, ""},
        // the escape protects only a quote, and stays
        {"a\\!b", {"a\\", "b", ""}, {"", "", ""}, ""},
        {"a\\\"b", {"a\\\"b", "", ""}, {"", "", ""}, ""},
        {"a\\\\\"!b", {"a\\\\!b", "", ""}, {"", "", ""}, ""},
        {"a\\\\\\\"!b", {"a\\\\\\\"", "b", ""}, {"", "", ""}, ""},
        // without -c blanks are ordinary characters
        {" a ! b @ B | x ", {" a ", " b ", ""}, {"", " B ", ""}, " x "},
    };
    for (const key_case& c : cases) {
        entry_draft d;
        ASSERT_EQ(parse(c.arg, d), 1) << c.arg << "\n" << take();
        for (int l = 0; l < 3; l++) {
            EXPECT_EQ(d.key[l], c.key[l]) << c.arg << " level " << l;
            EXPECT_EQ(d.actual[l], c.actual[l]) << c.arg << " level " << l;
        }
        EXPECT_EQ(d.encap, c.encap) << c.arg;
    }
    EXPECT_EQ(in.idx_ec, 0);
}

TEST_F(KeyTest, CompressedBlanksStayOutOfTheFields) {
    bs.compress_blanks = 1;
    entry_draft d;
    // the scanner has already turned runs into one space and trimmed the ends
    ASSERT_EQ(parse("a b ! c @ C | x y", d), 1);
    EXPECT_EQ(d.key[0], "a b");
    EXPECT_EQ(d.key[1], "c");
    EXPECT_EQ(d.actual[1], "C");
    EXPECT_EQ(d.encap, "x y");
    // only one blank is skipped at a field's start: a tab kept by a quote is the next one
    ASSERT_EQ(parse("a! \"\tb", d), 1);
    EXPECT_EQ(d.key[1], "\tb");
}

TEST_F(KeyTest, RejectsMalformedKeysWithTheirMessages) {
    struct bad {
        const char* arg;
        const char* msg;
    } cases[] = {
        {"a!b!c!d", "Extra `!' at position 6 of first argument.\n"},
        {"a!b!c@C!d", "Extra `!' at position 8 of first argument.\n"},
        {"a@b@c", "Extra `@' at position 4 of first argument.\n"},
        {"a|b|c", "Extra `|' at position 4 of first argument.\n"},
        {"a|b!c", "Extra `!' at position 4 of first argument.\n"},
        {"a|b@c", "Extra `@' at position 4 of first argument.\n"},
        // the position counts the quotes as stored
        {"\"a\"b@x@y", "Extra `@' at position 7 of first argument.\n"},
        {"a!!b", "Illegal null field.\n"},
        {"@a", "Illegal null field.\n"},
        {"|a", "Illegal null field.\n"},
        {"!a", "Illegal null field.\n"},
        {"a!@B", "Illegal null field.\n"},
        {"a!b!@C", "Illegal null field.\n"},
        {"\"", "Illegal null field.\n"},
    };
    for (const bad& c : cases) {
        entry_draft d;
        EXPECT_EQ(parse(c.arg, d), 0) << c.arg;
        EXPECT_EQ(take(),
                  std::string("!! Input index error (file = k.idx, line = 7):\n   -- ") + c.msg)
            << c.arg;
    }
    EXPECT_EQ(in.idx_ec, static_cast<int>(sizeof cases / sizeof cases[0]));
}

TEST_F(KeyTest, GermanKeysSortConvertedAndPrintAsWritten) {
    bs.german_sort = 1;
    sp.idx_quote = '+';
    struct german {
        const char* arg;
        const char* key;
        const char* actual;
    } cases[] = {
        {"M\"uller", "Mueller", "M\"uller"},
        {"\"A\"a\"O\"o\"U\"u\"s", "AeaeOeoeUeuess", "\"A\"a\"O\"o\"U\"u\"s"},
        {"\"x", "\"x", ""},
        {"\"S", "\"S", ""},
        {"a\"", "a\"", ""},
        // the search goes on after the first quote, so the second pairs with the a
        {"\"\"a", "\"ae", "\"\"a"},
        // an explicit display text replaces the copy
        {"M\"uller@Mu", "Mueller", "Mu"},
    };
    for (const german& c : cases) {
        entry_draft d;
        ASSERT_EQ(parse(c.arg, d), 1) << c.arg;
        EXPECT_EQ(d.key[0], c.key) << c.arg;
        EXPECT_EQ(d.actual[0], c.actual) << c.arg;
    }
    // a deeper level is converted on its own
    entry_draft d;
    ASSERT_EQ(parse("a!\"o", d), 1);
    EXPECT_EQ(d.key[1], "oe");
    EXPECT_EQ(d.actual[1], "\"o");
    EXPECT_EQ(d.actual[0], "");
}

// A text with the class value group_type gives it and the class the sort reads.
struct key_class {
    const char* text;
    int32_t group;
    int text_class;
};

void check_classes(const std::vector<key_class>& cases) {
    for (const key_class& c : cases) {
        EXPECT_EQ(group_type(c.text), c.group) << c.text;
        EXPECT_EQ(text_class(c.text), c.text_class) << c.text;
    }
}

TEST(KeyClass, GroupTypeAndTextClass) {
    const std::vector<key_class> cases = {
        {"", 0, TEXT_EMPTY},
        {"0", 0, TEXT_NUMBER},
        {"007", 7, TEXT_NUMBER},
        {"123", 123, TEXT_NUMBER},
        {"2147483647", INT32_MAX, TEXT_NUMBER},
        {"2147483648", INT32_MAX, TEXT_NUMBER},
        {"99999999999999999999999", INT32_MAX, TEXT_NUMBER},
        {"1a", -1, TEXT_SYMBOL},
        {"!", -1, TEXT_SYMBOL},
        {"@x", -1, TEXT_SYMBOL},
        {"[", -1, TEXT_SYMBOL},
        {"`", -1, TEXT_SYMBOL},
        {"{", -1, TEXT_SYMBOL},
        {"~", -1, TEXT_SYMBOL},
        {" 1", -2, TEXT_LETTER},
        {"A", -2, TEXT_LETTER},
        {"Z", -2, TEXT_LETTER},
        {"a", -2, TEXT_LETTER},
        {"z", -2, TEXT_LETTER},
        {"\x01", -2, TEXT_LETTER},
        {"\x7f", -2, TEXT_LETTER},
        {"\xe9t\xe9", -2, TEXT_LETTER},
    };
    check_classes(cases);
}

// Under a locale a letter is one to Unicode in any script, the invisible characters before it
// not counting; a number is made of the decimal digits of one script, and everything else is
// a symbol: blanks, control characters, Latin-1 and other ill-formed UTF-8 included.
TEST(KeyClass, UnderALocale) {
    reset_all();
    bs.locale_sort = 1;
    const std::vector<key_class> cases = {
        {"", 0, TEXT_EMPTY},
        {"007", 7, TEXT_NUMBER},
        {"１２", 12, TEXT_NUMBER},      // fullwidth digits
        {"١٢٣", 123, TEXT_NUMBER},     // Arabic-Indic
        {"०७", 7, TEXT_NUMBER},        // Devanagari, a leading zero
        {"1٢", -1, TEXT_SYMBOL},       // two scripts' digits
        {"١a", -1, TEXT_SYMBOL},
        {"\u200b12", -1, TEXT_SYMBOL},
        {"\u200bapple", -2, TEXT_LETTER},  // zero width space
        {"\ufeff\u2060\u00adx", -2, TEXT_LETTER},  // BOM, word joiner, soft hyphen
        {"\u200d\u200c!", -1, TEXT_SYMBOL},         // joiners before a symbol
        {"\u200b", -1, TEXT_SYMBOL},
        {"1a", -1, TEXT_SYMBOL},
        {"!", -1, TEXT_SYMBOL},
        {"\\alpha", -1, TEXT_SYMBOL},
        {"€", -1, TEXT_SYMBOL},
        {" 1", -1, TEXT_SYMBOL},
        {" a", -1, TEXT_SYMBOL},
        {"\x01", -1, TEXT_SYMBOL},
        {"\x7f", -1, TEXT_SYMBOL},
        {"\xe9t\xe9", -1, TEXT_SYMBOL},
        {"\xc3", -1, TEXT_SYMBOL},
        {"a", -2, TEXT_LETTER},
        {"École", -2, TEXT_LETTER},
        {"α", -2, TEXT_LETTER},
        {"中文", -2, TEXT_LETTER},
        {"かな", -2, TEXT_LETTER},
    };
    check_classes(cases);
    reset_all();
}

}  // namespace
