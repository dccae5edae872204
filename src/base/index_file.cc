// The output index replaced whole: a run writes its index to a new file beside the old one and
// puts it in the old one's place only once the index is complete, so a failed run leaves the
// last good index as it was. Also the opening of the run's other files and standard streams.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base.h"

namespace {

// An index being written to a file of its own: the stream, that file's name, and the file it
// replaces when the run is done.
struct pending_index {
    FILE* fp;  // null once the index is complete (finish_index)
    std::string tmp_fn;
    std::string dest_fn;
    std::string name;  // as the run was given it
    int made = 0;      // tmp_fn names a file
};
std::vector<pending_index> pending;

// The system calls that open and make files. A call refused for want of memory is the run's
// failed allocation, not a missing or forbidden file.
int open_fd(const std::string& fn, int flags) {
    int fd = open(fn.c_str(), flags, 0666);
    if (fd < 0 && errno == ENOMEM) out_of_core();
    return fd;
}

int make_temp(std::string& tmpl) {
    int fd = mkostemp(&tmpl[0], O_CLOEXEC);
    if (fd < 0 && errno == ENOMEM) out_of_core();
    return fd;
}

FILE* stream_of_fd(int fd) {
    FILE* fp = fdopen(fd, "w");
    if (!fp && errno == ENOMEM) out_of_core();
    return fp;
}

// A file written in place keeps its bytes until the index's first byte reaches it (or, for an
// empty index, until it is closed): a run that fails before, on its transcript, its log or its
// memory, leaves it as it was. After a fatal condition (dropped) nothing more reaches it.
struct in_place_file {
    int fd;
    int emptied = 0;
    int dropped = 0;
};
std::vector<in_place_file*> in_place;

int empty_once(in_place_file& f) {
    if (f.emptied) return 0;
    if (ftruncate(f.fd, 0) != 0) return -1;
    f.emptied = 1;
    return 0;
}

ssize_t in_place_write(void* cookie, const char* buf, size_t n) {
    in_place_file& f = *static_cast<in_place_file*>(cookie);
    if (f.dropped) return static_cast<ssize_t>(n);
    if (empty_once(f) != 0) return -1;
    size_t done = 0;
    while (done < n) {
        ssize_t w = write(f.fd, buf + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return done ? static_cast<ssize_t>(done) : -1;
        done += static_cast<size_t>(w);
    }
    return static_cast<ssize_t>(n);
}

int in_place_close(void* cookie) {
    in_place_file* f = static_cast<in_place_file*>(cookie);
    int ok = f->dropped || empty_once(*f) == 0;
    if (close(f->fd) != 0) ok = 0;
    for (size_t k = 0; k < in_place.size(); k++)
        if (in_place[k] == f) in_place.erase(in_place.begin() + static_cast<long>(k));
    delete f;
    return ok ? 0 : -1;
}

FILE* in_place_stream(int fd) {
    in_place.push_back(new in_place_file{fd});
    cookie_io_functions_t io = {};
    io.write = in_place_write;
    io.close = in_place_close;
    FILE* fp = fopencookie(in_place.back(), "w", io);
    if (!fp) {
        int e = errno;
        delete in_place.back();
        in_place.pop_back();
        if (e == ENOMEM) out_of_core();
    }
    return fp;
}

// The signals that end a run from outside: the new file goes with the run, as at a fatal
// condition.
const int ending_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

void remove_and_end(int sig) {
    for (const pending_index& p : pending)
        if (p.made) unlink(p.tmp_fn.c_str());
    signal(sig, SIG_DFL);
    raise(sig);  // delivered as the handler returns, with its usual end
}

// Holds the ending signals off while the list of new files changes, so that their handler
// finds it whole.
struct signals_held {
    sigset_t was;
    signals_held() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : ending_signals) sigaddset(&set, sig);
        sigprocmask(SIG_BLOCK, &set, &was);
    }
    ~signals_held() { sigprocmask(SIG_SETMASK, &was, nullptr); }
};

