// The floor of a run: the least processor time the work of a run on a raw index file can take,
// measured piece by piece (reading the file, counting its lines, one table probe a request, the
// counted quicksort over 8-byte keys, writing the index's bytes), for the benchmark to set the
// program's own processor time against.
//
// Usage: floor FILE INDEX_BYTES OUT    prints each piece and the sum in seconds of processor time
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/base.h"
#include "base/paths.h"
#include "sort/qqsort.h"

static double cpu_now() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

[[noreturn]] static void fail(const char* what, const char* name) {
    perror(name ? name : what);
    exit(2);
}

// A request's first argument: from the first brace to the last "}{" of its line, or the line.
struct key_span {
    uint32_t at, len;
};

static uint64_t load8(const char* p) {
    uint64_t w;
    memcpy(&w, p, 8);
    return w;
}

// The bytes of a key hashed a word at a time, read past its end (the buffer has room) and
// masked, as the program's reading does.
static uint64_t hash_key(const char* s, size_t n) {
    uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) h = (h ^ load8(s + i)) * 0xff51afd7ed558ccdull;
    if (i < n) h = (h ^ (load8(s + i) & (~0ull >> (8 * (8 - (n - i)))))) * 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 29);
}

// The keys hold the whole order, so two elements never tie; the count is kept.
struct key_order {
    size_t count;
    int tie(uint32_t a, uint32_t b) { return a < b ? -1 : a > b; }
    void counted(size_t k) { count += k; }
};

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: floor FILE INDEX_BYTES OUT\n");
        return 2;
    }
    bs.path = widest_path();
    size_t index_bytes = strtoull(argv[2], nullptr, 10);

    // Reading the file's bytes, a block at a time into one buffer.
    int fd = open(argv[1], O_RDONLY);
    if (fd < 0) fail("open", argv[1]);
    struct stat st;
    if (fstat(fd, &st) != 0) fail("fstat", argv[1]);
    size_t size = st.st_size;
    std::vector<char> buffer(1 << 20);
    double t0 = cpu_now();
    for (ssize_t r; (r = read(fd, buffer.data(), buffer.size())) != 0;)
        if (r < 0) fail("read", argv[1]);
    double t_read = cpu_now() - t0;
    // the pieces after it cut the keys from a copy of the whole file, made untimed
    char* text = static_cast<char*>(malloc(size + 64));
    if (!text) fail("malloc", nullptr);
    if (pread(fd, text, size, 0) != ssize_t(size)) fail("read", argv[1]);
    memset(text + size, 0, 64);

    // Counting the lines of the file mapped.
    t0 = cpu_now();
    void* map = mmap(nullptr, size ? size : 1, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) fail("mmap", argv[1]);
    size_t lines = 0;
    for (const char *p = static_cast<const char*>(map), *end = p + size;
         (p = static_cast<const char*>(memchr(p, '\n', end - p))); p++)
        lines++;
    munmap(map, size ? size : 1);
    close(fd);
    double t_lines = cpu_now() - t0;

    // One probe a request into a table of its distinct keys, the probes of a batch issued
    // before any of them is answered. The keys are cut and hashed beforehand, untimed: the
    // line count stands for the pass over the bytes.
    std::vector<key_span> keys;
    keys.reserve(lines + 1);
    for (size_t at = 0; at < size;) {
        const char* line = text + at;
        const char* nl = static_cast<const char*>(memchr(line, '\n', size - at));
        size_t len = nl ? nl - line : size - at;
        const char* open = static_cast<const char*>(memchr(line, '{', len));
        size_t from = open ? open - line + 1 : 0, to = len;
        for (size_t i = len; i-- > from + 1;)
            if (line[i] == '{' && line[i - 1] == '}') {
                to = i - 1;
                break;
            }
        keys.push_back({uint32_t(at + from), uint32_t(to - from)});
        at += len + 1;
    }
    std::vector<uint64_t> hashes(keys.size());
    for (size_t i = 0; i < keys.size(); i++) hashes[i] = hash_key(text + keys[i].at, keys[i].len);
    t0 = cpu_now();
    // A slot holds a key's hash and its number: the probe of a request reads one slot (more
    // only where hashes collide), and leaves the check of its bytes to the pass over them.
    size_t slots = 16;
    while (slots < 2 * keys.size()) slots *= 2;
    std::vector<uint64_t> table(slots, 0);
    std::vector<uint32_t> key_of(keys.size());
    size_t distinct = 0;
    constexpr size_t BATCH = 16;
    for (size_t b = 0; b < keys.size(); b += BATCH) {
        size_t n = keys.size() - b < BATCH ? keys.size() - b : BATCH;
        const uint64_t* h = &hashes[b];
        for (size_t i = 0; i < n; i++) __builtin_prefetch(&table[h[i] & (slots - 1)]);
        for (size_t i = 0; i < n; i++) {
            uint64_t tag = (h[i] >> 32) | 1;
            for (size_t s = h[i] & (slots - 1);; s = (s + 1) & (slots - 1)) {
                uint64_t w = table[s];
                if (w == 0) {
                    key_of[b + i] = uint32_t(distinct);
                    table[s] = tag << 32 | distinct++;
                    break;
                }
                if (w >> 32 == tag) {
                    key_of[b + i] = uint32_t(w);
                    break;
                }
            }
        }
    }
    double t_probes = cpu_now() - t0;

    // The counted quicksort over 8-byte keys that hold the whole order: a request's key is the
    // rank of its text among the distinct texts, then its line. Ranking the texts is not timed:
    // the program ranks its distinct levels in a pass that the floor leaves out.
    std::vector<uint32_t> first(distinct);
    for (size_t i = keys.size(); i-- > 0;) first[key_of[i]] = uint32_t(i);
    std::vector<uint32_t> by_text(distinct);
    for (size_t d = 0; d < distinct; d++) by_text[d] = uint32_t(d);
    std::sort(by_text.begin(), by_text.end(), [&](uint32_t a, uint32_t b) {
        const key_span& x = keys[first[a]];
        const key_span& y = keys[first[b]];
        int c = memcmp(text + x.at, text + y.at, x.len < y.len ? x.len : y.len);
        return c ? c < 0 : x.len < y.len;
    });
    std::vector<uint32_t> rank(distinct);
    for (size_t r = 0; r < by_text.size(); r++) rank[by_text[r]] = uint32_t(r);
    std::vector<uint64_t> prefix(keys.size());
    std::vector<uint32_t> number(keys.size());
    for (size_t i = 0; i < keys.size(); i++) {
        prefix[i] = uint64_t(rank[key_of[i]]) << 32 | i;
        number[i] = uint32_t(i);
    }
    t0 = cpu_now();
    qq::keyed_table<key_order> sorted{prefix.data(), number.data(), {0}};
    qq::sort(sorted, keys.size());
    double t_sort = cpu_now() - t0;

    // Writing as many bytes as the index has.
    t0 = cpu_now();
    int out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) fail("open", argv[3]);
    std::vector<char> block(1 << 16, 'x');
    for (size_t left = index_bytes; left > 0;) {
        size_t n = left < block.size() ? left : block.size();
        if (write(out, block.data(), n) != ssize_t(n)) fail("write", argv[3]);
        left -= n;
    }
    close(out);
    double t_write = cpu_now() - t0;

    double total = t_read + t_lines + t_probes + t_sort + t_write;
    printf("read %.4f lines %.4f probes %.4f sort %.4f write %.4f total %.4f"
           " (%zu lines, %zu distinct keys, %zu comparisons)\n",
           t_read, t_lines, t_probes, t_sort, t_write, total, lines, distinct,
           sorted.order.count);
    free(text);
    return 0;
}
