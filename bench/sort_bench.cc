// Micro-benchmark of the sort phase: builds a table of made-up entries and times sort_idx,
// once with the table's prefixes and once with every comparison made in full on the entries,
// to show what the prefixes save.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "input/input_internal.h"
#include "sort/sort_internal.h"
#include "tests/harness.h"

// Draws a seeded vocabulary, fills the program's global entry list from it and times the sorting
// of those entries in two ways. Every round rebuilds the list before the clock starts, so neither
// way works on what an earlier round left behind. Entry list, table and comparison count are
// shared global state, so the count is read right after each sort.
static std::string word(std::mt19937& rng) {
    int kind = rng() % 20;
    std::string w;
    if (kind == 0) {
        w = std::to_string(rng() % 5000);
    } else if (kind == 1) {
        w = "\\";
        for (int n = 3 + rng() % 6; n > 0; n--) w += static_cast<char>('a' + rng() % 26);
    } else {
        for (int n = 3 + rng() % 8; n > 0; n--) {
            char c = static_cast<char>('a' + rng() % 26);
            if (rng() % 12 == 0) c = static_cast<char>(c - 'a' + 'A');
            w += c;
        }
        // One word in eight of this kind goes on into a further word, so keys of several words
        // occur.
        if (rng() % 8 == 0) w += " " + word(rng);
    }
    return w;
}

static void build(int n, unsigned seed) {
    reset_input();
    std::mt19937 rng(seed);
    std::vector<std::string> vocab;
    // About four entries per word make keys repeat, and the 1 added keeps the vocabulary from
    // being empty when n is below 4.
    for (int i = 0; i < n / 4 + 1; i++) vocab.push_back(word(rng));
    entry_draft d;
    for (int i = 0; i < n; i++) {
        d.clear();
        d.key[0] = vocab[rng() % vocab.size()];
        if (rng() % 2) d.key[1] = vocab[rng() % vocab.size()];
        if (rng() % 8 == 0) d.key[2] = vocab[rng() % vocab.size()];
        if (rng() % 10 == 0) d.actual[0] = "\\textit{" + d.key[0] + "}";
        if (rng() % 10 == 0) d.encap = rng() % 2 ? "textbf" : "(";
        d.page_cnt = 1;
        d.page_num[0] = sp.page_offset[arabic] + static_cast<int32_t>(rng() % 400);
        d.page_type = arabic;
        // Taking the offset off again gives the printed page, 0 to 399.
        snprintf(d.page_text, sizeof d.page_text, "%d", d.page_num[0] - sp.page_offset[arabic]);
        in.idx_lc = i + 1;
        append_entry(d);
    }
    bs.idx_gt = n;
    make_table();
}

int main(int argc, char** argv) {
    int n = argc > 1 ? atoi(argv[1]) : 200000;
    int rounds = argc > 2 ? atoi(argv[2]) : 5;
    reset_all();
    in.idx_fn = "bench.idx";
    bs.ilg_fp = fopen("/dev/null", "w");
    for (int mode = 0; mode < 2; mode++) {
        double best = 1e30;
        long cmps = 0;
        for (int r = 0; r < rounds; r++) {
            // The fixed seed gives both ways and all rounds the same entries, so their times can
            // be compared.
            build(n, 1);
            auto t0 = std::chrono::steady_clock::now();
            if (mode == 0) {
                sort_idx();
            } else {
                // prefixes all equal: each comparison goes to the entries
                std::vector<sort_item> t;
                for (int i = 0; i < n; i++) t.push_back({0, in.idx_key[i]});
                bs.idx_dc = 0;
                // The count would otherwise run on, as qqsort is called directly here.
                so.cmp_count = 0;
                qqsort(t.data(), t.size(), sizeof(sort_item), entry_order);
            }
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            // The fastest round counts, being the least disturbed by other load.
            if (s < best) best = s;
            cmps = so.cmp_count;
        }
        printf("%-28s %d entries: %ld comparisons, %.1f ms, %.1f ns a comparison\n",
               mode == 0 ? "with the prefixes" : "every comparison in full", n, cmps,
               best * 1e3, best * 1e9 / cmps);
    }
    return 0;
}
