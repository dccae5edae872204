// Tests of the sort keys made without markup: the conversion of every kind of markup, and the
// levels that get such a key.
#include <gtest/gtest.h>

#include <cstdio>

#include "input/input_internal.h"
#include "style/style.h"
#include "tests/harness.h"

namespace {

struct strip_case {
    const char* text;
    const char* key;  // or the letter form
};

template <size_t N>
void expect_each(const strip_case (&cases)[N], void (*convert)(const std::string&, std::string&)) {
    for (const strip_case& c : cases) {
        std::string got;
        convert(c.text, got);
        EXPECT_EQ(got, c.key) << c.text;
    }
}

TEST(StripMarkup, Conversions) {
    const strip_case cases[] = {
        // a control word with a group gives the group, converted; nested groups too
        {"\\emph{Zebra}", "Zebra"},
        {"\\textbf{\\emph{ap}ple}s", "apples"},
        {"\\IeC {\\'e}t\\IeC {\\'e}", "été"},
        {"a{b{c}}d", "abcd"},
        // a group that opens with a declaration gives the rest of the group; a word alone in
        // its group, or before a group, a letter and an accent keep their own rules
        {"{\\em Zebra}", "Zebra"},
        {"{\\bf x}{\\itshape  y}", "xy"},
        {"{\\hy Ô±Õ¢}", "Ô±Õ¢"},
        {"{\\em\\'Ecole}", "École"},
        {"\\emph{\\bf x} y", "x y"},
        {"\\'{\\bf e}", "é"},
        {"{\\em {\\bf z}}", "z"},
        {"{\\TeX}{\\TeX{} book}", "TeXTeX book"},
        {"Fran{\\c c}ais{\\ss x}{\\o}", "Françaisßxø"},
        {"{\\em}", "em"},
        {"x \\em y", "x emy"},
        // a lone word gives its name, blanks after it dropped; an empty group only ends it
        {"$\\alpha$-helix", "alpha-helix"},
        {"\\TeX", "TeX"},
        {"\\TeX{} book", "TeX book"},
        {"\\alpha   beta", "alphabeta"},
        // the letters, with or without a group after them
        {"Stra\\ss{}e", "Straße"},
        {"\\ae\\AE\\oe\\OE\\aa\\AA\\o\\O\\l\\L\\i\\j", "æÆœŒåÅøØłŁıȷ"},
        {"\\ss x", "ßx"},
        {"\\o{x}", "øx"},
        // the Cyrillic and Greek letters, alone or in \IeC, and with accents
        {"\\IeC {\\CYRB }\\IeC {\\cyre }\\IeC {\\cyrs }", "Бес"},
        {"\\CYRSHCH \\cyrhrdsn\\CYRYO\\cyryo\\cyrie\\CYRII\\cyryi\\CYRGUP", "ЩъЁёєІїҐ"},
        {"\\cyrdje\\cyrje\\cyrlje\\cyrnje\\cyrtshe\\cyrdzhe\\cyrdze\\CYRUSHRT", "ђјљњћџѕЎ"},
        {"\\'\\CYRG\\'{\\cyrk}\\`\\cyri\\u\\cyri", "Ѓќѝй"},
        {"\\textalpha\\textOmega{}\\IeC {\\textvarsigma }", "αΩς"},
        {"\\'\\textalpha\\\"\\textiota", "άϊ"},
        {"\\textbf{\\textmu}", "μ"},
        // every accent, with a character, a group, a blank or a control word as its argument,
        // composed
        {"\\'Ecole", "École"},
        {"\\'{e}\\`{e}\\^{e}\\\"{e}\\~{n}\\={o}\\.{z}", "éèêëñōż"},
        {"\\u{g}\\v{s}\\H{o}\\c{c}\\k{a}\\r{a}\\d{o}\\b{b}", "ğšőçąåọḇ"},
        {"\\c c\\v s\\' e", "çšé"},
        {"\\'{\\i}\\\"\\i\\v\\j", "íïǰ"},
        {"\\'{\\\"u}", "ǘ"},
        {"\\d{\\'a}", "\xe1\xba\xa1\xcc\x81"},
        // no composed character: the mark follows the letter
        {"\\v{x}", "x\xcc\x8c"},
        // an accent without an argument, or on a byte that begins no UTF-8 character
        {"a\\'{}b\\'", "ab"},
        {"\\'\xe9t\xe9", "\xe9t\xe9"},
        // control symbols
        {"\\&\\%\\$\\#\\_\\{\\}", "&%$#_{}"},
        {"a\\ b~c", "a b c"},
        {"a\\,b\\-c\\@d\\/e\\\\f", "abcdef"},
        {"x\\\xc3\xa9y", "xy"},
        // math shifts and braces go, unbalanced ones too; a backslash at the end is dropped
        {"$x^2$", "x^2"},
        {"}a{b", "ab"},
        {"a\\", "a"},
        // no markup: the text as it is
        {"plain key", "plain key"},
    };
    expect_each(cases, strip_markup_text);
}

TEST(StripMarkup, LetterForms) {
    const strip_case cases[] = {
        // one word, five spellings
        {"M\\\"uller", "Müller"},
        {"M{\\\"u}ller", "Müller"},
        {"M\\\"{u}ller", "Müller"},
        {"Mu\xcc\x88ller", "Müller"},
        {"M\\IeC {\\\"u}ller", "Müller"},
        // letter commands, alone or in \IeC, and braces around one letter
        {"\\IeC {\\CYRB }\\cyre{\\cyrs}", "Бес"},
        {"Gau\\IeC {\\ss }", "Gauß"},
        {"Stra\\ss{}e\\o {}x\\ss{a}", "Straßeøxßa"},
        {"{\\'\\textalpha}{\\c c}{\\'{\\i}}", "άçí"},
        // every other markup stays as written: formats, declarations, groups of more than one
        // letter or of no letter, math, control symbols
        {"\\emph{Zebra}", "\\emph{Zebra}"},
        {"\\emph{\\\"u}\\textbf{{a}}", "\\emph{ü}\\textbf{a}"},
        {"{\\em Zebra}", "{\\em Zebra}"},
        {"{ab}{1}{}$x$", "{ab}{1}{}$x$"},
        {"\\TeX{} a\\,b\\&\\{", "\\TeX{} a\\,b\\&\\{"},
        {"\\IeC x", "\\IeC x"},
        // an accent on no character stays as written
        {"a\\\"{}b\\'\\TeX\\'", "a\\\"{}b\\'\\TeX\\'"},
        {"{\\\"}x", "{\\\"}x"},
        // unclosed groups stay open
        {"{a{\\\"u", "{a{ü"},
    };
    expect_each(cases, letter_form_text);
}

class StripLevelTest : public ::testing::Test {
protected:
    test_run run;

