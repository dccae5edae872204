// Tests of file naming and lookup: the base-name rule, the ".idx" variant, the outputs named
// after the first input, the refusal to write over an input, and the style file search.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver_internal.h"
#include "style/style.h"
#include "tests/harness.h"

namespace {

testing::Matcher<const std::string&> fatal_text(const std::string& msg) {
    return testing::Matcher<const std::string&>(msg + usage_line());
}

bool exists(const std::string& fn) { return access(fn.c_str(), F_OK) == 0; }

// Each test runs in a fresh directory of its own, so that relative names mean what they say.
class Files : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.enter());
        reset_all();
        bs.pgm_fn = "indexer";
        unsetenv("INDEXSTYLE");
    }
    void TearDown() override {
        close_run_files();
        unsetenv("INDEXSTYLE");
        EXPECT_TRUE(scratch.leave());
    }
    // Creates a file and the directories it needs.
    void make(const std::string& fn, const std::string& text = "") {
        for (size_t slash = fn.find('/'); slash != std::string::npos; slash = fn.find('/', slash + 1))
            mkdir(fn.substr(0, slash).c_str(), 0755);
        write_whole_file(fn, text);
    }
    scratch_dir scratch;
};

struct lookup_case {
    const char* name;
    std::vector<const char*> files;
    const char* idx_fn;
    const char* base_fn;
};

TEST_F(Files, FindIdxAppliesTheBaseNameRuleAndTheIdxVariant) {
    const lookup_case cases[] = {
        {"doc", {"doc.idx"}, "doc.idx", "doc"},
        {"doc", {"doc", "doc.idx"}, "doc", "doc"},
        {"doc.idx", {"doc.idx"}, "doc.idx", "doc"},
        {"x.y.z", {"x.y.z"}, "x.y.z", "x.y"},
        {"./doc", {"doc.idx"}, "./doc.idx", "./doc"},
        {"sub/../doc", {"sub/x", "doc.idx"}, "sub/../doc.idx", "sub/../doc"},
        {"a.b/c", {"a.b/c"}, "a.b/c", "a"},
        {".c", {".c"}, ".c", ".c"},
    };
    for (const lookup_case& c : cases) {
        for (const char* f : c.files) make(f);
        for (int open : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (open ? " opened" : " tested"));
            in.idx_fn.clear();
            ds.base_fn.clear();
            find_idx(c.name, open);
            EXPECT_EQ(in.idx_fn, c.idx_fn);
            EXPECT_EQ(ds.base_fn, c.base_fn);
            if (open) {
                ASSERT_NE(in.idx_fp, nullptr);
                close_run_files();
            }
        }
        for (const char* f : c.files) unlink(f);
    }
}

TEST_F(Files, FindIdxAcceptsABaseNameOf255Characters) {
    std::string base = std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(53, 'c');
    ASSERT_EQ(base.size(), 255u);
    make(base + ".idx");
    find_idx(base.c_str(), 0);
    EXPECT_EQ(ds.base_fn, base);
    EXPECT_EQ(in.idx_fn, base + ".idx");
}

TEST_F(Files, FindIdxStopsTheRunWhenNoFileIsFound) {
    const std::string x256(256, 'x');
    struct {
        std::string name;
        std::string msg;
    } cases[] = {
        {"doc.txt", "Input index file doc.txt not found.\n"},
        {"a.b/c", "Input index file a.b/c not found.\n"},
        {"doc", "Couldn't find input index file doc nor doc.idx.\n"},
        {"./doc", "Couldn't find input index file ./doc nor ./doc.idx.\n"},
        {x256 + ".idx", "Index file name " + x256 + " too long (max 256).\n"},
        {x256 + "yyyy", "Index file name " + x256 + " too long (max 256).\n"},
    };
    make("doc.txt.idx");  // a name with an extension gets no variant
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int open : {0, 1}) EXPECT_EXIT(find_idx(c.name.c_str(), open), testing::ExitedWithCode(1), fatal_text(c.msg));
    }
}

