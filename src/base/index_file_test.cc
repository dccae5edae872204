// Tests of the output index replaced whole: what each kind of file looks like while the index
// is written and after the run, and that every way a run can fail leaves the last index as it
// was, with no file of the run's own left behind.
#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace {

const std::string kOld = "\\begin{theindex}\n\n  \\item the last good index, 1\n";

struct stat stat_of(const std::string& fn) {
    struct stat st = {};
    EXPECT_EQ(lstat(fn.c_str(), &st), 0) << fn;
    return st;
}

// The names of a folder, sorted, without "." and "..".
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The names a run may have left of its own: the tests' files have none beginning with '.'.
std::vector<std::string> hidden_in(const std::string& dir) {
    std::vector<std::string> hidden;
    for (const std::string& n : names_in(dir))
        if (n[0] == '.') hidden.push_back(n);
    return hidden;
}

// An index of many lines, so that a small limit cuts it.
std::string raw_index(int entries) {
    std::string idx;
    for (int i = 0; i < entries; i++)
        idx += "\\indexentry{key number " + std::to_string(i) + "}{" + std::to_string(i % 90 + 1) + "}\n";
    return idx;
}

// A run in this process whose fatal condition comes back as its exit status.
int run_caught(const std::vector<std::string>& args) {
    fatal_hook = throw_fatal_exit;
    int status;
    try {
        status = run_command_line(args);
    } catch (const fatal_exit& e) {
        close_run_files();
        status = e.status;
    }
    fatal_hook = nullptr;
    return status;
}

void limit_file_size(rlim_t bytes) {
    struct rlimit lim;
    lim.rlim_cur = lim.rlim_max = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
}

class IndexFile : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.enter());
        reset_all();
        bs.pgm_fn = "indexer";
        write_whole_file("doc.idx", raw_index(3));
    }
    void TearDown() override {
        fatal_hook = nullptr;
        EXPECT_TRUE(scratch.leave());
    }
    scratch_dir scratch;
};

