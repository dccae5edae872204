// The typeset index's buffer, below every file of the writer: making room in it and handing
// its bytes to the output index take the buffer itself, not the writer's state.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// The buffer is handed to the stream once it holds this many bytes.
constexpr size_t IND_BUF_FULL = 1 << 16;

// Makes buf longer than need bytes: twice IND_BUF_FULL at least, and doubled as a long line
// needs.
void grow_buffer(std::vector<char>& buf, size_t need);
// Writes the first len bytes of buf to the output index, and sets len to 0.
void write_buffer(const std::vector<char>& buf, size_t& len);

// Copies n bytes, most of them a few: a call to memcpy would cost more than the copy.
inline void copy_bytes(char* to, const char* from, size_t n) {
    if (n > 16) {
        memcpy(to, from, n);
    } else if (n >= 8) {
        // two words that overlap in the middle cover 8 to 16 bytes
        uint64_t a, b;
        memcpy(&a, from, 8);
        memcpy(&b, from + n - 8, 8);
        memcpy(to, &a, 8);
        memcpy(to + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        memcpy(&a, from, 4);
        memcpy(&b, from + n - 4, 4);
        memcpy(to, &a, 4);
        memcpy(to + n - 4, &b, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}