void catch_ending_signals() {
    static int caught = 0;
    if (caught) return;
    caught = 1;
    for (int sig : ending_signals) {
        struct sigaction sa, was;
        // a run started to ignore hangups goes on ignoring them
        if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        memset(&sa, 0, sizeof sa);
        sa.sa_handler = remove_and_end;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}

// The new file takes the old one's mode, not the private mode of a fresh temporary file, and
// its owner as far as the process may give it: a process that is not the superuser keeps at
// least the group when it belongs to it, and otherwise the new file is its own.
void take_over(int fd, const struct stat& old, int existed) {
    if (!existed) {
        // a file the run makes: the mode a file made by open gets
        mode_t mask = umask(0);
        umask(mask);
        if (fchmod(fd, 0666 & ~mask) != 0) {
            // as below
        }
        return;
    }
    if (fchown(fd, old.st_uid, old.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // neither: the new file stays the process's own
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) {
        // the process owns the new file, so only a broken file system gets here
    }
}

// Room for size bytes in the file, taken while its old bytes are still there, so that a copy
// that would run out of room fails before it has changed any. A file system that cannot set
// room aside gets the copy as it comes.
int reserve_room(int fd, off_t size) {
    if (size == 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0) return 1;
    return errno != ENOSPC && errno != EDQUOT;
}

// A file that cannot be renamed over gets the complete index copied into it instead: a file
// mounted on its own name, or another user's file that the run may write, in a folder whose
// sticky bit keeps the run from replacing it. The copy is written over the old bytes, in the
// room reserved for it, and the file cut to its length at the end.
int copy_in_place(const std::string& from, const std::string& to) {
    FILE* in = open_file(from.c_str(), "rb");
    if (!in) return 0;
    struct stat st;
    int fd = open_fd(to, O_WRONLY | O_CLOEXEC);
    int ok = fd >= 0 && fstat(fileno(in), &st) == 0 && reserve_room(fd, st.st_size);
    FILE* out = ok ? stream_of_fd(fd) : nullptr;
    if (!out && fd >= 0) close(fd);
    ok = out != nullptr;
    char buf[8192];
    size_t n;
    while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0) ok = fwrite(buf, 1, n, out) == n;
    ok = ok && !ferror(in) && fflush(out) == 0 && ftruncate(fileno(out), st.st_size) == 0;
    fclose(in);
    if (out && fclose(out) != 0) ok = 0;
    return ok;
}

}  // namespace

std::string folder_of(const std::string& fn) {
    size_t slash = fn.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : fn.substr(0, slash);
}

std::string last_of(const std::string& fn) {
    size_t slash = fn.rfind('/');
    return slash == std::string::npos ? fn : fn.substr(slash + 1);
}

std::string follow_links(std::string fn) {
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (lstat(fn.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        char buf[PATH_MAX];
        ssize_t n = readlink(fn.c_str(), buf, sizeof buf);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) break;
        std::string target(buf, static_cast<size_t>(n));
        size_t slash = fn.rfind('/');
        if (target[0] != '/' && slash != std::string::npos) target = fn.substr(0, slash + 1) + target;
        fn = target;
    }
    return fn;
}

FILE* open_file(const char* fn, const char* mode) {
    FILE* fp = fopen(fn, mode);
    if (!fp && errno == ENOMEM) out_of_core();
    return fp;
}