// A directory passes the test for reading and opens, but cannot be read: the run stops at the
// first name that finds one, with or without the search path, and no other name is tried.
TEST_F(Files, ADirectoryFoundAsAnInputOrStyleFileCannotBeRead) {
    mkdir("part", 0755);
    make("part.idx");
    mkdir("ch.idx", 0755);
    mkdir("house.ist", 0755);
    mkdir("a", 0755);
    mkdir("a/my.kst", 0755);
    make("b/my.kst");
    for (int open : {0, 1}) {
        EXPECT_EXIT(find_idx("part", open), testing::ExitedWithCode(1),
                    fatal_text("Can't read input file part.\n"));
        EXPECT_EXIT(find_idx("ch", open), testing::ExitedWithCode(1),
                    fatal_text("Can't read input file ch.idx.\n"));
    }
    EXPECT_EXIT(find_sty("house.ist"), testing::ExitedWithCode(1),
                fatal_text("Can't read style file house.ist.\n"));
    setenv("INDEXSTYLE", "a:b", 1);
    EXPECT_EXIT(find_sty("my.kst"), testing::ExitedWithCode(1),
                fatal_text("Can't read style file a/my.kst.\n"));
}

TEST_F(Files, OutputsAreNamedAfterTheFirstInputAndItsDirectory) {
    make("dir/doc.idx");
    make("second.idx");
    find_idx("dir/doc", 0);
    find_idx("second.idx", 0);  // base_fn now follows the later file
    open_outputs("dir/doc", 0, 0, 0);
    EXPECT_EQ(in.idx_fn, "dir/doc.idx");
    EXPECT_NE(in.idx_fp, nullptr);
    EXPECT_EQ(bs.ind_fn, "dir/doc.ind");
    EXPECT_EQ(bs.ilg_fn, "dir/doc.ilg");
    EXPECT_TRUE(exists("dir/doc.ind"));
    EXPECT_TRUE(exists("dir/doc.ilg"));
}

TEST_F(Files, GivenOutputNamesAreUsedAsTheyStand) {
    make("x.idx");
    bs.ind_fn = "out";
    bs.ilg_fn = "t.ilg";
    open_outputs("x.idx", 1, 1, 0);
    EXPECT_TRUE(exists("out"));
    EXPECT_TRUE(exists("t.ilg"));
    EXPECT_FALSE(exists("x.ind"));
    EXPECT_FALSE(exists("x.ilg"));
}

TEST_F(Files, AMissingLogLeavesEmptyOutputs) {
    make("doc.idx", "\\indexentry{a}{1}\n");
    EXPECT_EXIT(open_outputs("doc.idx", 0, 0, 1), testing::ExitedWithCode(1),
                fatal_text("Source log file doc.log not found.\n"));
    EXPECT_TRUE(exists("doc.ind"));
    EXPECT_EQ(read_whole_file("doc.ind"), "");
    EXPECT_EQ(read_whole_file("doc.ilg"), "");
}

TEST_F(Files, AnOutputThatCannotBeCreatedStopsTheRun) {
    make("doc.idx");
    bs.ind_fn = "nodir/x.ind";
    EXPECT_EXIT(open_outputs("doc.idx", 1, 0, 0), testing::ExitedWithCode(1),
                fatal_text("Can't create output index file nodir/x.ind.\n"));
    bs.ilg_fn = "nodir/x.ilg";
    EXPECT_EXIT(open_outputs("doc.idx", 0, 1, 0), testing::ExitedWithCode(1),
                fatal_text("Can't create transcript file nodir/x.ilg.\n"));
}

