// Several indexes from one raw file: the index a request names after its keyword
// (\indexentry[NAME]{...}{...}), found among the names met so far or added to them. Each
// entry's index and the table of one index's entries are the entry store's (store.cc).
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "input_internal.h"
#include "style/style.h"

static bool name_char(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// Names are told apart without case: on a file system that ignores case, the indexes Names and
// names would be one file.
static char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int named_keyword(const char* keyword, size_t len) {
    const size_t k = sp.idx_keyword.size();
    if (len <= k || keyword[k] != '[' || memcmp(keyword, sp.idx_keyword.data(), k) != 0) return 0;
    // the name runs from the '[' to the ']' that ends the keyword
    const char* name = keyword + k + 1;
    size_t n = len - k - 1;
    if (n < 2 || keyword[len - 1] != ']' || n - 1 > INDEX_NAME_MAX) return -1;
    n--;
    char fold[INDEX_NAME_MAX];
    for (size_t i = 0; i < n; i++) {
        if (!name_char(static_cast<unsigned char>(name[i]))) return -1;
        fold[i] = folded(name[i]);
    }
    if (!in.hash_key_set) choose_hash_key();
    uint32_t h = static_cast<uint32_t>(hash_bytes(fold, n, 0));
    size_t i = in.name_table.find(h, [&](uint32_t k, uint64_t) {
        const std::string& known = in.index_names[k];
        if (known.size() != n) return false;
        for (size_t j = 0; j < n; j++)
            if (folded(known[j]) != fold[j]) return false;
        return true;
    });
    if (!in.name_table.taken(i)) {
        in.name_table.put(i, h, static_cast<uint32_t>(in.index_names.size()));
        in.index_names.emplace_back(name, n);
    }
    uint32_t number = in.name_table.number_at(i);
    // the same name in another case is a second name for the index's file
    if (memcmp(in.index_names[number].data(), name, n) != 0) return -1;
    in.request_index = number;
    return 1;
}
