// The index writer driven from hand-built sorted tables: the whole index and the whole
// transcript of each run, compared byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "input/input_internal.h"
#include "output/output_internal.h"
#include "sort/sort.h"
#include "style/style.h"
#include "tests/harness.h"

namespace {

// One entry in a short notation: levels split by '>', a display text after '=', the
// encapsulator (range operator included) after '|'; a page as the raw index writes it.
struct Ent {
    // Holds the levels and the encapsulator in one string; add() takes it apart.
    // "alpha=A>beta|(textbf" gives the first level alpha shown as A, the second level beta, and
    // the encapsulator "(textbf" with its range operator still in front.
    std::string key;
    std::string page;
    // Marks the entry as a duplicate after its page has been parsed, so the page text must be
    // valid even here.
    bool dup = false;
};

// Turns one Ent into a table entry: it cuts the encapsulator off, splits the rest into levels and
// display texts, parses the page and appends the draft. Settings are global, so a test sets them
// after fresh() and before the index is written.
void add(const Ent& e, int lc) {
    entry_draft d;
    d.clear();
    std::string k = e.key;
    // The first bar is cut before the levels are split, so an encapsulator may hold '>' or '='
    // itself: "ac|see{a>b}" has the single level ac, not two levels.
    size_t bar = k.find('|');
    if (bar != std::string::npos) {
        d.encap = k.substr(bar + 1);
        k.resize(bar);
    }
    // Takes at most three levels, and a fourth would be dropped without a word. An empty remainder
    // ends the loop, so "alpha" fills only level 0.
    for (int l = 0; l < 3 && !k.empty(); l++) {
        size_t gt = k.find('>');
        std::string level = k.substr(0, gt);
        // Without a '>' the level above took the whole remainder, since substr with npos runs to
        // the end; emptying k then stops the loop.
        k = gt == std::string::npos ? "" : k.substr(gt + 1);
        size_t eq = level.find('=');
        // The first '=' ends the sort key, and anything after it is the display text, later '='
        // signs included. With no '=' the whole level is the key and actual is left as clear() set
        // it.
        d.key[l] = level.substr(0, eq);
        if (eq != std::string::npos) d.actual[l] = level.substr(eq + 1);
    }
    // The copy is cut to the size of page_text, so a longer page would be parsed in its shortened
    // form.
    snprintf(d.page_text, sizeof d.page_text, "%s", e.page.c_str());
    d.page_cnt = 0;
    // A page that does not parse fails the test and names itself, but the entry is still appended,
    // so the later comparisons of the same run may fail as well.
    EXPECT_TRUE(parse_page(d.page_text, d.page_num, d.page_cnt, d.page_type)) << e.page;
    // Must come after parse_page, which is handed page_type for its own result; set earlier, the
    // mark could be overwritten.
    if (e.dup) d.page_type = DUPLICATE;
    // Set before append_entry because the entry takes its input line from here; the warnings
    // expected below quote this number.
    in.idx_lc = lc;
    append_entry(d);
}


// Clears what the previous run left in the global state, then names the two files as the warnings
// and the transcript header spell them. Call it before changing any setting, since the reset would
// undo the change.
void fresh() {
    reset_all();
    in.idx_fn = "doc.idx";
    bs.ind_fn = "doc.ind";
}

// What one run of the writer produced: ind is the index text, ilg the transcript with its dots,
// warnings and closing line.
struct Output {
    std::string ind;
    std::string ilg;
};

// Writes the index of the entries (already in table order), each on its own input line.
Output write_index(const std::vector<Ent>& ents) {
    // Input lines count from 1, so the entry at position i of a row is quoted as line i + 1 in a
    // warning.
    for (size_t i = 0; i < ents.size(); i++) add(ents[i], static_cast<int>(i) + 1);
    // The table size has to be known before make_table builds the table. Nothing here sorts, so a
    // row must list its entries in the order the writer is to see them.
    bs.idx_gt = static_cast<int>(ents.size());
    make_table();
    test_run run;
    run.open();
    gen_ind();
    return Output{run.ind.text(), run.ilg.text()};
}

// The fixed text around each body also fixes the line totals: P holds one newline, E three and
// SKIP three. A single item adds one, giving 1 + 1 + 3 = 5 lines; two items with a skip between
// them give 1 + 1 + 3 + 1 + 3 = 9.
const std::string P = "\\begin{theindex}\n";
const std::string E = "\n\n\\end{theindex}\n";
const std::string SKIP = "\n\n  \\indexspace\n";
// Has no newline at its end, because the progress dots continue on the same line.
const std::string HEAD = "Generating output file doc.ind...";

// One case of a table-driven test. An empty set leaves the settings as fresh() made them.
struct Row {
    std::string name;
    std::function<void()> set;  // parameters and settings of the run
    std::vector<Ent> ents;
    std::string body;  // the index between the preamble and the postamble
    std::string log;   // the transcript after the phase header
};

// Runs each row from a clean state and compares both outputs in full. The settings go in after
// fresh(), which would wipe them, and before the entries are added. Both comparisons are EXPECT,
// so a wrong index does not hide a wrong transcript, and the trace names the row.
void check(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        fresh();
        if (r.set) r.set();
        Output out = write_index(r.ents);
        EXPECT_EQ(out.ind, P + r.body + E);
        EXPECT_EQ(out.ilg, HEAD + r.log);
    }
}

// Builds the text of a warning from its "##" on. The message brings its own final newline. The
// newline in front is left to the caller: it is needed after dots, and between two warnings some
// cases have an empty line and others none, so each row spells it out.
std::string warning(int in_line, int out_line, const std::string& msg) {
    return "## Warning (input = doc.idx, line = " + std::to_string(in_line) +
           "; output = doc.ind, line = " + std::to_string(out_line) + "):\n   -- " + msg;
}

const char* const CONFLICT = "Conflicting entries: multiple encaps for the same page under same key.\n";

// The output's line count goes on past 2^31, in the warnings and in the closing line; entries
// keep input lines of any size.
TEST(Writer, LineCountsPastTwoToTheThirtyFirst) {
    // Does by hand what write_index does, because the line numbers must be changed between its
    // steps.
    fresh();
    add({"alpha", "5"}, 1);
    add({"alpha|b", "5"}, 2);
    // add() takes an int, which cannot hold this number on the usual platforms, so it is put into
    // the finished entry. Entry 1 is the second one, whose encapsulator conflicts and whose line
    // the warning quotes.
    entry_at(1)->set_lc(3000000000LL);
    bs.idx_gt = 2;
    make_table();
    test_run run;
    run.open();
    ws.ind_lc = (1LL << 31) - 1;
    gen_ind();
    EXPECT_EQ(run.ilg.text(), HEAD + "." + "\n## Warning (input = doc.idx, line = 3000000000; output = "
                                           "doc.ind, line = 2147483650):\n   -- " + CONFLICT +
                                  "done (2147483652 lines written, 1 warning).\n");
}

// Shows the smallest rules together: two neighbouring pages stay "3, 4" instead of becoming a
// range, and a sub-item costs one more line, so the total goes from 5 to 6.
TEST(Writer, OverviewAndSingleEntry) {
    check({
        {"three entries of the overview", nullptr,
         {{"alpha", "3"}, {"alpha", "4"}, {"alpha>beta", "5"}},
         "\n  \\item alpha, 3, 4\n    \\subitem beta, 5",
         ".done (6 lines written, 0 warnings).\n"},
        {"one entry", nullptr, {{"alpha", "3"}}, "\n  \\item alpha, 3",
         ".done (5 lines written, 0 warnings).\n"},
    });
}

