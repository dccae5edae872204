// Fuzz target: the style file reader on arbitrary bytes, and the filing rules it compiled on a
// few keys.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_all();
    fatal_hook = throw_fatal_exit;
    static char empty = 0;
    file_ptr style(size ? fmemopen(const_cast<uint8_t*>(data), size, "r") : fmemopen(&empty, 1, "r"));
    bs.sty_fp = style.get();
    if (!size && bs.sty_fp) fgetc(bs.sty_fp);
    file_ptr transcript(fopen("/dev/null", "w"));
    bs.ilg_fp = transcript.get();
    bs.sty_fn = "fuzz.ist";
    try {
        scan_sty();
    } catch (const fatal_exit&) {
    }
    // what the reader leaves must hold for the rest of the run
    if (sp.idx_quote == sp.idx_escape || sp.linemax < 1 || sp.indent_length < 0) __builtin_trap();
    for (int k = 0; k < PAGE_KINDS; k++)
        if (sp.page_offset[k] < 0) __builtin_trap();
    // a rewritten key is a key: not empty, no longer than one, without a NUL
    static const char* const keys[] = {"McAdam", "The Tempest", "1,2-dichloroethane",
                                       "\xce\xb1-helix", "van Gogh", "a"};
    std::vector<std::string> limited;
    for (const char* k : keys)
        for (bool sub : {false, true}) {
            std::string out;
            rewrite_key(k, sub, out, limited);
            if (out.empty() || out.size() > 1023 || out.find('\0') != std::string::npos)
                __builtin_trap();
        }
    close_run_files();
    return 0;
}
