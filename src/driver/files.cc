// File naming and lookup: the raw index files, the output index and transcript named after
// the first input, the typesetter's log, and the style file along INDEXSTYLE.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "driver_internal.h"
#include "input/input.h"

std::string base_fn;

// A base name must be shorter than BASE_MAX; a style file path fits PATH_MAX_STY with its
// terminator.
constexpr size_t BASE_MAX = 256;
constexpr size_t PATH_MAX_STY = 1024;

// Identities (device, inode) of the regular files the run reads: every input found, the
// standard input when it is read. The style file has a slot of its own, since a later -s
// replaces the earlier file.
using file_id = std::pair<dev_t, ino_t>;
static std::vector<file_id> input_ids;
static file_id sty_id;
static int sty_id_set = 0;

static int regular_id(const struct stat& st, file_id& id) {
    if (!S_ISREG(st.st_mode)) return 0;
    id = {st.st_dev, st.st_ino};
    return 1;
}

static void note_path(const std::string& fn) {
    struct stat st;
    file_id id;
    if (stat(fn.c_str(), &st) == 0 && regular_id(st, id)) input_ids.push_back(id);
}

void note_input(int fd) {
    struct stat st;
    file_id id;
    if (fstat(fd, &st) == 0 && regular_id(st, id)) input_ids.push_back(id);
}

void refuse_own_input(const std::string& fn, const char* msg) {
    struct stat st;
    file_id id;
    if (stat(fn.c_str(), &st) != 0 || !regular_id(st, id)) return;
    int clash = sty_id_set && id == sty_id;
    for (const file_id& in : input_ids) clash |= id == in;
    if (clash) fatal(msg, fn.c_str());
}

// Where a file of this name would be made: its folder and its own name, after the symbolic
// links the name holds. The folder is told by its identity, so that every name of it (a bind
// mount, a link to it, a path through "..") gives the same place; 0 when it does not exist.
static int place_of(const std::string& fn, file_id& dir, std::string& name) {
    std::string to = follow_links(fn);
    struct stat st;
    if (stat(folder_of(to).c_str(), &st) != 0) return 0;
    dir = {st.st_dev, st.st_ino};
    name = last_of(to);
    return 1;
}

static bool same_place(const std::string& a, const std::string& b) {
    file_id da, db;
    std::string na, nb;
    return place_of(a, da, na) && place_of(b, db, nb) && da == db && na == nb;
}

void refuse_shared_outputs() {
    struct stat a, b;
    int a_there = stat(bs.ind_fn.c_str(), &a) == 0, b_there = stat(bs.ilg_fn.c_str(), &b) == 0;
    bool clash;
    if (a_there && b_there)
        // devices such as /dev/null lose nothing by taking both
        clash = S_ISREG(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    else
        clash = !a_there && !b_there && same_place(bs.ind_fn, bs.ilg_fn);
    if (clash) fatal("Can't create transcript file %s.\n", bs.ilg_fn.c_str());
}

int stdout_closed = 0;

void guard_standard_streams() {
    stdout_closed = 0;
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open takes the lowest free descriptor, which is this one
        int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null != fd && null >= 0) close(null);
        if (fd == 1) stdout_closed = 1;
    }
}

void reset_files() {
    base_fn.clear();
    input_ids.clear();
    sty_id_set = 0;
}

// A directory passes the tests for reading and opens, but holds no index or style: it would
// read as an empty file and the run would report success.
static int is_directory(const struct stat& st) { return S_ISDIR(st.st_mode); }

// Tests (open 0) or opens (open 1) idx_fn; 1 when the file can be read. A directory ends the
// run at once, while the command line is read and so before any output exists.
static int try_idx(int open) {
    struct stat st;
    if (!open) {
        if (access(idx_fn.c_str(), R_OK) != 0) return 0;
        if (stat(idx_fn.c_str(), &st) == 0 && is_directory(st))
            fatal("Can't read input file %s.\n", idx_fn.c_str());
        note_path(idx_fn);
        return 1;
    }
    if (!(idx_fp = fopen(idx_fn.c_str(), "r"))) return 0;
    if (fstat(fileno(idx_fp), &st) == 0 && is_directory(st))
        fatal("Can't read input file %s.\n", idx_fn.c_str());
    note_input(fileno(idx_fp));
    return 1;
}