// Covers how neighbouring pages join without range operators. Only three or more consecutive pages
// with the same encapsulator become a range; a gap or a change of encapsulator ends the run, and a
// suffix setting can replace the end of a run.
TEST(Writer, PageRuns) {
    // Turns off the joining of neighbouring pages only. The same page given twice is still written
    // once, as the row after next to it shows.
    auto r = [] { bs.merge_page = 0; };
    // One line for the preamble, one for the item and three for the postamble; the dot in front
    // belongs to the first entry. Any wrapped line, sub-item or skip needs another total.
    const std::string done5 = ".done (5 lines written, 0 warnings).\n";
    check({
        {"next page", nullptr, {{"alpha", "3"}, {"alpha", "4"}}, "\n  \\item alpha, 3, 4", done5},
        {"three pages", nullptr, {{"alpha", "3"}, {"alpha", "4"}, {"alpha", "5"}},
         "\n  \\item alpha, 3--5", done5},
        {"a page apart", nullptr, {{"alpha", "3"}, {"alpha", "5"}}, "\n  \\item alpha, 3, 5", done5},
        {"range then page", nullptr,
         {{"alpha", "3"}, {"alpha", "4"}, {"alpha", "5"}, {"alpha", "7"}},
         "\n  \\item alpha, 3--5, 7", done5},
        {"same page twice", nullptr, {{"alpha", "3"}, {"alpha", "3"}}, "\n  \\item alpha, 3", done5},
        {"no merging", r, {{"alpha", "3"}, {"alpha", "4"}, {"alpha", "5"}},
         "\n  \\item alpha, 3, 4, 5", done5},
        {"no merging, same page twice", r, {{"alpha", "3"}, {"alpha", "3"}}, "\n  \\item alpha, 3",
         done5},
        {"duplicates skipped", nullptr,
         {{"alpha", "2", true}, {"alpha", "3"}, {"alpha", "4", true}}, "\n  \\item alpha, 3", done5},
        {"suffix for two pages", [] { sp.suffix_2p = "f"; },
         {{"alpha", "3"}, {"alpha", "4"}}, "\n  \\item alpha, 3f", done5},
        {"suffix for two pages, three pages", [] { sp.suffix_2p = "f"; },
         {{"alpha", "3"}, {"alpha", "4"}, {"alpha", "5"}}, "\n  \\item alpha, 3--5", done5},
        {"suffix for three pages", [] { sp.suffix_3p = "ff"; },
         {{"alpha", "3"}, {"alpha", "4"}, {"alpha", "5"}}, "\n  \\item alpha, 3ff", done5},
        {"suffix for three pages, two and four pages", [] { sp.suffix_3p = "ff"; },
         {{"alpha", "3"}, {"alpha", "4"}, {"beta", "3"}, {"beta", "4"}, {"beta", "5"}, {"beta", "6"}},
         "\n  \\item alpha, 3, 4" + SKIP + "\n  \\item beta, 3--6",
         ".done (9 lines written, 0 warnings).\n"},
        {"suffix for more pages", [] { sp.suffix_mp = "ff."; },
         {{"alpha", "3"}, {"alpha", "4"}, {"beta", "3"}, {"beta", "4"}, {"beta", "5"}, {"beta", "6"}},
         "\n  \\item alpha, 3, 4" + SKIP + "\n  \\item beta, 3ff.",
         ".done (9 lines written, 0 warnings).\n"},
        {"all three suffixes",
         [] {
             // The three suffixes stand for runs of two, three and more pages: 3 and 4 give 3f, 7
             // to 9 give 7ff, and 20 to 23 give 20ff+. Each is written after the first page in
             // place of the rest of the run.
             sp.suffix_2p = "f";
             sp.suffix_3p = "ff";
             sp.suffix_mp = "ff+";
         },
         {{"alpha", "3"}, {"alpha", "4"}, {"alpha", "7"}, {"alpha", "8"}, {"alpha", "9"},
          {"alpha", "20"}, {"alpha", "21"}, {"alpha", "22"}, {"alpha", "23"}},
         "\n  \\item alpha, 3f, 7ff, 20ff+", done5},
        {"encapsulated pair and range", nullptr,
         {{"alpha|textbf", "3"}, {"alpha|textbf", "4"}, {"beta|textbf", "3"}, {"beta|textbf", "4"},
          {"beta|textbf", "5"}},
         "\n  \\item alpha, \\textbf{3, 4}" + SKIP + "\n  \\item beta, \\textbf{3--5}",
         ".done (9 lines written, 0 warnings).\n"},
        {"plain page, then encapsulated page", nullptr, {{"alpha", "3"}, {"alpha|textbf", "4"}},
         "\n  \\item alpha, 3, \\textbf{4}", done5},
        {"delimiters and encapsulator strings",
         [] {
             // delim_p[0] stands between the item and its first page, delim_n between pages or
             // groups, and delim_r inside a range.
             sp.delim_p[0] = ": ";
             sp.delim_n = " ; ";
             sp.delim_r = " to ";
             // The encapsulator is written as prefix, name, infix, pages, suffix. The pair 9 and
             // 10 shares one encapsulator with the page delimiter inside it, hence "<b|9 ; 10>".
             sp.encap_p = "<";
             sp.encap_i = "|";
             sp.encap_s = ">";
         },
         {{"alpha", "3"}, {"alpha", "4"}, {"alpha", "5"}, {"alpha", "8"}, {"alpha|b", "9"},
          {"alpha|b", "10"}},
         "\n  \\item alpha: 3 to 5 ; 8 ; <b|9 ; 10>", done5},
        {"composite pages", nullptr,
         {{"alpha", "A-3"}, {"alpha", "A-4"}, {"alpha", "A-5"}, {"alpha", "B-6"}, {"alpha", "c"}},
         "\n  \\item alpha, A-3--A-5, B-6, c", done5},
        {"same page with another encapsulator", nullptr, {{"alpha", "5"}, {"alpha|textbf", "5"}},
         "\n  \\item alpha, 5, \\textbf{5}",
         ".\n" + warning(2, 3, CONFLICT) + "done (5 lines written, 1 warning).\n"},
        {"warnings of two entries", nullptr, {{"alpha", "5"}, {"alpha|b", "5"}, {"alpha|c", "5"}},
         "\n  \\item alpha, 5, \\b{5}, \\c{5}",
         ".\n" + warning(2, 3, CONFLICT) + "\n" + warning(3, 3, CONFLICT) +
             "done (5 lines written, 2 warnings).\n"},
        {"warning after a wrapped line", nullptr,
         {{std::string(61, 'k'), "5"}, {std::string(61, 'k') + "|b", "5"}},
         "\n  \\item " + std::string(61, 'k') + ", \n\t\t5, \\b{5}",
         ".\n" + warning(2, 4, CONFLICT) + "done (6 lines written, 1 warning).\n"},
    });
}

