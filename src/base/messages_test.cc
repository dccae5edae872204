// The message formatter: the conversions it formats itself agree with printf's, and texts with
// other conversions still come out as printf makes them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <tuple>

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

static void report_formatted(const char* head, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    report("warning", "f.idx", 12, head, fmt, ap);
    va_end(ap);
}

// The transcript, the standard error stream and the count of a run of reports, after a
// progress dot left the transcript's line open.
static std::tuple<std::string, std::string, long long> reported(bool line_errors,
                                                                void (*reports)()) {
    reset_base();
    FILE* transcript = tmpfile();
    bs.ilg_fp = transcript;
    bs.file_line_error = line_errors;
    bs.idx_dot = 1;
    testing::internal::CaptureStderr();
    reports();
    std::string err = testing::internal::GetCapturedStderr();
    std::string text(256, '\0');
    rewind(transcript);
    text.resize(fread(&text[0], 1, text.size(), transcript));
    fclose(transcript);
    long long count = bs.diag_count;
    reset_base();
    return std::make_tuple(text, err, count);
}

static const char head[] = "## Warning (line = 12):\n   -- ";

// Messages handed over whole, one at a time or several at once, reach the transcript and the
// standard error stream as the same messages formatted by report would, and count as many.
TEST(ReportText, SameAsFormatted) {
    const std::string one = "\n## Warning (line = 12):\n   -- Item a, b has 3 groups.\n";
    auto formatted = [] { report_formatted(head, "Item %s has %d groups.\n", "a, b", 3); };
    auto whole = [] {
        std::string m = std::string(head) + "Item a, b has 3 groups.\n";
        report_text("warning", "f.idx", 12, m.data(), m.size(), sizeof head - 1);
    };
    auto want =
        std::make_tuple(one, std::string("f.idx:12: warning: Item a, b has 3 groups.\n"), 1LL);
    EXPECT_EQ(reported(true, formatted), want);
    EXPECT_EQ(reported(true, whole), want);

    auto formatted_two = [] {
        report_formatted(head, "Item %s has %d groups.\n", "a, b", 3);
        report_formatted(head, "Item %s.\n", "c");
    };
    auto together = [] {
        std::string m = std::string(head) + "Item a, b has 3 groups.\n" + head + "Item c.\n";
        report_texts(m.data(), m.size(), 2);
    };
    auto want_two = std::make_tuple(one + head + "Item c.\n", std::string(), 2LL);
    EXPECT_EQ(reported(false, formatted_two), want_two);
    EXPECT_EQ(reported(false, together), want_two);
}

TEST(AppendNumber, Extremes) {
    std::string s = "n=";
    append_number(s, LLONG_MIN);
    s += ' ';
    append_number(s, 0);
    s += ' ';
    append_number(s, LLONG_MAX);
    EXPECT_EQ(s, "n=-9223372036854775808 0 9223372036854775807");
    char digits[24];
    EXPECT_EQ(std::string(digits, put_decimal(digits, LLONG_MIN)), "-9223372036854775808");
    EXPECT_EQ(std::string(digits, put_decimal(digits, 7)), "7");
}