// Whatever the name, an output that is one of the run's inputs stops the run before any file
// is created, so every input keeps its bytes.
TEST_F(Files, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsCreated) {
    struct {
        const char* what;
        std::vector<const char*> inputs;  // looked up on the command line; the first is opened
        const char* sty;                  // the style file, or null
        const char* ind;                  // -o, or null
        const char* ilg;                  // -t, or null
        int log_wanted;
        const char* msg;
    } cases[] = {
        {"-o names the input", {"doc.idx"}, nullptr, "doc.idx", nullptr, 0,
         "Can't create output index file doc.idx.\n"},
        {"the input is named like the output", {"doc.ind"}, nullptr, nullptr, nullptr, 0,
         "Can't create output index file doc.ind.\n"},
        {"the input is named like the transcript", {"doc.ilg"}, nullptr, nullptr, nullptr, 0,
         "Can't create transcript file doc.ilg.\n"},
        {"-t names a later input", {"doc.idx", "b.idx"}, nullptr, nullptr, "b.idx", 0,
         "Can't create transcript file b.idx.\n"},
        {"-o names the input under another path", {"doc"}, nullptr, "./sub/../doc.idx", nullptr, 0,
         "Can't create output index file ./sub/../doc.idx.\n"},
        {"-o names a link to the input", {"doc.idx"}, nullptr, "link.idx", nullptr, 0,
         "Can't create output index file link.idx.\n"},
        {"-t names the style file", {"doc.idx"}, "my.kst", nullptr, "my.kst", 0,
         "Can't create transcript file my.kst.\n"},
        {"-o names the log", {"doc.idx"}, nullptr, "doc.log", nullptr, 1,
         "Can't create output index file doc.log.\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : {"doc.idx", "doc.ind", "doc.ilg", "b.idx", "my.kst", "doc.log"})
            make(f, std::string("keep ") + f);
        make("sub/x");
        ASSERT_EQ(link("doc.idx", "link.idx"), 0);
        EXPECT_EXIT(
            {
                for (const char* in : c.inputs) find_idx(in, 0);
                if (c.sty) find_sty(c.sty);
                if (c.ind) bs.ind_fn = c.ind;
                if (c.ilg) bs.ilg_fn = c.ilg;
                open_outputs(c.inputs[0], c.ind != nullptr, c.ilg != nullptr, c.log_wanted);
            },
            testing::ExitedWithCode(1), fatal_text(c.msg));
        for (const char* f : {"doc.idx", "doc.ind", "doc.ilg", "b.idx", "my.kst", "doc.log"})
            EXPECT_EQ(read_whole_file(f), std::string("keep ") + f) << f;
        unlink("link.idx");
    }
    // With none of these, the same files are written over freely: doc.ind is no input.
    find_idx("doc.idx", 0);
    open_outputs("doc.idx", 0, 0, 0);
    ASSERT_TRUE(commit_index(bs.ind_fp));
    EXPECT_EQ(read_whole_file("doc.ind"), "");
}

// Two names of files not made yet are one file when they name it in one folder, whatever names
// the folder goes by: a link to it, or a bind mount of it.
TEST_F(Files, OutputsNamedAlikeThroughAnotherNameOfTheirFolderAreRefused) {
    make("doc.idx");
    mkdir("m1", 0755);
    mkdir("m2", 0755);
    symlink("m1", "l1");
    int status = with_own_mounts([] {
        if (mount("m1", "m2", nullptr, MS_BIND, nullptr) != 0) return 77;
        fatal_hook = throw_fatal_exit;
        int refused = 0;
        for (const char* ilg : {"l1/n.ind", "m2/n.ind", "m2/../m1/n.ind"}) {
            bs.ind_fn = "m1/n.ind";
            bs.ilg_fn = ilg;
            try {
                refuse_shared_outputs();
            } catch (const fatal_exit&) {
                refused++;
            }
        }
        // another name in the same folder is another file
        bs.ilg_fn = "m2/n.ilg";
        refuse_shared_outputs();
        return refused == 3 && access("m1/n.ind", F_OK) != 0 ? 0 : 1;
    });
    if (status == 77) GTEST_SKIP() << "no mounts of its own for this process";
    EXPECT_EQ(status, 0);
}

TEST_F(Files, NamedIndexesGoBesideTheIndexOfTheRun) {
    const struct {
        const char* ind;
        const char* base;
    } cases[] = {
        {"doc.ind", "doc"}, {"out/doc.v2.ind", "out/doc.v2"}, {"out.d/index", "out.d/index"},
        {"out/.ind", "out/.ind"}, {"index", "index"},
    };
    for (const auto& c : cases) {
        ds.split_base = without_extension(c.ind);
        EXPECT_EQ(index_file_name("names"), std::string(c.base) + "-names.ind") << c.ind;
    }
    bs.json_output = 1;
    EXPECT_EQ(index_file_name("names"), "index-names.json");
}

// A named index is refused like an output that is an input, and also when it would be the
// run's own index or transcript.
TEST_F(Files, ANamedIndexThatIsAnotherFileOfTheRunIsRefused) {
    make("doc.idx");
    make("doc-names.ind", "an input");
    find_idx("doc.idx", 0);
    find_idx("doc-names.ind", 0);
    bs.ind_fn = "doc.ind";
    bs.ilg_fn = "doc-subjects.ind";
    EXPECT_EXIT(refuse_index_file("doc-names.ind"), testing::ExitedWithCode(1),
                fatal_text("Can't create output index file doc-names.ind.\n"));
    EXPECT_EXIT(refuse_index_file("doc-subjects.ind"), testing::ExitedWithCode(1),
                fatal_text("Can't create output index file doc-subjects.ind.\n"));
    ASSERT_EQ(symlink("doc.ind", "doc-link.ind"), 0);
    EXPECT_EXIT(refuse_index_file("doc-link.ind"), testing::ExitedWithCode(1),
                fatal_text("Can't create output index file doc-link.ind.\n"));
    refuse_index_file("doc-other.ind");
    EXPECT_FALSE(exists("doc-other.ind"));
}

TEST_F(Files, FindStyWithoutSearchPathOpensTheNameAsGiven) {
    make("sub/my.kst");
    find_sty("sub/my.kst");
    EXPECT_EQ(bs.sty_fn, "sub/my.kst");
    EXPECT_NE(bs.sty_fp, nullptr);
    // A long name is refused as a whole, never cut down to a shorter one that exists: here
    // its first 1023 characters name a file.
    const std::string part(200, 'k');
    std::string cut = part + "/" + part + "/" + part + "/" + part + "/" + std::string(219, 'f');
    ASSERT_EQ(cut.size(), 1023u);
    make(cut);
    ASSERT_TRUE(exists(cut));
    std::string longname = cut + std::string(77, 'g');
    EXPECT_EXIT(find_sty(longname.c_str()), testing::ExitedWithCode(1),
                fatal_text("Index style file " + longname + " not found.\n"));
    EXPECT_EXIT(find_sty("none.kst"), testing::ExitedWithCode(1),
                fatal_text("Index style file none.kst not found.\n"));
}

TEST_F(Files, FindStySearchesTheElementsOfIndexstyle) {
    // The run's directory as a relative name, so that an empty element ("/" and the name)
    // finds a file here.
    const std::string here = scratch.dir.substr(1) + "/my.kst";
    make("b/my.kst");
    make("c/my.kst");
    make("[s]my.kst");
    make("my.kst");
    struct {
        const char* path;
        std::string name;
        std::string found;  // the path opened, or empty: not found
    } cases[] = {
        {"a:b", "my.kst", "b/my.kst"},
        {"c:b", "my.kst", "c/my.kst"},
        {"a:b/", "my.kst", "b//my.kst"},
        {"[s]", "my.kst", "[s]my.kst"},
        {"", "my.kst", ""},
        {"a:nowhere", "my.kst", ""},
        {".", "my.kst", "./my.kst"},
        {"a::b", here, "/" + here},
        {":", here, "/" + here},
        {"a:", here, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string("INDEXSTYLE=") + c.path);
        setenv("INDEXSTYLE", c.path, 1);
        if (!c.found.empty()) {
            find_sty(c.name.c_str());
            EXPECT_EQ(bs.sty_fn, c.found);
            EXPECT_NE(bs.sty_fp, nullptr);
        } else {
            EXPECT_EXIT(find_sty(c.name.c_str()), testing::ExitedWithCode(1),
                        fatal_text("Index style file " + c.name + " not found.\n"));
        }
    }
}

TEST_F(Files, FindStyRefusesAnElementTooLongForThePath) {
    make("b/my.kst");
    // With the 6 characters of my.kst an element may have 1016; the report shows the first
    // 1017 characters of a longer one.
    const std::string e1016(1016, 'e'), e1017(1017, 'e'), e1030(1030, 'e');
    setenv("INDEXSTYLE", (e1016 + ":b").c_str(), 1);
    find_sty("my.kst");
    EXPECT_EQ(bs.sty_fn, "b/my.kst");
    setenv("INDEXSTYLE", ("b:" + e1030).c_str(), 1);  // found before the long element is met
    find_sty("my.kst");
    EXPECT_EQ(bs.sty_fn, "b/my.kst");
    for (const std::string& e : {e1017, e1030 + ":b"}) {
        setenv("INDEXSTYLE", e.c_str(), 1);
        EXPECT_EXIT(find_sty("my.kst"), testing::ExitedWithCode(1),
                    fatal_text("Path " + e1017 + " too long (max 1024).\n"));
    }
}

}  // namespace
