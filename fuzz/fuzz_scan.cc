// Fuzz target: the raw index scanner with key and page parsing, on arbitrary bytes.
#include <cstdint>
#include <cstdio>

#include "input/input_internal.h"
#include "style/style.h"
#include "tests/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_all();
    fatal_hook = throw_fatal_exit;
    // the first byte picks the options that change how requests are read
    if (size > 0) {
        bs.compress_blanks = data[0] & 1;
        bs.german_sort = (data[0] >> 1) & 1;
        if (bs.german_sort) sp.idx_quote = '+';
        bs.strip_keys = (data[0] >> 2) & 1;
        bs.split_indexes = (data[0] >> 3) & 1;
        data++;
        size--;
    }
    static char empty = 0;
    file_ptr input(size ? fmemopen(const_cast<uint8_t*>(data), size, "r") : fmemopen(&empty, 1, "r"));
    in.idx_fp = input.get();
    if (!size && in.idx_fp) fgetc(in.idx_fp);  // an empty input
    file_ptr transcript(fopen("/dev/null", "w"));
    bs.ilg_fp = transcript.get();
    in.idx_fn = "fuzz.idx";
    try {
        scan_idx();
    } catch (const fatal_exit&) {
    }
    // every request counted is either rejected or in the list
    int listed = 0;
    for (size_t i = 0; i < in.list_len; i++) {
        const index_entry* e = entry_at(i);
        listed++;
        if (e->page_cnt() < 1 || e->page_cnt() > PAGE_FIELDS_MAX || e->page_type() < 0 ||
            e->page_type() > 4)
            __builtin_trap();
    }
    if (listed != bs.idx_tt - bs.idx_et) __builtin_trap();
    // with --split, every entry belongs to one of the indexes named
    if (bs.split_indexes) {
        if (in.entry_index.size() != in.list_len) __builtin_trap();
        for (uint32_t k : in.entry_index)
            if (k >= in.index_names.size()) __builtin_trap();
    }
    close_run_files();
    reset_input();
    return 0;
}
