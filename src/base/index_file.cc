// The output index replaced whole: a run writes its index to a new file beside the old one and
// puts it in the old one's place only once the index is complete, so a failed run leaves the
// last good index as it was.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base.h"
#include "platform.h"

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

// The signals that end a run from outside: the new file goes with the run, as at a fatal
// condition.
void remove_and_end(int sig) {
    for (const pending_index& p : pending)
        if (p.made) sys_unlink(p.tmp_fn.c_str());
    signal(sig, SIG_DFL);
    raise(sig);  // delivered as the handler returns, with its usual end
}

// Holds the ending signals off while the list of new files changes, so that their handler
// finds it whole.
struct signals_held {
    signals_held() { sys_hold_ending_signals(); }
    ~signals_held() { sys_release_ending_signals(); }
};

void catch_ending_signals() { sys_catch_ending_signals(remove_and_end); }

// The new file takes the old one's mode, not the private mode of a fresh temporary file, and
// its owner as far as the process may give it.
void take_over(int fd, const sys_file_info& old) { sys_take_over(fd, old); }

// A file that cannot be renamed over gets the complete index copied into it instead: a file
// mounted on its own name, or another user's file that the run may write, in a folder whose
// sticky bit keeps the run from replacing it.
int copy_in_place(const std::string& from, const std::string& to) {
    FILE* in = fopen(from.c_str(), "rb");
    if (!in) return 0;
    FILE* out = fopen(to.c_str(), "wb");
    int ok = out != nullptr;
    char buf[8192];
    size_t n;
    while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0) ok = fwrite(buf, 1, n, out) == n;
    ok = ok && !ferror(in);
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

FILE* open_index(const std::string& fn) {
    // Opened without emptying it: the old index stays whole until the new one is complete. A
    // name that names no file yet gets an empty one, which a failed run leaves behind.
    int fd = sys_open_for_write(fn.c_str());
    if (fd < 0) return nullptr;
    sys_file_info st, again;
    int regular = sys_fstat(fd, st) && st.regular;
    std::string dest = follow_links(fn);
    int tmp = -1;
    // A device or FIFO is written directly, and so is a file of several names, which every
    // name must go on seeing; the name must still reach the file that was opened.
    if (regular && st.links == 1 && sys_stat(dest.c_str(), again) && again.dev == st.dev &&
        again.ino == st.ino) {
        std::string dir = folder_of(dest);
        // The entry is made before the file, so that a failed allocation cannot leave the file
        // behind unknown.
        std::string tmp_fn = dir + (dir == "/" ? "." : "/.") + last_of(dest) + ".XXXXXX";
        catch_ending_signals();
        signals_held held;
        pending.push_back({nullptr, tmp_fn, dest, fn});
        // a folder closed to new files, or a name too long for six more characters, leaves
        // the index written in place
        tmp = sys_make_temp(pending.back().tmp_fn);
        if (tmp < 0)
            pending.pop_back();
        else
            pending.back().made = 1;
    }
    if (tmp < 0) {
        if (regular && sys_truncate(fd) != 0) {
            sys_close(fd);
            return nullptr;
        }
        FILE* fp = sys_fdopen_write(fd);
        if (!fp) sys_close(fd);
        return fp;
    }
    sys_close(fd);
    take_over(tmp, st);
    signals_held held;
    FILE* fp = sys_fdopen_write(tmp);
    if (!fp) {
        sys_close(tmp);
        sys_unlink(pending.back().tmp_fn.c_str());
        pending.pop_back();
        return nullptr;
    }
    pending.back().fp = fp;
    return fp;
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
    for (size_t k = 0; k < pending.size(); k++) {
        pending_index& p = pending[k];
        if (!fp || p.fp != fp) continue;
        int ok = fflush(fp) == 0 && !ferror(fp);
        if (fclose(fp) != 0) ok = 0;
        fp = p.fp = nullptr;
        if (!ok) {
            sys_unlink(p.tmp_fn.c_str());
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

void discard_indexes() {
    signals_held held;
    for (const pending_index& p : pending)
        if (p.made) sys_unlink(p.tmp_fn.c_str());
    pending.clear();
}
