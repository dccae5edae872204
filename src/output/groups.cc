// Page groups: which pages of an item form a run, a pair or a range, and where the range and
// page warnings fall.
#include <cstring>

#include "base/base.h"
#include "input/input.h"
#include "output_internal.h"
#include "style/style.h"

int page_gap(const index_entry* a, const index_entry* b) {
    int n = a->page_cnt();
    if (n != b->page_cnt()) return -1;
    if (n <= 0) return 0;
    const int32_t* pa = a->page_num();
    const int32_t* pb = b->page_num();
    for (int i = 0; i < n - 1; i++)
        if (pa[i] != pb[i]) return -1;
    // 64 bits: the fields may lie anywhere in 32 bits
    int64_t d = int64_t(pb[n - 1]) - int64_t(pa[n - 1]);
    if (d > INT32_MAX) return INT32_MAX;
    if (d < INT32_MIN) return INT32_MIN;
    return static_cast<int>(d);
}

namespace {
// The run being gathered while one item's pages are formed.
struct run_state {
    std::vector<page_step>& steps;
    size_t entry_no = 0;                   // the place of the entry being formed
    const index_entry* cur = nullptr;      // the page being formed
    const index_entry* last = nullptr;     // the page formed before it
    const char* cur_encap = "";            // its encapsulator without a range operator
    const index_entry* run_first = nullptr;
    const index_entry* run_last = nullptr;
    const char* run_encap = "";
    int range_active = 0;
    const index_entry* range_entry = nullptr;
    int force_range = 0;  // the open range has taken pages into the run
};
}  // namespace

static const char* without_operator(const char* encap) {
    return is_range_op(static_cast<unsigned char>(encap[0])) ? encap + 1 : encap;
}

static void warn(run_state& r, const index_entry* e, page_warning w, const char* text = "") {
    page_step s;
    s.what = STEP_WARNING;
    s.warning = w;
    s.first = e;
    s.encap = text;
    s.entry_no = r.entry_no;
    r.steps.push_back(s);
}

std::string warning_text(const page_step& s) {
    switch (s.warning) {
    case WARN_CONFLICT:
        return "Conflicting entries: multiple encaps for the same page under same key.\n";
    case WARN_TYPES:
        return "Illegal range formation: starting & ending pages are of different types.\n";
    case WARN_BREAKS:
        return "Illegal range formation: starting & ending pages cross chap/sec breaks.\n";
    case WARN_EXTRA_OPEN:
        return format("Extra range opening operator %c.\n", idx_ropen);
    case WARN_CLOSE_ENCAP:
        return format("Range closing operator has an inconsistent encapsulator %s.\n", s.encap);
    case WARN_UNMATCHED_CLOSE:
        return format("Unmatched range closing operator %c.\n", idx_rclose);
    case WARN_ENCAP_IN_RANGE:
        return format("Inconsistent page encapsulator %s within range.\n", s.encap);
    case WARN_UNMATCHED_OPEN:
        return format("Unmatched range opening operator %c.\n", idx_ropen);
    }
    return std::string();
}

// The run as one page group: one page, two pages, a range, or a page and a suffix.
static void close_run(run_state& r) {
    page_step s;
    s.first = r.run_first;
    s.last = r.run_last;
    s.encap = r.run_encap;
    s.entry_no = r.entry_no;
    int g = page_gap(r.run_first, r.run_last);
    if (g == 0) {
        s.form = FORM_SINGLE;
        r.force_range = 0;
    } else if (r.force_range || (!suffix_2p.empty() && g > 0) || (suffix_2p.empty() && g >= 2)) {
        s.form = FORM_SUFFIX;
        if (g == 1 && !suffix_2p.empty())
            s.suffix = &suffix_2p;
        else if (g == 2 && !suffix_3p.empty())
            s.suffix = &suffix_3p;
        else if (g >= 2 && !suffix_mp.empty())
            s.suffix = &suffix_mp;
        else
            s.form = FORM_RANGE;
        r.force_range = 0;
    } else {
        s.form = FORM_PAIR;
    }
    r.steps.push_back(s);
}

// A page of an item after its first: it joins the run, or the run is written and it begins
// the next one.
static void same_key(run_state& r) {
    int d = page_gap(r.run_last, r.cur);
    bool same_kind = r.last->page_type() == r.cur->page_type();
    bool same_encap = strcmp(r.cur_encap, r.run_encap) == 0;
    bool join = same_kind && d != -1 &&
                ((d == 0 && same_encap) || (merge_page && d == 1 && same_encap) || r.range_active);

    if (join) {
        r.run_last = r.cur;
        if (r.range_active) {
            // A page of another encapsulator inside a range cannot be written by the range
            // itself, so it goes out at once in its own encapsulator, operator and all.
            const char* encap = r.cur->encap();
            unsigned char op = static_cast<unsigned char>(encap[0]);
            if (op != '\0' && op != idx_rclose && strcmp(encap, r.run_encap) != 0) {
                page_step s;
                s.first = s.last = r.cur;
                s.encap = encap;
                s.entry_no = r.entry_no;
                r.steps.push_back(s);
            }
            r.force_range = 1;
        }
        return;
    }

    close_run(r);
    if (d == 0 && same_kind)
        warn(r, r.cur, WARN_CONFLICT);
    else if (r.range_active && !same_kind)
        warn(r, r.cur, WARN_TYPES);
    else if (r.range_active && d == -1)
        warn(r, r.cur, WARN_BREAKS);
    r.run_first = r.run_last = r.cur;
    r.run_encap = r.cur_encap;
}

// The range operators of the page just formed, judged after it was placed, so run_encap is
// already its own when it began a new run.
static void range_operators(run_state& r) {
    const char* encap = r.cur->encap();
    unsigned char op = static_cast<unsigned char>(encap[0]);
    if (op != '\0' && op == idx_ropen) {
        if (r.range_active) {
            warn(r, r.cur, WARN_EXTRA_OPEN);
        } else {
            r.range_active = 1;
            r.range_entry = r.cur;
        }
    } else if (op != '\0' && op == idx_rclose) {
        if (r.range_active) {
            r.range_active = 0;
            if (r.cur_encap[0] != '\0' && strcmp(r.cur_encap, r.run_encap) != 0)
                warn(r, r.cur, WARN_CLOSE_ENCAP, r.cur_encap);
        } else {
            warn(r, r.cur, WARN_UNMATCHED_CLOSE);
        }
    } else if (op != '\0' && r.range_active && strcmp(encap, r.run_encap) != 0) {
        warn(r, r.cur, WARN_ENCAP_IN_RANGE, encap);
    }
}

// One page of the item, in the run.
static void form_page(run_state& r, const index_entry* e, size_t no, bool first) {
    r.last = r.cur;
    r.cur = e;
    r.entry_no = no;
    r.cur_encap = without_operator(e->encap());
    if (first) {
        r.run_first = r.run_last = e;
        r.run_encap = r.cur_encap;
    } else {
        same_key(r);
    }
    range_operators(r);
}

void form_pages(const std::vector<index_entry*>& item, std::vector<page_step>& steps) {
    steps.clear();
    run_state r{steps};
    for (size_t i = 0; i < item.size(); i++) form_page(r, item[i], i, i == 0);
    r.entry_no = item.size();
    if (r.range_active) warn(r, r.range_entry, WARN_UNMATCHED_OPEN);
    if (r.cur) close_run(r);
}
