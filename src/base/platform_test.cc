// The names a path is cut into, and the program's name from argument 0.
#include <gtest/gtest.h>

#include <string>

#include "base/base.h"
#include "base/platform.h"

namespace {

// The cut falls at the last separator alone, so "a//doc.ind" keeps one slash in its folder "a/"; a
// path without a separator lies in ".".
TEST(Paths, FolderAndOwnNameOfAPath) {
    struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"doc.ind", ".", "doc.ind"},
        {"/doc.ind", "/", "doc.ind"},
        {"out/doc.ind", "out", "doc.ind"},
        {"/a/b/doc.ind", "/a/b", "doc.ind"},
        {"a//doc.ind", "a/", "doc.ind"},
        {"out/", "out", ""},
        {"", ".", ""},
    };
    for (const auto& c : cases) {
        // A failed EXPECT_EQ does not end the test, so the path printed tells which row failed.
        EXPECT_EQ(folder_of(c.path), c.folder) << c.path;
        EXPECT_EQ(last_of(c.path), c.name) << c.path;
    }
}

TEST(Paths, ProgramIsNamedByArgumentZeroAfterItsFolder) {
    EXPECT_EQ(program_name("indexer"), "indexer");
    EXPECT_EQ(program_name("/usr/local/bin/indexer"), "indexer");
    EXPECT_EQ(program_name("./idx-2"), "idx-2");
    // With no separator to find, the empty name comes back whole.
    EXPECT_EQ(program_name(""), "");
}

}  // namespace
