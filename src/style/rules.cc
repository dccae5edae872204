// Filing rules: the patterns of sort_rule and sort_subrule compiled once the style file is read,
// and a level's sort key rewritten by them (PCRE2; a build without it refuses the specifiers).
#include <memory>
#include <string>
#include <vector>

#include "base/base.h"
#include "style_internal.h"

#if INDEXER_PCRE2
#include <pcre2.h>

namespace {

// A rewritten key holds no more than a key cut from a request may, so that every store of the
// input keeps its lengths.
constexpr size_t KEY_MAX = 1023;

struct code_deleter {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct match_data_deleter {
    void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};

struct compiled_rule {
    std::unique_ptr<pcre2_code, code_deleter> code;
    std::string pattern;
    std::string replacement;
    bool sub_only = false;
    bool limit_told = false;  // a key has reached the match limit and been named
    std::unique_ptr<pcre2_match_data, match_data_deleter> match;
};

// The rules in force, and the room their matches and results are made in.
struct rule_state {
    std::vector<compiled_rule> rules;
    bool any_top = false;
    std::string result;
};
rule_state rs;

std::string pcre2_message(int code) {
    PCRE2_UCHAR text[256];
    int n = pcre2_get_error_message(code, text, sizeof text);
    return n < 0 ? std::string("unknown error") : std::string(reinterpret_cast<char*>(text), n);
}

// The group a replacement names at each $ that is not $$: the replacement's syntax PCRE2 checks
// itself when a match is replaced, but the groups only where that match sets them, so that a
// replacement naming a group the pattern lacks would first fail on some key of the input.
// Gives the first name or number the pattern has no group for, or "".
std::string unknown_group(const pcre2_code* code, const std::string& r) {
    uint32_t groups = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    auto word_char = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    };
    for (size_t i = 0; i < r.size(); i++) {
        if (r[i] != '$' || i + 1 >= r.size()) continue;
        if (r[i + 1] == '$') {
            i++;
            continue;
        }
        size_t from = i + 1, to;
        if (r[from] == '{') {
            from++;
            to = r.find('}', from);
            if (to == std::string::npos) return std::string();
        } else {
            to = from;
            while (to < r.size() && word_char(r[to])) to++;
        }
        std::string name = r.substr(from, to - from);
        i = to;
        if (name.empty() || name[0] == '*') continue;  // a mark, or a syntax PCRE2 reports
        if (name[0] >= '0' && name[0] <= '9') {
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            if (name.size() > 9 || std::stoul(name) > groups) return name;
        } else if (pcre2_substring_number_from_name(
                       code, reinterpret_cast<PCRE2_SPTR>(name.c_str())) < 0) {
            return name;
        }
    }
    return std::string();
}

// What is wrong with a replacement's syntax as PCRE2 reads it, from a replacement of the empty
// match of an empty pattern, whose groups are all unknown and so taken as unset; "" when
// nothing is.
std::string replacement_error(const std::string& r) {
    int error = 0;
    PCRE2_SIZE at = 0;
    std::unique_ptr<pcre2_code, code_deleter> empty(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(""), 0, 0, &error, &at, nullptr));
    if (!empty) return pcre2_message(error);
    PCRE2_UCHAR out[1];
    PCRE2_SIZE len = sizeof out;
    int rc = pcre2_substitute(empty.get(), reinterpret_cast<PCRE2_SPTR>(""), 0, 0,
                              PCRE2_SUBSTITUTE_UNKNOWN_UNSET | PCRE2_SUBSTITUTE_UNSET_EMPTY |
                                  PCRE2_SUBSTITUTE_OVERFLOW_LENGTH,
                              nullptr, nullptr, reinterpret_cast<PCRE2_SPTR>(r.data()), r.size(),
                              out, &len);
    if (rc < 0 && rc != PCRE2_ERROR_NOMEMORY) return pcre2_message(rc);
    return std::string();
}

// Reports a rule's error on the line the rule stands on.
void rule_error(const sort_rule& r, const std::string& what) {
    long long now = sp.sty_lc;
    sp.sty_lc = r.line;
    sty_error("%s `%s' refused: %s.\n", r.sub_only ? "sort_subrule" : "sort_rule",
              r.pattern.c_str(), what.c_str());
    sp.sty_lc = now;
}

}  // namespace