// Covers ranges given by the operators. An explicit range joins its ends at any distance, even two
// neighbouring pages and even with joining turned off, and swallows plain pages between them. If
// both ends are the same page, that page is written alone.
TEST(Writer, ExplicitRanges) {
    const std::string done5 = ".done (5 lines written, 0 warnings).\n";
    // The transcript of a one-item run with a single warning raised after the first entry's dot.
    // The parameter named in hides the global of the same name inside this lambda.
    auto one = [](int in, int out, const char* msg) {
        return ".\n" + warning(in, out, msg) + "done (5 lines written, 1 warning).\n";
    };
    // A page with another encapsulator inside a range is written ahead of it, as in "\emph{5},
    // \textbf{3--7}". A second opening has its operator taken as an encapsulator name, giving
    // "\({5}". A range still open at the end is closed at its last page, 3--5, and the warning
    // quotes the line of the opening entry. A stray closing on the very first entry is reported
    // before that entry's dot.
    check({
        {"closed far away", nullptr, {{"alpha|(", "3"}, {"alpha|)", "7"}}, "\n  \\item alpha, 3--7",
         done5},
        {"closed on the next page", nullptr, {{"alpha|(", "3"}, {"alpha|)", "4"}},
         "\n  \\item alpha, 3--4", done5},
        {"closed on the same page", nullptr, {{"alpha|(", "3"}, {"alpha|)", "3"}},
         "\n  \\item alpha, 3", done5},
        {"pages inside", nullptr,
         {{"alpha|(", "3"}, {"alpha", "5"}, {"alpha", "9"}, {"alpha|)", "20"}},
         "\n  \\item alpha, 3--20", done5},
        {"closed with -r", [] { bs.merge_page = 0; }, {{"alpha|(", "3"}, {"alpha|)", "4"}},
         "\n  \\item alpha, 3--4", done5},
        {"encapsulated", nullptr, {{"alpha|(textbf", "3"}, {"alpha|)", "7"}},
         "\n  \\item alpha, \\textbf{3--7}", done5},
        {"closed with the same encapsulator", nullptr, {{"alpha|(textbf", "3"}, {"alpha|)textbf", "7"}},
         "\n  \\item alpha, \\textbf{3--7}", done5},
        {"another encapsulator inside", nullptr,
         {{"alpha|(textbf", "3"}, {"alpha|emph", "5"}, {"alpha|)", "7"}},
         "\n  \\item alpha, \\emph{5}, \\textbf{3--7}",
         one(2, 3, "Inconsistent page encapsulator emph within range.\n")},
        {"closed with another encapsulator", nullptr, {{"alpha|(textbf", "3"}, {"alpha|)emph", "7"}},
         "\n  \\item alpha, \\textbf{3--7}",
         one(2, 3, "Range closing operator has an inconsistent encapsulator emph.\n")},
        {"extra opening", nullptr, {{"alpha|(", "3"}, {"alpha|(", "5"}, {"alpha|)", "7"}},
         "\n  \\item alpha, \\({5}, 3--7", one(2, 3, "Extra range opening operator (.\n")},
        {"pages of different types", nullptr, {{"alpha|(", "3"}, {"alpha|)textbf", "a"}},
         "\n  \\item alpha, 3, \\textbf{a}",
         one(2, 3, "Illegal range formation: starting & ending pages are of different types.\n")},
        {"across chapters", nullptr, {{"alpha|(", "1-3"}, {"alpha|)", "2-5"}},
         "\n  \\item alpha, 1-3, 2-5",
         one(2, 3, "Illegal range formation: starting & ending pages cross chap/sec breaks.\n")},
        {"closing without opening on the first entry", nullptr, {{"alpha|)", "3"}},
         "\n  \\item alpha, 3",
         "\n" + warning(1, 3, "Unmatched range closing operator ).\n") +
             ".done (5 lines written, 1 warning).\n"},
        {"open at the end", nullptr, {{"alpha|(", "3"}, {"alpha", "5"}}, "\n  \\item alpha, 3--5",
         one(1, 3, "Unmatched range opening operator (.\n")},
        {"open at a key change, closed under the next key", nullptr,
         {{"alpha|(", "3"}, {"beta|)", "5"}},
         "\n  \\item alpha, 3" + SKIP + "\n  \\item beta, 5",
         ".\n" + warning(1, 3, "Unmatched range opening operator (.\n") +
             warning(2, 7, "Unmatched range closing operator ).\n") +
             "done (9 lines written, 2 warnings).\n"},
        {"operators set by the style",
         [] {
             // With other operators in force, '(' is an ordinary encapsulator name. The entry on
             // page 5 is therefore reported as inconsistent within the range and not as an extra
             // opening, and the last warning names '[' instead of '('.
             sp.idx_ropen = '[';
             sp.idx_rclose = ']';
         },
         {{"alpha|[", "3"}, {"alpha|(", "5"}, {"alpha|]", "7"}, {"beta|[", "1"}},
         "\n  \\item alpha, \\({5}, 3--7" + SKIP + "\n  \\item beta, 1",
         ".\n" + warning(2, 3, "Inconsistent page encapsulator ( within range.\n") + "\n" +
             warning(4, 7, "Unmatched range opening operator [.\n") +
             "done (9 lines written, 2 warnings).\n"},
    });
}

// Covers which string introduces a sub-item and how the line numbers follow from the newlines in
// those strings.
TEST(Writer, Levels) {
    // Gives the strings visible marks so that a row shows which one was used. X appears under a
    // parent without pages, U under a parent with a single entry, and the plain string after a
    // parent with two entries or after a sibling.
    auto marked = [] {
        sp.item_u[1] = "\n    \\subitemU ";
        sp.item_u[2] = "\n      \\subsubitemU ";
        sp.item_x[1] = "\n    \\subitemX ";
        sp.item_x[2] = "\n      \\subsubitemX ";
        // Follows a change to strings that contain newlines, since the line numbers in warnings
        // and in the closing line depend on how many newlines each string holds.
        recount_lines();
    };
    auto done = [](int lines) {
        return ".done (" + std::to_string(lines) + " lines written, 0 warnings).\n";
    };
    check({
        {"parent without pages", marked, {{"alpha>beta", "5"}},
         "\n  \\item alpha\n    \\subitemX beta, 5", done(6)},
        {"three levels at once", marked, {{"alpha>beta>gamma", "5"}},
         "\n  \\item alpha\n    \\subitemX beta\n      \\subsubitemX gamma, 5", done(7)},
        {"sub-item after a parent of one entry", marked, {{"alpha", "3"}, {"alpha>beta", "5"}},
         "\n  \\item alpha, 3\n    \\subitemU beta, 5", done(6)},
        {"sub-item after a parent of two entries", marked,
         {{"alpha", "3"}, {"alpha", "4"}, {"alpha>beta", "5"}},
         "\n  \\item alpha, 3, 4\n    \\subitem beta, 5", done(6)},
        {"third level after a second", marked, {{"alpha>beta", "3"}, {"alpha>beta>gamma", "4"}},
         "\n  \\item alpha\n    \\subitemX beta, 3\n      \\subsubitemU gamma, 4", done(7)},
        {"sibling sub-items", marked, {{"alpha>beta", "3"}, {"alpha>gamma", "4"}},
         "\n  \\item alpha\n    \\subitemX beta, 3\n    \\subitem gamma, 4", done(7)},
        {"back up a level", marked, {{"alpha>beta>gamma", "3"}, {"alpha>delta", "4"}},
         "\n  \\item alpha\n    \\subitemX beta\n      \\subsubitemX gamma, 3\n    \\subitem delta, 4",
         done(8)},
        {"two levels below a parent of one entry", marked, {{"alpha", "3"}, {"alpha>beta>gamma", "4"}},
         "\n  \\item alpha, 3\n    \\subitemU beta\n      \\subsubitemX gamma, 4", done(7)},
        {"display texts", nullptr,
         {{"alpha=\\textbf{alpha}", "3"}, {"alpha=\\textbf{alpha}>beta=B", "5"}, {"alpha=A", "4"}},
         "\n  \\item \\textbf{alpha}, 3\n    \\subitem B, 5\n  \\item A, 4", done(7)},
        {"multi-line item strings",
         [] {
             sp.item_r[0] = "\n\n  \\item ";
             sp.item_x[1] = "\n\n\n    \\subitem ";
             recount_lines();
         },
         {{"alpha>beta", "3"}, {"gamma|(", "4"}, {"gamma|(", "5"}},
         "\n\n  \\item alpha\n\n\n    \\subitem beta, 3" + SKIP + "\n\n  \\item gamma, \\({5}, 4--5",
         ".\n" + warning(3, 12, "Extra range opening operator (.\n") +
             "\n" + warning(2, 12, "Unmatched range opening operator (.\n") +
             "done (14 lines written, 2 warnings).\n"},
        {"item terminator",
         [] {
             // The terminator closes each item and sub-item once its pages are done, the last one
             // before the postamble included. delim_p[1] is the delimiter before the pages of a
             // second-level entry and leaves the first level alone.
             sp.delim_t = ".";
             sp.delim_p[1] = " : ";
         },
         {{"alpha", "3"}, {"alpha", "4"}, {"alpha>beta", "5"}, {"beta", "6"}},
         "\n  \\item alpha, 3, 4.\n    \\subitem beta : 5." + SKIP + "\n  \\item beta, 6.", done(10)},
    });
}

