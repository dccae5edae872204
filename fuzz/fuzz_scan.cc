// Fuzz target: the raw index scanner with key and page parsing, on arbitrary bytes, read once
// on a path the options pick and once on the general path: both readings must agree.
#include <cstdint>
#include <cstdio>
#include <string>

#include "input/input_internal.h"
#include "style/style.h"
#include "tests/harness.h"

namespace {

// What one reading leaves: the transcript, the counts and the entry list.
std::string read_input(const uint8_t* data, size_t size, uint8_t options, code_path path) {
    reset_all();
    fatal_hook = throw_fatal_exit;
    // the first byte picks the options that change how requests are read
    bs.compress_blanks = options & 1;
    bs.german_sort = (options >> 1) & 1;
    if (bs.german_sort) sp.idx_quote = '+';
    bs.strip_keys = (options >> 2) & 1;
    bs.split_indexes = (options >> 3) & 1;
    if ((options >> 4) & 1) sp.page_comp = "--";
    bs.path = path;
    static char empty = 0;
    file_ptr input(size ? fmemopen(const_cast<uint8_t*>(data), size, "r") : fmemopen(&empty, 1, "r"));
    in.idx_fp = input.get();
    if (!size && in.idx_fp) fgetc(in.idx_fp);  // an empty input
    memory_stream transcript;
    bs.ilg_fp = transcript.open();
    in.idx_fn = "fuzz.idx";
    try {
        scan_idx();
    } catch (const fatal_exit&) {
    }
    // every request counted is either rejected or in the list
    for (size_t i = 0; i < in.list_len; i++) {
        const index_entry* e = entry_at(i);
        if (e->page_cnt() < 1 || e->page_cnt() > PAGE_FIELDS_MAX || e->page_type() < 0 ||
            e->page_type() > 4)
            __builtin_trap();
    }
    if (static_cast<long long>(in.list_len) != bs.idx_tt - bs.idx_et) __builtin_trap();
    // with --split, every entry belongs to one of the indexes named
    if (bs.split_indexes) {
        if (in.entry_index.size() != in.list_len) __builtin_trap();
        for (uint32_t k : in.entry_index)
            if (k >= in.index_names.size()) __builtin_trap();
    }
    std::string t = transcript.text() + "\n" + std::to_string(bs.idx_tt) + " " +
                    std::to_string(bs.idx_et) + " " + std::to_string(in.idx_lc) + "\n" +
                    entry_list_text();
    bs.ilg_fp = nullptr;
    close_run_files();
    reset_input();
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t options = 0;
    if (size > 0) {
        options = data[0];
        data++;
        size--;
    }
    // the top three bits of the options pick the path, the widest the processor has in place of
    // one it lacks
    code_path path = code_path(1 + (options >> 5) % (PATH_COUNT - 1));
    if (!path_available(path)) path = widest_path();
    if (read_input(data, size, options, path) != read_input(data, size, options, PATH_GENERAL))
        __builtin_trap();
    return 0;
}