void compile_rules(bool utf) {
    rs.rules.clear();
    rs.any_top = false;
    for (const sort_rule& r : sp.sort_rules) {
        if (rs.rules.size() >= SORT_RULES_MAX) {
            rule_error(r, format("more than %d rules", SORT_RULES_MAX));
            continue;
        }
        int error = 0;
        PCRE2_SIZE at = 0;
        // under a locale the keys are UTF-8, perhaps ill-formed, and matched by characters
        uint32_t options = utf ? PCRE2_UTF | PCRE2_MATCH_INVALID_UTF : 0;
        std::unique_ptr<pcre2_code, code_deleter> code(
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(r.pattern.data()), r.pattern.size(),
                          options, &error, &at, nullptr));
        if (!code) {
            rule_error(r, format("%s at offset %zu", pcre2_message(error).c_str(),
                                 static_cast<size_t>(at)));
            continue;
        }
        std::string bad = replacement_error(r.replacement);
        if (bad.empty()) {
            std::string group = unknown_group(code.get(), r.replacement);
            if (!group.empty())
                bad = format("replacement `%s' names group %s, which the pattern lacks",
                             r.replacement.c_str(), group.c_str());
        } else {
            bad = format("replacement `%s': %s", r.replacement.c_str(), bad.c_str());
        }
        if (!bad.empty()) {
            rule_error(r, bad);
            continue;
        }
        compiled_rule c;
        c.match.reset(pcre2_match_data_create_from_pattern(code.get(), nullptr));
        if (!c.match) out_of_core();
        c.code = std::move(code);
        c.pattern = r.pattern;
        c.replacement = r.replacement;
        c.sub_only = r.sub_only;
        if (!c.sub_only) rs.any_top = true;
        rs.rules.push_back(std::move(c));
    }
}

bool rules_apply(bool sub) { return sub ? !rs.rules.empty() : rs.any_top; }

bool rewrite_key(const std::string& key, bool sub, std::string& out,
                 std::vector<std::string>& limited) {
    out = key;
    bool changed = false;
    for (compiled_rule& c : rs.rules) {
        if (c.sub_only && !sub) continue;
        PCRE2_SIZE len = out.size() * 2 + c.replacement.size() + 64;
        int rc;
        for (;;) {
            rs.result.resize(len);
            rc = pcre2_substitute(
                c.code.get(), reinterpret_cast<PCRE2_SPTR>(out.data()), out.size(), 0,
                PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH |
                    PCRE2_SUBSTITUTE_UNSET_EMPTY,
                c.match.get(), nullptr, reinterpret_cast<PCRE2_SPTR>(c.replacement.data()),
                c.replacement.size(), reinterpret_cast<PCRE2_UCHAR*>(&rs.result[0]), &len);
            if (rc != PCRE2_ERROR_NOMEMORY || len > KEY_MAX) break;
        }
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
            rc == PCRE2_ERROR_HEAPLIMIT) {
            if (!c.limit_told) {
                c.limit_told = true;
                limited.push_back(c.pattern);
            }
            continue;
        }
        // no match, or a result that is no key: the key stays as it was for this rule
        if (rc <= 0 || len == 0 || len > KEY_MAX) continue;
        rs.result.resize(len);
        if (rs.result.find('\0') != std::string::npos || rs.result == out) continue;
        out = rs.result;
        changed = true;
    }
    return changed && out != key;
}

void reset_rules() { rs = rule_state(); }

#else

// Without PCRE2 no pattern is compiled: every rule is refused where it stands.
void compile_rules(bool) {
    for (const sort_rule& r : sp.sort_rules) {
        long long now = sp.sty_lc;
        sp.sty_lc = r.line;
        sty_error("%s `%s' refused: this indexer was built without patterns.\n",
                  r.sub_only ? "sort_subrule" : "sort_rule", r.pattern.c_str());
        sp.sty_lc = now;
    }
}

bool rules_apply(bool) { return false; }

bool rewrite_key(const std::string& key, bool, std::string& out, std::vector<std::string>&) {
    out = key;
    return false;
}

void reset_rules() {}

#endif