// A style of headings with the given flag, each heading on lines of its own.
std::function<void()> headings(int flag) {
    // Returns the settings as a function and does not apply them, because check() resets the state
    // first. The flag is captured by value: 1 gives upper-case headings, -1 lower-case ones.
    return [flag] {
        sp.headings_flag = flag;
        sp.heading_pre = "\n  \\head{";
        sp.heading_suf = "}\n";
        recount_lines();
    };
}

TEST(Writer, Groups) {
    // One entry for each kind of group. The literal of the last key is split because a hex escape
    // takes every hex digit that follows, and the c of "cole" is one.
    const std::vector<Ent> classes = {
        {"!", "1"}, {"2", "2"}, {"apple", "3"}, {"Banana", "4"}, {"\xc9" "cole", "5"}};
    auto h = [](const std::string& text) { return "\n  \\head{" + text + "}\n"; };
    // Five groups, each with a two-line heading and a one-line item, make 15 lines; four skips add
    // 12 and the surrounding text 4, so the total is 31. The lone byte \xc9 is written unchanged
    // in both the upper-case and the lower-case run.
    auto with_heads = [&](const char* sym, const char* num, const char* a, const char* b) {
        return h(sym) + "\n  \\item !, 1" + SKIP + h(num) + "\n  \\item 2, 2" + SKIP + h(a) +
               "\n  \\item apple, 3" + SKIP + h(b) + "\n  \\item Banana, 4" + SKIP + h("\xc9") +
               "\n  \\item \xc9" "cole, 5";
    };
    // A key counts as a number only if it consists of digits, so "2nd" stays with the symbols
    // while 2 and 10 form the number group. Letters group without regard to case: apple and
    // Apricot share one. A number after a letter starts a new group only under German sorting.
    check({
        {"symbols, numbers, letters", nullptr,
         {{"!", "1"}, {"*", "2"}, {"2nd", "3"}, {"2", "4"}, {"10", "5"}, {"apple", "6"},
          {"Apricot", "7"}, {"banana", "8"}},
         "\n  \\item !, 1\n  \\item *, 2\n  \\item 2nd, 3" + SKIP + "\n  \\item 2, 4\n  \\item 10, 5" +
             SKIP + "\n  \\item apple, 6\n  \\item Apricot, 7" + SKIP + "\n  \\item banana, 8",
         ".done (21 lines written, 0 warnings).\n"},
        {"numbers after letters", nullptr, {{"apple", "1"}, {"10", "2"}},
         "\n  \\item apple, 1\n  \\item 10, 2", ".done (6 lines written, 0 warnings).\n"},
        {"numbers after letters, German", [] { bs.german_sort = 1; }, {{"apple", "1"}, {"10", "2"}},
         "\n  \\item apple, 1" + SKIP + "\n  \\item 10, 2", ".done (9 lines written, 0 warnings).\n"},
        {"headings upper case", headings(1), classes, with_heads("Symbols", "Numbers", "A", "B"),
         ".done (31 lines written, 0 warnings).\n"},
        {"headings lower case", headings(-1), classes, with_heads("symbols", "numbers", "a", "b"),
         ".done (31 lines written, 0 warnings).\n"},
        {"no headings", [] {
             // The heading strings are set but the flag is not, so no heading may appear and the
             // total drops by two lines for each of the five groups, from 31 to 21.
             sp.heading_pre = "\n  \\head{";
             sp.heading_suf = "}\n";
             recount_lines();
         },
         classes,
         "\n  \\item !, 1" + SKIP + "\n  \\item 2, 2" + SKIP + "\n  \\item apple, 3" + SKIP +
             "\n  \\item Banana, 4" + SKIP + "\n  \\item \xc9" "cole, 5",
         ".done (21 lines written, 0 warnings).\n"},
    });
}

// A letter group begins with every new first character: a whole UTF-8 character, written as
// it is, or a single byte where the text does not begin with one.
TEST(Writer, GroupsByFirstCharacter) {
    auto h = [](const std::string& text) { return "\n  \\head{" + text + "}\n"; };
    // É and é open separate groups although they differ only in case, while éclair and été share
    // one.
    const std::vector<Ent> accents = {
        {"Ärger", "1"}, {"Édouard", "2"}, {"Öl", "3"}, {"éclair", "4"}, {"été", "5"}};
    // One expected body serves both flags, because the accented first characters are not changed
    // to the other case for the heading.
    const std::string accent_body = h("Ä") + "\n  \\item Ärger, 1" + SKIP + h("É") +
                                    "\n  \\item Édouard, 2" + SKIP + h("Ö") + "\n  \\item Öl, 3" +
                                    SKIP + h("é") + "\n  \\item éclair, 4\n  \\item été, 5";
    // In the last row the two keys starting with byte C0 share a group although their second bytes
    // differ. A lone C3 and the whole character C3 84 are kept apart although they share the first
    // byte. \351 is the octal form of \xe9, so both spellings fall into one group.
    check({
        {"accented capitals and small letters, upper-case headings", headings(1), accents,
         accent_body, ".done (26 lines written, 0 warnings).\n"},
        {"accented capitals and small letters, lower-case headings", headings(-1), accents,
         accent_body, ".done (26 lines written, 0 warnings).\n"},
        // overlong forms (C0 80, C0 81), a sequence cut off by the end of the key, Latin-1
        {"bytes that begin no UTF-8 character", headings(1),
         {{"\xc0\x80x", "1"}, {"\xc0\x81y", "2"}, {"\xc3", "3"}, {"\xc3\x84rger", "4"},
          {"\351cole", "5"}, {"\xe9t\xe9", "6"}},
         h("\xc0") + "\n  \\item \xc0\x80x, 1\n  \\item \xc0\x81y, 2" + SKIP + h("\xc3") +
             "\n  \\item \xc3, 3" + SKIP + h("Ä") + "\n  \\item Ärger, 4" + SKIP + h("\xe9") +
             "\n  \\item \351cole, 5\n  \\item \xe9t\xe9, 6",
         ".done (27 lines written, 0 warnings).\n"},
    });
}

