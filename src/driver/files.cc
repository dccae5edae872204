// File naming and lookup: the raw index files, the output index and transcript named after
// the first input, the typesetter's log, and the style file along INDEXSTYLE.
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "base/platform.h"
#include "driver_internal.h"
#include "input/input.h"
#include "style/style.h"

// A base name must be shorter than BASE_MAX; a style file path fits PATH_MAX_STY with its
// terminator.
constexpr size_t BASE_MAX = 256;
constexpr size_t PATH_MAX_STY = 1024;

static int regular_id(const sys_file_info& st, file_id& id) {
    if (!st.regular) return 0;
    id = {st.dev, st.ino};
    return 1;
}

static void note_path(const std::string& fn) {
    sys_file_info st;
    file_id id;
    if (sys_stat(fn.c_str(), st) && regular_id(st, id)) ds.input_ids.push_back(id);
}

void note_input(int fd) {
    sys_file_info st;
    file_id id;
    if (sys_fstat(fd, st) && regular_id(st, id)) ds.input_ids.push_back(id);
}

void refuse_own_input(const std::string& fn, const char* msg) {
    sys_file_info st;
    file_id id;
    if (!sys_stat(fn.c_str(), st) || !regular_id(st, id)) return;
    int clash = ds.sty_id_set && id == ds.sty_id;
    for (const file_id& in : ds.input_ids) clash |= id == in;
    if (clash) fatal(msg, fn.c_str());
}

// Where a file of this name would be made: its folder and its own name, after the symbolic
// links the name holds. The folder is told by its identity, so that every name of it (a bind
// mount, a link to it, a path through "..") gives the same place; 0 when it does not exist.
static int place_of(const std::string& fn, file_id& dir, std::string& name) {
    std::string to = follow_links(fn);
    sys_file_info st;
    if (!sys_stat(folder_of(to).c_str(), st)) return 0;
    dir = {st.dev, st.ino};
    name = last_of(to);
    return 1;
}

static bool same_place(const std::string& a, const std::string& b) {
    file_id da, db;
    std::string na, nb;
    return place_of(a, da, na) && place_of(b, db, nb) && da == db && na == nb;
}

// Whether two outputs would be one regular file, or will create one.
static bool one_file(const std::string& x, const std::string& y) {
    sys_file_info a, b;
    int a_there = sys_stat(x.c_str(), a), b_there = sys_stat(y.c_str(), b);
    if (a_there && b_there)
        // devices such as /dev/null lose nothing by taking both
        return a.regular && a.dev == b.dev && a.ino == b.ino;
    return !a_there && !b_there && same_place(x, y);
}

void refuse_shared_outputs() {
    if (one_file(bs.ind_fn, bs.ilg_fn)) fatal("Can't create transcript file %s.\n", bs.ilg_fn.c_str());
}

// The extension is what follows the last '.' of the file's own name, unless that '.' begins it.
std::string without_extension(const std::string& fn) {
    size_t name = name_start(fn);
    size_t dot = fn.rfind('.');
    if (dot == std::string::npos || dot <= name) return fn;
    return fn.substr(0, dot);
}

const char* index_extension() { return bs.json_output ? ".json" : ".ind"; }

std::string index_file_name(const std::string& name) {
    return ds.split_base + "-" + name + index_extension();
}

void refuse_index_file(const std::string& fn) {
    long name_max = sys_name_max(folder_of(fn).c_str());
    if (last_of(fn).size() > static_cast<size_t>(name_max) || fn.size() >= sys_path_max())
        fatal("Output index file name %s too long (max %ld).\n", fn.c_str(), name_max);
    refuse_own_input(fn, "Can't create output index file %s.\n");
    if (one_file(fn, bs.ind_fn) || one_file(fn, bs.ilg_fn))
        fatal("Can't create output index file %s.\n", fn.c_str());
}

void guard_standard_streams() {
    ds.stdout_closed = 0;
    for (int fd = 0; fd <= 2; fd++) {
        if (!sys_fd_closed(fd)) continue;
        sys_open_null(fd);
        if (fd == 1) ds.stdout_closed = 1;
    }
}

// A directory passes the tests for reading and opens, but holds no index or style: it would
// read as an empty file and the run would report success.
static int is_directory(const sys_file_info& st) { return st.directory; }

// Tests (open 0) or opens (open 1) idx_fn; 1 when the file can be read. A directory ends the
// run at once, while the command line is read and so before any output exists.
static int try_idx(int open) {
    sys_file_info st;
    if (!open) {
        if (!sys_readable(in.idx_fn.c_str())) return 0;
        if (sys_stat(in.idx_fn.c_str(), st) && is_directory(st))
            fatal("Can't read input file %s.\n", in.idx_fn.c_str());
        note_path(in.idx_fn);
        return 1;
    }
    ds.idx_file.reset(open_file(in.idx_fn.c_str(), "r"));
    if (!(in.idx_fp = ds.idx_file.get())) return 0;
    if (sys_fstat(fileno(in.idx_fp), st) && is_directory(st))
        fatal("Can't read input file %s.\n", in.idx_fn.c_str());
    note_input(fileno(in.idx_fp));
    return 1;
}

