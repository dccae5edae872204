// A test double of the C library's calls that open and make files, for the failures no test can
// make a real system give at will: a call for one name refused for want of memory, or a new
// file refused for a quota. Unarmed, every call goes to the library's own.
#include <dlfcn.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace {

// The call that fails: its name, the file it names ("" for any), and the error it gives.
struct injected_failure {
    std::string call;
    std::string fn;
    int err = 0;
};
injected_failure injected;

bool fails(const char* call, const char* fn) {
    if (injected.err == 0 || injected.call != call) return false;
    if (!injected.fn.empty() && injected.fn != fn) return false;
    errno = injected.err;
    return true;
}

template <class F>
F library_call(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" FILE* fopen(const char* fn, const char* mode) {
    if (fails("fopen", fn)) return nullptr;
    static auto real = library_call<FILE* (*)(const char*, const char*)>("fopen");
    return real(fn, mode);
}

extern "C" int open(const char* fn, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    if (fails("open", fn)) return -1;
    static auto real = library_call<int (*)(const char*, int, ...)>("open");
    return real(fn, flags, mode);
}

extern "C" int mkostemp(char* tmpl, int flags) {
    if (fails("mkostemp", "")) return -1;
    static auto real = library_call<int (*)(char*, int)>("mkostemp");
    return real(tmpl, flags);
}

namespace {

const std::string kOld = "\\begin{theindex}\n  \\item the last good index, 1\n";

class FileCalls : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.enter());
        write_whole_file("s1.idx", "\\indexentry{alpha}{1}\n");
        write_whole_file("s1.ist", "headings_flag 1\n");
        write_whole_file("s1.log", "[7]\n");
    }
    void TearDown() override {
        injected = injected_failure();
        EXPECT_TRUE(scratch.leave());
    }
    scratch_dir scratch;
};

// A file the run cannot open for want of memory is a failed allocation, whichever file it is:
// never "not found" or "can't create", which would send the user looking for the file. The last
// index stays as it was.
TEST_F(FileCalls, AnOpenRefusedForWantOfMemoryIsAFailedAllocation) {
    const std::vector<std::string> args = {"indexer", "-q", "-s", "s1.ist", "-p", "any", "s1.idx"};
    const injected_failure cases[] = {
        {"fopen", "s1.idx", ENOMEM},  // the input, when it is read
        {"fopen", "s1.ist", ENOMEM},  // the style file
        {"fopen", "s1.ilg", ENOMEM},  // the transcript
        {"fopen", "s1.log", ENOMEM},  // the typesetter's log
        {"open", "s1.ind", ENOMEM},   // the index
        {"mkostemp", "", ENOMEM},     // the new file beside it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call + " " + c.fn);
        write_whole_file("s1.ind", kOld);
        EXPECT_EXIT(
            {
                injected = c;
                exit(run_command_line(args));
            },
            testing::ExitedWithCode(1), testing::StrEq("Not enough core...abort.\n" + usage_line()));
        EXPECT_EQ(read_whole_file("s1.ind"), kOld);
    }
}

// No new file for want of room, a quota reached as much as a full disk: the old index stays
// whole, and the run fails as a write that found no room does.
TEST_F(FileCalls, NoRoomForTheNewIndexLeavesTheOldOneWhole) {
    for (int err : {ENOSPC, EDQUOT}) {
        SCOPED_TRACE(err);
        write_whole_file("s1.ind", kOld);
        EXPECT_EXIT(
            {
                injected.call = "mkostemp";
                injected.err = err;
                exit(run_command_line({"indexer", "-q", "s1.idx"}));
            },
            testing::ExitedWithCode(1),
            testing::StrEq("Can't write output index file s1.ind.\n" + usage_line()));
        EXPECT_EQ(read_whole_file("s1.ind"), kOld);
    }
}

}  // namespace
