// The room of the run's large tables: every size holds its bytes, the pages of freed room fill
// the next room without new faults, and room the system refuses ends the run with the message
// of a failed allocation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/tables.h"
#include "tests/harness.h"

namespace {

long minor_faults() {
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_minflt;
}

// The faults of writing every page of n bytes at p.
long faults_to_fill(void* p, size_t n) {
    long before = minor_faults();
    memset(p, 0x5a, n);
    return minor_faults() - before;
}

// The faults of a fresh mapping of n bytes, filled.
long fresh_faults(size_t n) {
    void* m = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return -1;
    long f = faults_to_fill(m, n);
    munmap(m, n);
    return f;
}

constexpr size_t MB = size_t(1) << 20;

// Around the size from which room is a mapping of its own, and past a page's edge.
TEST(BigAlloc, RoomOfEverySizeKeepsItsBytes) {
    for (size_t size : {size_t(0), size_t(1), MB - 1, MB, MB + 1, 3 * MB + 5}) {
        SCOPED_TRACE(size);
        unsigned char* p = static_cast<unsigned char*>(big_alloc(size));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
        for (size_t i = 0; i < size; i++) p[i] = static_cast<unsigned char>(i * 7);
        big_shrink(p, size / 2);
        size_t bad = 0;
        for (size_t i = 0; i < size / 2; i++) bad += p[i] != static_cast<unsigned char>(i * 7);
        EXPECT_EQ(bad, 0u);
        big_free(p);
    }
    big_free(nullptr);
}

// A vector that grows from room of operator new into mappings, and back to nothing.
TEST(BigAlloc, VectorKeepsItsElementsAsItGrows) {
    std::vector<uint32_t, big_allocator<uint32_t>> v;
    for (uint32_t i = 0; i < 3 * MB; i++) v.push_back(i * 2654435761u);
    size_t bad = 0;
    for (uint32_t i = 0; i < v.size(); i++) bad += v[i] != i * 2654435761u;
    EXPECT_EQ(bad, 0u);
    decltype(v)().swap(v);
}

// The pages freed, from one room or from several, fill the next room: writing it takes a small
// part of the faults of fresh memory. (Under the address sanitizer room at a new place also
// faults in its shadow, an eighth of its size.)
TEST(BigAlloc, FreedPagesFillTheNextRoom) {
    const size_t n = 8 * MB;
    const long fresh = fresh_faults(n);
    ASSERT_GT(fresh, 100);

    void* a = big_alloc(n);
    memset(a, 1, n);
    big_free(a);
    void* b = big_alloc(n);
    EXPECT_LT(faults_to_fill(b, n), fresh / 4) << "one room freed";

    void* c = big_alloc(n / 4);
    memset(c, 1, n / 4);
    big_free(b);
    big_free(c);
    void* d = big_alloc(n + n / 4);
    EXPECT_LT(faults_to_fill(d, n + n / 4), fresh / 4) << "two rooms freed";
    big_free(d);
}

// Growing room keeps its bytes, from the heap's small room into a mapping and on; a mapping
// grows by moving its pages, so the growth itself writes nothing and takes no fault.
TEST(BigAlloc, GrowingRoomKeepsItsBytesWithoutCopying) {
    unsigned char* p = nullptr;
    size_t used = 0;
    for (size_t size : {size_t(100), MB / 2, 2 * MB, 8 * MB, 32 * MB}) {
        SCOPED_TRACE(size);
        long before = minor_faults();
        p = static_cast<unsigned char*>(big_grow(p, used, size));
        if (used >= 2 * MB) {
            EXPECT_LT(minor_faults() - before, 16);
        }
        size_t bad = 0;
        for (size_t i = 0; i < used; i++) bad += p[i] != static_cast<unsigned char>(i * 7);
        EXPECT_EQ(bad, 0u);
        for (size_t i = used; i < size; i++) p[i] = static_cast<unsigned char>(i * 7);
        used = size;
    }
    big_free(p);

    grow_vector<uint32_t> v;
    for (uint32_t i = 0; i < 3 * MB; i++) v.push_back(i * 2654435761u);
    grow_vector<uint32_t> w;
    w = std::move(v);
    EXPECT_TRUE(v.empty());
    size_t bad = 0;
    for (uint32_t i = 0; i < w.size(); i++) bad += w[i] != i * 2654435761u;
    EXPECT_EQ(w.size(), 3 * MB);
    EXPECT_EQ(bad, 0u);
}

// Clear room is clear whatever it is made of: pages freed after being written, new pages, or
// heap room below a megabyte.
TEST(BigAlloc, ClearRoomIsClearEvenOfFreedPages) {
    for (size_t size : {size_t(4096), 3 * MB + 5}) {
        SCOPED_TRACE(size);
        void* a = big_alloc(size);
        memset(a, 0x5a, size);
        big_free(a);
        // more than was freed, so that it takes freed pages and new ones
        const size_t want = size + size / 2;
        unsigned char* p = static_cast<unsigned char*>(big_alloc_zero(want));
        size_t set = 0;
        for (size_t i = 0; i < want; i++) set += p[i] != 0;
        EXPECT_EQ(set, 0u);
        big_free(p);
    }
}

// The sanitizers reserve address space of their own: a limit on it is no test of the program.
#if defined(__SANITIZE_ADDRESS__)
#define ADDRESS_SPACE_OF_OUR_OWN 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADDRESS_SPACE_OF_OUR_OWN 0
#endif
#endif
#ifndef ADDRESS_SPACE_OF_OUR_OWN
#define ADDRESS_SPACE_OF_OUR_OWN 1
#endif

#if ADDRESS_SPACE_OF_OUR_OWN
// Asks for a gigabyte under a limit of 64 MB of address space, in a run's handler.
void big_alloc_under_a_limit() {
    std::set_new_handler(out_of_core_new);
    rlimit lim;
    lim.rlim_cur = lim.rlim_max = 64 * MB;
    rlimit now;
    if (getrlimit(RLIMIT_AS, &now) == 0 && now.rlim_cur < lim.rlim_cur) lim = now;
    // the process's own mappings may pass the limit already: then nothing more is had
    setrlimit(RLIMIT_AS, &lim);
    big_alloc(size_t(1) << 30);
}

TEST(BigAllocDeathTest, RoomRefusedEndsTheRunWithTheMessage) {
    bs.pgm_fn = "indexer";
    EXPECT_EXIT(
        {
            big_alloc_under_a_limit();
            exit(0);
        },
        testing::ExitedWithCode(1), testing::StrEq("Not enough core...abort.\n" + usage_line()));
}
#endif

}  // namespace
