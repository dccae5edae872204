// A failed allocation ends the run with its one message, for the program's own allocations and
// ICU's alike: the new-handler and ICU's allocator are in place before any static object of the
// program is made. The room of the run's large tables, whose pages go from one to the next.
#ifdef INDEXER_ICU
#include <unicode/uclean.h>
#endif

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <new>

#include "base.h"
#include "platform.h"

static const char* const no_core = "Not enough core...abort.\n";

void out_of_core() { fatal("%s", no_core); }

void out_of_core_new() {
    // Nothing but std::bad_alloc may leave a new-handler: a harness that must not exit gets
    // the failure as the one exception operator new may throw, after the same message.
    if (!fatal_hook) out_of_core();
    fputs(no_core, stderr);
    write_usage(stderr);
    discard_indexes();
    throw std::bad_alloc();
}

namespace {

#ifdef INDEXER_ICU
// ICU's blocks go through operator new, so that a failure inside ICU is known as one and ends
// the run where it happens, before ICU could take it for a missing resource or fall back to
// the root locale. Each block is headed by its size, which realloc needs.
constexpr size_t HEAD = alignof(std::max_align_t);

void* icu_alloc(const void*, size_t size) {
    if (size > SIZE_MAX - HEAD) out_of_core();
    char* p = static_cast<char*>(::operator new(size + HEAD));
    memcpy(p, &size, sizeof size);
    return p + HEAD;
}

void icu_free(const void*, void* mem) {
    if (mem) ::operator delete(static_cast<char*>(mem) - HEAD);
}

void* icu_realloc(const void* context, void* mem, size_t size) {
    if (!mem) return icu_alloc(context, size);
    size_t old;
    memcpy(&old, static_cast<char*>(mem) - HEAD, sizeof old);
    void* p = icu_alloc(context, size);
    memcpy(p, mem, old < size ? old : size);
    icu_free(context, mem);
    return p;
}
#endif

// Before the run begins, pgm_fn may not be made yet: the usage line takes the name that the C
// library keeps from argument 0, which is the same text after its last '/'.
[[noreturn]] void out_of_core_at_start() {
    fputs(no_core, stderr);
    write_usage(stderr, sys_program_short_name());
    exit(1);
}

struct before_static_objects {
    before_static_objects() {
        std::set_new_handler(out_of_core_at_start);
#ifdef INDEXER_ICU
        UErrorCode st = U_ZERO_ERROR;
        u_setMemoryFunctions(nullptr, icu_alloc, icu_realloc, icu_free, &st);
#endif
    }
};
// The lowest priority a program may give runs before every object of default priority.
__attribute__((init_priority(101))) before_static_objects at_start;

}  // namespace