// Under a locale the letter groups are the buckets of its alphabetic index, and a key outside
// its alphabet goes by its first letter without accents.
TEST(Writer, GroupsOfALocale) {
    // Returns the settings for a locale run. If the locale cannot be opened, ASSERT_TRUE leaves
    // only this function, so the row still runs, without the heading settings, and its comparisons
    // are made anyway.
    auto in = [](const char* locale, int flag) {
        return [locale, flag] {
            ASSERT_TRUE(collate_open(locale));
            sp.headings_flag = flag;
            sp.heading_pre = "\n  \\head{";
            sp.heading_suf = "}\n";
            recount_lines();
        };
    };
    auto h = [](const std::string& text) { return "\n  \\head{" + text + "}\n"; };
    // The sub-item under École must not open a group of its own, and the Greek keys lie outside
    // the French alphabet. Eden stands among the accented forms to show that they share one
    // bucket.
    const std::vector<Ent> french = {{"éclair", "1"}, {"École", "2"}, {"École>histoire", "8"},
                                     {"Eden", "3"},   {"été", "4"},   {"Zola", "5"},
                                     {"άλφα", "6"},   {"Ωμέγα", "7"}};
    auto french_body = [&](const char* e, const char* z, const char* alpha, const char* omega) {
        return h(e) + "\n  \\item éclair, 1\n  \\item École, 2\n    \\subitem histoire, 8" +
               "\n  \\item Eden, 3\n  \\item été, 4" + SKIP + h(z) + "\n  \\item Zola, 5" + SKIP +
               h(alpha) + "\n  \\item άλφα, 6" + SKIP + h(omega) + "\n  \\item Ωμέγα, 7";
    };
    // Which letters are their own depends on the locale: Ärger falls under A in French and German,
    // while Swedish gives Å, Ä and Ö groups after Z. In Japanese いぬ belongs to the row of あ and
    // がっこう to that of か. Without headings the groups still show by their skips, as between Apfel
    // and Öl.
    check({
        {"French, upper case", in("fr", 1), french, french_body("E", "Z", "Α", "Ω"),
         ".done (29 lines written, 0 warnings).\n"},
        {"French, lower case", in("fr", -1), french, french_body("e", "z", "α", "ω"),
         ".done (29 lines written, 0 warnings).\n"},
        {"symbols and numbers keep their groups", in("fr", 1),
         {{"€uro", "1"}, {"42", "2"}, {"Ärger", "3"}},
         h("Symbols") + "\n  \\item €uro, 1" + SKIP + h("Numbers") + "\n  \\item 42, 2" + SKIP +
             h("A") + "\n  \\item Ärger, 3",
         ".done (19 lines written, 0 warnings).\n"},
        {"Swedish letters after Z", in("sv", -1),
         {{"Zebra", "1"}, {"Åsa", "2"}, {"Äpple", "3"}, {"Öl", "4"}},
         h("z") + "\n  \\item Zebra, 1" + SKIP + h("å") + "\n  \\item Åsa, 2" + SKIP + h("ä") +
             "\n  \\item Äpple, 3" + SKIP + h("ö") + "\n  \\item Öl, 4",
         ".done (25 lines written, 0 warnings).\n"},
        {"Japanese kana rows, a kanji by itself", in("ja", 1),
         {{"あめ", "1"}, {"いぬ", "2"}, {"かさ", "3"}, {"がっこう", "4"}, {"漢字", "5"}},
         h("あ") + "\n  \\item あめ, 1\n  \\item いぬ, 2" + SKIP + h("か") +
             "\n  \\item かさ, 3\n  \\item がっこう, 4" + SKIP + h("漢") + "\n  \\item 漢字, 5",
         ".done (21 lines written, 0 warnings).\n"},
        {"no headings", in("de", 0), {{"Ärger", "1"}, {"Apfel", "2"}, {"Öl", "3"}},
         "\n  \\item Ärger, 1\n  \\item Apfel, 2" + SKIP + "\n  \\item Öl, 3",
         ".done (10 lines written, 0 warnings).\n"},
    });
}

// Covers where a line of pages is broken. A line may count up to 72 by default; a group that would
// pass this goes to a new line, leaving the delimiter and its trailing space behind.
TEST(Writer, Wrapping) {
    auto key = [](size_t n) { return std::string(n, 'w'); };
    std::vector<Ent> many;  // fourteen pages apart: a continuation line of exactly 72 columns
    std::string listed;
    // Steps of two keep the pages from joining into ranges, so each one is a group that can be
    // moved to the next line. The loop yields fourteen two-digit pages.
    for (int p = 10; p <= 36; p += 2) {
        many.push_back({key(80), std::to_string(p)});
        listed += (p == 10 ? "" : ", ") + std::to_string(p);
    }
    const std::string long_encap(3000, '<');
    std::vector<Ent> endless;  // one line of pages longer than the index's buffer
    std::string endless_listed;
    // 20000 separate pages. They also fix the dots of the row that uses them: one at the first
    // entry and one at each thousandth after it, 20 in all.
    for (int p = 10000; p < 50000; p += 2) {
        endless.push_back({"a", std::to_string(p)});
        endless_listed += (p == 10000 ? "" : ", ") + std::to_string(p);
    }
    // The newline of the item string counts too: 9 bytes of "\n  \item ", 60 of key, 2 of
    // delimiter and 1 of page make exactly 72, and a key of 61 wraps. A continuation line counts
    // its two tabs as bytes besides indent_length: 2 + 16 + 54 = 72 for the fourteen pages, so a
    // length of 17 moves the last one on.
    check({
        {"exactly the line", nullptr, {{key(60), "3"}}, "\n  \\item " + key(60) + ", 3",
         ".done (5 lines written, 0 warnings).\n"},
        {"one byte more", nullptr, {{key(61), "3"}}, "\n  \\item " + key(61) + ", \n\t\t3",
         ".done (6 lines written, 0 warnings).\n"},
        {"last of two groups exactly the line", nullptr, {{key(57), "3"}, {key(57), "5"}},
         "\n  \\item " + key(57) + ", 3, 5", ".done (5 lines written, 0 warnings).\n"},
        {"last of two groups one byte more", nullptr, {{key(58), "3"}, {key(58), "5"}},
         "\n  \\item " + key(58) + ", 3, \n\t\t5", ".done (6 lines written, 0 warnings).\n"},
        {"the delimiter after a group is not counted", nullptr, {{key(60), "3"}, {key(60), "5"}},
         "\n  \\item " + key(60) + ", 3, \n\t\t5", ".done (6 lines written, 0 warnings).\n"},
        {"item text longer than the line", nullptr, {{key(80), "3"}, {key(80), "5"}},
         "\n  \\item " + key(80) + ", \n\t\t3, 5", ".done (6 lines written, 0 warnings).\n"},
        {"continuation line charged its indentation", nullptr, many,
         "\n  \\item " + key(80) + ", \n\t\t" + listed, ".done (6 lines written, 0 warnings).\n"},
        {"a wider indentation wraps it", [] { sp.indent_length = 17; }, many,
         "\n  \\item " + key(80) + ", \n\t\t" + listed.substr(0, listed.size() - 2) + "\n\t\t36",
         ".done (7 lines written, 0 warnings).\n"},
        {"other indentation and width",
         [] {
             // With a limit of 16 the first line counts 9 + 2 + 2 + 2 = 15 and takes one page. A
             // continuation line counts 4 bytes of indentation, 4 of indent_length and 6 for "12,
             // 14", which is 14; another ", 16" would make 18, so it wraps.
             sp.linemax = 16;
             sp.indent_space = "    ";
             sp.indent_length = 4;
         },
         {{"ab", "10"}, {"ab", "12"}, {"ab", "14"}, {"ab", "16"}, {"ab", "18"}},
         "\n  \\item ab, 10, \n    12, 14, \n    16, 18", ".done (7 lines written, 0 warnings).\n"},
        {"the item's prefix counts", [] { sp.delim_t = "."; }, {{"a", "1"}, {"a" + key(59), "3"}},
         "\n  \\item a, 1.\n  \\item a" + key(59) + ", \n\t\t3.",
         ".done (7 lines written, 0 warnings).\n"},
        {"a line longer than the index's buffer", [] { sp.linemax = INT32_MAX; }, endless,
         "\n  \\item a, " + endless_listed,
         std::string(20, '.') + "done (5 lines written, 0 warnings).\n"},
        {"texts longer than any buffer", [] { sp.encap_p = std::string(3000, '<'); },
         {{key(3000) + "|b", "3"}}, "\n  \\item " + key(3000) + ", \n\t\t" + long_encap + "b{3}",
         ".done (6 lines written, 0 warnings).\n"},
    });
}

