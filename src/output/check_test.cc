// The hash --check files sibling items by: its shortcut against the compared text it stands
// for, on texts that take each of its ways and on random ones.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/base.h"
#include "output/output_internal.h"
#include "tests/harness.h"

namespace {

TEST(CheckHash, TextsThatReadAsOneShareAHash) {
    reset_all();
    // each row: texts a reader takes for one, past the eight bytes the shortcut reads at once
    const std::vector<std::vector<std::string>> same = {
        {"Zebra", "zebra", "ZEBRA", "\\emph{Zebra}", "{zebra}"},
        {"data base", "data  base", "data\tbase", "Data \t Base", "\\textbf{DATA} base"},
        {"abcdefg hijklmn", "abcdefg  hijklmn", "ABCDEFG\t\tHIJKLMN", "abcdefg{} hijklmn"},
        {"abcdefgh ijklmnop", "abcdefgh  ijklmnop", "ABCDEFGH\tIJKLMNOP"},
        {" leading  and trailing ", "\tleading and\ttrailing\t"},
        {"\xc3\x89" "cole normale sup\xc3\xa9rieure", "\xc3\x89" "COLE NORMALE SUP\xc3\xa9RIEURE",
         "\\'Ecole normale sup\\'erieure"},
    };
    for (const auto& row : same)
        for (const std::string& t : row) {
            EXPECT_EQ(compared_hash(t.c_str()), compared_hash_general(t.c_str())) << t;
            EXPECT_EQ(compared_hash(t.c_str()), compared_hash(row[0].c_str())) << t;
        }
    // accents, other letters and other lengths stay apart
    for (const char* t : {"Zebras", "Z\xc3\xa9" "bra", "zebr a", "data base "})
        EXPECT_NE(compared_hash(t), compared_hash(t[0] == 'd' ? "data base" : "zebra")) << t;
}

TEST(CheckHash, ShortcutAgreesWithTheComparedTextOnRandomTexts) {
    reset_all();
    // texts without markup, which the shortcut reads itself, with the bytes next to A and Z;
    // texts with markup of any kind; and texts with the markup the shortcut strips itself
    // beside the markup it hands on (letters' and accents' control words, control symbols,
    // declarations)
    const std::vector<std::vector<std::string>> alphabets = {
        {"A", "Z", "@", "[", "a", "z", "`", "M", " ", "  ", "\t", "\xc3\xa9", "\xc3\x89", "\x80"},
        {"a", "Z", " ", "\t", "\\", "{", "}", "$", "~", "\xc3\xa9", "\\emph{", "x"},
        {"a", "Z", " ", "\t", "\n", "{", "}", "$", "~", "\\textsc{", "\\emph", "\\lemma ",
         "\\Ab{}", "{}", "\\ss", "\\o", "\\cyra", "\\textalpha", "\\'", "\\v{", "{\\em ", "\\",
         "\\&", "\\ "},
    };
    std::mt19937 rng(7);
    for (const auto& pieces : alphabets)
        for (int n = 0; n < 20000; n++) {
            std::string t;
            int parts = static_cast<int>(rng() % 40);
            for (int k = 0; k < parts; k++) t += pieces[rng() % pieces.size()];
            EXPECT_EQ(compared_hash(t.c_str()), compared_hash_general(t.c_str())) << '"' << t << '"';
        }
}

}  // namespace
