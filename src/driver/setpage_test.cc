// Tests of the starting page: the last page number of the log and the set-page command.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "driver_internal.h"
#include "output/output_internal.h"
#include "style/style.h"
#include "tests/harness.h"

namespace {

class SetPage : public testing::Test {
protected:
    void SetUp() override { fresh(); }
    // Start values and empty captures, for each case of a table.
    void fresh() {
        reset_all();
        bs.log_fn = "doc.log";
        run.open();
    }
    void TearDown() override {
        run.close();
        if (bs.log_fp) fclose(bs.log_fp);
        bs.log_fp = nullptr;
    }
    // Reads a log of the given bytes as open_outputs would, with -p and the given word.
    void read_log(const std::string& text, int word) {
        bs.log_fp = file_of(text);
        ASSERT_NE(bs.log_fp, nullptr);
        bs.pageno = word == 0 ? "any" : word == 1 ? "odd" : "even";
        bs.even_odd = word;
        bs.init_page = 1;
        read_log_page();
        fclose(bs.log_fp);
        bs.log_fp = nullptr;
    }
    test_run run;
};

const char* const note = "Couldn't find any page number in doc.log...ignored\n";

TEST_F(SetPage, TheNextPageFollowsTheLastPageOfTheLog) {
    const std::string pad(4095, 'z');
    struct {
        std::string log;
        int word;         // 0 any, 1 odd, 2 even
        const char* page;  // written, or null: no command and the note
    } cases[] = {
        {"[12]", 0, "13"},
        {"[12]", 1, "13"},
        {"[12]", 2, "14"},
        {"[13]", 1, "15"},
        {"[13]", 2, "14"},
        {"[9]", 0, "10"},
        {"[99]", 2, "100"},
        {"[007]", 0, "8"},
        {"Overfull [14] [15]\n(./doc.aux) )\n", 0, "16"},
        {"[12] [x] [ 3] [", 0, "13"},
        {"[7a", 0, "8"},
        {"[3 at the very start", 0, "4"},
        {"[000000000000000000000000012]", 0, "13"},
        {"[2147483645]", 0, "2147483646"},
        {"[2147483645]", 1, "2147483647"},
        {"[2147483645]", 2, "2147483646"},
        // the '[' ends one block read backwards and its digit begins the next
        {"x[7" + pad, 0, "8"},
        {"[1" + std::string("23") + std::string(4094, 'z'), 0, "124"},
        {"", 0, nullptr},
        {"[", 0, nullptr},
        {"no page [x] [ 1] here\n", 2, nullptr},
        // a page too large for the pages after it counts as none; an earlier one is not taken
        {"[2147483646]", 0, nullptr},
        {"[5] [99999999999999999999]", 1, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.log.substr(0, 40) + " word " + std::to_string(c.word));
        fresh();
        read_log(c.log, c.word);
        EXPECT_EQ(bs.init_page, c.page ? 1 : 0);
        if (bs.init_page) {
            put_setpage();
            ind_flush();
        }
        EXPECT_EQ(run.ilg.text(), c.page ? "" : note);
        EXPECT_EQ(run.ind.text(),
                  c.page ? std::string("\n  \\setcounter{page}{") + c.page + "}\n" : "");
        EXPECT_EQ(ws.ind_lc, c.page ? 2 : 0);
        if (c.page) {
            EXPECT_EQ(bs.pageno, c.page);
        }
    }
}

TEST_F(SetPage, TheNoteGoesToTheTranscriptOnly) {
    bs.verbose = 1;
    testing::internal::CaptureStderr();
    read_log("nothing", 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(run.ilg.text(), note);
}

TEST_F(SetPage, APageGivenOutrightIsWrittenAsItStands) {
    for (const char* p : {"23", "iv", "x1"}) {
        fresh();
        bs.pageno = p;
        bs.init_page = 1;
        put_setpage();
        ind_flush();
        EXPECT_EQ(run.ind.text(), std::string("\n  \\setcounter{page}{") + p + "}\n");
        EXPECT_EQ(bs.pageno, p);
    }
}

// The line feeds of both halves count as output lines, wherever they stand.
TEST_F(SetPage, TheStyleChangesTheCommandAndTheLineCount) {
    sp.setpage_open = "\n<<";
    sp.setpage_close = ">>\n\n\n";
    recount_lines();
    ws.ind_lc = 5;
    bs.pageno = "7";
    put_setpage();
    ind_flush();
    EXPECT_EQ(run.ind.text(), "\n<<7>>\n\n\n");
    EXPECT_EQ(ws.ind_lc, 9);
}

// A page near the end of a huge log is found without reading the log's bulk: a sparse file
// of 64 GiB would take far longer than the bound to read from its start.
TEST_F(SetPage, TheLogIsReadFromItsEnd) {
    char name[] = "/tmp/setpage_logXXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    unlink(name);
    const off_t size = off_t{64} << 30;
    if (ftruncate(fd, size) != 0) {
        close(fd);
        GTEST_SKIP() << "no sparse file here";
    }
    const char tail[] = "[41] end\n";
    ASSERT_EQ(pwrite(fd, tail, sizeof tail - 1, size), static_cast<ssize_t>(sizeof tail - 1));
    bs.log_fp = fdopen(fd, "r");
    ASSERT_NE(bs.log_fp, nullptr);
    bs.even_odd = 0;
    bs.init_page = 1;
    auto start = std::chrono::steady_clock::now();
    read_log_page();
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(bs.init_page, 1);
    EXPECT_EQ(bs.pageno, "42");
}

}  // namespace