// Covers the choice between several encapsulators on the same page of the same item. The list
// names them strongest first, separated by blanks, and a listed one also beats the plain page.
TEST(Writer, EncapPrecedence) {
    // A list entry may carry an argument in braces, which is part of the name that is compared. In
    // the first row page 4 is kept only in the stronger format, so 3 and 5 no longer have a
    // neighbour in their own format and no range arises.
    auto hyper = [] { sp.encap_precedence = "hyperindexformat{\\textbf} hyperpage"; };
    auto bold = [] { sp.encap_precedence = "textbf textit"; };
    const std::string done5 = ".done (5 lines written, 0 warnings).\n";
    // Unlisted encapsulators take no part in the choice. With plain, emph, textbf and textit on
    // page 5, textbf displaces the plain page and textit, emph stays, and the two that remain
    // raise the conflict warning. With only plain and emph there is no listed one to choose, so
    // both are written. Between range operators no choice is made either, but page 8 after the
    // range is subject to it again.
    check({
        {"a stronger format breaks the run", hyper,
         {{"a|hyperpage", "3"}, {"a|hyperindexformat{\\textbf}", "4"}, {"a|hyperpage", "4"},
          {"a|hyperpage", "5"}},
         "\n  \\item a, \\hyperpage{3}, \\hyperindexformat{\\textbf}{4}, \\hyperpage{5}", done5},
        {"a listed format wins over the plain page", bold, {{"alpha", "12"}, {"alpha|textbf", "12"}},
         "\n  \\item alpha, \\textbf{12}", done5},
        {"the strongest of several, whatever their order", [] { sp.encap_precedence = "textit textbf"; },
         {{"alpha", "5"}, {"alpha|textbf", "5"}, {"alpha|textit", "5"}, {"alpha|textit", "6"}},
         "\n  \\item alpha, \\textit{5, 6}", done5},
        {"unlisted formats stay and conflict", bold,
         {{"alpha", "5"}, {"alpha|emph", "5"}, {"alpha|textbf", "5"}, {"alpha|textit", "5"}},
         "\n  \\item alpha, \\emph{5}, \\textbf{5}",
         ".\n" + warning(3, 3, CONFLICT) + "done (5 lines written, 1 warning).\n"},
        {"only plain and unlisted copies: as without a list", bold,
         {{"alpha", "5"}, {"alpha|emph", "5"}},
         "\n  \\item alpha, 5, \\emph{5}",
         ".\n" + warning(2, 3, CONFLICT) + "done (5 lines written, 1 warning).\n"},
        {"inside an explicit range nothing is chosen", bold,
         {{"alpha|(", "3"}, {"alpha", "4"}, {"alpha|textbf", "4"}, {"alpha|)", "6"},
          {"alpha", "8"}, {"alpha|textbf", "8"}},
         "\n  \\item alpha, \\textbf{4}, 3--6, \\textbf{8}",
         ".\n" + warning(3, 3, "Inconsistent page encapsulator textbf within range.\n") +
             "done (5 lines written, 1 warning).\n"},
        {"pages of other items and kinds are apart", bold,
         {{"a", "1"}, {"a|textbf", "i"}, {"ab", "1"}, {"ab>g|textbf", "1"}},
         "\n  \\item a, 1, \\textbf{i}\n  \\item ab, 1\n    \\subitem g, \\textbf{1}",
         ".done (7 lines written, 0 warnings).\n"},
    });
}

// Covers the setting that puts the encapsulator around each written page instead of around the
// whole group. A range gets it at both ends with the range delimiter outside the braces; plain
// pages still join as 7--9.
TEST(Writer, EncapEachPage) {
    auto each = [] { sp.encap_each_page = 1; };
    const std::string done5 = ".done (5 lines written, 0 warnings).\n";
    check({
        {"pair, range, single and plain pages", each,
         {{"a|hyperpage", "3"}, {"a|hyperpage", "4"}, {"a", "7"}, {"a", "8"}, {"a", "9"},
          {"ab|hyperpage", "12"}, {"ab|hyperpage", "13"}, {"ab|hyperpage", "14"},
          {"ab|hyperpage", "15"}, {"ab|hyperpage", "20"}},
         "\n  \\item a, \\hyperpage{3}, \\hyperpage{4}, 7--9"
         "\n  \\item ab, \\hyperpage{12}--\\hyperpage{15}, \\hyperpage{20}",
         ".done (6 lines written, 0 warnings).\n"},
        {"explicit range with -r and its own delimiters",
         [] {
             // Joining is off, yet 3 and 4 form a range because the operators ask for it. The
             // closing entry names no encapsulator, and the one given at the opening is used for
             // both ends.
             sp.encap_each_page = 1;
             bs.merge_page = 0;
             sp.delim_r = "\\,--\\,";
         },
         {{"alpha|(hyperpage", "3"}, {"alpha|)", "4"}},
         "\n  \\item alpha, \\hyperpage{3}\\,--\\,\\hyperpage{4}", done5},
        {"a suffix follows the encapsulated first page",
         [] {
             // The suffix goes after the closing brace, as in "\hyperpage{3}f". suffix_3p is not
             // set here, and the run of three pages falls back to suffix_mp.
             sp.encap_each_page = 1;
             sp.suffix_2p = "f";
             sp.suffix_mp = "ff";
         },
         {{"alpha|hyperpage", "3"}, {"alpha|hyperpage", "4"}, {"beta|hyperpage", "3"},
          {"beta|hyperpage", "4"}, {"beta|hyperpage", "5"}},
         "\n  \\item alpha, \\hyperpage{3}f" + SKIP + "\n  \\item beta, \\hyperpage{3}ff",
         ".done (9 lines written, 0 warnings).\n"},
    });
}

// The warning for a cross-reference whose target matches no item. in_line is the line of the
// referring entry, and the target is quoted as it was written there, without its outer braces.
std::string missing(int in_line, int out_line, const std::string& target) {
    return warning(in_line, out_line, "Cross-reference target " + target + " not in the index.\n");
}

