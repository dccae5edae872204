// The typeset index's buffer: its growth and its writes to the output index.
#include "ind_buffer.h"

#include <algorithm>
#include <cstdio>

#include "base/base.h"

void grow_buffer(std::vector<char>& buf, size_t need) {
    size_t size = std::max(buf.size(), 2 * IND_BUF_FULL);
    while (size <= need) size *= 2;
    buf.resize(size);
}

void write_buffer(const std::vector<char>& buf, size_t& len) {
    if (len) fwrite(buf.data(), 1, len, bs.ind_fp);
    len = 0;
}
