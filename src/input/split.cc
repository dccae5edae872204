// Several indexes from one raw file: the index a request names after its keyword
// (\indexentry[names]{...}{...}), each entry's index, and the table of one index's entries.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/base.h"
#include "input_internal.h"
#include "style/style.h"

static bool name_char(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

int named_keyword(const char* keyword, size_t len) {
    const size_t k = sp.idx_keyword.size();
    if (len <= k || keyword[k] != '[' || memcmp(keyword, sp.idx_keyword.data(), k) != 0) return 0;
    // the name runs from the '[' to the ']' that ends the keyword
    const char* name = keyword + k + 1;
    size_t n = len - k - 1;
    if (n < 2 || keyword[len - 1] != ']' || n - 1 > INDEX_NAME_MAX) return -1;
    n--;
    for (size_t i = 0; i < n; i++)
        if (!name_char(static_cast<unsigned char>(name[i]))) return -1;
    std::string s(name, n);
    auto found = in.index_numbers.find(s);
    if (found == in.index_numbers.end()) {
        found = in.index_numbers.emplace(s, static_cast<uint32_t>(in.index_names.size())).first;
        in.index_names.push_back(s);
    }
    in.request_index = found->second;
    return 1;
}
