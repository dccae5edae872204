// Fuzz target: the sort's prefixes decide nothing the full comparison would not. The entries
// of an arbitrary raw index are sorted twice, once as the program does and once with every
// prefix equal, so that each comparison goes to the entries; both sorts must make the same
// comparisons, leave the same order and mark the same duplicates. The first byte picks -c, -l,
// -g, a locale (none, fr, sv, ja, zh or ru), under which the texts are collated, and
// --strip-markup, under which display texts are compared by their letter forms.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "input/input_internal.h"
#include "sort/sort_internal.h"
#include "tests/harness.h"

namespace {

struct outcome {
    long long comparisons;
    std::vector<int> order;  // input positions of the entries in sorted order
    std::vector<int> marked; // input positions of the entries marked as duplicates
};

// Reads the bytes as a raw index; gives the table in input order.
std::vector<index_entry*> read_entries(const uint8_t* data, size_t size, uint8_t opts) {
    reset_all();
    fatal_hook = throw_fatal_exit;
    bs.compress_blanks = opts & 1;
    bs.letter_ordering = (opts >> 1) & 1;
    bs.german_sort = (opts >> 2) & 1;
    if (bs.german_sort) sp.idx_quote = '+';
    // zh's letter groups do not follow its collation; ja's kanji stand outside every alphabet;
    // bits 3, 4 and 6 pick the locale
    static const char* const locales[] = {nullptr, "fr", "sv", "ja", nullptr, "zh", "ru", "ja"};
    if (const char* locale = locales[((opts >> 3) & 3) | ((opts >> 4) & 4)]) collate_open(locale);
    bs.strip_keys = (opts >> 5) & 1;
    static char empty = 0;
    file_ptr input(size ? fmemopen(const_cast<uint8_t*>(data), size, "r") : fmemopen(&empty, 1, "r"));
    in.idx_fp = input.get();
    if (!size && in.idx_fp) fgetc(in.idx_fp);
    // the transcript goes nowhere, through one stream for the whole process
    static FILE* nowhere = fopen("/dev/null", "w");
    bs.ilg_fp = nowhere;
    in.idx_fn = "fuzz.idx";
    scan_idx();
    in.idx_fp = nullptr;
    bs.idx_gt = bs.idx_tt - bs.idx_et;
    std::vector<index_entry*> entries;
    if (bs.idx_gt < 1) return entries;
    if (bs.strip_keys) join_spellings();
    make_table();
    entries.assign(in.idx_key, in.idx_key + bs.idx_gt);
    return entries;
}

outcome describe(const std::vector<index_entry*>& input, index_entry* const* sorted) {
    outcome o;
    o.comparisons = so.cmp_count;
    for (size_t i = 0; i < input.size(); i++) {
        for (size_t j = 0; j < input.size(); j++)
            if (sorted[i] == input[j]) o.order.push_back(static_cast<int>(j));
        if (input[i]->page_type() == DUPLICATE) o.marked.push_back(static_cast<int>(i));
    }
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    uint8_t opts = data[0];
    data++;
    size--;

    std::vector<index_entry*> input = read_entries(data, size, opts);
    if (input.size() < 2) {
        close_run_files();
        return 0;
    }
    sort_idx();
    outcome fast = describe(input, in.idx_key);
    close_run_files();

    input = read_entries(data, size, opts);
    std::vector<sort_item> items;
    for (index_entry* e : input) items.push_back({0, e});
    so.cmp_count = 0;
    bs.idx_dc = 0;
    qqsort(items.data(), items.size(), sizeof(sort_item), entry_order);
    std::vector<index_entry*> sorted;
    for (const sort_item& it : items) sorted.push_back(it.entry);
    outcome full = describe(input, sorted.data());
    close_run_files();
    reset_input();

    if (fast.comparisons != full.comparisons || fast.order != full.order ||
        fast.marked != full.marked)
        __builtin_trap();
    return 0;
}
