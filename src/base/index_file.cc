// The output index replaced whole: a run writes its index to a new file beside the old one and
// puts it in the old one's place only once the index is complete, so a failed run leaves the
// last good index as it was. Also the opening of the run's other files and standard streams.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base.h"
#include "index_pending.h"
#include "platform.h"

namespace {

// The system calls that open and make files. A call refused for want of memory is the run's
// failed allocation, not a missing or forbidden file.
int open_fd(const std::string& fn, bool create) {
    int fd = sys_open_for_write(fn.c_str(), create);
    if (fd < 0 && errno == ENOMEM) out_of_core();
    return fd;
}

int make_temp(std::string& tmpl) {
    int fd = sys_make_temp(tmpl);
    if (fd < 0 && errno == ENOMEM) out_of_core();
    return fd;
}

FILE* stream_of_fd(int fd) {
    FILE* fp = sys_fdopen_write(fd);
    if (!fp && errno == ENOMEM) out_of_core();
    return fp;
}

int empty_once(in_place_file& f) {
    if (f.emptied) return 0;
    if (sys_truncate(f.fd, 0) != 0) return -1;
    f.emptied = 1;
    return 0;
}

long long in_place_write(void* cookie, const char* buf, size_t n) {
    in_place_file& f = *static_cast<in_place_file*>(cookie);
    if (f.dropped) return static_cast<long long>(n);
    if (empty_once(f) != 0) return -1;
    size_t done = 0;
    while (done < n) {
        long long w = sys_write(f.fd, buf + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return done ? static_cast<long long>(done) : -1;
        done += static_cast<size_t>(w);
    }
    return static_cast<long long>(n);
}

int in_place_close(void* cookie) {
    in_place_file* f = static_cast<in_place_file*>(cookie);
    int ok = f->dropped || empty_once(*f) == 0;
    if (sys_close(f->fd) != 0) ok = 0;
    for (size_t k = 0; k < ix.in_place.size(); k++)
        if (ix.in_place[k] == f) ix.in_place.erase(ix.in_place.begin() + static_cast<long>(k));
    delete f;
    return ok ? 0 : -1;
}

// Where the C library makes no such streams, the file is emptied as it is opened, as it was
// before the index could wait for its first byte.
FILE* in_place_stream(int fd) {
    ix.in_place.push_back(new in_place_file{fd});
    FILE* fp = sys_cookie_stream(ix.in_place.back(), in_place_write, in_place_close);
    if (!fp) {
        int e = errno;
        delete ix.in_place.back();
        ix.in_place.pop_back();
        if (e == ENOMEM) out_of_core();
        if (e == ENOSYS) return sys_truncate(fd, 0) == 0 ? stream_of_fd(fd) : nullptr;
    }
    return fp;
}

void catch_ending_signals() { sys_catch_ending_signals(remove_and_end); }

// The new file takes the old one's mode, not the private mode of a fresh temporary file, and
// its owner as far as the process may give it.
void take_over(int fd, const sys_file_info& old, int existed) { sys_take_over(fd, old, existed); }

// Room for size bytes in the file, taken while its old bytes are still there, so that a copy
// that would run out of room fails before it has changed any. A file system that cannot set
// room aside gets the copy as it comes.
int reserve_room(int fd, long long size) { return sys_reserve(fd, size); }

// A file that cannot be renamed over gets the complete index copied into it instead: a file
// mounted on its own name, or another user's file that the run may write, in a folder whose
// sticky bit keeps the run from replacing it. The copy is written over the old bytes, in the
// room reserved for it, and the file cut to its length at the end.
int copy_in_place(const std::string& from, const std::string& to) {
    FILE* in = open_file(from.c_str(), "rb");
    if (!in) return 0;
    sys_file_info st;
    int fd = open_fd(to, false);
    int ok = fd >= 0 && sys_fstat(fileno(in), st) && reserve_room(fd, st.size);
    FILE* out = ok ? stream_of_fd(fd) : nullptr;
    if (!out && fd >= 0) sys_close(fd);
    ok = out != nullptr;
    char buf[8192];
    size_t n;
    while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0) ok = fwrite(buf, 1, n, out) == n;
    ok = ok && !ferror(in) && fflush(out) == 0 && sys_truncate(fileno(out), st.size) == 0;
    fclose(in);
    if (out && fclose(out) != 0) ok = 0;
    return ok;
}

}  // namespace

// On Windows a name after a drive letter alone ("C:x.ind") is in that drive's current folder.
std::string folder_of(const std::string& fn) {
    size_t at = name_start(fn);
    if (at == 0) return ".";
    if (!is_path_separator(fn[at - 1])) return fn.substr(0, at) + ".";
    if (at == 1 || (windows_paths && at == 3 && fn[1] == ':')) return fn.substr(0, at);  // a root
    return fn.substr(0, at - 1);
}

