// What the program asks of its operating system, in one place: room of whole pages, the
// program's name, random bytes, files by descriptor and their identities, signals, paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// ---- room of whole pages

size_t sys_page_size();
// New pages, clear until written; null when the system has none to give.
void* sys_map(size_t len);
// New pages at exactly [at, at + len), replacing what was there; false when they cannot be made.
bool sys_map_at(void* at, size_t len);
// Gives back a whole mapping made by sys_map, from its start, after it shrank or not.
void sys_unmap(void* map, size_t len);
// Gives back the pages [at, at + len) at the end of a mapping that stays in use up to at.
void sys_unmap_tail(void* at, size_t len);
// Whether pages can move from one mapping to another as they are (sys_move_pages).
bool sys_moves_pages();
// Moves the pages [from, from + len) to [to, to + len) in place of what was there; false when
// they did not move, in which case the room at to may be gone.
bool sys_move_pages(void* from, size_t len, void* to);
// The mapping of len bytes at map made new_len long, moved if it must, its pages as they are;
// null where the system cannot, the old mapping then as it was.
void* sys_remap(void* map, size_t len, size_t new_len);
// Puts the pages of [at, at + len) in memory now rather than one at a time as they are first
// written; nothing where the system has no such call.
void sys_populate(void* at, size_t len);

// ---- the program and its run

// The program's name as the system took it from argument 0, before the run has read it.
const char* sys_program_short_name();
// The name messages give the program, from argument 0: what follows its folder, and on Windows
// without ".exe".
std::string program_name(const char* arg0);
// Fills n bytes with the system's randomness; false when it has none to give now.
bool sys_random(void* buf, size_t n);
// What the run needs before its first output: the standard streams in binary mode (a line ends
// in a line feed alone), a large file that passes a size limit failing its write rather than
// ending the process, large tables on pages of their own.
void sys_start_run();

// ---- files

// What the run needs to know of a file.
struct sys_file_info {
    int regular = 0;
    int directory = 0;
    unsigned long long dev = 0, ino = 0;  // which file: equal for every name of one file
    unsigned long long links = 1;         // how many names it has
    long long size = 0;
    unsigned mode = 0;                    // permission bits
    long long uid = -1, gid = -1;
};
bool sys_stat(const char* fn, sys_file_info& info);
bool sys_fstat(int fd, sys_file_info& info);
// The text of the symbolic link fn; false when fn is none.
bool sys_link_target(const std::string& fn, std::string& target);
bool sys_readable(const char* fn);
// The calls below that fail leave the reason in errno.
// Opens fn for writing without emptying it; with create, a name that names no file gets an empty
// one.
int sys_open_for_write(const char* fn, bool create);
// Makes a new file whose name is tmpl with its last six characters (XXXXXX) replaced, and opens
// it for writing; -1 when none can be made.
int sys_make_temp(std::string& tmpl);
// Whether errno tells of a file system without room (or of a quota spent).
bool sys_out_of_room(int error);
// A file the run made takes the mode a file made by open gets; a file that existed (old) gives
// the file opened as fd its mode and, as far as the process may give it, its owner.
void sys_take_over(int fd, const sys_file_info& old, int existed);
// Sets room aside for size bytes of the file without changing its size; false only when the
// file system has not the room (a system or file system that cannot set room aside says true).
bool sys_reserve(int fd, long long size);
int sys_truncate(int fd, long long size);
long long sys_write(int fd, const char* buf, size_t n);
FILE* sys_fdopen_write(int fd);
// A stream whose bytes go to write(cookie, ...) and whose end calls close(cookie); null where
// the C library makes no such streams (errno ENOSYS), or without memory for one.
using sys_write_fn = long long (*)(void* cookie, const char* buf, size_t n);
using sys_close_fn = int (*)(void* cookie);
FILE* sys_cookie_stream(void* cookie, sys_write_fn write, sys_close_fn close);
int sys_close(int fd);
// Safe in a signal handler.
void sys_unlink(const char* fn);
// Puts the file from in the place of the file to, in one move; false when it cannot.
bool sys_replace_file(const char* from, const char* to);
// The longest name of a file in the folder, and the longest path.
long sys_name_max(const char* folder);
size_t sys_path_max();
// A standard stream's descriptor that the run was started without, and one in its place that
// reads nothing and takes everything written to it.
bool sys_fd_closed(int fd);
void sys_open_null(int fd);
// Seeks and tells within large files.
int sys_seek(FILE* fp, long long pos, int whence);
long long sys_tell(FILE* fp);

// ---- signals

// The handler of the signals that end a run from outside, set once; a signal the run was started
// to ignore stays ignored.
void sys_catch_ending_signals(void (*handler)(int));
// Holds those signals off until as many releases as holds.
void sys_hold_ending_signals();
void sys_release_ending_signals();

// ---- paths

#ifdef _WIN32
constexpr bool windows_paths = true;
#else
constexpr bool windows_paths = false;
#endif
// The separator of the folders of INDEXSTYLE.
constexpr char path_list_separator = windows_paths ? ';' : ':';
inline bool is_path_separator(char c) { return c == '/' || (windows_paths && c == '\\'); }
// Where the file's own name begins in fn: after its last separator, and on Windows after a
// drive letter.
inline size_t name_start(const std::string& fn) {
    size_t at = fn.size();
    while (at > 0 && !is_path_separator(fn[at - 1])) at--;
    if (windows_paths && at == 0 && fn.size() >= 2 && fn[1] == ':') at = 2;
    return at;
}
