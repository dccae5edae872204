// Tests of the filing rules: a key rewritten by the rules in force, as bytes or as UTF-8, and
// the keys a rule leaves as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "style_internal.h"
#include "tests/harness.h"

namespace {

// One row of the table: rules are compiled as bytes or as UTF-8 by utf, then key is rewritten for
// a first level or, with sub, a level below it. Whether the key changed has no field, since it
// follows from key and filed.
struct rewrite_case {
    const char* what;
    std::vector<sort_rule> rules;
    bool utf;
    const char* key;
    bool sub;
    const char* filed;  // as the rules leave it
};

TEST(FilingRules, RewriteEachKeyByTheRulesInOrder) {
    // Within the 1023 bytes a rewritten key may hold, but doubling each x gives 2000, so that
    // rule's result is dropped.
    const std::string long_key(1000, 'x');
    // In the first row the group is empty at Mc, giving Mac, and holds a at Mac, giving Maac.
    const rewrite_case cases[] = {
        {"every match, with a group", {{"M(a?)c", "M$1ac", false, 1}}, false, "McMac", false,
         "MacMaac"},
        {"rules in order, each on the one before", {{"^The ", "", false, 1}, {"^T", "t", false, 2}},
         false, "The Tempest", false, "tempest"},
        {"a subrule leaves the first level", {{"^of ", "", true, 1}}, false, "of mice", false,
         "of mice"},
        {"and rewrites a level below it", {{"^of ", "", true, 1}}, false, "of mice", true, "mice"},
        {"a rule that empties the key is passed over", {{"^.*$", "", false, 1}, {"a", "b", false, 2}},
         false, "banana", false, "bbnbnb"},
        {"a result longer than a key is passed over", {{"x", "xx", false, 1}}, false,
         long_key.c_str(), false, long_key.c_str()},
        {"bytes without a locale", {{"^.", "", false, 1}}, false, "\xce\xb1-helix", false,
         "\xb1-helix"},
        {"characters under a locale", {{"^.", "", false, 1}}, true, "\xce\xb1-helix", false,
         "-helix"},
        {"a Greek prefix either way", {{"^(\xce\xb1|\xce\xb2)-", "", false, 1}}, false,
         "\xce\xb1-helix", false, "helix"},
        {"ill-formed UTF-8 under a locale is matched around", {{"b", "B", false, 1}}, true,
         "a\xff" "b", false, "a\xff" "B"},
        {"a named group", {{"^(?<w>\\w+) (van|de) ", "${w}", false, 1}}, false,
         "Jan van Eyck", false, "JanEyck"},
    };
    for (const rewrite_case& c : cases) {
        reset_all();
        sp.sort_rules = c.rules;
        // Must come after the rules are assigned, as it compiles what sp.sort_rules holds at that
        // moment.
        compile_rules(c.utf);
        std::string out;
        std::vector<std::string> limited;
        bool changed = rewrite_key(c.key, c.sub, out, limited);
        EXPECT_EQ(out, c.filed) << c.what;
        EXPECT_EQ(changed, out != c.key) << c.what;
        EXPECT_TRUE(limited.empty()) << c.what;
    }
}

TEST(FilingRules, AMatchLimitKeepsTheKeyAndIsToldOncePerRule) {
    reset_all();
    // Against 40 a's and a c, the first pattern tries the ways of splitting the run among its
    // nested repeats, about 2 to the 39th, and so reaches the match limit. The third fails at the
    // first byte and must not be named.
    sp.sort_rules = {{"^(a+)+$", "z", false, 1}, {"c$", "C", false, 2}, {"^(b+)+$", "y", false, 3}};
    compile_rules(false);
    const std::string runaway = std::string(40, 'a') + "c";
    std::string out;
    std::vector<std::string> limited;
    // the rule that runs away leaves the key to the next one
    EXPECT_TRUE(rewrite_key(runaway, false, out, limited));
    EXPECT_EQ(out, std::string(40, 'a') + "C");
    EXPECT_EQ(limited, std::vector<std::string>{"^(a+)+$"});
    // Emptied so that the next call shows the compiled rule itself remembers having been named,
    // even for a different key.
    limited.clear();
    rewrite_key(std::string(41, 'a') + "c", false, out, limited);
    EXPECT_TRUE(limited.empty());
    // a key on which it does not run away is rewritten
    EXPECT_TRUE(rewrite_key("aaa", false, out, limited));
    // Having reached the limit does not switch the rule off for later keys.
    EXPECT_EQ(out, "z");
}

}  // namespace