std::string last_of(const std::string& fn) { return fn.substr(name_start(fn)); }

std::string follow_links(std::string fn) {
    for (int hops = 0; hops < 40; hops++) {
        std::string target;
        if (!sys_link_target(fn, target)) break;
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
    ix.pending.push_back({nullptr, head + last_of(dest) + ".XXXXXX", dest, name});
    int tmp = make_temp(ix.pending.back().tmp_fn);
    if (tmp < 0 && errno == ENAMETOOLONG) {
        ix.pending.back().tmp_fn = head + "XXXXXX";
        tmp = make_temp(ix.pending.back().tmp_fn);
    }
    if (tmp < 0) {
        int e = errno;
        ix.pending.pop_back();
        errno = e;
    } else {
        ix.pending.back().made = 1;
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
    int fd = open_fd(fn, !bs.strict_exit);
    int existed = fd >= 0;
    if (!existed && !(bs.strict_exit && errno == ENOENT)) return nullptr;
    sys_file_info st, again;
    int regular = existed ? sys_fstat(fd, st) && st.regular : 1;
    std::string dest = follow_links(fn);
    int tmp = -1;
    // A device or FIFO is written directly, and so is a file of several names, which every
    // name must go on seeing; the name must still reach the file that was opened.
    if (!existed || (regular && st.links == 1 && sys_stat(dest.c_str(), again) &&
                     again.dev == st.dev && again.ino == st.ino)) {
        tmp = make_beside(dest, fn);
        // no room for a new file: writing the old one in place could only lose it
        if (tmp < 0 && sys_out_of_room(errno)) {
            if (existed) sys_close(fd);
            fatal("Can't write output index file %s.\n", fn.c_str());
        }
        // a folder closed to new files leaves the index written in place
        if (tmp < 0 && !existed) return nullptr;
    }
    if (tmp < 0) {
        FILE* fp = regular ? in_place_stream(fd) : stream_of_fd(fd);
        if (!fp) sys_close(fd);
        return fp;
    }
    if (existed) sys_close(fd);
    take_over(tmp, st, existed);
    signals_held held;
    FILE* fp = stream_of_fd(tmp);
    if (!fp) {
        sys_close(tmp);
        sys_unlink(ix.pending.back().tmp_fn.c_str());
        ix.pending.pop_back();
        return nullptr;
    }
    ix.pending.back().fp = fp;
    return fp;
}

int index_beside(FILE* fp) {
    for (const pending_index& p : ix.pending)
        if (fp && p.fp == fp) return 1;
    return 0;
}

namespace {

// The new file in the old one's place.
int put_in_place(const pending_index& p) {
    int ok = 1;
    if (!sys_replace_file(p.tmp_fn.c_str(), p.dest_fn.c_str())) {
        ok = copy_in_place(p.tmp_fn, p.dest_fn);
        sys_unlink(p.tmp_fn.c_str());
    }
    return ok;
}

}  // namespace

int finish_index(FILE*& fp) {
    signals_held held;
    for (size_t k = 0; k < ix.pending.size(); k++) {
        pending_index& p = ix.pending[k];
        if (!fp || p.fp != fp) continue;
        int ok = fflush(fp) == 0 && !ferror(fp);
        if (fclose(fp) != 0) ok = 0;
        fp = p.fp = nullptr;
        if (!ok) {
            sys_unlink(p.tmp_fn.c_str());
            ix.pending.erase(ix.pending.begin() + static_cast<long>(k));
        }
        return ok;
    }
    return 1;  // written directly: the caller closes it
}

int commit_index(FILE*& fp) {
    signals_held held;
    for (size_t k = 0; k < ix.pending.size(); k++) {
        if (!fp || ix.pending[k].fp != fp) continue;
        if (!finish_index(fp)) return 0;
        pending_index p = ix.pending[k];
        ix.pending.erase(ix.pending.begin() + static_cast<long>(k));
        return put_in_place(p);
    }
    return 1;  // written directly: the caller closes it
}

std::string put_indexes() {
    signals_held held;
    std::string failed;
    for (const pending_index& p : ix.pending) {
        if (p.fp) continue;  // still being written
        if (!put_in_place(p) && failed.empty()) failed = p.name;
    }
    std::vector<pending_index> open;
    for (pending_index& p : ix.pending)
        if (p.fp) open.push_back(std::move(p));
    ix.pending.swap(open);
    return failed;
}

void keep_last_indexes() {
    signals_held held;
    for (const pending_index& p : ix.pending) {
        if (p.fp) fclose(p.fp);
        if (p.made) sys_unlink(p.tmp_fn.c_str());
    }
    ix.pending.clear();
}