    void SetUp() override {
        reset_all();
        bs.idx_dot = 0;
        in.idx_fn = "k.idx";
        run.open();
        bs.strip_keys = 1;
    }
    void TearDown() override { run.close(); }
    entry_draft parse(const char* arg) {
        snprintf(in.key_arg, sizeof in.key_arg, "%s", arg);
        entry_draft d;
        d.clear();
        EXPECT_EQ(parse_key(d), 1) << arg;
        return d;
    }
};

struct level_case {
    const char* arg;
    const char* key[3];
    const char* actual[3];
};

TEST_F(StripLevelTest, LevelsWithoutDisplayTextLoseTheirMarkup) {
    const level_case cases[] = {
        // every level on its own; the printed text stays as written
        {"\\emph{A}!b!\\'c", {"A", "b", "ć"}, {"\\emph{A}", "", "\\'c"}},
        // a level with a display text keeps its sort key as written
        {"\\emph{A}@x!\\'c@y", {"\\emph{A}", "\\'c"}, {"x", "y"}},
        {"\\emph{A}@\\emph{A}", {"\\emph{A}"}, {"\\emph{A}"}},
        // markup alone sorts as written, and is printed so
        {"$$!\\,", {"$$", "\\,"}, {"", ""}},
        // quoting comes first: the quoted separators and braces belong to the text converted
        {"\\emph{a\"!b\"}}", {"a!b"}, {"\\emph{a!b}}"}},
        // the encapsulator keeps its markup
        {"\\'e|\\textbf", {"é"}, {"\\'e"}},
    };
    for (const level_case& c : cases) {
        entry_draft d = parse(c.arg);
        for (int l = 0; l < 3; l++) {
            EXPECT_EQ(d.key[l], c.key[l] ? c.key[l] : "") << c.arg << " level " << l;
            EXPECT_EQ(d.actual[l], c.actual[l] ? c.actual[l] : "") << c.arg << " level " << l;
        }
    }
    EXPECT_EQ(parse("\\'e|\\textbf").encap, "\\textbf");
}

TEST_F(StripLevelTest, GermanConversionAppliesToTheKeyWithoutMarkup) {
    bs.german_sort = 1;
    sp.idx_quote = '+';
    const level_case cases[] = {
        // the accent is taken out first; the German quote in what is left is converted
        {"\\emph{M\"uller}", {"Mueller"}, {"\\emph{M\"uller}"}},
        {"\\\"{a}rger", {"ärger"}, {"\\\"{a}rger"}},
        // no markup: the German conversion alone, as without stripping
        {"M\"uller", {"Mueller"}, {"M\"uller"}},
        {"plain", {"plain"}, {""}},
    };
    for (const level_case& c : cases) {
        entry_draft d = parse(c.arg);
        EXPECT_EQ(d.key[0], c.key[0]) << c.arg;
        EXPECT_EQ(d.actual[0], c.actual[0]) << c.arg;
    }
}

// Thousands of words, each spelt three ways, with a sub-item spelt two ways and one in a
// format: every spelling of a word is the level of its first request, and so is every
// spelling of a sub-item under it, while the format stays a sub-item of its own.
TEST_F(StripLevelTest, ManySpellingsJoinToTheFirstRead) {
    const int words = 3000;
    const char* const spelt[] = {"M\\\"u", "M{\\\"u}", "M\xc3\xbc"};
    const char* const sub[] = {"K\\\"o", "\\emph{K\xc3\xb6}", "K\xc3\xb6"};
    std::vector<index_entry*> made;
    for (int s = 0; s < 3; s++)
        for (int w = 0; w < words; w++) {
            std::string arg = spelt[(s + w) % 3] + std::to_string(w) + "!" + sub[s];
            entry_draft d = parse(arg.c_str());
            d.page_cnt = 1;
            d.page_num[0] = s;
            d.page_type = arabic;
            snprintf(d.page_text, sizeof d.page_text, "%d", s);
            made.push_back(append_entry(d));
        }
    join_spellings();
    for (int w = 0; w < words; w++) {
        index_entry* first = made[w];
        const char* shown = first->actual(0)[0] ? first->actual(0) : first->key(0);
        ASSERT_EQ(shown, spelt[w % 3] + std::to_string(w));
        for (int s = 1; s < 3; s++) ASSERT_EQ(made[s * words + w]->top, first->top) << w;
        ASSERT_EQ(made[2 * words + w]->level(1), first->level(1)) << w;
        ASSERT_NE(made[words + w]->level(1), first->level(1)) << w;
    }
}

}  // namespace