// Covers encapsulators that are listed as cross-references. They leave the run of pages, are
// written after the item's pages, and have their targets looked up among the items of the index.
TEST(Writer, CrossReferences) {
    // The order of this list is the order of writing: each \see comes before each \seealso,
    // whatever their pages.
    auto xr = [] { sp.crossref_encaps = "see seealso"; };
    const std::string done5 = ".done (5 lines written, 0 warnings).\n";
    // Equal references are written once with their lowest page, and a blank before the brace makes
    // no difference: pages 7, 11 and 12 give {7}. Taken out of the pages, a reference neither
    // breaks 3--5 nor raises a warning inside 7--9. Targets are matched with display texts, so
    // "tree!Bin" is found and "tree!bin" is not, and "tree, Bin" needs its blank. A reference
    // without braces has no target to check.
    check({
        {"after the pages, once, with its lowest page", xr,
         {{"graph", "1"}, {"tree", "2"}, {"tree|see{graph}", "7"}, {"tree", "9"},
          {"tree|see {graph}", "11"}, {"tree|see{graph}", "12"}},
         "\n  \\item graph, 1" + SKIP + "\n  \\item tree, 2, 9, \\see{graph}{7}",
         ".done (9 lines written, 0 warnings).\n"},
        {"in the order of the list, then of their lowest pages", xr,
         {{"da", "1"}, {"db", "1"}, {"dc", "1"},
          {"dd|seealso{db}", "3"}, {"dd|see{dc}", "5"}, {"dd|see{da}", "8"}},
         "\n  \\item da, 1\n  \\item db, 1\n  \\item dc, 1"
         "\n  \\item dd, \\see{dc}{5}, \\see{da}{8}, \\seealso{db}{3}",
         ".done (8 lines written, 0 warnings).\n"},
        {"no part in runs, ranges and conflicts", xr,
         {{"ab", "1"}, {"alpha", "3"}, {"alpha", "4"}, {"alpha|see{ab}", "4"}, {"alpha", "5"},
          {"alpha|(", "7"}, {"alpha|see{ab}", "8"}, {"alpha|)", "9"}},
         "\n  \\item ab, 1\n  \\item alpha, 3--5, 7--9, \\see{ab}{4}",
         ".done (6 lines written, 0 warnings).\n"},
        {"a target that names no item", xr,
         {{"ta", "1"}, {"tb|see{tx}", "2"}, {"tb|seealso{ta}", "3"}, {"tc", "4"},
          {"tc|see{Tx}", "5"}},
         "\n  \\item ta, 1\n  \\item tb, \\see{tx}{2}, \\seealso{ta}{3}"
         "\n  \\item tc, 4, \\see{Tx}{5}",
         ".\n" + missing(2, 4, "tx") + missing(5, 5, "Tx") +
             "done (7 lines written, 2 warnings).\n"},
        {"sub-items and parents by their levels' texts", xr,
         {{"tree>bin=Bin", "3"}, {"tz|see{tree}", "1"}, {"tz|see{tree, Bin}", "2"},
          {"tz|see{tree!Bin}", "3"}, {"tz|see{tree!bin}", "4"}, {"tz|see{tree,Bin}", "5"}},
         "\n  \\item tree\n    \\subitem Bin, 3"
         "\n  \\item tz, \\see{tree}{1}, \\see{tree, Bin}{2}, \\see{tree!Bin}{3}, "
         "\n\t\t\\see{tree!bin}{4}, \\see{tree,Bin}{5}",
         ".\n" + missing(5, 5, "tree!bin") + missing(6, 5, "tree,Bin") +
             "done (8 lines written, 2 warnings).\n"},
        {"braces inside the target, none at all", xr,
         {{"a=\\emph{a}", "1"}, {"ab|see{\\emph{a}}", "2"}, {"ab|see{a}", "3"}, {"ab|see", "4"}},
         "\n  \\item \\emph{a}, 1\n  \\item ab, \\see{\\emph{a}}{2}, \\see{a}{3}, \\see{4}",
         ".\n" + missing(3, 4, "a") + "done (6 lines written, 1 warning).\n"},
        {"the level character of the style",
         [] {
             // The target is split at the style's level character, so "a>b" finds the sub-item
             // only because idx_level is set. The '>' in the entry keys belongs to the notation of
             // these tests and is not affected by the setting.
             sp.crossref_encaps = "see";
             sp.idx_level = '>';
         },
         {{"a>b", "1"}, {"ac|see{a>b}", "2"}},
         "\n  \\item a\n    \\subitem b, 1\n  \\item ac, \\see{a>b}{2}",
         ".done (7 lines written, 0 warnings).\n"},
        {"not listed: a page as before", [] { sp.crossref_encaps = "seealso"; },
         {{"tree", "2"}, {"tree|see{graph}", "7"}, {"tree", "9"}},
         "\n  \\item tree, 2, \\see{graph}{7}, 9", done5},
    });
}

// A hyperlinked document wraps each cross-reference in the format of a page: the control word
// at the head of the format's one group names it, when the format's own name is not listed.
TEST(Writer, CrossReferencesInsideAFormat) {
    auto xr = [] {
        sp.crossref_encaps = "see seealso";
        sp.linemax = 1 << 20;  // one line an item
    };
    const std::string h = "hyperindexformat";
    // Inside a format the whole text decides whether two references are equal: "\see {graph}" on 3
    // and 5 is written once with {3}, but "\see{graph}" on 6 is separate from it. The range
    // operator on that entry opens no range, so no unmatched opening is reported. In the third row
    // any departure from one group headed by a listed control word leaves an ordinary page.
    check({
        {"placed by its control word, written whole, once by its whole text", xr,
         {{"graph", "1"}, {"tree|" + h + "{\\seealso {graph}}", "2"},
          {"tree|" + h + "{\\see {graph}}", "3"}, {"tree|" + h + "{\\textbf}", "4"},
          {"tree|" + h + "{\\see {graph}}", "5"}, {"tree|(" + h + "{\\see{graph}}", "6"},
          {"tree|see{graph}", "7"}, {"tree", "9"}},
         "\n  \\item graph, 1" + SKIP + "\n  \\item tree, \\" + h + "{\\textbf}{4}, 9, \\" + h +
             "{\\see {graph}}{3}, \\" + h + "{\\see{graph}}{6}, \\see{graph}{7}, \\" + h +
             "{\\seealso {graph}}{2}",
         ".done (9 lines written, 0 warnings).\n"},
        {"its target checked, braces and all; none without braces", xr,
         {{"a=\\emph{a}", "1"}, {"ab|" + h + "{\\see {\\emph{a}}}", "2"},
          {"ab|" + h + "{\\see{a}}", "3"}, {"ab|" + h + "{\\see}", "4"},
          {"ab|" + h + "{\\seealso  {b}}", "5"}},
         "\n  \\item \\emph{a}, 1\n  \\item ab, \\" + h + "{\\see {\\emph{a}}}{2}, \\" + h +
             "{\\see{a}}{3}, \\" + h + "{\\see}{4}, \\" + h + "{\\seealso  {b}}{5}",
         ".\n" + missing(3, 4, "a") + missing(5, 4, "b") + "done (6 lines written, 2 warnings).\n"},
        {"pages: another control word, no control word at the head, more after the group, no "
         "format name",
         xr,
         {{"x|" + h + "{\\seen{y}}", "1"}, {"x|" + h + "{ \\see{y}}", "2"},
          {"x|" + h + "{\\see{y}}z", "3"}, {"x|" + h + "{\\see{y}}{z}", "4"},
          {"x|{\\see{y}}", "5"}, {"x|" + h + "{see{y}}", "6"}},
         "\n  \\item x, \\" + h + "{\\seen{y}}{1}, \\" + h + "{ \\see{y}}{2}, \\" + h +
             "{\\see{y}}z{3}, \\" + h + "{\\see{y}}{z}{4}, \\{\\see{y}}{5}, \\" + h +
             "{see{y}}{6}",
         ".done (5 lines written, 0 warnings).\n"},
        {"a listed format name makes the cross-reference itself",
         [] {
             // With the format name itself in the list, its group is taken whole as the target.
             // "\see {b}" names no item and is reported, although b exists; the plain reference to
             // b is found.
             sp.crossref_encaps = "see hyperindexformat";
             sp.linemax = 1 << 20;
         },
         {{"b", "1"}, {"x|" + h + "{\\see {b}}", "2"}, {"x|see{b}", "3"}},
         "\n  \\item b, 1" + SKIP + "\n  \\item x, \\see{b}{3}, \\" + h + "{\\see {b}}{2}",
         ".\n" + missing(2, 7, "\\see {b}") + "done (9 lines written, 1 warning).\n"},
    });
}

