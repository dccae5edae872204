// The command line's fatal conditions: each stops the run with its message and the usage line
// on the standard error stream only, and exit status 1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace {

int run(std::vector<std::string> args) {
    reset_all();
    bs.verbose = 1;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    return driver_main(static_cast<int>(args.size()), argv.data());
}

struct FatalCase {
    std::vector<std::string> args;
    std::string message;
};

TEST(CommandLine, FatalConditionsPrintMessageAndUsage) {
    const FatalCase cases[] = {
        {{"indexer", "-x"}, "Unknown option -x.\n"},
        {{"indexer", "-L"}, "Unknown option -L.\n"},
        {{"indexer", "-qz"}, "Unknown option -z.\n"},
        {{"indexer", "-s"}, "Expected -s <stylefile>\n"},
        {{"indexer", "-o"}, "Expected -o <ind>\n"},
        {{"indexer", "-t"}, "Expected -t <logfile>\n"},
        {{"indexer", "-p"}, "Expected -p <num>\n"},
        // each value letter of a group takes the next unconsumed argument in turn
        {{"indexer", "-op", "out.ind"}, "Expected -p <num>\n"},
        {{"indexer", "-ot", "a"}, "Expected -t <logfile>\n"},
        // the program name is what follows the last '/' of argument 0
        {{"/usr/local/bin/indexer", "-y"}, "Unknown option -y.\n"},
        // an argument that begins with "--" is a long option, named whole when unknown
        {{"indexer", "--frobnicate"}, "Unknown option --frobnicate.\n"},
        {{"indexer", "--help=all"}, "Unknown option --help=all.\n"},
        {{"indexer", "---"}, "Unknown option ---.\n"},
        {{"indexer", "--q"}, "Unknown option --q.\n"},
        // after "--" every argument names an input file, a long option's name too
        {{"indexer", "--", "--help"}, "Couldn't find input index file --help nor --help.idx.\n"},
        {{"indexer", "--", "-"}, "Couldn't find input index file - nor -.idx.\n"},
        // a value letter takes the next argument even when it begins with "--"
        {{"indexer", "-s", "--version"}, "Index style file --version not found.\n"},
        // the locale is checked when it is read, before the arguments after it
        {{"indexer", "--locale=xx-nonsense", "missing.idx"}, "Unknown locale xx-nonsense.\n"},
        {{"indexer", "--locale", "tlh", "missing.idx"}, "Unknown locale tlh.\n"},
        {{"indexer", "--locale=fr", "missing.idx"}, "Input index file missing.idx not found.\n"},
        {{"indexer", "missing.idx", "--locale=xx"}, "Input index file missing.idx not found.\n"},
        {{"indexer", "--locale"}, "Expected --locale <locale>\n"},
        {{"indexer", "--localefr"}, "Unknown option --localefr.\n"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EXIT(run(c.args), ::testing::ExitedWithCode(1),
                    ::testing::StrEq(c.message + usage_line()));
    }
}

// INDEXER_FORCE_PATH names the code a run takes; a value that names no path, or a path this
// processor lacks, ends the run before anything else, whatever the arguments.
TEST(CommandLine, ForcedPathNamesAPath) {
    for (const char* v : {"", "avx3", "AVX2", "general ", "sse4"}) {
        SCOPED_TRACE(v);
        EXPECT_EXIT((setenv("INDEXER_FORCE_PATH", v, 1), run({"indexer", "--version"})),
                    ::testing::ExitedWithCode(1),
                    ::testing::StrEq(std::string("INDEXER_FORCE_PATH=") + v +
                                     ": not one of general, portable, sse2, avx2, avx512.\n" +
                                     usage_line()));
    }
    unsetenv("INDEXER_FORCE_PATH");
}

TEST(CommandLine, ForcedPathIsOneThatTheProcessorHas) {
    bool lacking = false;
    for (int p = 0; p < PATH_COUNT; p++) {
        std::string name = path_name(code_path(p));
        setenv("INDEXER_FORCE_PATH", name.c_str(), 1);
        if (path_available(code_path(p))) {
            EXPECT_EQ(path_from_environment(), code_path(p)) << name;
            continue;
        }
        lacking = true;
        EXPECT_EXIT(run({"indexer", "--version"}), ::testing::ExitedWithCode(1),
                    ::testing::StrEq("INDEXER_FORCE_PATH=" + name + ": this processor has no " +
                                     name + " instructions.\n" + usage_line()));
    }
    unsetenv("INDEXER_FORCE_PATH");
    EXPECT_EQ(path_from_environment(), widest_path());
    if (!lacking) GTEST_SKIP() << "this processor has every path: no refusal of a lacking one to see";
}

// --version and --help write to the standard output and end the run at once, before any
// argument after them is looked at; the banner follows the program's name as called.
TEST(CommandLine, VersionAndHelpEndTheRunOnTheStandardOutput) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"/opt/bin/idx", "-q", "--version", "missing.idx", "-x"}), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, testing::MatchesRegex("indexer [0-9]+\\.[0-9]+\\.[0-9]+\n"
                                           "This is idx, portable version 2\\.12 "
                                           "\\[26-May-1993\\]\\.\n"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"/opt/bin/idx", "--help", "--frobnicate"}), 0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, testing::HasSubstr("\n" + usage_line("idx")));
}

// Their text must reach the standard output: a full device or a closed stream ends the run.
TEST(CommandLine, VersionAndHelpFailWhenTheStandardOutputCannotBeWritten) {
    for (const char* option : {"--help", "--version"}) {
        for (bool full : {true, false}) {
            SCOPED_TRACE(std::string(option) + (full ? " to a full device" : " closed"));
            EXPECT_EXIT(
                {
                    if (full ? !freopen("/dev/full", "w", stdout) : close(1) != 0) exit(2);
                    exit(run({"indexer", option}));
                },
                ::testing::ExitedWithCode(1),
                ::testing::StrEq("Can't write standard output.\n" + usage_line()));
        }
    }
}

TEST(CommandLine, AcceptsAtMost1024InputFiles) {
    std::vector<std::string> args = {"indexer", "-q"};
    for (int i = 0; i < FILES_MAX; i++) args.push_back("/dev/null");
    std::vector<std::string> one_more = args;
    one_more.push_back("/dev/null");
    EXPECT_EXIT(run(one_more), ::testing::ExitedWithCode(1),
                ::testing::StrEq("Too many input files (max 1024).\n" + usage_line()));
}

}  // namespace