void find_idx(const char* name, int open) {
    // Only the last '.' decides: a.b/c has the extension "b/c", while ./c and ../c have none.
    const char* dot = strrchr(name, '.');
    int has_ext = dot && dot != name && !is_path_separator(dot[1]);
    size_t base_len = has_ext ? static_cast<size_t>(dot - name) : strlen(name);
    if (base_len >= BASE_MAX)
        fatal("Index file name %.*s too long (max %d).\n", static_cast<int>(BASE_MAX), name,
              static_cast<int>(BASE_MAX));
    ds.base_fn.assign(name, base_len);

    in.idx_fn = name;
    if (try_idx(open)) return;
    if (has_ext) fatal("Input index file %s not found.\n", name);
    in.idx_fn = ds.base_fn + ".idx";
    if (try_idx(open)) return;
    fatal("Couldn't find input index file %s nor %s.\n", ds.base_fn.c_str(), in.idx_fn.c_str());
}

static const char* const ind_refused = "Can't create output index file %s.\n";
static const char* const ilg_refused = "Can't create transcript file %s.\n";

void create_outputs(int ind_named, int ilg_named) {
    if (ind_named) refuse_own_input(bs.ind_fn, ind_refused);
    if (ilg_named) refuse_own_input(bs.ilg_fn, ilg_refused);
    if (ind_named && ilg_named) refuse_shared_outputs();
    if (!ind_named) {
        bs.ind_fn = "stdout";
        bs.ind_fp = stdout;
    } else if (!(bs.ind_fp = open_index(bs.ind_fn))) {
        fatal(ind_refused, bs.ind_fn.c_str());
    }
    if (!ilg_named) {
        bs.ilg_fn = "stderr";
        bs.ilg_fp = stderr;
    } else if (int fd = standard_stream(bs.ilg_fn); fd >= 0) {
        // written to as it is: never reopened, so never emptied or sent elsewhere
        if (fd == 1 && ds.stdout_closed) fatal(ilg_refused, bs.ilg_fn.c_str());
        bs.ilg_fp = standard_output(fd);
        if (fd == 0) ds.ilg_file.reset(bs.ilg_fp);
        if (!bs.ilg_fp) fatal(ilg_refused, bs.ilg_fn.c_str());
    } else {
        ds.ilg_file.reset(open_file(bs.ilg_fn.c_str(), "w"));
        if (!(bs.ilg_fp = ds.ilg_file.get())) fatal(ilg_refused, bs.ilg_fn.c_str());
        // A transcript can take a message for every request: a file gets it in large writes.
        // A terminal or a pipe keeps the stream's own buffering, so a reader sees lines as
        // they come. One buffer serves every run, since each run closes its transcript before
        // the next opens one.
        static char ilg_buffer[1 << 16];
        sys_file_info st;
        if (sys_fstat(fileno(bs.ilg_fp), st) && st.regular)
            setvbuf(bs.ilg_fp, ilg_buffer, _IOFBF, sizeof ilg_buffer);
    }
}

void open_outputs(const char* first, int ind_given, int ilg_given, int log_wanted) {
    find_idx(first, 1);
    if (!ind_given) bs.ind_fn = ds.base_fn + index_extension();
    if (!ilg_given) bs.ilg_fn = ds.base_fn + ".ilg";
    if (log_wanted) {
        bs.log_fn = ds.base_fn + ".log";
        note_path(bs.log_fn);
    }
    create_outputs(1, 1);
    if (!log_wanted) return;
    ds.log_file.reset(open_file(bs.log_fn.c_str(), "r"));
    if (!(bs.log_fp = ds.log_file.get())) fatal("Source log file %s not found.\n", bs.log_fn.c_str());
    read_log_page();
    ds.log_file.reset();
    bs.log_fp = nullptr;
}

void read_idx() {
    scan_idx();
    ds.idx_file.reset();
    in.idx_fp = nullptr;
}

void read_sty() {
    scan_sty();
    ds.sty_file.reset();
    bs.sty_fp = nullptr;
}

// Opens sty_fn; 1 when it opened. A directory found on the way ends the run, as it was found.
static int open_sty() {
    ds.sty_file.reset(open_file(bs.sty_fn.c_str(), "r"));
    if (!(bs.sty_fp = ds.sty_file.get())) return 0;
    sys_file_info st;
    int known = sys_fstat(fileno(bs.sty_fp), st);
    if (known && is_directory(st)) fatal("Can't read style file %s.\n", bs.sty_fn.c_str());
    ds.sty_id_set = known && regular_id(st, ds.sty_id);
    return 1;
}

void find_sty(const char* name) {
    if (bs.sty_fp) {
        ds.sty_file.reset();
        bs.sty_fp = nullptr;
        ds.sty_id_set = 0;
    }
    const char* path = getenv("INDEXSTYLE");
    if (!path) {
        // The name is the path, however long: the system refuses it if it cannot be opened.
        bs.sty_fn = name;
        if (open_sty()) return;
        fatal("Index style file %s not found.\n", name);
    }
    size_t n = strlen(name);
    // Elements run up to the next ':' (';' on Windows, where ':' follows a drive letter); one at
    // the very end opens no further element, and an empty value has none.
    for (const char* p = path; *p;) {
        const char* colon = strchr(p, path_list_separator);
        size_t len = colon ? static_cast<size_t>(colon - p) : strlen(p);
        if (len + n >= PATH_MAX_STY - 1) {
            int shown = n >= PATH_MAX_STY - 1 ? 0 : static_cast<int>(PATH_MAX_STY - 1 - n);
            fatal("Path %.*s too long (max %d).\n", shown, p, static_cast<int>(PATH_MAX_STY));
        }
        bs.sty_fn.assign(p, len);
        if (len == 0 || p[len - 1] != ']') bs.sty_fn += '/';
        bs.sty_fn += name;
        if (open_sty()) return;
        p += len;
        if (*p == path_list_separator) p++;
    }
    fatal("Index style file %s not found.\n", name);
}
