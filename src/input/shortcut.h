// The shortcut of the scanner for plain requests, internal: what it may assume and when it hands
// a line back to the general reading, the parts a byte plays in a first argument, and the
// kernels of each instruction set that find those bytes.
//
// The contract. The shortcut takes a line only when the general reading (read_key_arg,
// read_page_arg, parse_key, parse_page) would accept it and append exactly the entry it
// appends, with the same counts and without a message, or would reject it for its page alone,
// a first field of more than five digits, which the shortcut reports with the same message in
// its place among the entries; for any other line, and for any line it is unsure of, it gives
// null and the general reading reads the line from its first byte, as if the shortcut had not
// looked at it. It may assume:
//   - the whole line, its line end included, lies in the input block, and READ_PAST bytes after
//     the block's last byte may be read (the line feed after it stops every walk);
//   - set_fast_class has made the classes from the parameters of the file being read, and
//     fast_ok is set only where every byte with a rule plays one part (below), the keyword is
//     compared as it stands, and the masks compare every byte that stops the shortcut.
// A path that has none of its kernels (PATH_GENERAL) never calls it.
#pragma once

#include <cstdint>

#include "input_internal.h"

// The parts a byte can play in a first argument that the shortcut reads.
enum : unsigned char {
    F_PLAIN, F_STOP, F_ESCAPE, F_OPEN, F_CLOSE, F_LEVEL, F_ACTUAL, F_ENCAP, F_SPACE
};

// The parts of the usual parameters: the seven characters with a rule, the line end and the NUL.
constexpr int FEW_PARTS = 9;
// The stopping bytes of the usual parameters (the line end, the NUL and the quote).
constexpr int FEW_STOPS = 3;

// Makes the classes of the bytes, the bytes with a part and fast_ok from the parameters and
// the run's path; the scanner calls it for each file.
void set_fast_class();
// Takes the run of plain requests from p, the first byte of a line, and appends their entries;
// false, with nothing read, when the line at p is not one.
bool take_requests(const unsigned char* p);

// The bytes with a part (fast_parts), sixteen copies of each, for the 16-byte compares.
struct part_vectors {
    alignas(16) unsigned char v[PART_BYTES][16];
    int n;  // FEW_PARTS or PART_BYTES: how many rows are compared
};

// Bit i of each mask for byte i of the 64 looked at: the bytes that stop the shortcut, the
// compressed spaces, and the bytes of each part with a rule in a first argument.
struct part_masks {
    uint64_t stop, space, escape, open, close, level, actual, encap;
};

// The bytes the masks compare, 64 copies of each: the stopping bytes (stops of them), then the
// compressed space (with space set) and one byte for each other part in the order of
// part_masks.
struct mask_vectors {
    alignas(64) unsigned char stop[STOPS_MAX][64];
    alignas(64) unsigned char one[7][64];
    int stops;
    bool space;
};

#ifdef INDEXER_X86_KERNELS
// shortcut_sse2.cc: the first byte from q on with a part (one exists before READ_PAST bytes past
// the block's end), and the number of decimal digits from p on, up to sixteen.
const unsigned char* next_part_sse2(const unsigned char* q, const part_vectors& v);
int digits_at_sse2(const unsigned char* p);
// shortcut_avx2.cc, shortcut_avx512.cc: the masks of the 64 bytes from p.
part_masks masks_avx2(const mask_vectors& v, const unsigned char* p);
part_masks masks_avx512(const mask_vectors& v, const unsigned char* p);
#endif
