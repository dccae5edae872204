// The system calls of POSIX systems: Linux, with what its C library adds, and any other, each
// call that Linux alone has fenced with the portable way in its place.
#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__) && __has_include(<sys/random.h>)
#include <sys/random.h>
#define HAVE_GETRANDOM 1
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform.h"

#ifndef MAP_ANONYMOUS
#define MAP_ANONYMOUS MAP_ANON
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

size_t sys_page_size() {
    static const size_t page = [] {
        long p = sysconf(_SC_PAGESIZE);
        return p > 0 ? static_cast<size_t>(p) : size_t(4096);
    }();
    return page;
}

static void* anon_map(void* at, size_t len, int flags) {
    return mmap(at, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
}

void* sys_map(size_t len) {
    void* m = anon_map(nullptr, len, 0);
    return m == MAP_FAILED ? nullptr : m;
}

bool sys_map_at(void* at, size_t len) { return anon_map(at, len, MAP_FIXED) != MAP_FAILED; }

void sys_unmap(void* map, size_t len) { munmap(map, len); }

void sys_unmap_tail(void* at, size_t len) { munmap(at, len); }

#if defined(__linux__) && defined(MREMAP_MAYMOVE) && defined(MREMAP_FIXED)
bool sys_moves_pages() { return true; }

bool sys_move_pages(void* from, size_t len, void* to) {
    return mremap(from, len, len, MREMAP_MAYMOVE | MREMAP_FIXED, to) != MAP_FAILED;
}

void* sys_remap(void* map, size_t len, size_t new_len) {
    void* m = mremap(map, len, new_len, MREMAP_MAYMOVE);
    return m == MAP_FAILED ? nullptr : m;
}
#else
// Without a call that moves pages, freed mappings go back to the system and a growing room is
// copied into a new one.
bool sys_moves_pages() { return false; }
bool sys_move_pages(void*, size_t, void*) { return false; }
void* sys_remap(void*, size_t, size_t) { return nullptr; }
#endif

void sys_populate(void* at, size_t len) {
#ifdef MADV_POPULATE_WRITE
    // a system short of memory for it now gives the pages as they are first written
    madvise(at, len, MADV_POPULATE_WRITE);
#else
    (void)at;
    (void)len;
#endif
}

const char* sys_program_short_name() {
#if defined(__GLIBC__)
    return program_invocation_short_name;
#elif defined(__APPLE__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)
    return getprogname();
#else
    return "indexer";
#endif
}

std::string program_name(const char* arg0) {
    const char* slash = strrchr(arg0, '/');
    return slash ? slash + 1 : arg0;
}

bool sys_random(void* buf, size_t n) {
#ifdef HAVE_GETRANDOM
    if (getrandom(buf, n, GRND_NONBLOCK) == static_cast<ssize_t>(n)) return true;
#endif
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ssize_t got = read(fd, buf, n);
    close(fd);
    return got == static_cast<ssize_t>(n);
}

void sys_start_run() {
#ifdef M_MMAP_THRESHOLD
    // Every large table gets pages of its own, which go back to the system when it is freed:
    // the phases free one table before they make the next, and the peak is the sum of the
    // tables held at once, not of every table made. (The library would otherwise raise the
    // threshold past the size of each table freed and keep the next ones in its heap.)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // A file size limit fails the write that passes it, which the run reports, instead of
    // killing the process without a word.
    signal(SIGXFSZ, SIG_IGN);
}

static void fill_info(const struct stat& st, sys_file_info& info) {
    info.regular = S_ISREG(st.st_mode);
    info.directory = S_ISDIR(st.st_mode);
    info.dev = static_cast<unsigned long long>(st.st_dev);
    info.ino = static_cast<unsigned long long>(st.st_ino);
    info.links = static_cast<unsigned long long>(st.st_nlink);
    info.size = static_cast<long long>(st.st_size);
    info.mode = static_cast<unsigned>(st.st_mode & 07777);
    info.uid = static_cast<long long>(st.st_uid);
    info.gid = static_cast<long long>(st.st_gid);
}

bool sys_stat(const char* fn, sys_file_info& info) {
    struct stat st;
    if (stat(fn, &st) != 0) return false;
    fill_info(st, info);
    return true;
}

bool sys_fstat(int fd, sys_file_info& info) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    fill_info(st, info);
    return true;
}

