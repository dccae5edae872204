// Tests of the raw index scanner: every rejection with its line number, the argument limits,
// blank compression, line ends carried by quotes, dots, totals and endless lines.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <string>
#include <vector>

#include "input/input_internal.h"
#include "style/style.h"
#include "tests/harness.h"

namespace {

const std::string kHead = "Scanning input file t.idx...";

std::string err(int line, const std::string& msg) {
    return "!! Input index error (file = t.idx, line = " + std::to_string(line) + "):\n   -- " +
           msg;
}

std::string done(int accepted, int rejected) {
    return "done (" + std::to_string(accepted) + " entries accepted, " +
           std::to_string(rejected) + " rejected).\n";
}

class ScanTest : public ::testing::Test {
protected:
    test_run run;

    void SetUp() override {
        reset_all();
        run.open();
    }
    void TearDown() override {
        run.close();
        reset_input();
    }
    // Scans the bytes as the file t.idx; gives the transcript of the scan alone.
    std::string scan(const std::string& bytes, const char* name = "t.idx") {
        run.ilg.take();
        in.idx_fn = name;
        file_ptr input(file_of(bytes));
        in.idx_fp = input.get();
        scan_idx();
        in.idx_fp = nullptr;
        return run.ilg.take();
    }
    std::vector<index_entry*> entries() {
        std::vector<index_entry*> v;
        for (size_t i = 0; i < in.list_len; i++) v.push_back(entry_at(i));
        return v;
    }
};

TEST_F(ScanTest, RejectsEachMalformedLineNamingItsLine) {
    const std::string missing = "Missing arguments -- need two (premature LFD).\n";
    const std::string next = "\\indexentry{b}{2}\n";
    const struct {
        std::string input;
        std::string body;  // the transcript between the opening and the closing line
        int accepted, rejected;
    } cases[] = {
        {"\\indexentry{a}\n", "\n" + err(1, missing), 0, 1},
        {"\\indexentry\n", "\n" + err(1, missing), 0, 1},
        {"\n\\indexentry{a}", "\n" + err(2, missing), 0, 1},
        {"\\index{a}{1}\n" + next, "\n" + err(1, "Unknown index keyword \\index.\n") + ".", 1, 1},
        {"\\indexentry{a}x{1}\n" + next,
         "\n" + err(1, "No opening delimiter for second argument (illegal character `x').\n") + ".",
         1, 1},
        {"\\indexentry{a}{1}x\n" + next,
         "\n" + err(1, "No closing delimiter for second argument (illegal character `x').\n") + ".",
         1, 1},
        // two requests on one line: neither is taken
        {"\\indexentry{a}{1}\\indexentry{b}{2}\n",
         "\n" + err(1, "No closing delimiter for second argument (illegal character `\\').\n"), 0, 1},
        // a carriage return before the line feed is a part of the line end; a lone one is not
        {"\\indexentry{a}{1}\r\n\\indexentry{a}{1}\r\r\n\\indexentry{a\r}{1}\n",
         ".\n" + err(2, "No closing delimiter for second argument (illegal character `\r').\n"), 2,
         1},
        {"\\indexentry{a\n" + next, "\n" + err(1, "Incomplete first argument (premature LFD).\n") + ".",
         1, 1},
        {"\\indexentry{a}{1\n" + next,
         "\n" + err(1, "Incomplete second argument (premature LFD).\n") + ".", 1, 1},
        {"\\indexentry{a}{1 2}\n" + next,
         "\n" + err(1, "Illegal space within numerals in second argument.\n") + ".", 1, 1},
        {"\\indexentry{a}{1 ", "\n" + err(1, "Illegal space within numerals in second argument.\n"),
         0, 1},
        {"\\indexentry{abc", "\n" + err(1, "First argument too long (max 1024).\n"), 0, 1},
        {"\\indexentry{a\"", "\n" + err(1, "First argument too long (max 1024).\n"), 0, 1},
        {"\\indexentry{a}{12", "\n" + err(1, "Second argument too long (max 16).\n"), 0, 1},
        // a request split after its first argument: the second line is a keyword of its own
        {"\\indexentry{a}\n{1}\n", "\n" + err(1, missing) + err(2, missing), 0, 2},
        {"{b}{1}\n", "\n" + err(1, "Unknown index keyword {b}.\n"), 0, 1},
        // key and page errors are reported at the end of their line
        {"\n\n\\indexentry{a!!b}{1}\n", "\n" + err(3, "Illegal null field.\n"), 0, 1},
        {"\\indexentry{a}{3--4}\n", "\n" + err(1, "Illegal page number -4.\n"), 0, 1},
        // blank lines count as lines but not as requests
        {"\n \t \n\\indexentry{a}{1}\n\\indexentry{b}{x y}\n",
         ".\n" + err(4, "Illegal space within numerals in second argument.\n"), 1, 1},
    };
    for (const auto& c : cases) {
        reset_input();
        bs.idx_dot = 1;
        std::string t = scan(c.input);
        EXPECT_EQ(t, kHead + c.body + done(c.accepted, c.rejected)) << c.input;
        EXPECT_EQ(in.idx_tc, c.accepted + c.rejected) << c.input;
        EXPECT_EQ(static_cast<int>(entries().size()), c.accepted) << c.input;
    }
}

// A file with carriage return and line feed line ends reads as its twin with line feeds, also
// where a carriage return is the last byte of a block and its line feed the first of the next;
// a carriage return that ends the file is a lone one.
TEST_F(ScanTest, CarriageReturnBeforeLineFeedIsPartOfTheLineEnd) {
    const std::string line = "\\indexentry{k!l}{7}\r\n";
    for (size_t at : {IN_BLOCK - 2, IN_BLOCK - 1, IN_BLOCK, IN_BLOCK + 1}) {
        // whole lines, then one padded so that its carriage return falls at byte `at`
        std::string crlf;
        while (crlf.size() + line.size() + 40 < at) crlf += line;
        crlf += "\\indexentry{" + std::string(at - crlf.size() - 16, 'p') + "}{1}\r\n" + line;
        std::string lf;
        for (char c : crlf)
            if (c != '\r') lf += c;
        ASSERT_EQ(crlf[at], '\r');
        std::string want = scan(lf);
        size_t want_count = in.list_len;
        reset_input();
        EXPECT_EQ(scan(crlf), want) << at;
        EXPECT_EQ(in.list_len, want_count) << at;
        reset_input();
    }
    bs.idx_dot = 1;
    EXPECT_EQ(scan("\\indexentry{a}{1}\r"),
              kHead + "\n" +
                  err(1, "No closing delimiter for second argument (illegal character `\r').\n") +
                  done(0, 1));
}

TEST_F(ScanTest, MessageWithoutLineEndRunsIntoTheNext) {
    // with no compositor every page number has too many fields
    sp.page_comp = "";
    bs.idx_dot = 0;
    EXPECT_EQ(scan("\\indexentry{a}{5}\n\\indexentry{a}{6}\n"),
              kHead + err(1, "Page number 5 has too many fields (max. 10).") +
                  err(2, "Page number 6 has too many fields (max. 10).") + done(0, 2));
}

TEST_F(ScanTest, AcceptedEntryHasEveryField) {
    scan("\\indexentry{b!c@C|(see}{iv-3}\n\n\\index entry { 12 }{  B  }");
    std::vector<index_entry*> v = entries();
    ASSERT_EQ(v.size(), 2u);
    index_entry* e = v[0];
    EXPECT_STREQ(e->key(0), "b");
    EXPECT_STREQ(e->key(1), "c");
    EXPECT_STREQ(e->key(2), "");
    EXPECT_STREQ(e->actual(0), "");
    EXPECT_STREQ(e->actual(1), "C");
    EXPECT_STREQ(e->encap(), "(see");
    EXPECT_STREQ(e->page_text(), "iv-3");
    EXPECT_EQ(e->page_cnt(), 2);
    EXPECT_EQ(e->page_type(), roman_lower);
    EXPECT_EQ(e->page_num()[0], sp.page_offset[roman_lower] + 4);
    EXPECT_EQ(e->page_num()[1], sp.page_offset[arabic] + 3);
    EXPECT_EQ(e->group(), -2);
    EXPECT_EQ(e->lc(), 1);
    EXPECT_STREQ(e->fn(), "t.idx");
    // blanks in a keyword are dropped; without -c those in the key stay
    e = v[1];
    EXPECT_STREQ(e->key(0), " 12 ");
    EXPECT_EQ(e->group(), -2);
    EXPECT_STREQ(e->page_text(), "B");
    EXPECT_EQ(e->page_type(), alpha_upper);
    EXPECT_EQ(e->lc(), 3);
    EXPECT_EQ(in.idx_tc, 2);
}

TEST_F(ScanTest, ArgumentAndKeywordLimits) {
    const std::string a1023(1023, 'a'), a1024(1024, 'a');
    const std::string next = "\\indexentry{next}{2}\n";
    const struct {
        std::string input;
        std::string msg;  // empty: the first line is accepted
    } cases[] = {
        {"\\indexentry{" + a1023 + "}{1}\n", ""},
        {"\\indexentry{" + a1024 + "}{1}\n", "First argument too long (max 1024).\n"},
        // the line end that breaks the limit is the line's own: the next line is kept
        {"\\indexentry{" + std::string(1022, 'a') + "\"\n", "First argument too long (max 1024).\n"},
        {"\\indexentry{a}{123456789012345}\n",
         "Arabic page number 123456789012345 too big (max 5 digits).\n"},
        {"\\indexentry{a}{iiiiiiiiiiiiiii}\n", ""},
        {"\\indexentry{a}{iiiiiiiiiiiiiiii}\n", "Second argument too long (max 16).\n"},
        {a1024 + "{a}{1}\n", "Unknown index keyword " + a1024 + ".\n"},
        {a1024 + "b{a}{1}\n", "Index keyword " + a1024 + " too long (max 1024).\n"},
    };
    for (const auto& c : cases) {
        reset_input();
        bs.idx_dot = 0;
        std::string t = scan(c.input + next);
        std::vector<index_entry*> v = entries();
        ASSERT_FALSE(v.empty()) << c.msg;
        EXPECT_STREQ(v.back()->key(0), "next") << c.msg;
        EXPECT_EQ(v.back()->lc(), 2) << c.msg;
        if (c.msg.empty()) {
            EXPECT_EQ(v.size(), 2u);
            EXPECT_EQ(t, kHead + "." + done(2, 0));
        } else {
            EXPECT_EQ(v.size(), 1u);
            EXPECT_EQ(t, kHead + err(1, c.msg) + "." + done(1, 1));
        }
    }
}

TEST_F(ScanTest, QuoteOrEscapeCarriesTheLineEndIntoTheKey) {
    std::string t = scan("\\indexentry{a\"\nb}{1}\n\\indexentry{c\\\nd}{2}\n\\indexentry{e}{x y}\n");
    std::vector<index_entry*> v = entries();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_STREQ(v[0]->key(0), "a\nb");
    EXPECT_EQ(v[0]->lc(), 1);
    EXPECT_STREQ(v[1]->key(0), "c\\\nd");
    EXPECT_EQ(v[1]->lc(), 2);
    // the fifth physical line is the third counted
    EXPECT_EQ(t, kHead + ".\n" + err(3, "Illegal space within numerals in second argument.\n") +
                     done(2, 1));
}

TEST_F(ScanTest, NestedBracesAndQuotedDelimitersStayInTheKey) {
    scan("\\indexentry{a{b{c}}d}{1}\n\\indexentry{x\"}y}{1}\n\\indexentry{u\\{v}{1}\n");
    std::vector<index_entry*> v = entries();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_STREQ(v[0]->key(0), "a{b{c}}d");
    EXPECT_STREQ(v[1]->key(0), "x}y");
    EXPECT_STREQ(v[2]->key(0), "u\\{v");
}

// The scanner takes runs of plain bytes straight from its 64 KiB read block; a request that
// straddles the block's end, at any of its bytes, must read as one that does not.
TEST_F(ScanTest, RequestAcrossTheReadBlock) {
    const std::string request = "\\indexentry{a  \"!b {c} d!e}{12}\n";
    const size_t block = 1 << 16;
    for (int compress = 0; compress < 2; compress++) {
        for (size_t k = 1; k <= request.size(); k++) {
            reset_input();
            bs.compress_blanks = compress;
            // empty lines up to k bytes before the block's end
            std::string t = scan(std::string(block - k, '\n') + request);
            std::string at = "byte " + std::to_string(k) + (compress ? " with -c" : "");
            ASSERT_EQ(t, kHead + "." + done(1, 0)) << at;
            ASSERT_EQ(in.list_len, 1u) << at;
            EXPECT_STREQ(in.head->key(0), compress ? "a !b {c} d" : "a  !b {c} d") << at;
            EXPECT_STREQ(in.head->key(1), "e") << at;
            EXPECT_STREQ(in.head->page_text(), "12") << at;
            EXPECT_EQ(in.head->lc(), static_cast<int>(block - k) + 1) << at;
        }
    }
}

TEST_F(ScanTest, CompressedBlanks) {
    const char* input = "\\indexentry{ \t two \t  words  }{1}\n\\indexentry{a   !  b!c!d}{1}\n";
    std::string plain = scan(input);
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_STREQ(in.head->key(0), " \t two \t  words  ");
    EXPECT_EQ(plain, kHead + ".\n" + err(2, "Extra `!' at position 11 of first argument.\n") +
                         done(1, 1));

    reset_input();
    bs.compress_blanks = 1;
    bs.idx_dot = 1;
    std::string compressed = scan(input);
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_STREQ(in.head->key(0), "two words");
    // the position counts the argument as compressed: "a ! b!c!d"
    EXPECT_EQ(compressed, kHead + ".\n" + err(2, "Extra `!' at position 8 of first argument.\n") +
                              done(1, 1));

    reset_input();
    scan("\\indexentry{ a  !  b  @  B  }{1}\n");
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_STREQ(in.head->key(0), "a");
    EXPECT_STREQ(in.head->key(1), "b");
    EXPECT_STREQ(in.head->actual(1), "B");
}

TEST_F(ScanTest, EveryByteIsACharacter) {
    // a NUL does not end the file, and the byte 255 is no end of file either
    std::string input = "\\indexentry{\xff}{1}\n";
    input += std::string("\0\n", 2);
    input += "\\indexentry{b}{2}\n";
    std::string t = scan(input);
    std::vector<index_entry*> v = entries();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_STREQ(v[0]->key(0), "\xff");
    EXPECT_EQ(v[1]->lc(), 3);
    EXPECT_EQ(t, kHead + ".\n" + err(2, "Missing arguments -- need two (premature LFD).\n") +
                     done(2, 1));
}

TEST_F(ScanTest, DotsAndLineBreaksBeforeErrors) {
    std::string thousand;
    for (int i = 0; i < 1000; i++) thousand += "\\indexentry{k}{1}\n";
    const struct {
        std::string input;
        int dot;  // idx_dot at the start
        std::string body;
    } cases[] = {
        {thousand, 1, "."},
        {thousand + "\\indexentry{k}{1}\n", 1, ".."},
        {thousand + thousand, 1, ".."},
        // the error right after the opening line continues it when no dot is pending
        {"\\indexentry{a}\n", 0, err(1, "Missing arguments -- need two (premature LFD).\n")},
        // an accepted entry without a dot still asks for the line break
        {"\\indexentry{a}\n\\indexentry{k}{1}\n\\indexentry{k}{1}\n\\indexentry{a}\n", 0,
         err(1, "Missing arguments -- need two (premature LFD).\n") + ".\n" +
             err(4, "Missing arguments -- need two (premature LFD).\n")},
    };
    for (const auto& c : cases) {
        reset_input();
        bs.idx_dot = c.dot;
        std::string t = scan(c.input);
        EXPECT_EQ(t, kHead + c.body + done(in.idx_tc - in.idx_ec, in.idx_ec)) << c.body;
    }
}

TEST_F(ScanTest, TotalsAddUpOverFiles) {
    std::string fourteen;
    for (int i = 0; i < 12; i++) fourteen += "\\indexentry{k}{" + std::to_string(i) + "}\n";
    fourteen += "\\indexentry{k}\n\\indexentry{k}{}\n";
    std::string t = scan(fourteen, "t.idx");
    EXPECT_EQ(t.substr(t.size() - done(12, 2).size()), done(12, 2));
    scan("\\indexentry{m}{1}\nbad\n", "u.idx");
    EXPECT_EQ(bs.idx_tt, 16);
    EXPECT_EQ(bs.idx_et, 3);
    std::vector<index_entry*> v = entries();
    ASSERT_EQ(v.size(), 13u);
    EXPECT_STREQ(v[11]->fn(), "t.idx");
    EXPECT_STREQ(v[12]->fn(), "u.idx");
    EXPECT_EQ(v[12]->lc(), 1);
}

// Counts past 2^31 are printed and kept as they are: the scan starts its counts just below the
// limit, as they stand after 2^31 - 2 lines and requests.
TEST_F(ScanTest, CountsPastTwoToTheThirtyFirst) {
    const long long near = (1LL << 31) - 2;
    in.idx_fn = "t.idx";
    file_ptr input(file_of("\n\\indexentry{a}{1}\n\\indexentry{a!!b}{2}\n\\indexentry{c}{3}\n"));
    in.idx_fp = input.get();
    in.idx_lc = in.idx_tc = in.idx_ec = near;
    bs.idx_dot = 0;
    scan_lines();
    EXPECT_EQ(run.ilg.take(),
              ".\n!! Input index error (file = t.idx, line = 2147483649):\n   -- Illegal null "
              "field.\ndone (2 entries accepted, 2147483647 rejected).\n");
    std::vector<index_entry*> v = entries();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]->lc(), 2147483648LL);
    EXPECT_EQ(v[1]->lc(), 2147483650LL);
    EXPECT_EQ(bs.idx_tt, near + 3);
    EXPECT_EQ(bs.idx_et, near + 1);
}