void find_idx(const char* name, int open) {
    // Only the last '.' decides: a.b/c has the extension "b/c", while ./c and ../c have none.
    const char* dot = strrchr(name, '.');
    int has_ext = dot && dot != name && dot[1] != '/';
    size_t base_len = has_ext ? static_cast<size_t>(dot - name) : strlen(name);
    if (base_len >= BASE_MAX)
        fatal("Index file name %.*s too long (max %d).\n", static_cast<int>(BASE_MAX), name,
              static_cast<int>(BASE_MAX));
    base_fn.assign(name, base_len);

    idx_fn = name;
    if (try_idx(open)) return;
    if (has_ext) fatal("Input index file %s not found.\n", name);
    idx_fn = base_fn + ".idx";
    if (try_idx(open)) return;
    fatal("Couldn't find input index file %s nor %s.\n", base_fn.c_str(), idx_fn.c_str());
}

void open_outputs(const char* first, int ind_given, int ilg_given, int log_wanted) {
    find_idx(first, 1);
    if (!ind_given) bs.ind_fn = base_fn + (bs.json_output ? ".json" : ".ind");
    if (!ilg_given) bs.ilg_fn = base_fn + ".ilg";
    if (log_wanted) {
        bs.log_fn = base_fn + ".log";
        note_path(bs.log_fn);
    }
    // Both names are checked before either file is created, so a refused run leaves every
    // file as it was.
    refuse_own_input(bs.ind_fn, "Can't create output index file %s.\n");
    refuse_own_input(bs.ilg_fn, "Can't create transcript file %s.\n");
    refuse_shared_outputs();
    bs.ind_fp = open_index(bs.ind_fn);
    if (!bs.ind_fp) fatal("Can't create output index file %s.\n", bs.ind_fn.c_str());
    bs.ilg_fp = fopen(bs.ilg_fn.c_str(), "w");
    if (!bs.ilg_fp) fatal("Can't create transcript file %s.\n", bs.ilg_fn.c_str());
    if (!log_wanted) return;
    if (!(bs.log_fp = fopen(bs.log_fn.c_str(), "r"))) fatal("Source log file %s not found.\n", bs.log_fn.c_str());
    read_log_page();
    fclose(bs.log_fp);
    bs.log_fp = nullptr;
}

// Opens sty_fn; 1 when it opened. A directory found on the way ends the run, as it was found.
static int open_sty() {
    if (!(bs.sty_fp = fopen(bs.sty_fn.c_str(), "r"))) return 0;
    struct stat st;
    int known = fstat(fileno(bs.sty_fp), &st) == 0;
    if (known && is_directory(st)) fatal("Can't read style file %s.\n", bs.sty_fn.c_str());
    sty_id_set = known && regular_id(st, sty_id);
    return 1;
}

void find_sty(const char* name) {
    if (bs.sty_fp) {
        fclose(bs.sty_fp);
        bs.sty_fp = nullptr;
        sty_id_set = 0;
    }
    const char* path = getenv("INDEXSTYLE");
    if (!path) {
        // The name is the path, however long: the system refuses it if it cannot be opened.
        bs.sty_fn = name;
        if (open_sty()) return;
        fatal("Index style file %s not found.\n", name);
    }
    size_t n = strlen(name);
    // Elements run up to the next ':'; a ':' at the very end opens no further element, and
    // an empty value has none.
    for (const char* p = path; *p;) {
        const char* colon = strchr(p, ':');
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
        if (*p == ':') p++;
    }
    fatal("Index style file %s not found.\n", name);
}