bool sys_link_target(const std::string& fn, std::string& target) {
    struct stat st;
    if (lstat(fn.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    char buf[PATH_MAX];
    ssize_t n = readlink(fn.c_str(), buf, sizeof buf);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return false;
    target.assign(buf, static_cast<size_t>(n));
    return true;
}

bool sys_readable(const char* fn) { return access(fn, R_OK) == 0; }

int sys_open_for_write(const char* fn, bool create) {
    return open(fn, O_WRONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
}

int sys_make_temp(std::string& tmpl) {
#if defined(__GLIBC__) || defined(__APPLE__) || defined(__FreeBSD__)
    return mkostemp(&tmpl[0], O_CLOEXEC);
#else
    int fd = mkstemp(&tmpl[0]);
    if (fd >= 0) fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
#endif
}

bool sys_out_of_room(int error) {
#ifdef EDQUOT
    if (error == EDQUOT) return true;
#endif
    return error == ENOSPC;
}

// A process that is not the superuser keeps at least the group when it belongs to it, and
// otherwise the new file is its own.
void sys_take_over(int fd, const sys_file_info& old, int existed) {
    if (!existed) {
        // a file the run makes: the mode a file made by open gets
        mode_t mask = umask(0);
        umask(mask);
        if (fchmod(fd, 0666 & ~mask) != 0) {
            // as below
        }
        return;
    }
    if (fchown(fd, static_cast<uid_t>(old.uid), static_cast<gid_t>(old.gid)) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(old.gid)) != 0) {
        // neither: the new file stays the process's own
    }
    if (fchmod(fd, static_cast<mode_t>(old.mode)) != 0) {
        // the process owns the new file, so only a broken file system gets here
    }
}

bool sys_reserve(int fd, long long size) {
#if defined(__linux__) && defined(FALLOC_FL_KEEP_SIZE)
    if (size == 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return true;
    return !sys_out_of_room(errno);
#else
    (void)fd;
    (void)size;
    return true;
#endif
}

int sys_truncate(int fd, long long size) { return ftruncate(fd, static_cast<off_t>(size)); }

long long sys_write(int fd, const char* buf, size_t n) { return write(fd, buf, n); }

FILE* sys_fdopen_write(int fd) { return fdopen(fd, "w"); }

namespace {

// The caller's cookie and calls, behind the C library's own.
struct cookie_calls {
    void* cookie;
    sys_write_fn write;
    sys_close_fn close;
};

int close_cookie(void* c) {
    cookie_calls* calls = static_cast<cookie_calls*>(c);
    int r = calls->close(calls->cookie);
    delete calls;
    return r;
}

}  // namespace

FILE* sys_cookie_stream(void* cookie, sys_write_fn write_fn, sys_close_fn close_fn) {
#if defined(__GLIBC__)
    cookie_calls* calls = new cookie_calls{cookie, write_fn, close_fn};
    cookie_io_functions_t io = {};
    io.write = [](void* c, const char* buf, size_t n) -> ssize_t {
        cookie_calls* calls = static_cast<cookie_calls*>(c);
        return static_cast<ssize_t>(calls->write(calls->cookie, buf, n));
    };
    io.close = close_cookie;
    FILE* fp = fopencookie(calls, "w", io);
#elif defined(__APPLE__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)
    cookie_calls* calls = new cookie_calls{cookie, write_fn, close_fn};
    FILE* fp = funopen(
        calls, nullptr,
        [](void* c, const char* buf, int n) -> int {
            cookie_calls* calls = static_cast<cookie_calls*>(c);
            return static_cast<int>(calls->write(calls->cookie, buf, static_cast<size_t>(n)));
        },
        nullptr, close_cookie);
#else
    (void)cookie;
    (void)write_fn;
    (void)close_fn;
    cookie_calls* calls = nullptr;
    FILE* fp = nullptr;
    errno = ENOSYS;
#endif
    if (!fp) {
        int e = errno;
        delete calls;
        errno = e;
    }
    return fp;
}

int sys_close(int fd) { return close(fd); }

void sys_unlink(const char* fn) { unlink(fn); }

bool sys_replace_file(const char* from, const char* to) { return rename(from, to) == 0; }

long sys_name_max(const char* folder) {
    long name_max = pathconf(folder, _PC_NAME_MAX);
    return name_max > 0 ? name_max : NAME_MAX;
}

size_t sys_path_max() { return PATH_MAX; }

bool sys_fd_closed(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

void sys_open_null(int fd) {
    // open takes the lowest free descriptor, which is this one
    int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null != fd && null >= 0) close(null);
}

int sys_seek(FILE* fp, long long pos, int whence) { return fseeko(fp, static_cast<off_t>(pos), whence); }

long long sys_tell(FILE* fp) { return static_cast<long long>(ftello(fp)); }

namespace {

const int ending_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
int held_depth = 0;
sigset_t held_was;

}  // namespace

void sys_catch_ending_signals(void (*handler)(int)) {
    static int caught = 0;
    if (caught) return;
    caught = 1;
    for (int sig : ending_signals) {
        struct sigaction sa, was;
        // a run started to ignore hangups goes on ignoring them
        if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        memset(&sa, 0, sizeof sa);
        sa.sa_handler = handler;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}

void sys_hold_ending_signals() {
    if (held_depth++ > 0) return;
    sigset_t set;
    sigemptyset(&set);
    for (int sig : ending_signals) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &held_was);
}

void sys_release_ending_signals() {
    if (--held_depth > 0) return;
    sigprocmask(SIG_SETMASK, &held_was, nullptr);
}

#endif
