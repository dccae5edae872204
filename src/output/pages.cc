// Page lists: runs of equal and consecutive pages, explicit ranges, the page group as
// written with its delimiters, suffixes and encapsulator, and the page warnings.
#include <cstring>

#include "base/base.h"
#include "input/input.h"
#include "output_internal.h"
#include "style/style.h"

int page_gap(const index_entry* a, const index_entry* b) {
    int n = a->page_cnt;
    if (n != b->page_cnt) return -1;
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

void same_key() {
    int d = page_gap(run_last, cur_entry);
    bool same_kind = last_entry->page_type == cur_entry->page_type;
    bool same_encap = strcmp(cur_encap, run_encap) == 0;
    bool join = same_kind && d != -1 &&
                ((d == 0 && same_encap) || (merge_page && d == 1 && same_encap) || range_active);

    if (join) {
        run_last = cur_entry;
        if (range_active) {
            // A page of another encapsulator inside a range cannot be written by the range
            // itself, so it goes out at once in its own encapsulator, operator and all.
            const char* encap = cur_entry->encap();
            unsigned char op = static_cast<unsigned char>(encap[0]);
            if (op != '\0' && op != idx_rclose && strcmp(encap, run_encap) != 0 && json_output) {
                json_pages(cur_entry, cur_entry, FORM_SINGLE, encap);
            } else if (op != '\0' && op != idx_rclose && strcmp(encap, run_encap) != 0) {
                page_buf = encap_p;
                page_buf += encap;
                page_buf += encap_i;
                page_buf += cur_entry->page_text();
                page_buf += encap_s;
                place_pages(0);
            }
            force_range = 1;
        }
        return;
    }

    close_run(0);
    if (d == 0 && same_kind)
        ind_warning(cur_entry,
                    "Conflicting entries: multiple encaps for the same page under same key.\n");
    else if (range_active && !same_kind)
        ind_warning(cur_entry,
                    "Illegal range formation: starting & ending pages are of different types.\n");
    else if (range_active && d == -1)
        ind_warning(cur_entry,
                    "Illegal range formation: starting & ending pages cross chap/sec breaks.\n");
    run_first = run_last = cur_entry;
    run_encap = cur_encap;
}

int run_form(int g) {
    if (g == 0) return FORM_SINGLE;
    if (!force_range && !(!suffix_2p.empty() && g > 0) && !(suffix_2p.empty() && g >= 2))
        return FORM_PAIR;
    if ((g == 1 && !suffix_2p.empty()) || (g == 2 && !suffix_3p.empty()) ||
        (g >= 2 && !suffix_mp.empty()))
        return FORM_SUFFIX;
    return FORM_RANGE;
}

void close_run(int final) {
    int g = page_gap(run_first, run_last);
    int form = run_form(g);
    force_range = 0;
    if (json_output) {
        json_pages(run_first, run_last, form, run_encap);
        return;
    }
    page_buf = run_first->page_text();
    if (form == FORM_PAIR) {
        page_buf += delim_n;
        page_buf += run_last->page_text();
    } else if (form == FORM_RANGE) {
        page_buf += delim_r;
        page_buf += run_last->page_text();
    } else if (form == FORM_SUFFIX) {
        page_buf += g == 1 ? suffix_2p : g == 2 && !suffix_3p.empty() ? suffix_3p : suffix_mp;
    }

    if (run_encap[0] != '\0') {
        // kept between calls so that wrapping a group costs no allocation
        static std::string wrapped;
        wrapped = encap_p;
        wrapped += run_encap;
        wrapped += encap_i;
        wrapped += page_buf;
        wrapped += encap_s;
        page_buf.swap(wrapped);
    }
    place_pages(final);
}