int standard_stream(const std::string& fn) {
    static const char* const names[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
    for (int fd = 0; fd <= 2; fd++)
        if (fn == names[fd]) return fd;
    for (const std::string folder : {"/dev/fd/", "/proc/self/fd/"})
        if (fn.size() == folder.size() + 1 && fn.compare(0, folder.size(), folder) == 0 &&
            fn.back() >= '0' && fn.back() <= '2')
            return fn.back() - '0';
    return -1;
}

FILE* standard_output(int fd) {
    if (fd == 1) return stdout;
    if (fd == 2) return stderr;
    return stream_of_fd(fd);
}

namespace {

// A new file beside dest, entered in the list before it is made, so that a failed allocation
// cannot leave the file behind unknown; -1 with errno when none can be made. Its name begins
// with dest's own, unless that would be too long for the folder.
int make_beside(const std::string& dest, const std::string& name) {
    std::string dir = folder_of(dest);
    std::string head = dir + (dir == "/" ? "." : "/.");
    catch_ending_signals();
    signals_held held;
    pending.push_back({nullptr, head + last_of(dest) + ".XXXXXX", dest, name});
    int tmp = make_temp(pending.back().tmp_fn);
    if (tmp < 0 && errno == ENAMETOOLONG) {
        pending.back().tmp_fn = head + "XXXXXX";
        tmp = make_temp(pending.back().tmp_fn);
    }
    if (tmp < 0) {
        int e = errno;
        pending.pop_back();
        errno = e;
    } else {
        pending.back().made = 1;
    }
    return tmp;
}

}  // namespace

FILE* open_index(const std::string& fn) {
    int std_fd = standard_stream(fn);
    if (std_fd >= 0) return standard_output(std_fd);
    // Opened without emptying it: the old index stays whole until the new one is complete. A
    // name that names no file yet gets an empty one, which a failed run leaves behind; under
    // --strict it gets none, since a run that fails its checks must leave no index.
    int fd = open_fd(fn, O_WRONLY | O_CLOEXEC | (bs.strict_exit ? 0 : O_CREAT));
    int existed = fd >= 0;
    if (!existed && !(bs.strict_exit && errno == ENOENT)) return nullptr;
    struct stat st = {}, again;
    int regular = existed ? fstat(fd, &st) == 0 && S_ISREG(st.st_mode) : 1;
    std::string dest = follow_links(fn);
    int tmp = -1;
    // A device or FIFO is written directly, and so is a file of several names, which every
    // name must go on seeing; the name must still reach the file that was opened.
    if (!existed || (regular && st.st_nlink == 1 && stat(dest.c_str(), &again) == 0 &&
                     again.st_dev == st.st_dev && again.st_ino == st.st_ino)) {
        tmp = make_beside(dest, fn);
        // no room for a new file: writing the old one in place could only lose it
        if (tmp < 0 && (errno == ENOSPC || errno == EDQUOT)) {
            if (existed) close(fd);
            fatal("Can't write output index file %s.\n", fn.c_str());
        }
        // a folder closed to new files leaves the index written in place
        if (tmp < 0 && !existed) return nullptr;
    }
    if (tmp < 0) {
        FILE* fp = regular ? in_place_stream(fd) : stream_of_fd(fd);
        if (!fp) close(fd);
        return fp;
    }
    if (existed) close(fd);
    take_over(tmp, st, existed);
    signals_held held;
    FILE* fp = stream_of_fd(tmp);
    if (!fp) {
        close(tmp);
        unlink(pending.back().tmp_fn.c_str());
        pending.pop_back();
        return nullptr;
    }
    pending.back().fp = fp;
    return fp;
}

int index_beside(FILE* fp) {
    for (const pending_index& p : pending)
        if (fp && p.fp == fp) return 1;
    return 0;
}

namespace {

// The new file in the old one's place.
int put_in_place(const pending_index& p) {
    int ok = 1;
    if (rename(p.tmp_fn.c_str(), p.dest_fn.c_str()) != 0) {
        ok = copy_in_place(p.tmp_fn, p.dest_fn);
        unlink(p.tmp_fn.c_str());
    }
    return ok;
}

}  // namespace

int finish_index(FILE*& fp) {
    signals_held held;
    for (size_t k = 0; k < pending.size(); k++) {
        pending_index& p = pending[k];
        if (!fp || p.fp != fp) continue;
        int ok = fflush(fp) == 0 && !ferror(fp);
        if (fclose(fp) != 0) ok = 0;
        fp = p.fp = nullptr;
        if (!ok) {
            unlink(p.tmp_fn.c_str());
            pending.erase(pending.begin() + static_cast<long>(k));
        }
        return ok;
    }
    return 1;  // written directly: the caller closes it
}

int commit_index(FILE*& fp) {
    signals_held held;
    for (size_t k = 0; k < pending.size(); k++) {
        if (!fp || pending[k].fp != fp) continue;
        if (!finish_index(fp)) return 0;
        pending_index p = pending[k];
        pending.erase(pending.begin() + static_cast<long>(k));
        return put_in_place(p);
    }
    return 1;  // written directly: the caller closes it
}

std::string put_indexes() {
    signals_held held;
    std::string failed;
    for (const pending_index& p : pending) {
        if (p.fp) continue;  // still being written
        if (!put_in_place(p) && failed.empty()) failed = p.name;
    }
    std::vector<pending_index> open;
    for (pending_index& p : pending)
        if (p.fp) open.push_back(std::move(p));
    pending.swap(open);
    return failed;
}

void keep_last_indexes() {
    signals_held held;
    for (const pending_index& p : pending) {
        if (p.fp) fclose(p.fp);
        if (p.made) unlink(p.tmp_fn.c_str());
    }
    pending.clear();
}

void discard_indexes() {
    signals_held held;
    for (const pending_index& p : pending)
        if (p.made) unlink(p.tmp_fn.c_str());
    pending.clear();
    for (in_place_file* f : in_place) f->dropped = 1;
    in_place.clear();
}
