// The style parameters, whose defaults are their member initializers, the line counts derived
// from the string parameters that hold line ends, and the layout of the page kinds.
#include <algorithm>

#include "style_internal.h"

// Holds the one set of style parameters and the helpers that work on its strings. The line counts
// in sp are copies that go stale when a string changes, so recount_lines must run after such a
// change. The page helpers turn a precedence string into an offset for each kind, and blank_words
// stands apart from both.
style_params sp;

int count_newlines(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

void recount_lines() {
    sp.prelen = count_newlines(sp.preamble);
    sp.postlen = count_newlines(sp.postamble);
    sp.setpagelen = count_newlines(sp.setpage_open) + count_newlines(sp.setpage_close);
    sp.skiplen = count_newlines(sp.group_skip);
    sp.headprelen = count_newlines(sp.heading_pre);
    sp.headsuflen = count_newlines(sp.heading_suf);
    for (int l = 0; l < 3; l++) {
        sp.ilen_r[l] = count_newlines(sp.item_r[l]);
        sp.ilen_u[l] = count_newlines(sp.item_u[l]);
        sp.ilen_x[l] = count_newlines(sp.item_x[l]);
    }
}

int kind_of(unsigned char c) {
    switch (c) {
    case 'r': return roman_lower;
    case 'R': return roman_upper;
    case 'n': return arabic;
    case 'a': return alpha_lower;
    case 'A': return alpha_upper;
    }
    return -1;
}

int32_t kind_base(const char* prec, int kind) {
    int order[PAGE_KINDS];
    int listed = 0;
    bool seen[PAGE_KINDS] = {};
    // Unknown letters and repeats are skipped, so order never gets a kind twice.
    for (int i = 0; prec[i] && listed < PAGE_KINDS; i++) {
        int k = kind_of(static_cast<unsigned char>(prec[i]));
        if (k < 0 || seen[k]) continue;
        seen[k] = true;
        order[listed++] = k;
    }
    // Kinds that prec leaves out follow in number order, so an empty prec still places them all.
    for (int k = 0; k < PAGE_KINDS; k++)
        if (!seen[k]) order[listed++] = k;
    int32_t base = 0;
    // The base sums the spans of the kinds placed earlier: with "rn", arabic starts at
    // page_span[roman_lower].
    for (int k : order) {
        if (k == kind) break;
        base += page_span[k];
    }
    return base;
}

std::vector<std::string> blank_words(const std::string& s) {
    std::vector<std::string> words;
    size_t i = 0;
    for (;;) {
        i = s.find_first_not_of(" \t\n", i);
        if (i == std::string::npos) return words;
        size_t j = s.find_first_of(" \t\n", i);
        // For a last word j is npos, and substr cuts the oversized length at the end of s.
        words.push_back(s.substr(i, j - i));
        if (j == std::string::npos) return words;
        i = j;
    }
}