// What each kind of output looks like while the index is written, and after it is committed.
TEST_F(IndexFile, EachKindOfOutputIsWrittenBesideOrInPlace) {
    struct {
        const char* what;
        std::function<void()> setup;
        std::string name;          // the name the index is opened under
        std::string file;          // the file that holds the index
        std::string while_open;    // what file holds while the index is written
        bool same_inode;           // the file is written in place
    } cases[] = {
        {"an existing index", [] { write_whole_file("doc.ind", kOld); }, "doc.ind", "doc.ind", kOld, false},
        {"no index yet", [] {}, "doc.ind", "doc.ind", "", false},
        {"a link to an index in another folder",
         [] {
             mkdir("real", 0755);
             write_whole_file("real/t.ind", kOld);
             symlink("real/t.ind", "doc.ind");
         },
         "doc.ind", "real/t.ind", kOld, false},
        {"a link to no file yet",
         [] {
             mkdir("real", 0755);
             symlink("real/t.ind", "doc.ind");
         },
         "doc.ind", "real/t.ind", "", false},
        // a name too long to begin the new file's: that file gets a short name of its own
        {"a name of 254 bytes",
         [] { write_whole_file(std::string(250, 'n') + ".ind", kOld); },
         std::string(250, 'n') + ".ind", std::string(250, 'n') + ".ind", kOld, false},
        // every name must see the new index: the file itself is written, and emptied only as
        // the first byte reaches it
        {"a file of two names",
         [] {
             write_whole_file("doc.ind", kOld);
             link("doc.ind", "other.ind");
         },
         "doc.ind", "other.ind", kOld, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup();
        bool existed = access(c.file.c_str(), F_OK) == 0;
        if (existed) chmod(c.file.c_str(), 0641);
        ino_t before = existed ? stat_of(c.file).st_ino : 0;
        FILE* fp = open_index(c.name);
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(read_whole_file(c.file), c.while_open);
        fputs("the new index\n", fp);
        ASSERT_EQ(commit_index(fp), 1);
        if (fp) fclose(fp);  // written in place: the caller's to close
        EXPECT_EQ(fp != nullptr, c.same_inode);
        EXPECT_EQ(read_whole_file(c.file), "the new index\n");
        EXPECT_EQ(read_whole_file(c.name), "the new index\n");
        struct stat st = stat_of(c.file);
        if (existed) {
            EXPECT_EQ(st.st_mode & 07777, 0641u);
            EXPECT_EQ(st.st_ino == before, c.same_inode);
        }
        if (c.name != c.file && !c.same_inode) {
            EXPECT_TRUE(S_ISLNK(stat_of(c.name).st_mode));
        }
        EXPECT_THAT(hidden_in("."), testing::IsEmpty());
        EXPECT_THAT(hidden_in("real"), testing::IsEmpty());
        system("rm -rf doc.ind other.ind real n*.ind");
    }
    // a device is written directly, and left to the caller
    FILE* fp = open_index("/dev/null");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(commit_index(fp), 1);
    EXPECT_NE(fp, nullptr);
    fclose(fp);
    // a name that cannot be created gives no stream
    EXPECT_EQ(open_index("nodir/doc.ind"), nullptr);
}

// Every way a run fails after the index is open leaves the last index byte for byte, with its
// mode, and nothing of the run's own beside it.
TEST_F(IndexFile, AFailedRunLeavesTheLastIndex) {
    write_whole_file("big.idx", raw_index(3000));
    struct {
        const char* what;
        std::vector<std::string> args;
        rlim_t size_limit;  // of every file the run writes; 0 for none
        std::string msg;
    } cases[] = {
        {"-g with the double quote", {"indexer", "-q", "-g", "doc.idx"}, 0,
         "Option -g invalid, quote character must be different from '\"'.\n"},
        {"no log for -p any", {"indexer", "-q", "-p", "any", "doc.idx"}, 0,
         "Source log file doc.log not found.\n"},
        {"a file size limit cuts the index", {"indexer", "-q", "-o", "doc.ind", "big.idx"}, 20000,
         "Can't write output index file doc.ind.\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_whole_file("doc.ind", kOld);
        chmod("doc.ind", 0604);
        EXPECT_EXIT(
            {
                if (c.size_limit) limit_file_size(c.size_limit);
                exit(run_command_line(c.args));
            },
            testing::ExitedWithCode(1), testing::StrEq(c.msg + usage_line()));
        EXPECT_EQ(read_whole_file("doc.ind"), kOld);
        EXPECT_EQ(stat_of("doc.ind").st_mode & 07777, 0604u);
        EXPECT_THAT(hidden_in("."), testing::IsEmpty());
    }
}

// A file of several names is written in place, and keeps its bytes until the index's first
// byte reaches it: a run that fails before leaves every name showing the last index, and a run
// that writes nothing leaves it empty, as it leaves a new file.
TEST_F(IndexFile, AFileOfSeveralNamesIsEmptiedOnlyByTheIndex) {
    write_whole_file("empty.idx", "");
    struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string kept;  // "" for an empty file, kOld for the last index, else a part of the new
    } cases[] = {
        {"a transcript that cannot be created", {"indexer", "-q", "-o", "hl.ind", "-t", "nodir/x.ilg", "doc.idx"}, 1, kOld},
        {"no log for -p any", {"indexer", "-q", "-o", "hl.ind", "-p", "any", "doc.idx"}, 1, kOld},
        {"an input of no request", {"indexer", "-q", "-o", "hl.ind", "empty.idx"}, 0, ""},
        {"a complete run", {"indexer", "-q", "-o", "hl.ind", "doc.idx"}, 0, "key number 2"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_whole_file("hl.ind", kOld);
        link("hl.ind", "hl2.ind");
        EXPECT_EXIT(exit(run_command_line(c.args)), testing::ExitedWithCode(c.status), "");
        for (const char* fn : {"hl.ind", "hl2.ind"}) {
            if (c.kept.empty() || c.kept == kOld)
                EXPECT_EQ(read_whole_file(fn), c.kept) << fn;
            else
                EXPECT_THAT(read_whole_file(fn), testing::HasSubstr(c.kept)) << fn;
        }
        unlink("hl2.ind");
    }
}

// An output named after one of the run's own standard streams is written to that stream as it
// is: a log the shell appends the run's output to keeps what it held, and gets the output after
// it, never resolved to the log's own name and replaced, nor emptied.
TEST_F(IndexFile, AStandardStreamNamedAsAFileIsWrittenAsItIs) {
    const std::string index_line = "\\item key number 2";
    const std::string transcript_line = "Transcript written in";
    struct {
        std::vector<std::string> args;
        int fd;  // the stream the log is
        int status;
        std::string shown;  // what the run adds to the log
    } cases[] = {
        {{"indexer", "-q", "-o", "/dev/stdout", "-t", "s.ilg", "doc.idx"}, 1, 0, index_line},
        {{"indexer", "-q", "-o", "/dev/fd/1", "-t", "s.ilg", "doc.idx"}, 1, 0, index_line},
        {{"indexer", "-q", "-o", "/proc/self/fd/1", "-t", "s.ilg", "doc.idx"}, 1, 0, index_line},
        {{"indexer", "-q", "-o", "/dev/stderr", "-t", "s.ilg", "doc.idx"}, 2, 0, index_line},
        {{"indexer", "-q", "-o", "s.ind", "-t", "/dev/stdout", "doc.idx"}, 1, 0, transcript_line},
        {{"indexer", "-q", "-o", "s.ind", "-t", "/proc/self/fd/2", "doc.idx"}, 2, 0, transcript_line},
        // two outputs to one file are refused, whatever names it
        {{"indexer", "-q", "-o", "/dev/stdout", "-t", "/dev/fd/1", "doc.idx"}, 1, 1, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.args[3] + " " + c.args[5]);
        write_whole_file("log.txt", "HEADER\n");
        ino_t before = stat_of("log.txt").st_ino;
        pid_t pid = fork();
        if (pid == 0) {
            int fd = open("log.txt", O_WRONLY | O_APPEND);
            if (fd < 0 || dup2(fd, c.fd) < 0) _exit(99);
            int status = run_command_line(c.args);
            fflush(nullptr);
            if (write(c.fd, "FOOTER\n", 7) != 7) _exit(98);
            _exit(status);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        std::string log = read_whole_file("log.txt");
        EXPECT_EQ(log.substr(0, 7), "HEADER\n");
        if (c.status == 0) {
            EXPECT_THAT(log, testing::HasSubstr(c.shown));
            EXPECT_THAT(log, testing::EndsWith("FOOTER\n"));
        } else {
            EXPECT_EQ(log, "HEADER\n");
        }
        EXPECT_EQ(stat_of("log.txt").st_ino, before);
        EXPECT_THAT(hidden_in("."), testing::IsEmpty());
    }
}

// Under --strict a run makes no index before it knows it is clean: one that stops, at a fatal
// condition or at its checks, leaves no index where there was none. An index written as it is
// made, in place, is written all the same.
TEST_F(IndexFile, AStrictRunMakesNoIndexBeforeItIsClean) {
    write_whole_file("bad.idx", "\\indexentry{alpha}{3}\n\\indexentry{beta}\n");
    EXPECT_EXIT(exit(run_command_line({"indexer", "-q", "--strict", "-p", "any", "doc.idx"})), testing::ExitedWithCode(1), "");
    EXPECT_NE(access("doc.ind", F_OK), 0);
    EXPECT_EXIT(exit(run_command_line({"indexer", "-q", "--strict", "bad.idx"})), testing::ExitedWithCode(2), "");
    EXPECT_NE(access("bad.ind", F_OK), 0);
    EXPECT_THAT(read_whole_file("bad.ilg"), testing::HasSubstr("Index not written in bad.ind (--strict).\n"));
    write_whole_file("bad.ind", kOld);
    link("bad.ind", "bad2.ind");
    EXPECT_EXIT(exit(run_command_line({"indexer", "-q", "--strict", "bad.idx"})), testing::ExitedWithCode(2), "");
    EXPECT_THAT(read_whole_file("bad2.ind"), testing::HasSubstr("\\item alpha, 3"));
    EXPECT_THAT(read_whole_file("bad.ilg"), testing::HasSubstr("Output written in bad.ind.\n"));
    EXPECT_THAT(hidden_in("."), testing::IsEmpty());
}

// A run ended from outside takes its new file with it: here it is stopped while it waits for
// its second input, a FIFO that nobody writes.
TEST_F(IndexFile, ARunEndedByASignalLeavesTheLastIndex) {
    ASSERT_EQ(mkfifo("wait.idx", 0644), 0);
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        write_whole_file("doc.ind", kOld);
        pid_t pid = fork();
        if (pid == 0) _exit(run_command_line({"indexer", "-q", "doc.idx", "wait.idx"}));
        for (int i = 0; i < 1000 && hidden_in(".").empty(); i++) usleep(5000);
        EXPECT_THAT(hidden_in("."), testing::SizeIs(1));  // the new index, being written
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(read_whole_file("doc.ind"), kOld);
        EXPECT_THAT(hidden_in("."), testing::IsEmpty());
    }
}

// A disk without room for the new index, or without an inode for the new file at all (where
// writing the old file in place instead would lose it).
TEST_F(IndexFile, AFullDiskLeavesTheLastIndex) {
    write_whole_file("big.idx", raw_index(3000));
    mkdir("disk", 0755);
    for (const char* options : {"size=16k", "size=8m,nr_inodes=2"}) {
        SCOPED_TRACE(options);
        int status = with_own_mounts([options] {
            if (mount("tmpfs", "disk", "tmpfs", 0, options) != 0) return 77;
            write_whole_file("disk/doc.ind", kOld);
            int st = run_caught({"indexer", "-q", "-o", "disk/doc.ind", "big.idx"});
            if (st != 1) return 2;
            if (read_whole_file("disk/doc.ind") != kOld) return 3;
            if (names_in("disk") != std::vector<std::string>{"doc.ind"}) return 4;  // no new file left
            return 0;
        });
        if (status == 77) GTEST_SKIP() << "no mounts of its own for this process";
        EXPECT_EQ(status, 0);
    }
}

// A file mounted on the index's name cannot be renamed over: the complete index is copied into
// it instead.
TEST_F(IndexFile, AnIndexMountedOnItsNameGetsTheCompleteIndexCopiedIn) {
    int status = with_own_mounts([] {
        write_whole_file("shown.ind", kOld);
        write_whole_file("doc.ind", "");
        if (mount("shown.ind", "doc.ind", nullptr, MS_BIND, nullptr) != 0) return 77;
        if (run_caught({"indexer", "-q", "doc.idx"}) != 0) return 2;
        if (read_whole_file("shown.ind").find("key number 2") == std::string::npos) return 3;
        return hidden_in(".").empty() ? 0 : 4;
    });
    if (status == 77) GTEST_SKIP() << "no mounts of its own for this process";
    EXPECT_EQ(status, 0);
}

// A mounted index whose own file system has no room for the new one: the copy is refused before
// it changes a byte.
TEST_F(IndexFile, AMountedIndexWithoutRoomForTheNewOneStaysWhole) {
    write_whole_file("big.idx", raw_index(3000));
    mkdir("disk", 0755);
    int status = with_own_mounts([] {
        if (mount("tmpfs", "disk", "tmpfs", 0, "size=16k") != 0) return 77;
        write_whole_file("disk/shown.ind", kOld);
        write_whole_file("doc.ind", "");
        if (mount("disk/shown.ind", "doc.ind", nullptr, MS_BIND, nullptr) != 0) return 77;
        if (run_caught({"indexer", "-q", "-o", "doc.ind", "big.idx"}) != 1) return 2;
        if (read_whole_file("disk/shown.ind") != kOld) return 3;
        return hidden_in(".").empty() ? 0 : 4;
    });
    if (status == 77) GTEST_SKIP() << "no mounts of its own for this process";
    EXPECT_EQ(status, 0);
}

// A folder that takes no new file leaves the index written in place, as a run always did.
TEST_F(IndexFile, AnIndexInAFolderClosedToNewFilesIsWrittenInPlace) {
    mkdir("ro", 0755);
    write_whole_file("ro/doc.ind", kOld);
    ino_t before = stat_of("ro/doc.ind").st_ino;
    // The superuser writes into any folder: the run takes the rights of another user.
    chmod(".", 0755);
    chown("ro/doc.ind", 65534, 65534);
    chmod("ro", 0555);
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) exit(2);
            exit(run_command_line({"indexer", "-q", "-o", "ro/doc.ind", "-t", "/dev/null", "doc.idx"}));
        },
        testing::ExitedWithCode(0), "");
    chmod("ro", 0755);
    EXPECT_THAT(read_whole_file("ro/doc.ind"), testing::HasSubstr("key number 2"));
    EXPECT_EQ(stat_of("ro/doc.ind").st_ino, before);
    EXPECT_THAT(names_in("ro"), testing::ElementsAre("doc.ind"));
}

