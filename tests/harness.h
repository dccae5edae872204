// Test support for the unit tests, the fuzz targets and the benchmark: the whole system put
// back to its start in one call, and the transcript and output index held in memory.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "base/base.h"
#include "driver/driver.h"
#include "input/input.h"
#include "output/output.h"
#include "sort/sort.h"
#include "sort/sort_internal.h"
#include "style/style.h"

// Every subsystem back to its start values. Each reset puts one state object back and reads no
// other, so their order does not matter. Progress stays off the standard error stream.
inline void reset_all() {
    reset_base();
    reset_style();
    reset_input();
    reset_sort();
    reset_output();
    reset_driver();
    bs.verbose = 0;
}

// A stream whose bytes stay in memory.
struct memory_stream {
    char* buf = nullptr;
    size_t len = 0;
    size_t taken = 0;
    FILE* fp = nullptr;

    FILE* open() {
        close();
        fp = open_memstream(&buf, &len);
        return fp;
    }
    // Everything written so far.
    std::string text() {
        if (fp) fflush(fp);
        return buf ? std::string(buf, len) : std::string();
    }
    // What was written since the last take.
    std::string take() {
        std::string s = text();
        s.erase(0, taken);
        taken = len;
        return s;
    }
    void close() {
        if (fp) fclose(fp);
        fp = nullptr;
        free(buf);
        buf = nullptr;
        len = taken = 0;
    }
    ~memory_stream() { close(); }
};

// The transcript and the output index of a test run. open() points ilg_fp and ind_fp at them;
// close() forgets the streams again.
struct test_run {
    memory_stream ilg;
    memory_stream ind;

    void open() {
        close();
        bs.ilg_fp = ilg.open();
        bs.ind_fp = ind.open();
    }
    void close() {
        if (bs.ilg_fp && bs.ilg_fp == ilg.fp) bs.ilg_fp = nullptr;
        if (bs.ind_fp && bs.ind_fp == ind.fp) bs.ind_fp = nullptr;
        ilg.close();
        ind.close();
    }
    ~test_run() { close(); }
};

// The bytes of a stream that gives them and then fails, as a disk does with an I/O error.
struct failing_source {
    std::string bytes;
    size_t pos = 0;
};

// A stream reading the source, which must outlive it; the caller closes it.
inline FILE* failing_after(failing_source& src) {
    cookie_io_functions_t io = {};
    io.read = [](void* c, char* buf, size_t size) -> ssize_t {
        failing_source* s = static_cast<failing_source*>(c);
        if (s->pos == s->bytes.size()) {
            errno = EIO;
            return -1;
        }
        size_t n = std::min(size, s->bytes.size() - s->pos);
        memcpy(buf, s->bytes.data() + s->pos, n);
        s->pos += n;
        return static_cast<ssize_t>(n);
    };
    return fopencookie(&src, "r", io);
}

// The line that follows the message of every fatal condition, for the program called so.
inline std::string usage_line(const std::string& program = "indexer") {
    return "Usage: " + program + " [-ilqrcg] [-s sty] [-o ind] [-t log] [-p num] [idx0 idx1 ...]\n";
}

// A fresh directory of its own that a test works in, so that relative names mean what they say;
// leave() goes back and removes it with everything in it.
struct scratch_dir {
    std::string dir;
    std::string old_cwd;

    bool enter() {
        char tmpl[] = "/tmp/indexer_testXXXXXX";
        char cwd[4096];
        if (!mkdtemp(tmpl) || !getcwd(cwd, sizeof cwd)) return false;
        dir = tmpl;
        old_cwd = cwd;
        return chdir(dir.c_str()) == 0;
    }
    bool leave() {
        if (dir.empty()) return true;
        bool back = chdir(old_cwd.c_str()) == 0;
        std::string rm = "rm -rf '" + dir + "'";
        bool removed = system(rm.c_str()) == 0;
        dir.clear();
        return back && removed;
    }
};

// A whole run of the program from its command line, the system reset first.
inline int run_command_line(std::vector<std::string> args) {
    reset_all();
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    return driver_main(static_cast<int>(args.size()), argv.data());
}

// A file holding the bytes, read from its start; the caller closes it.
inline FILE* file_of(const std::string& bytes) {
    FILE* fp = tmpfile();
    if (fp) {
        fwrite(bytes.data(), 1, bytes.size(), fp);
        rewind(fp);
    }
    return fp;
}

// Runs body in a child process with mounts of its own, which it may change freely, and returns
// its exit status; 77 when the system gives this process no mounts of its own (it is not
// privileged).
inline int with_own_mounts(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _exit(77);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A file's bytes, and a file made of bytes.
inline std::string read_whole_file(const std::string& fn) {
    std::ifstream in(fn, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void write_whole_file(const std::string& fn, const std::string& text) {
    std::ofstream(fn, std::ios::binary) << text;
}

// The entry list as text: each entry's numbers of level, pair and page, its texts, encoded page,
// line, input and index, one line each; and the names of the indexes.
inline std::string entry_list_text() {
    std::string t;
    for (size_t i = 0; i < in.list_len; i++) {
        const index_entry* e = entry_at(i);
        t += std::to_string(e->top) + " " + std::to_string(e->sub) + " " + std::to_string(e->spot);
        for (int l = 0; l < 3; l++) t += std::string("|") + e->key(l) + "|" + e->actual(l);
        t += std::string("|") + e->encap() + "|" + e->page_text() + "|" +
             std::to_string(e->page_type()) + ":";
        for (int k = 0; k < e->page_cnt(); k++) t += " " + std::to_string(e->page_num()[k]);
        t += " " + std::to_string(e->group()) + " " + std::to_string(e->lc()) + " " + e->fn();
        if (i < in.entry_index.size()) t += " [" + std::to_string(in.entry_index[i]) + "]";
        t += "\n";
    }
    for (const std::string& n : in.index_names) t += "[" + n + "]";
    return t;
}

// For a harness that must not exit (the fuzz targets): set as fatal_hook, it leaves a run
// that meets a fatal condition as a fatal_exit, after the message.
struct fatal_exit {
    int status;
};
inline void throw_fatal_exit(int status) { throw fatal_exit{status}; }

// A run of the program from its command line that always comes back with its exit status:
// a fatal condition (with throw_fatal_exit as fatal_hook) or memory running out ends it there.
inline int run_caught(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    try {
        return driver_main(static_cast<int>(args.size()), argv.data());
    } catch (const fatal_exit& e) {
        return e.status;
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

// The counted sort's worst case for n keys: the key each place gets when the sort is run with
// an adversary that fixes the order of two keys only when the sort first needs it, and always
// against the sort's pivot. Gives the number of comparisons that sort made in *comparisons.
inline std::vector<long> adversary_order(long n, long* comparisons = nullptr) {
    static std::vector<long> value;  // the key each place gets; gas until fixed
    static long gas, solid, candidate, made;
    gas = n;
    value.assign(n, gas);
    solid = made = 0;
    candidate = -1;
    std::vector<long> pos(n);
    for (long i = 0; i < n; i++) pos[i] = i;
    qqsort(pos.data(), n, sizeof(long), [](const void* a, const void* b) {
        long x = *static_cast<const long*>(a), y = *static_cast<const long*>(b);
        made++;
        if (value[x] == gas && value[y] == gas) value[x == candidate ? x : y] = solid++;
        if (value[x] == gas)
            candidate = x;
        else if (value[y] == gas)
            candidate = y;
        return value[x] < value[y] ? -1 : value[x] > value[y];
    });
    for (long& v : value)
        if (v == gas) v = solid++;
    if (comparisons) *comparisons = made;
    return value;
}
