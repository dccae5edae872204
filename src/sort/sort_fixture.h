// Shared by the sort's unit tests: entries appended from a few fields, and a captured
// transcript.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "input/input_internal.h"
#include "sort/sort_internal.h"
#include "style/style.h"
#include "tests/harness.h"

// One entry to append: key levels, then optional display texts, page fields, encapsulator and
// input line.
struct E {
    entry_draft d;
    int line = 1;
    explicit E(const char* k0, const char* k1 = "", const char* k2 = "") {
        d.clear();
        d.key[0] = k0;
        d.key[1] = k1;
        d.key[2] = k2;
        pages({3});
    }
    E& actual(int l, const char* a) {
        d.actual[l] = a;
        return *this;
    }
    E& pages(std::initializer_list<int32_t> p) {
        d.page_cnt = 0;
        for (int32_t v : p) d.page_num[d.page_cnt++] = v;
        d.page_type = arabic;
        snprintf(d.page_text, sizeof d.page_text, "%d", d.page_num[0]);
        return *this;
    }
    E& encap(const char* e) {
        d.encap = e;
        return *this;
    }
    E& lc(int l) {
        line = l;
        return *this;
    }
    index_entry* add() const {
        in.idx_lc = line;
        return append_entry(d);
    }
};

// The counted order of two entries as the sort meets them, as items of its table: the prefix
// decides when it can, the full comparison otherwise.
inline int order(index_entry* a, index_entry* b) {
    sort_item t[2] = {{0, a}, {0, b}};
    set_prefixes(t, 2);
    return entry_order(&t[0], &t[1]);
}

class SortTest : public ::testing::Test {
protected:
    test_run run;

    void SetUp() override {
        reset_all();
        in.idx_fn = "doc.idx";
        run.open();
    }
    void TearDown() override {
        run.close();
        reset_input();
    }
    // What the transcript received since the last call.
    std::string transcript() { return run.ilg.take(); }
    // Builds idx_key from the entries appended so far.
    void table(int n) {
        bs.idx_gt = n;
        if (n > 0) make_table();
    }
};