// A read that fails ends the run naming the file, at the start of the file, inside a request
// or after a block: the requests read before it are not the file's.
TEST_F(ScanTest, AReadErrorEndsTheRunNamingTheFile) {
    std::string blocks;
    while (blocks.size() < 70000) blocks += "\\indexentry{k}{1}\n";
    const std::string cut = "\\indexentry{a}{1}\n\\index";
    for (const std::string& before : {std::string(), cut, blocks}) {
        SCOPED_TRACE(before.size());
        EXPECT_EXIT(
            {
                bs.pgm_fn = "indexer";
                in.idx_fn = "t.idx";
                failing_source src{before};
                in.idx_fp = failing_after(src);
                scan_idx();
            },
            testing::ExitedWithCode(1),
            testing::Matcher<const std::string&>("Can't read input file t.idx.\n" + usage_line()));
    }
}

// A stream of one endless line: the keyword, an opening brace and then letters without end.
ssize_t endless_read(void* cookie, char* out, size_t size) {
    size_t& left = *static_cast<size_t*>(cookie);
    static const char start[] = "\\indexentry{";
    size_t n = size < left ? size : left;
    memset(out, 'x', n);
    if (left == (size_t(100) << 20) && n >= sizeof start - 1) memcpy(out, start, sizeof start - 1);
    left -= n;
    return static_cast<ssize_t>(n);
}