// The room big_alloc gives is headed by where its mapping begins and how long it is (null for
// room from operator new).
//
// A run frees large room and soon asks for more: a table outgrows its room, the tables that
// found the levels make way for the entry table, the entry table for the sort's. The pages of
// a freed mapping are kept and moved, as they are, into the next mappings made, instead of
// being given back and faulted in and cleared afresh. Kept pages stay in memory until a room
// takes them, which it does before it takes any new page; the pages of a room that are not
// written yet are then in memory where fresh ones would not be, some hundreds of kilobytes at
// the largest of a run.
namespace {

struct big_head {
    char* map;
    size_t len;
};
// the head in whole steps of the strictest alignment, which is 8 bytes on some machines
constexpr size_t ALIGN = alignof(std::max_align_t);
constexpr size_t BIG_HEAD = (sizeof(big_head) + ALIGN - 1) / ALIGN * ALIGN;
constexpr size_t BIG_FROM = size_t(1) << 20;

big_head head_of(void* p) {
    big_head h;
    memcpy(&h, static_cast<char*>(p) - BIG_HEAD, sizeof h);
    return h;
}

void set_head(char* p, big_head h) { memcpy(p - BIG_HEAD, &h, sizeof h); }

// The pages kept from freed mappings, in ranges of whole pages, the latest last. There is room
// for every mapping of a run of 10^8 entries, so that the owners that free them all at the end
// of a run cost no call each: the process's exit gives the pages back at once. When the ranges
// are full the oldest goes back to the system.
struct kept_range {
    char* at;
    size_t len;
};
constexpr int KEPT_MAX = 4096;
kept_range kept[KEPT_MAX];
int kept_count = 0;

void keep_pages(char* at, size_t len) {
    if (kept_count == KEPT_MAX) {
        sys_unmap(kept[0].at, kept[0].len);
        memmove(kept, kept + 1, (KEPT_MAX - 1) * sizeof kept[0]);
        kept_count--;
    }
    kept[kept_count++] = kept_range{at, len};
}

// Moves kept pages to the head of the new mapping map of len bytes, the latest kept first.
// Room made of pages from several ranges is as many mappings to the system, and one move
// stays within one of them: a move that fails is tried again with fewer pages. Gives the bytes
// filled so, or SIZE_MAX when the new mapping could not be made whole again after a failed
// move.
size_t reuse_pages(char* map, size_t len) {
    const size_t page = sys_page_size();
    size_t filled = 0;
    while (filled < len && kept_count > 0) {
        kept_range& r = kept[kept_count - 1];
        size_t take = r.len < len - filled ? r.len : len - filled;
        for (;;) {
            // the last pages of the range move, so that what stays kept is its head
            char* from = r.at + (r.len - take);
            if (sys_move_pages(from, take, map + filled)) break;
            // the failed move may have taken out the room the pages were to go to
            if (!sys_map_at(map + filled, take)) return SIZE_MAX;
            if (take == page) {
                sys_unmap(r.at, r.len);
                take = r.len = 0;
                break;
            }
            take = (take / 2 + page - 1) / page * page;
        }
        filled += take;
        r.len -= take;
        if (r.len == 0) kept_count--;
    }
    return filled;
}

// Where the pages of a new mapping come from: kept pages first, the same cleared, or new pages
// alone (which are clear, and in memory only once written).
enum class pages { kept, kept_cleared, fresh };

// A new mapping of at least size bytes after the head.
char* big_map(size_t size, pages from) {
    const size_t page = sys_page_size();
    if (size > SIZE_MAX - BIG_HEAD - page) return nullptr;
    size_t len = (BIG_HEAD + size + page - 1) / page * page;
    char* map = static_cast<char*>(sys_map(len));
    if (!map) return nullptr;
    size_t filled = from == pages::fresh ? 0 : reuse_pages(map, len);
    if (filled == SIZE_MAX) {
        sys_unmap(map, len);
        return nullptr;
    }
    if (from == pages::kept_cleared) {
        memset(map, 0, filled);
        // the new pages in one call rather than a fault each
        if (filled < len) sys_populate(map + filled, len - filled);
    }
    set_head(map + BIG_HEAD, big_head{map, len});
    return map + BIG_HEAD;
}

char* heap_room(size_t size) {
    if (size > SIZE_MAX - BIG_HEAD) out_of_core();
    char* p = static_cast<char*>(::operator new(size + BIG_HEAD));
    set_head(p + BIG_HEAD, big_head{nullptr, size});
    return p + BIG_HEAD;
}

}  // namespace

void* big_alloc(size_t size) {
    if (size >= BIG_FROM) {
        if (char* p = big_map(size, pages::kept)) return p;
    }
    return heap_room(size);
}

void* big_alloc_zero(size_t size) {
    if (size >= BIG_FROM) {
        if (char* p = big_map(size, pages::kept_cleared)) return p;
    }
    char* p = heap_room(size);
    memset(p, 0, size);
    return p;
}

void* big_grow(void* p, size_t used, size_t size) {
    big_head h = p ? head_of(p) : big_head{nullptr, 0};
    const size_t page = sys_page_size();
    if (h.map && size <= SIZE_MAX - BIG_HEAD - page) {
        size_t len = (BIG_HEAD + size + page - 1) / page * page;
        if (len <= h.len) return p;
        // the pages move to the new place as they are: nothing is copied or written
        if (void* m = sys_remap(h.map, h.len, len)) {
            char* map = static_cast<char*>(m);
            set_head(map + BIG_HEAD, big_head{map, len});
            return map + BIG_HEAD;
        }
    }
    char* q = size >= BIG_FROM ? big_map(size, pages::fresh) : nullptr;
    if (!q) q = heap_room(size);
    if (used) memcpy(q, p, used);
    big_free(p);
    return q;
}

void big_shrink(void* p, size_t size) {
    if (!p) return;
    big_head h = head_of(p);
    if (!h.map) return;
    const size_t page = sys_page_size();
    size_t keep = (BIG_HEAD + size + page - 1) / page * page;
    if (keep >= h.len) return;
    // a room is shrunk once it is complete, when the run asks for little more
    sys_unmap_tail(h.map + keep, h.len - keep);
    set_head(static_cast<char*>(p), big_head{h.map, keep});
}

void big_free(void* p) {
    if (!p) return;
    big_head h = head_of(p);
    if (h.map && sys_moves_pages())
        keep_pages(h.map, h.len);
    else if (h.map)
        sys_unmap(h.map, h.len);
    else
        ::operator delete(static_cast<char*>(p) - BIG_HEAD);
}