// A dot for the first entry written and for every thousandth after it; duplicates are not
// counted.
TEST(Writer, ProgressDots) {
    // written is the number of entries that count, duplicates the number put in front of them.
    // 1000 entries give one dot and the 1001st brings the second; the second row shows that a
    // leading duplicate does not shift this.
    struct {
        int written, duplicates;
        const char* dots;
    } rows[] = {{1000, 0, "."}, {1000, 1, "."}, {1001, 0, ".."}, {2001, 0, "..."}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.written);
        fresh();
        std::vector<Ent> ents;
        // The pages run on through the duplicates, which come first, so the written range starts
        // just after them: with one duplicate and 1000 entries it is 2--1001.
        for (int i = 0; i < r.written + r.duplicates; i++)
            ents.push_back({"alpha", std::to_string(i + 1), i < r.duplicates});
        Output out = write_index(ents);
        EXPECT_EQ(out.ind, P + "\n  \\item alpha, " + std::to_string(r.duplicates + 1) + "--" +
                               std::to_string(r.written + r.duplicates) + E);
        EXPECT_EQ(out.ilg, HEAD + r.dots + "done (5 lines written, 0 warnings).\n");
    }
}

// The entries of many items are counted an item at a time, the dots falling where they fall
// when each entry is counted: at the first entry and at every thousandth after it, also where
// a thousand ends with an item or within one.
TEST(Writer, ProgressDotsAcrossItems) {
    // The dots depend on the product of the two numbers. 250 x 4 ends its thousand exactly with an
    // item and has one dot. With 3 x 667 the 1001st entry is the second page of the 334th item, so
    // a dot falls inside an item; 2001 entries give three.
    struct {
        int per_item, items;
        const char* dots;
    } rows[] = {{1, 1000, "."}, {1, 1001, ".."}, {1, 2001, "..."}, {3, 667, "..."},
                {7, 143, ".."}, {250, 4, "."}, {250, 5, ".."}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.per_item) + " x " + std::to_string(r.items));
        fresh();
        sp.linemax = 1 << 20;  // one line an item
        std::vector<Ent> ents;
        // Adding 10000 gives the names equal length and so keeps them in sorted order. They share
        // the letter k, so no skip comes between them and the total is the number of items plus 4.
        // Odd pages only, so none of them join.
        for (int k = 0; k < r.items; k++)
            for (int p = 0; p < r.per_item; p++)
                ents.push_back({"k" + std::to_string(10000 + k), std::to_string(2 * p + 1)});
        Output out = write_index(ents);
        EXPECT_EQ(out.ilg, HEAD + r.dots + "done (" + std::to_string(r.items + 4) +
                               " lines written, 0 warnings).\n");
    }
}

// The pages of an item are written once the item is complete, but its warnings stand among
// the dots where its entries are counted.
TEST(Writer, WarningsAmongTheDotsOfOneItem) {
    fresh();
    std::vector<Ent> ents;
    // The pages join into 1--1000 and make up the first thousand, so the conflicting entry that
    // follows is the 1001st, the one that brings the second dot.
    for (int i = 1; i <= 1000; i++) ents.push_back({"alpha", std::to_string(i)});
    ents.push_back({"alpha|b", "1000"});
    ents.push_back({"alpha", "1001"});
    Output out = write_index(ents);
    EXPECT_EQ(out.ind, P + "\n  \\item alpha, 1--1000, \\b{1000}, 1001" + E);
    // The warning stands before the second dot, because it is raised while the 1001st entry is
    // handled and before that entry is counted.
    EXPECT_EQ(out.ilg, HEAD + ".\n" + warning(1001, 3, CONFLICT) +
                           ".done (5 lines written, 1 warning).\n");
}

// An item's pages are written as its entries come unless something needs the whole item
// first: a cross-reference name, even one no entry uses, makes the writer gather each item.
// Both ways write the same index and transcript, warnings and dots included.
TEST(Writer, PagesWrittenAsTheyComeOrGathered) {
    std::vector<Ent> dots;
    // The division spreads the pages over alpha0, alpha1 and alpha2, with changes of item at 700
    // and 1400, so a dot falls within an item.
    for (int i = 1; i <= 1500; i++) dots.push_back({"alpha" + std::to_string(i / 700), std::to_string(i)});
    // The later position is filled first, so the second insertion does not shift it. This opening
    // is never closed and must be reported when alpha1 ends.
    dots.insert(dots.begin() + 1200, {"alpha1|(", "1200"});
    dots.insert(dots.begin() + 1000, {"alpha1|b", "998"});
    std::vector<Ent> wide;
    // Twenty entries that each open a range and none that closes one, under a key long enough to
    // make the lines wrap, so warnings and line breaks come together.
    for (int p = 1; p <= 60; p += 3) wide.push_back({std::string(50, 'w') + "|(e", std::to_string(p)});
    const std::vector<std::vector<Ent>> inputs = {
        dots,
        wide,
        {{"alpha|(textbf", "3"}, {"alpha|emph", "5"}, {"alpha|)emph", "7"}, {"alpha|)", "9"}},
        {{"alpha|(", "3"}, {"alpha|(", "5"}, {"alpha|)textbf", "a"}, {"alpha", "a"},
         {"alpha|b", "a"}, {"alpha>beta|(", "1-3"}, {"alpha>beta|)", "2-5"}, {"gamma|)", "1"}},
    };
    for (size_t k = 0; k < inputs.size(); k++) {
        SCOPED_TRACE(k);
        fresh();
        Output as_they_come = write_index(inputs[k]);
        // Both runs need the same clean start; the name set after the second reset is the only
        // difference between them.
        fresh();
        sp.crossref_encaps = "unused";
        Output gathered = write_index(inputs[k]);
        EXPECT_EQ(as_they_come.ind, gathered.ind);
        EXPECT_EQ(as_they_come.ilg, gathered.ilg);
        // Guards the comparison itself: without a warning in the transcript, the order of warnings
        // and dots would not be tested at all.
        EXPECT_NE(as_they_come.ilg.find("Warning"), std::string::npos);
    }
}

// With verbose on, stderr repeats the header, the dots and the closing line but not the warning
// itself, which stands only in the transcript. The closing line still counts it.
TEST(Writer, EchoWhenVerbose) {
    fresh();
    bs.verbose = 1;
    // The capture has to start before the writer runs and is ended by GetCapturedStderr, which
    // also restores stderr for the tests that follow.
    testing::internal::CaptureStderr();
    Output out = write_index({{"alpha", "3"}, {"alpha|)", "4"}});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, HEAD + ".done (5 lines written, 1 warning).\n");
    EXPECT_EQ(out.ilg, HEAD + ".\n" + warning(2, 3, "Unmatched range closing operator ).\n") +
                           "done (5 lines written, 1 warning).\n");
}

}  // namespace