// Another user's index that the run may write, in a folder whose sticky bit keeps the run from
// replacing it, gets the complete index copied in.
TEST_F(IndexFile, AnotherUsersIndexInAStickyFolderGetsTheIndexCopiedIn) {
    if (geteuid() != 0) GTEST_SKIP() << "making another user's file takes the superuser";
    chmod(".", 01777);
    write_whole_file("doc.ind", kOld);
    chown("doc.ind", 65534, 65534);
    chmod("doc.ind", 0666);
    EXPECT_EXIT(
        {
            if (setgid(1000) != 0 || setuid(1000) != 0) exit(2);
            exit(run_command_line({"indexer", "-q", "-t", "/dev/null", "doc.idx"}));
        },
        testing::ExitedWithCode(0), "");
    EXPECT_THAT(read_whole_file("doc.ind"), testing::HasSubstr("key number 2"));
    EXPECT_EQ(stat_of("doc.ind").st_uid, 65534u);
    EXPECT_THAT(hidden_in("."), testing::IsEmpty());
}

// Indexes completed one by one stay beside their old files until all are put in place.
TEST_F(IndexFile, FinishedIndexesTakeTheirPlacesTogether) {
    write_whole_file("a.ind", kOld);
    write_whole_file("b.ind", kOld);
    FILE* a = open_index("a.ind");
    FILE* b = open_index("b.ind");
    ASSERT_TRUE(a && b);
    fputs("new a\n", a);
    fputs("new b\n", b);
    ASSERT_EQ(finish_index(a), 1);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(read_whole_file("a.ind"), kOld);
    ASSERT_EQ(finish_index(b), 1);
    EXPECT_EQ(read_whole_file("b.ind"), kOld);
    EXPECT_EQ(put_indexes(), "");
    EXPECT_EQ(read_whole_file("a.ind"), "new a\n");
    EXPECT_EQ(read_whole_file("b.ind"), "new b\n");
    EXPECT_THAT(hidden_in("."), testing::IsEmpty());
    // one still open at a fatal condition takes the finished ones with it
    FILE* c = open_index("a.ind");
    FILE* d = open_index("b.ind");
    ASSERT_TRUE(c && d);
    fputs("newer a\n", c);
    ASSERT_EQ(finish_index(c), 1);
    discard_indexes();
    fclose(d);
    EXPECT_EQ(read_whole_file("a.ind"), "new a\n");
    EXPECT_THAT(hidden_in("."), testing::IsEmpty());
}

}  // namespace