long max_rss_kib() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

TEST_F(ScanTest, EndlessLineIsRejectedInBoundedMemory) {
    size_t left = size_t(100) << 20;
    cookie_io_functions_t io = {endless_read, nullptr, nullptr, nullptr};
    long before = max_rss_kib();
    in.idx_fn = "t.idx";
    file_ptr input(fopencookie(&left, "r", io));
    in.idx_fp = input.get();
    ASSERT_TRUE(in.idx_fp);
    bs.idx_dot = 0;
    run.ilg.take();
    scan_idx();
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(run.ilg.take(),
              kHead + err(1, "First argument too long (max 1024).\n") + done(0, 1));
    EXPECT_LT(max_rss_kib() - before, 16 * 1024);
}

}  // namespace

// The shortcut for plain requests cut in the read block must give what the general reading
// gives: the same entries with the same numbers, the same transcript and counts, for every line
// it takes and every line it leaves, under each option and style that changes the reading, on
// each path the processor has.
class ScanPathTest : public ScanTest, public ::testing::WithParamInterface<code_path> {};

TEST_P(ScanPathTest, ShortcutReadsAsTheGeneralReading) {
    if (!path_available(GetParam())) GTEST_SKIP() << "this processor has no " << path_name(GetParam());
    const char nul[] = "\\indexentry{n\0ul}{1}\n\\indexentry{nul}{1\0}\n";
    // first arguments that end, or have a part, an escape or a brace, about the 64th byte
    std::string around_window;
    for (int n = 56; n <= 66; n++) {
        std::string w(n, 'w');
        for (const char* tail : {"}", "!v}", "@v}", "|v}", "{v}}", "\\}x}", "\\!}", " v}"})
            around_window += "\\indexentry{" + w + tail + "{4}\n";
    }
    const std::string lines =
        "\\indexentry{alpha}{1}\n\\indexentry{alpha}{1}\n\\indexentry{beta!gamma}{2}\n"
        "\\indexentry{b!c@\\emph{C}!d@D|textbf}{iv-3}\n\\indexentry{e@E|(}{12}\n"
        "\\indexentry{e|)}{015}\n\\indexentry{{x}{y}!z\\}}{B}\n\\indexentry{\\{a}{7}\n"
        "\\indexentry{q\"!r}{3}\n\\indexentry{q\\\"a}{3}\n\\indexentry{q\\!r}{3}\n"
        "\\indexentry{a b  c}{9}\n\\indexentry{ a\tb }{9}\n\\indexentry{a}{ 9 }\n"
        "\\indexentry{a !b}{9}\n\\indexentry{a! b}{9}\n\\indexentry{a b@c d|e f}{9}\n"
        "\\indexentry{{a }}{9}\n\\indexentry{a }{9}\n\\indexentry{ a}{9}\n\\indexentry{\\x y {z} \\w}{9}\n"
        "  \\indexentry{lead}{99999}\n\\indexentry{six}{100000}\n\\indexentry{r}{xvq}\n"
        "\\indexentry{a!!b}{1}\n\\indexentry{a!}{1}\n\\indexentry{a!b!c!d}{1}\n"
        "\\indexentry{a@b@c}{1}\n\\indexentry{a|b|c}{1}\n\\indexentry{a|b!c}{1}\n"
        "\\indexentry{@b}{1}\n\\indexentry{a@}{1}\n\\indexentry{a|}{1}\n"
        "\\indexentry{x}{123456789012345}\n\\indexentry{x}{1234567890123456}\n"
        // pages too long among the requests, alone and in a row, after the page they follow
        "\\indexentry{p}{1234567}\n\\indexentry{p}{12}\n\\indexentry{q}{12}\n\\indexentry{q}{0000012}\n"
        "\\indexentry{r}{12}\n\\indexentry{r}{123456}\n\\indexentry{r}{654321} \n\\indexentry{r}{12}\n"
        "\\indexentry{s}{123456x}\n\\indexentry{s@S|e}{1234567}\n\\indexentry{s}{1234567}x\n"
        "\\indexentry{x}{}\n\\indexentry{x}{1}{2}\n\\indexentry{x} {1}\n\\indexentry {x}{1}\n"
        "\\indexentry{x}{1}  \t\n\\indexentry{x}{1}\r\n\\indexentry{x\r}{1}\n"
        "\\indexentry[vol]{n}{1}\n\\indexentry[]{n}{1}\n\\indexentry{a\\}{1}\n"
        "\\indexentry{G\"ote \"sa}{5}\n\\indexentry{\\\"O+\"l}{5}\n\\indexentry{$x$~y}{A-1}\n"
        "\\indexentry{\\textit{z}}{c-5}\n\\indexentry{Cafe\xcc\x81}{5}\n\\indexentry{Caf\xc3\xa9}{6}\n"
        "\\indexentry{" + std::string(1023, 'k') + "}{1}\n"
        "\\indexentry{" + std::string(1024, 'k') + "}{1}\n" +
        std::string(nul, sizeof nul - 1) + "\\kw(x)(1)\n\\kw(a!(>b)(2)\n" +
        "\\indexentry{x{y!z}w!v}{4}\n\\indexentry{a{b{c}}d}{4}\n\\indexentry{a{b}}c}{4}\n"
        "\\indexentry{a\\\\b}{4}\n\\indexentry{a@A!b@B!c@C|e}{4}\n\\indexentry{a|e@f}{4}\n"
        "\\indexentry{a@b!c@d@e}{4}\n\\indexentry{a!b@B!@C}{4}\n\\indexentry{}{4}\n" +
        // quotes and escapes among the field characters, each quoted and escaped by the others,
        // with 63 bytes and more after them in the block
        "\\indexentry{-dash@\\textbf{rjwnj}}{9999-V-7}\n\\indexentry{hiD\\!v@\\e+(mph{x}!_+}8qff 2}{4}\n"
        "\\indexentry{a\"b}{1}\n\\indexentry{a+\"b}{1}\n\\indexentry{\"a\"b\"}{1}\n"
        "\\indexentry{a\"!b}{1}\n\\indexentry{a\\\"b@c}{1}\n\\indexentry{x+@y\"}{1}\n" +
        around_window;
    // the lines again with the block's end at each byte of a plain request, and a last line
    // without its line end
    std::string input = lines;
    const std::string plain = "\\indexentry{alpha!beta}{12}\n";
    for (size_t k = 1; k <= plain.size(); k++) {
        input += std::string((1 << 16) - input.size() % (1 << 16) - k, '\n');
        input += plain;
    }
    input += lines + "\\indexentry{last}{9}";

    // the shortcut stays out of a style whose level character is also a delimiter, and every
    // page number is rejected without a compositor; under -g the double quote has a rule of its
    // own beside the quote, whatever other part a style gives it
    const struct {
        const char* name;
        std::function<void()> set;
        bool shortcut;
    } options[] = {
        {"defaults", [] {}, true},
        {"-c", [] { bs.compress_blanks = 1; }, true},
        {"-g", [] {
             bs.german_sort = 1;
             sp.idx_quote = '+';
         }, true},
        {"-g, the escape a double quote and the quote a backslash", [] {
             bs.german_sort = 1;
             sp.idx_escape = '"';
             sp.idx_quote = '\\';
             sp.idx_rclose = '\xa7';
         }, true},
        {"-g, the actual character a double quote", [] {
             bs.german_sort = 1;
             sp.idx_quote = '+';
             sp.idx_actual = '"';
         }, true},
        {"-g, the level character a double quote", [] {
             bs.german_sort = 1;
             sp.idx_quote = '+';
             sp.idx_level = '"';
         }, true},
        {"-g, the encapsulator a double quote", [] {
             bs.german_sort = 1;
             sp.idx_quote = '+';
             sp.idx_encap = '"';
         }, true},
        {"-g, the escape a double quote", [] {
             bs.german_sort = 1;
             sp.idx_quote = '+';
             sp.idx_escape = '"';
         }, true},
        {"-g -c, the closing delimiter a double quote", [] {
             bs.german_sort = 1;
             bs.compress_blanks = 1;
             sp.idx_quote = '+';
             sp.idx_aclose = '"';
         }, false},
        {"--strip-markup", [] { bs.strip_keys = 1; }, true},
        {"--split", [] { bs.split_indexes = 1; }, true},
        {"filing rules, with -g and --strip-markup", [] {
             bs.german_sort = 1;
             bs.strip_keys = 1;
             sp.idx_quote = '+';
             sp.sort_rules = {{"a", "A\"o", false, 1}, {"^b", "", true, 2}, {"k{9,}", "K", false, 3}};
             compile_rules(false);
         }, true},
        {"--locale", [] { bs.locale_sort = 1; }, true},
        {"a style of other characters", [] {
             sp.idx_keyword = "\\kw";
             sp.idx_aopen = '(';
             sp.idx_aclose = ')';
             sp.idx_level = '>';
             sp.idx_escape = '!';
             sp.page_comp = "--";
         }, true},
        {"a digit as compositor", [] { sp.page_comp = "1"; }, true},
        {"no compositor", [] { sp.page_comp = ""; }, false},
        {"the level character a brace", [] { sp.idx_level = '{'; }, false},
    };
    struct reading {
        std::string text, list;
        long long totals[3];
        size_t taken;
    };
    for (const auto& o : options) {
        // the general reading, the path's, and the portable one, which takes as many lines
        reading r[3];
        const code_path way[3] = {PATH_GENERAL, GetParam(), PATH_PORTABLE};
        for (int k = 0; k < 3; k++) {
            reset_all();
            run.open();
            o.set();
            bs.idx_dot = 1;
            bs.path = way[k];
            r[k].text = scan(input);
            r[k].list = entry_list_text();
            r[k].totals[0] = in.idx_tc;
            r[k].totals[1] = in.idx_ec;
            r[k].totals[2] = in.idx_lc;
            r[k].taken = in.fast_count;
        }
        EXPECT_EQ(r[1].text, r[0].text) << o.name;
        EXPECT_EQ(r[1].list, r[0].list) << o.name;
        for (int k = 0; k < 3; k++) EXPECT_EQ(r[1].totals[k], r[0].totals[k]) << o.name;
        EXPECT_EQ(r[0].taken, 0u) << o.name;
        EXPECT_EQ(r[1].taken, r[2].taken) << o.name;
        EXPECT_EQ(r[1].taken > 0, o.shortcut) << o.name;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, ScanPathTest,
                         ::testing::Values(PATH_PORTABLE, PATH_SSE2, PATH_AVX2, PATH_AVX512),
                         [](const ::testing::TestParamInfo<code_path>& p) {
                             return std::string(path_name(p.param));
                         });

// A text in the input block is hashed and compared by reading past its end; the results must
// be those of the reading that stays within it, whatever the bytes after it, at every length
// about each word and step.
TEST_F(ScanTest, TextsReadPastTheirEndHashAndCompareAsReadWithin) {
    choose_hash_key();
    std::string bytes;
    for (int i = 0; i < 80; i++) bytes += static_cast<char>('!' + (i * 37) % 90);
    for (size_t n = 0; n <= 64; n++) {
        const std::string within = bytes.substr(3, n);
        for (char after : {'\0', 'x', '\xff'}) {
            std::string block = within + std::string(16, after);
            uint64_t h = n * 0x9e3779b97f4a7c15u;
            EXPECT_EQ(hash_run<true>(block.data(), n, h), hash_run(within.data(), n, h)) << n;
            // runs of any length, a byte changed within or after them
            for (size_t k = 0; k < n + 16; k++) {
                std::string other = block;
                other[k] ^= 1;
                EXPECT_EQ(same_read_past(block.data(), other.data(), n), k >= n) << n << " " << k;
            }
            if (n > 16) continue;
            std::string other = block;
            EXPECT_EQ(bytes_differ_read_past(block.data(), other.data(), n), 0u) << n;
            for (size_t k = 0; k < 16; k++) {
                other = block;
                other[k] ^= 1;
                EXPECT_EQ(bytes_differ_read_past(block.data(), other.data(), n) != 0, k < n) << n;
            }
        }
    }
}

// A level is found again by its texts alone, however they run on: display texts that begin
// the same way, the one longer than the other, short or past sixteen bytes, are levels apart.
TEST_F(ScanTest, DisplayTextsThatBeginAlikeAreLevelsApart) {
    const std::string long_text(40, 'q');
    const std::vector<std::string> actuals = {"", "a", "ab", "abc", long_text, long_text + "r",
                                              long_text.substr(0, 17), long_text.substr(0, 16)};
    std::string bytes;
    for (int round = 0; round < 2; round++)
        for (const std::string& a : actuals)
            bytes += "\\indexentry{key" + (a.empty() ? "" : "@" + a) + "}{1}\n";
    scan(bytes);
    std::vector<index_entry*> v = entries();
    ASSERT_EQ(v.size(), 2 * actuals.size());
    for (size_t i = 0; i < actuals.size(); i++) {
        EXPECT_STREQ(v[i]->actual(0), actuals[i].c_str());
        EXPECT_EQ(v[i]->top, v[i + actuals.size()]->top) << actuals[i];
        for (size_t j = 0; j < i; j++) EXPECT_NE(v[i]->top, v[j]->top) << actuals[i];
    }
}

// Many distinct keys: the table of levels drops the copies of the records from its slots as it
// grows, and every level is still found again as the one it was.
TEST_F(ScanTest, LevelsAreFoundAgainOnceTheTableGrowsCompact) {
    std::string bytes;
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < 100000; i++)
            bytes += "\\indexentry{k" + std::to_string(i * 7919 % 100000) + "}{1}\n";
    scan(bytes);
    EXPECT_EQ(in.level_table.stride, 1u);
    std::vector<index_entry*> v = entries();
    ASSERT_EQ(v.size(), 200000u);
    EXPECT_EQ(in.level_texts.size(), 100001u);
    for (size_t i = 0; i < 100000; i++) ASSERT_EQ(v[i]->top, v[i + 100000]->top) << i;
}
