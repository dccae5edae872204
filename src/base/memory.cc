// A failed allocation ends the run with its one message, for the program's own allocations and
// ICU's alike: the new-handler and ICU's allocator are in place before any static object of the
// program is made.
#include <unicode/uclean.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <new>

#include "base.h"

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

// Before the run begins, pgm_fn may not be made yet: the usage line takes the name that the C
// library keeps from argument 0, which is the same text after its last '/'.
[[noreturn]] void out_of_core_at_start() {
    fputs(no_core, stderr);
    write_usage(stderr, program_invocation_short_name);
    exit(1);
}

struct before_static_objects {
    before_static_objects() {
        std::set_new_handler(out_of_core_at_start);
        UErrorCode st = U_ZERO_ERROR;
        u_setMemoryFunctions(nullptr, icu_alloc, icu_realloc, icu_free, &st);
    }
};
// The lowest priority a program may give runs before every object of default priority.
__attribute__((init_priority(101))) before_static_objects at_start;

}  // namespace
