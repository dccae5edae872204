// The message formatter: the conversions it formats itself agree with printf's, and texts with
// other conversions still come out as printf makes them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "base/base.h"

TEST(FormatKept, AgreesWithPrintf) {
    char want[256];
    snprintf(want, sizeof want, "%s|%c|%d|%d|%ld|%lld|%lld|100%%|", "name", 'x', 0, INT_MIN, -7L,
             LLONG_MAX, LLONG_MIN);
    EXPECT_EQ(format_kept("%s|%c|%d|%d|%ld|%lld|%lld|100%%|", "name", 'x', 0, INT_MIN, -7L,
                          LLONG_MAX, LLONG_MIN),
              want);
    // a width or a precision is left to the library
    EXPECT_EQ(format_kept("[%-5s|%.2s|%d]", "ab", "xyz", 42), "[ab   |xy|42]");
    // also after conversions of its own: the whole text again, from its first argument
    EXPECT_EQ(format_kept("%s|%lld|%c|%5d|%s", "a", -3LL, 'c', 42, "b"), "a|-3|c|   42|b");
    // a message without conversions, and a NUL character through %c
    EXPECT_EQ(format_kept("plain text.\n"), "plain text.\n");
    EXPECT_EQ(format_kept("a%cb", 0), std::string("a\0b", 3));
}

TEST(FormatKept, LongTexts) {
    std::string big(5000, 'k');
    EXPECT_EQ(format_kept("<%s>", big.c_str()), "<" + big + ">");
    EXPECT_EQ(format_kept("<%-3s>", big.c_str()), "<" + big + ">");
    EXPECT_EQ(format_kept("<%s|%-3s>", big.c_str(), "x"), "<" + big + "|x  >");
}
