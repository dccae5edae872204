// A failed allocation anywhere in a run, in any container or string, ends it with the message
// of a failed allocation, the usage line and exit status 1. This binary's operator new can be
// made to fail at its k-th call from the moment it is armed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace {
long alloc_countdown = 0;  // 0: never fail
long alloc_calls = 0;
}  // namespace

// The replacements pair malloc with free themselves, which the compiler cannot see.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(size_t n) {
    for (;;) {
        alloc_calls++;
        bool fail = alloc_countdown > 0 && --alloc_countdown == 0;
        void* p = fail ? nullptr : malloc(n ? n : 1);
        if (p) return p;
        std::new_handler h = std::get_new_handler();
        if (!h) throw std::bad_alloc();
        h();
    }
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }

namespace {

// The index a run finds: every failed run must leave it as it was.
const std::string kLastIndex = "\\begin{theindex}\n  \\item the last good index, 1\n";

// A run whose k-th allocation fails (none with k = 0); the arguments are made before.
int run_failing_at(long k, std::vector<std::string> args) {
    reset_all();
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    alloc_countdown = k;
    alloc_calls = 0;
    int status = driver_main(static_cast<int>(args.size()), argv.data());
    alloc_countdown = 0;
    return status;
}

// The allocations of a whole run, counted in a child process, so that this process stays as
// each death test's child finds it.
long calls_of_a_run(const std::vector<std::string>& args) {
    int fd[2];
    if (pipe(fd) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        long c = run_failing_at(0, args) == 0 ? alloc_calls : -1;
        _exit(write(fd[1], &c, sizeof c) == sizeof c ? 0 : 1);
    }
    long c = -1;
    if (read(fd[0], &c, sizeof c) != sizeof c) c = -1;
    close(fd[0]);
    close(fd[1]);
    waitpid(pid, nullptr, 0);
    return c;
}

// An index whose levels outgrow every first size of the sort's tables: thousands of distinct
// keys, sub-items and display texts, a style file and a starting page from the log.
class OutOfMemory : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.enter());
        std::ofstream idx("doc.idx");
        for (int i = 0; i < 3000; i++) {
            idx << "\\indexentry{key" << i % 1500 << "!sub" << i % 7 << "@\\emph{sub" << i % 7
                << "}";
            if (i % 5 == 0) idx << "!deep" << i;
            idx << (i % 11 == 0 ? "|textbf" : "") << "}{" << i % 300 + 1 << "}\n";
        }
        idx << "\\indexentry{bad}\n";
        std::ofstream("doc.ist") << "headings_flag 1\nheading_prefix \"\\\\head{\"\n";
        std::ofstream("doc.log") << "[41]\n";
    }
    void TearDown() override { EXPECT_TRUE(scratch.leave()); }
    // Every allocation of the run made to fail in turn ends it with the message, and leaves the
    // last indexes as they were, with nothing of the run's own beside them.
    void expect_every_failure_ends_the_run(const std::vector<std::string>& args,
                                           const std::vector<std::string>& indexes = {"doc.ind"}) {
        for (const std::string& fn : indexes) std::ofstream(fn) << kLastIndex;
        const long calls = calls_of_a_run(args);
        ASSERT_GT(calls, 20);
        for (long k = 1; k <= calls; k++) {
            SCOPED_TRACE(k);
            for (const std::string& fn : indexes) std::ofstream(fn) << kLastIndex;
            EXPECT_EXIT(
                {
                    run_failing_at(k, args);
                    exit(0);
                },
                testing::ExitedWithCode(1), testing::StrEq("Not enough core...abort.\n" + usage_line()));
            for (const std::string& fn : indexes) {
                std::ifstream in(fn);
                std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                ASSERT_EQ(kept, kLastIndex) << fn;
            }
            ASSERT_EQ(system("test -z \"$(ls -A | grep '^\\.')\""), 0) << "a file of the run is left";
        }
    }
    const std::vector<std::string> args = {"indexer", "-q", "-s", "doc.ist", "-p", "odd", "doc.idx"};
    scratch_dir scratch;
};


// Every call of a run of this size: the reader's texts, the file names, the sort's level tables,
// ranks and items, the writer's buffers.
TEST_F(OutOfMemory, EveryAllocationOfARunEndsItWithTheMessage) {
    expect_every_failure_ends_the_run(args);
}

// Under a locale, ICU's own allocations too: those that open the collator and the alphabetic
// index, read the locale's data and collate the keys. ICU never sees a failed allocation, so
// that it can neither take one for a missing locale nor fall over it.
TEST_F(OutOfMemory, EveryAllocationOfALocaleRunEndsItWithTheMessage) {
    std::ofstream idx("fr.idx");
    for (const char* key : {"été", "Été", "ete", "œuvre", "Ökonomie", "zèbre", "Ça", "cote", "côte",
                            "coté", "côté", "123", "$", "élan", "Zoé", "ÿ", "α"})
        idx << "\\indexentry{" << key << "}{" << static_cast<unsigned char>(key[0]) % 9 + 1 << "}\n";
    idx.close();
    const std::vector<std::string> fr = {"indexer", "-q", "--locale=fr", "-o", "doc.ind", "fr.idx"};
    // ICU's allocations are among those counted: opening the locale alone takes hundreds
    EXPECT_GT(calls_of_a_run(fr), calls_of_a_run({"indexer", "-q", "-o", "doc.ind", "fr.idx"}) + 200);
    expect_every_failure_ends_the_run(fr);
}

// Keys converted without their markup, and several indexes each written beside its last one.
TEST_F(OutOfMemory, EveryAllocationOfASplitRunWithoutMarkupEndsItWithTheMessage) {
    std::ofstream idx("split.idx");
    for (int i = 0; i < 60; i++)
        idx << "\\indexentry" << (i % 3 ? "[names]" : (i % 5 ? "" : "[notation]")) << "{\\emph{k"
            << i % 20 << "}!\\'e" << i % 4 << "}{" << i + 1 << "}\n";
    idx.close();
    expect_every_failure_ends_the_run(
        {"indexer", "-q", "--strip-markup", "--split", "-o", "doc.ind", "split.idx"},
        {"doc.ind", "doc-names.ind", "doc-notation.ind"});
}

}  // namespace
