// Tests of the style file reader: what each style text leaves in the transcript, with the
// exact line numbers, and what it leaves in the parameters.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "style_internal.h"
#include "tests/harness.h"

namespace {

// Reads the style text as the file t.ist and gives the transcript it leaves behind the
// opening line.
std::string run_style(const std::string& text) {
    // Everything below relies on this reset: the counts, texts and characters left by the run
    // before would otherwise show up in this one. The parameters stay set after the return, so a
    // test can inspect them until the next reset.
    reset_all();
    bs.sty_fn = "t.ist";
    file_ptr style(file_of(text));
    bs.sty_fp = style.get();
    test_run run;
    run.open();
    scan_sty();
    // The stream belongs to style, which goes away on return, so the global pointer is cleared
    // before it can dangle.
    bs.sty_fp = nullptr;
    std::string out = run.ilg.text();
    const std::string head = "Scanning style file t.ist";
    // The opening line has no line end of its own. What follows the cut is therefore either the
    // dots or, when the first specifier fails, the line feed that puts the error on a new line.
    EXPECT_EQ(out.substr(0, head.size()), head);
    return out.substr(head.size());
}

// The line is the number of line feeds consumed when the error is raised, not the line being read.
// In "line_max 0\nline_max -5" the first error says 0, because the line feed after the number was
// pushed back, and the second says 1. Dropping the rest of a line counts one more, even at the end
// of the file: "preamble\n" gives 2. The leading line feed is left to the caller, since it appears
// only after dots or the opening line.
std::string err(long long line, const std::string& msg) {
    return "** Input style error (file = t.ist, line = " + std::to_string(line) + "):\n   -- " + msg;
}

// The first number is the specifiers read less the errors, the second the errors. A comment in
// place of an attribute changes nothing and still counts as redefined, while equal quote and
// escape symbols turn one of the two good specifiers into an ignored one.
std::string done(int ok, int bad) {
    return "done (" + std::to_string(ok) + " attributes redefined, " + std::to_string(bad) +
           " ignored).\n";
}

struct transcript_case {
    const char* what;
    std::string text;
    // One dot stands for each specifier handled without an error. A number that cannot be read
    // raises no error itself, so "line_max x" still earns its dot before x is reported as an
    // unknown specifier.
    std::string expected;
};

// Where the reading resumes after an error depends on the attribute. A missing opening delimiter
// drops the rest of the line, but a missing closing quote does not: in "level 'ab'" the b is
// consumed in place of the quote, and the quote after it becomes the next specifier.
TEST(StyleFile, TranscriptNamesEachErrorAndItsLine) {
    // The length is tested before a character is added, so 1024 characters fit and the 1025th is
    // refused. The message then shows the 1024 already taken.
    const std::string a1024(1024, 'a');
    // Here the length is tested after the character is added, so 255 characters pass and the 256th
    // ends the whole reading. The specifiers on later lines are never reached, and get_spec counts
    // the long one itself because scan_sty leaves its loop before counting.
    const std::string s256(256, 's');
    const transcript_case cases[] = {
        {"empty file", "", done(0, 0)},
        {"comments only", "% one\n  % two\n%three", done(0, 0)},
        {"three pairs on a line, then a comment",
         "PREAMBLE \"a\" Delim_0 \", \" level '>' % done\n", "..." + done(3, 0)},
        {"attribute on a later line", "% head\npreamble\n\n  \"b\"\n", "." + done(1, 0)},
        {"a comment in place of the attribute", "preamble % keep\nlevel %\n", ".." + done(2, 0)},
        {"unknown specifier alone on its line",
         "foo\nthis line is dropped\npreamble \"p\"\n",
         "\n" + err(2, "Unknown specifier foo.\n") + "." + done(1, 1)},
        {"unknown specifier shown in lower case", "FoO x y\nlevel '?'",
         "\n" + err(1, "Unknown specifier foo.\n") + "." + done(1, 1)},
        {"unknown specifier at the end of the file", "preamble \"\" bar\n",
         ".\n" + err(2, "Unknown specifier bar.\n") + done(1, 1)},
        {"no opening delimiter, then a specifier cut off",
         "preamble x y\nline",
         "\n" + err(1, "No opening delimiter.\n") +
             err(1, "No attribute for specifier line (premature EOF)\n") + done(0, 2)},
        {"no attribute after a line end", "preamble\n",
         "\n" + err(2, "No opening delimiter.\n") + done(0, 1)},
        {"no closing delimiter", "level '1'\npreamble \"abc\ndef",
         ".\n" + err(2, "No closing delimiter in abc\ndef.\n") + done(1, 1)},
        {"a character attribute of two quotes", "level ''x\nactual '@'\n",
         "\n" + err(1, "Premature closing delimiter.\n") + "." + done(1, 1)},
        {"a line end after the opening quote", "level '\nactual '#'\n",
         "\n" + err(1, "No character (premature EOF).\n") + "." + done(1, 1)},
        {"the end of the file after the opening quote", "level '",
         "\n" + err(0, "No character (premature EOF).\n") + done(0, 1)},
        {"the end of the file after a backslash: no closing quote", "level '!'\nactual '\\",
         ".\n" + err(1, "No closing delimiter or too many letters.\n") + done(1, 1)},
        {"two letters: the reading goes on at the second quote", "level 'ab'\n",
         "\n" + err(0, "No closing delimiter or too many letters.\n") +
             err(2, "Unknown specifier '.\n") + done(0, 2)},
        {"a line end where the closing quote belongs", "level 'a\npreamble \"x\"",
         "\n" + err(1, "No closing delimiter or too many letters.\n") + "." + done(1, 1)},
        {"no opening delimiter of a character", "level x\nlevel \"!\"\n",
         "\n" + err(1, "No opening delimiter.\n") + err(2, "No opening delimiter.\n") +
             done(0, 2)},
        {"line_max of 0: the message has no line end", "line_max 0\nline_max -5\nlevel '/'",
         "\n" + err(0, "line_max must be positive (got 0)") +
             err(1, "line_max must be positive (got -5)") + "." + done(1, 2)},
        {"a negative indent_length", "indent_length -3 indent_length 0",
         "\n" + err(0, "indent_length must be nonnegative (got -3)") + "." + done(1, 1)},
        {"no number: the text is read as the next specifier", "line_max x\n",
         ".\n" + err(2, "Unknown specifier x.\n") + done(1, 1)},
        {"a sign without digits is consumed", "headings_flag -y\n",
         ".\n" + err(2, "Unknown specifier y.\n") + done(1, 1)},
        {"the line ends skipped before a number count", "level '1'\nline_max\n\n0\n",
         ".\n" + err(3, "line_max must be positive (got 0)") + done(1, 1)},
        {"a backslash before a line end counts the line", "preamble \"a\\\nb\"\nline_max 0",
         ".\n" + err(2, "line_max must be positive (got 0)") + done(1, 1)},
        {"a string of 1024 characters", "preamble \"" + a1024 + "\"\n", "." + done(1, 0)},
        {"a string of 1025 characters", "preamble \"" + a1024 + "a\" junk\npostamble \"z\"",
         "\n" + err(1, "Attribute string " + a1024 + " too long (max 1024).\n") + "." +
             done(1, 1)},
        {"a string whose 1025th character is a line end",
         "preamble \"" + a1024 + "\ndropped\"\npostamble \"z\"",
         "\n" + err(2, "Attribute string " + a1024 + " too long (max 1024).\n") + "." +
             done(1, 1)},
        {"a specifier of 255 characters", s256.substr(1) + " \"v\"\n",
         "\n" + err(1, "Unknown specifier " + s256.substr(1) + ".\n") + done(0, 1)},
        {"a specifier of 256 characters ends the reading",
         "level '1'\n" + s256 + " \"v\"\npreamble \"b\"\n",
         ".\n" + err(1, "Specifier " + s256 + " too long (max 256).\n") + done(1, 1)},
        // a carriage return before a line feed is a part of the line end, a lone one is not
        {"carriage return line ends", "preamble \"a\"\r\npostamble \"b\\\r\nc\"\r\ndelim_n \"c\"\r\n",
         "..." + done(3, 0)},
        {"a lone carriage return", "preamble \"a\"\r\r\npostamble \"b\"\n",
         ".\n" + err(2, "Unknown specifier \r.\n") + done(1, 1)},
        {"quote equal to escape", "quote '!' escape '!'",
         "..\n" + err(0, "Quote and escape symbols must be distinct (both `!' now).\n") +
             done(1, 1)},
        {"a specifier repeated", "delim_n \"1\"\ndelim_n \"2\"\n", ".." + done(2, 0)},
    };
    for (const transcript_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole transcript is compared, so a missing dot, a shifted line number or a wrong
        // total each fail the case.
        EXPECT_EQ(run_style(c.text), c.expected);
    }
}

// A style error after progress dots starts on a line of its own; each one is counted.
TEST(StyleFile, StyleErrorStartsOnItsOwnLine) {
    reset_all();
    bs.sty_fn = "t.ist";
    test_run run;
    run.open();
    // A nonzero value stands for dots already on the current line; without it the expected text
    // would not begin with a line feed.
    bs.idx_dot = 1;
    sp.sty_lc = 2;
    sty_error("Unknown specifier %s.\n", "foo");
    // This message has no line end, as in the reader itself, so the transcript stops right after
    // the closing parenthesis.
    sty_error("%s must be positive (got %d)", "line_max", 0);
    EXPECT_EQ(run.ilg.text(),
              "\n" + err(2, "Unknown specifier foo.\n") + err(2, "line_max must be positive (got 0)"));
    // The first error clears the mark, which is why no blank line separates it from the second.
    EXPECT_EQ(bs.idx_dot, 0);
    // The count is raised inside sty_error, so callers must not add to it; scan_sty subtracts it
    // from sty_tc for the final totals.
    EXPECT_EQ(sp.sty_ec, 2);
}

TEST(StyleFile, StringAttributesTakeTheirEscapesAndLineCounts) {
    // After the C++ escapes are resolved, the reader sees a backslash before n, t, a backslash, a
    // quote and q. Only n and t are translated; the others stand for themselves, and an escaped
    // quote does not end the string.
    run_style("preamble \"a\\nb\\tc\\\\d\\\"e\\qf\"\n"
              "postamble \"x\ny\"\n"
              "setpage_prefix \"\\n\\n\"\n"
              "item_01 \"i\"\n"
              "heading_prefix \"\\n\" heading_suffix \"\"\n"
              "group_skip \"%not a comment\"\n");
    EXPECT_EQ(sp.preamble, "a\nb\tc\\d\"eqf");
    EXPECT_EQ(sp.prelen, 1);
    EXPECT_EQ(sp.postamble, "x\ny");
    // A line end typed inside the quotes becomes part of the text, so it counts here as well as in
    // the line number of the file.
    EXPECT_EQ(sp.postlen, 1);
    EXPECT_EQ(sp.setpage_open, "\n\n");
    // Two come from the prefix just read and one from the default suffix, which ends in a line
    // feed.
    EXPECT_EQ(sp.setpagelen, 3);  // both set-page texts count
    EXPECT_EQ(sp.item_u[1], "i");
    EXPECT_EQ(sp.ilen_u[1], 0);
    // item_01 fills the slot in item_u only; the neighbouring tables with the same index keep
    // their defaults and their counts.
    EXPECT_EQ(sp.item_r[1], "\n    \\subitem ");
    EXPECT_EQ(sp.ilen_r[1], 1);
    EXPECT_EQ(sp.ilen_x[1], 1);
    EXPECT_EQ(sp.headprelen, 1);
    EXPECT_EQ(sp.heading_suf, "");
    EXPECT_EQ(sp.headsuflen, 0);
    // A percent sign starts a comment only where a specifier or an opening quote is expected, not
    // between quotes.
    EXPECT_EQ(sp.group_skip, "%not a comment");
    EXPECT_EQ(sp.skiplen, 0);
    EXPECT_EQ(sp.sty_tc, 7);
    EXPECT_EQ(sp.sty_ec, 0);

    // a failed attribute leaves the text, and its count follows the text kept
    run_style("preamble \"1\\n2\\n3\" preamble x\nsetpage_suffix \"unclosed");
    // The text is gathered in a local string and handed over only at the closing quote, so the
    // second preamble, which has no quote, leaves the first in place.
    EXPECT_EQ(sp.preamble, "1\n2\n3");
    // The count is recomputed even after a failure, here from the kept text with its two line
    // feeds.
    EXPECT_EQ(sp.prelen, 2);
    EXPECT_EQ(sp.setpage_close, "}\n");
    // Both set-page texts are at their defaults again, with one line feed each.
    EXPECT_EQ(sp.setpagelen, 2);

    run_style("preamble \"\"");
    // An empty string is a value like any other: it replaces the default instead of leaving it.
    EXPECT_EQ(sp.preamble, "");
    EXPECT_EQ(sp.prelen, 0);
}

// The reader's counts go on past 2^31 as they stand.
TEST(StyleFile, CountsPastTwoToTheThirtyFirst) {
    // run_style cannot serve here, since it resets the counts that must be set before the scan.
    reset_all();
    bs.sty_fn = "t.ist";
    file_ptr style(file_of("preamble \"x\"\nfoo 1\n"));
    bs.sty_fp = style.get();
    // Two line feeds are consumed before the error is raised, one after the preamble and one with
    // the dropped rest of the foo line: 2147483647 + 2 = 2147483649.
    sp.sty_lc = (1LL << 31) - 1;
    // Both start at 2147483653. Two specifiers and one error later their difference is 1 and the
    // errors stand at 2147483654, which is too large for the int parameters of done, so the
    // closing line is written out below.
    sp.sty_tc = sp.sty_ec = (1LL << 31) + 5;
    test_run run;
    run.open();
    scan_sty();
    EXPECT_EQ(run.ilg.text(), "Scanning style file t.ist.\n" + err(2147483649LL, "Unknown specifier foo.\n") +
                                  "done (1 attributes redefined, 2147483654 ignored).\n");
}

TEST(StyleFile, CharacterAttributesTakeAnyByte) {
    run_style("level '\\n' actual '\\'' encap ' ' quote '%' escape '\\\\' arg_open '\xe9' "
              "arg_close '\\\n'");
    // Unlike in a string, a backslash before n gives the letter n here, not a line feed.
    EXPECT_EQ(sp.idx_level, 'n');
    EXPECT_EQ(sp.idx_actual, '\'');
    // White space is skipped only before the opening quote, so a quoted blank is taken as the
    // character.
    EXPECT_EQ(sp.idx_encap, ' ');
    EXPECT_EQ(sp.idx_quote, '%');
    EXPECT_EQ(sp.idx_escape, '\\');
    // The byte is stored unsigned, so it compares as 233 and not as a negative number.
    EXPECT_EQ(sp.idx_aopen, 0xe9);
    EXPECT_EQ(sp.idx_aclose, '\n');
    // The one line feed is the escaped one in arg_close; it is both the attribute's character and
    // the end of a line.
    EXPECT_EQ(sp.sty_lc, 1);
    EXPECT_EQ(sp.sty_ec, 0);

    // equal quote and escape are both set back, whatever they were
    run_style("quote '!' escape '!' level '/'");
    EXPECT_EQ(sp.idx_quote, '"');
    EXPECT_EQ(sp.idx_escape, '\\');
    // The two symbols are compared only after the last specifier, so the clash does not keep level
    // from being set.
    EXPECT_EQ(sp.idx_level, '/');
}

// A read that fails ends the run naming the file, wherever it comes: the parameters read
// before it are not the file's.
TEST(StyleFile, AReadErrorEndsTheRunNamingTheFile) {
    // The read fails before the first specifier, inside a string and right after a digit. To the
    // reader each looks like the end of the file, so it may first report a missing quote or accept
    // the number 6; the ferror check after the loop is what makes the run fatal.
    for (const char* before : {"", "level '!'\npreamble \"ab", "line_max 6"}) {
        SCOPED_TRACE(before);
        // The block runs in a child process, so neither its exit nor its changes to the globals
        // reach the other tests. A string given as the matcher asks for the exact text of standard
        // error, not for a pattern found in it.
        EXPECT_EXIT(
            {
                reset_all();
                bs.pgm_fn = "indexer";
                bs.sty_fn = "t.ist";
                failing_source src{before};
                bs.sty_fp = failing_after(src);
                scan_sty();
            },
            testing::ExitedWithCode(1),
            testing::Matcher<const std::string&>("Can't read style file t.ist.\n" + usage_line()));
    }
}

// sort_locale is checked when it is read: an unknown locale is a style error on its line, and
// the attribute is ignored; "" is the default, no locale.
TEST(StyleFile, SortLocaleIsChecked) {
    struct {
        const char* text;
        // The locale expected in force at the end. The new name is read into a copy and stored
        // only when it is empty or known, so "sv" survives a later "nonsense" but gives way to "".
        const char* locale;
        // An unknown locale drops the rest of its line before the error is raised, so the line
        // count has already moved on. An unclosed string drops nothing, which is why "fr without
        // its quote is reported at 0.
        std::string transcript;
    } cases[] = {
        {"sort_locale \"fr\"\n", "fr", "." + done(1, 0)},
        {"sort_locale \"de-u-co-phonebk\"", "de-u-co-phonebk", "." + done(1, 0)},
        {"sort_locale \"de@collation=phonebook\"", "de@collation=phonebook", "." + done(1, 0)},
        {"sort_locale \"\"", "", "." + done(1, 0)},
        {"sort_locale \"xx-nonsense\" line_max 9\nlevel '/'\n", "",
         "\n" + err(1, "Unknown locale xx-nonsense.\n") + "." + done(1, 1)},
        {"level '/'\nsort_locale\n\"xx\"\n", "",
         ".\n" + err(3, "Unknown locale xx.\n") + done(1, 1)},
        {"sort_locale \"sv\" sort_locale \"nonsense\"", "sv",
         ".\n" + err(1, "Unknown locale nonsense.\n") + done(1, 1)},
        {"sort_locale \"sv\" sort_locale \"\"", "", ".." + done(2, 0)},
        {"sort_locale \"fr", "", "\n" + err(0, "No closing delimiter in fr.\n") + done(0, 1)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(run_style(c.text), c.transcript);
        EXPECT_EQ(sp.sort_locale, c.locale);
    }
    // the line after an unknown locale is read no further than a page precedence error reads
    run_style("sort_locale \"xx\" line_max 9\n");
    // 72 is the default; a 9 would mean that the rest of the refused line had been read.
    EXPECT_EQ(sp.linemax, 72);
}

// The page list specifiers: the two lists are checked when read, like the locale, and a list
// in error leaves the one before in force; encap_each_page takes 0 or 1.
TEST(StyleFile, PageListSpecifiersAreChecked) {
    struct {
        const char* text;
        // Braces are allowed in this list and refused in crossref_encaps only.
        const char* precedence;
        // The text is stored as written, not rebuilt from its words, so the two blanks in "see
        // seealso" remain.
        const char* xrefs;
        // 2 and -1 are refused and leave the 0 of the reset. Unlike a list in error, a refused
        // number does not drop the rest of its line.
        int32_t each;
        std::string transcript;
    } cases[] = {
        {"encap_precedence \"hyperindexformat{\\\\textbf} hyperpage\"\n"
         "crossref_encaps \"see  seealso\" encap_each_page 1",
         "hyperindexformat{\\textbf} hyperpage", "see  seealso", 1, "..." + done(3, 0)},
        {"encap_precedence \"textbf textit\" encap_precedence \"textit textbf textit\" x\n"
         "encap_each_page 0",
         "textbf textit", "", 0,
         ".\n" + err(1, "Multiple instances of `textit' in encap_precedence "
                        "`textit textbf textit'.\n") + "." + done(2, 1)},
        {"crossref_encaps \"see\"\ncrossref_encaps \"see see\"", "", "see", 0,
         ".\n" + err(2, "Multiple instances of `see' in crossref_encaps `see see'.\n") +
             done(1, 1)},
        {"crossref_encaps \"see{x}\" level '/'\nencap_each_page 2\nencap_each_page -1", "", "",
         0,
         "\n" + err(1, "Cross-reference name `see{x}' holds a brace.\n") +
             err(1, "encap_each_page must be 0 or 1 (got 2).\n") +
             err(2, "encap_each_page must be 0 or 1 (got -1).\n") + done(0, 3)},
        {"crossref_encaps \"see\" crossref_encaps \"\"", "", "", 0, ".." + done(2, 0)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(run_style(c.text), c.transcript);
        EXPECT_EQ(sp.encap_precedence, c.precedence);
        EXPECT_EQ(sp.crossref_encaps, c.xrefs);
        EXPECT_EQ(sp.encap_each_page, c.each);
    }
}

TEST(StyleFile, NumberAttributesReadLikeFormattedInput) {
    struct {
        const char* text;
        // A row that leaves a number out, or has it refused, expects the default: 0, 72 or 16.
        // Values past 32 bits stop at the nearest limit, and -2147483648 is reached exactly
        // because the negative limit is one larger in magnitude. A percent sign is no number: it
        // is pushed back and then starts a comment.
        int32_t headings, linemax, indent;
    } cases[] = {
        {"headings_flag 1 line_max 40 indent_length 0", 1, 40, 0},
        {"headings_flag -1 line_max +7 indent_length 4", -1, 7, 4},
        {"headings_flag \r\n\v\f 12x", 12, 72, 16},
        {"line_max 007 indent_length 99999999999", 0, 7, INT32_MAX},
        {"headings_flag 2147483648 line_max 1", INT32_MAX, 1, 16},
        {"headings_flag -99999999999", INT32_MIN, 72, 16},
        {"headings_flag -2147483648", INT32_MIN, 72, 16},
        {"line_max 0 indent_length -1", 0, 72, 16},
        {"headings_flag % 5", 0, 72, 16},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Only the values matter here, so the transcript is ignored; some rows do raise errors,
        // such as the x left over after 12.
        run_style(c.text);
        EXPECT_EQ(sp.headings_flag, c.headings);
        EXPECT_EQ(sp.linemax, c.linemax);
        EXPECT_EQ(sp.indent_length, c.indent);
    }
}

}  // namespace

// The filing and collation rules are checked once the whole file is read, under the locale the
// run will have, each error on the line of its specifier; the rules before a refused one stay.
TEST(StyleFile, FilingRulesAreCheckedWhenTheFileIsRead) {
    std::string many;
    for (int k = 0; k <= SORT_RULES_MAX; k++) many += "sort_rule \"r" + std::to_string(k) + "\" \"\"\n";
    struct {
        const char* what;
        std::string text;
        const char* cmd_locale;  // nullptr: no --locale
        // Only whether this is zero is compared below; how many rules were accepted shows in the
        // totals of the transcript.
        size_t rules;
        // A refused tailoring is cleared, so the expected text is empty, whereas a refused locale
        // leaves the earlier one in force.
        const char* tailoring;
        // These errors follow all the dots, because the rules are checked after the loop. Their
        // line was noted when the attribute's closing quote was read, so an attribute on the line
        // after its specifier is reported on its own line.
        std::string transcript;
    } cases[] = {
        {"a rule and a subrule, the attribute on the next line",
         "sort_rule \"^Mc\" \"Mac\"\nsort_subrule \"^of \"\n  \"\"\n", nullptr, 2, "",
         ".." + done(2, 0)},
        {"a pattern that does not compile, between two that do",
         "sort_rule \"a\" \"b\"\n\nsort_rule \"(x\" \"y\"\nsort_subrule \"c\" \"d\"\n", nullptr, 2,
         "",
         "...\n" + err(3, "sort_rule `(x' refused: missing closing parenthesis at offset 2.\n") +
             done(2, 1)},
        {"a replacement naming a group the pattern lacks",
         "sort_rule \"(?<n>x)\" \"$1${n}$2\"\n", nullptr, 0, "",
         ".\n" + err(1, "sort_rule `(?<n>x)' refused: replacement `$1${n}$2' names group 2, "
                        "which the pattern lacks.\n") + done(0, 1)},
        {"a replacement PCRE2 cannot read", "sort_subrule \"x\" \"a$\"\n", nullptr, 0, "",
         ".\n" + err(1, "sort_subrule `x' refused: replacement `a$': invalid replacement "
                        "string.\n") + done(0, 1)},
        {"a character only UTF-8 has: refused as bytes", "sort_rule \"\\\\x{3b1}\" \"a\"\n",
         nullptr, 0, "",
         ".\n" + err(1, "sort_rule `\\x{3b1}' refused: character code point value in \\x{} or "
                        "\\o{} is too large at offset 6.\n") + done(0, 1)},
        {"and taken under a locale named later in the file",
         "sort_rule \"\\\\x{3b1}\" \"a\"\nsort_locale \"el\"\n", nullptr, 1, "", ".." + done(2, 0)},
        {"a comment in place of the replacement leaves the rule out",
         "sort_rule \"x\" % none\nlevel '/'\n", nullptr, 0, "", ".." + done(2, 0)},
        {"one rule past the most", many, nullptr, SORT_RULES_MAX, "",
         std::string(SORT_RULES_MAX + 1, '.') + "\n" +
             err(SORT_RULES_MAX + 1, "sort_rule `r64' refused: more than 64 rules.\n") +
             done(SORT_RULES_MAX, 1)},
        {"collation rules need a locale", "sort_tailoring \"&D < \xc3\xb0\"\n", nullptr, 0, "",
         ".\n" + err(1, "sort_tailoring needs a locale (--locale or sort_locale).\n") +
             done(0, 1)},
        {"--locale=C is none", "sort_tailoring \"&D < \xc3\xb0\"\n", "C", 0, "",
         ".\n" + err(1, "sort_tailoring needs a locale (--locale or sort_locale).\n") +
             done(0, 1)},
        {"a locale later in the file", "sort_tailoring \"&D < \xc3\xb0\"\nsort_locale \"en\"\n",
         nullptr, 0, "&D < \xc3\xb0", ".." + done(2, 0)},
        {"--locale", "sort_tailoring \"&T < \xc3\xbe\"\n", "is", 0, "&T < \xc3\xbe",
         "." + done(1, 0)},
        {"rules ICU refuses, with the offset of the error in bytes",
         "sort_locale \"en\"\nsort_tailoring\n\"&\xc3\xb0 < < x\"\n", nullptr, 0, "",
         "..\n" + err(3, "Collation rules `&\xc3\xb0 < < x' refused: U_INVALID_FORMAT_ERROR at "
                         "offset 4.\n") + done(1, 1)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_all();
        // Declared outside the block so that the text outlives the run and the stream, which both
        // end with it.
        std::string transcript;
        {
            // run_style resets the run: the command line's locale is set in its place
            bs.sty_fn = "t.ist";
            file_ptr style(file_of(c.text));
            bs.sty_fp = style.get();
            if (c.cmd_locale) {
                bs.cmd_locale = c.cmd_locale;
                // The flag, not the text, makes check_rules prefer the command line over
                // sort_locale; "C" given this way counts as no locale and the tailoring is
                // refused.
                bs.cmd_locale_given = 1;
            }
            test_run run;
            run.open();
            scan_sty();
            bs.sty_fp = nullptr;
            transcript = run.ilg.text().substr(std::string("Scanning style file t.ist").size());
        }
        EXPECT_EQ(transcript, c.transcript);
        size_t in_force = 0;
        // false asks for the rules of sort_rule and true for those of sort_subrule, matching the
        // flag stored with each rule.
        for (bool sub : {false, true}) in_force += rules_apply(sub);
        EXPECT_EQ(in_force > 0, c.rules > 0);
        EXPECT_EQ(sp.sort_tailoring, c.tailoring);
    }
}
