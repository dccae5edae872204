// The layer below every subsystem: the run settings and totals, the files every phase writes
// to, and the three kinds of message with the progress dots and the error report.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "paths.h"

constexpr int FILES_MAX = 1024;

// The base state: the run settings, set from the command line, the run totals, the progress
// and message state shared by the phases, and the files every phase may name or write.
struct base_state {
    std::string pgm_fn;
    int verbose = 1;
    int letter_ordering = 0;
    int compress_blanks = 0;
    int merge_page = 1;
    int german_sort = 0;
    // Set while a locale orders the texts (--locale or sort_locale, opened by collate_open):
    // the letter class goes by the Unicode Alphabetic property, the locale's collation orders
    // letter and symbol texts, and its alphabetic index makes the letter groups.
    int locale_sort = 0;
    // The value of --locale, which wins over the style file's sort_locale; "" asks for no
    // locale. The style reader reads the file's patterns and collation rules under the locale
    // the run will have.
    std::string cmd_locale;
    int cmd_locale_given = 0;
    // Set when a level without a display text of its own sorts by its text with the
    // typesetter's markup taken out (--strip-markup, or the style's strip_markup without
    // --no-strip-markup).
    int strip_keys = 0;
    // Set by --split: a request whose keyword is followed by [NAME] goes to the index NAME,
    // written beside the index of the requests without a name.
    int split_indexes = 0;
    int init_page = 0;
    int even_odd = -1;
    std::string pageno;
    int fn_no = -1;
    // For build tools and editors: --strict (exit status 2 after any input error, style error
    // or writer warning), --file-line-error (each of them also on the standard error stream as
    // FILE:LINE: error: MESSAGE) and --json (the index as a JSON document).
    int strict_exit = 0;
    int file_line_error = 0;
    int json_output = 0;
    // Set by --check: once the index is complete, the writer warns of what a reader of the
    // index would find amiss (near-duplicate items, cross-references that lead nowhere new,
    // long page lists, lone sub-items).
    int check_index = 0;
    // The code the run takes (INDEXER_FORCE_PATH, read by the driver; tests set it to compare
    // the paths): the widest the processor has unless told otherwise.
    code_path path = widest_path();

    // Run totals over every input file. Every count of lines, requests, entries and
    // comparisons is 64 bits wide: an input of more than 2^31 lines is a matter of disk space
    // alone.
    long long idx_tt = 0;
    long long idx_et = 0;
    long long idx_gt = 0;

    // Progress.
    int idx_dc = 0;
    int idx_dot = 1;
    // Input errors, style errors and writer warnings reported so far in the run.
    long long diag_count = 0;
    // Set while the standard error stream's last line is open (a progress header or dot), so
    // that a diagnostic written there starts on a line of its own.
    int err_line_open = 0;
    // The text of the latest message, formatted once and then written to each stream it goes
    // to; the line of a diagnostic on the standard error stream; the text format_kept gives.
    // Kept for the run, so that a message costs no allocation.
    std::string message;
    std::string diag;
    std::string kept;

    // The output index, the transcript, the style file and the typesetter's log. The driver
    // opens and closes them and holds their handles; every other subsystem only reads or
    // writes them through these streams.
    std::string ind_fn;
    FILE* ind_fp = nullptr;
    std::string ilg_fn;
    FILE* ilg_fp = nullptr;
    std::string sty_fn;
    FILE* sty_fp = nullptr;
    std::string log_fn;
    FILE* log_fp = nullptr;

};
extern base_state bs;

// The owning handle of a file the run opened: the file is closed with its handle.
struct file_closer {
    void operator()(FILE* fp) const { fclose(fp); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

// The output index. open_index opens fn for writing, or returns null when it cannot be created.
// An existing regular file of one name (reached through its symbolic links) is left whole: the
// index is written to a new file beside it, which commit_index, once the index is complete, puts
// in its place, and which a fatal condition (discard_indexes) or a signal that ends the run
// removes. A name of no file yet gets an empty file at once, filled the same way; under
// --strict it gets none, and the new file alone takes the name. Where no new file can be made
// for want of room the run ends at once with the write failure, the old file whole. A device, a
// FIFO, a file of several names, or a file whose folder takes no new file is written directly,
// a regular one emptied only as its first byte is written (or as it is closed empty); a name of
// one of the process's standard streams is that stream, as it is.
// commit_index closes and clears fp when it was written beside its file, and returns 0 when
// that file cannot be completed; a stream written directly it leaves to the caller, returning 1.
// Each output index of a run goes through this pair. A run of several indexes completes each
// with finish_index, which closes it as commit_index does but keeps the new file beside the old
// one, and puts them all in place at the end with put_indexes, which gives the name of one that
// could not be put there, or "": a failed run leaves every last index as it was.
// index_beside tells whether fp is written beside its file; keep_last_indexes closes and
// removes every such new file, finished or not, and so keeps every old index as it was.
FILE* open_index(const std::string& fn);
int commit_index(FILE*& fp);
int finish_index(FILE*& fp);
std::string put_indexes();
int index_beside(FILE* fp);
void keep_last_indexes();
void discard_indexes();
// The descriptor (0 to 2) of the standard stream a name stands for (/dev/stdout, /dev/fd/1,
// /proc/self/fd/1, ...), or -1; standard_output gives the stream to write it through: stdout,
// stderr, or a new stream on the standard input's descriptor (null when it takes no writing).
int standard_stream(const std::string& fn);
FILE* standard_output(int fd);
// fopen, whose refusal for want of memory ends the run as every failed allocation does.
FILE* open_file(const char* fn, const char* mode);
// The path a name reaches when a file is opened under it for writing: every symbolic link it
// names is followed, also one whose target does not exist yet.
std::string follow_links(std::string fn);
// The folder part of a path ("." for a bare name, "/" for a name in the root) and its last
// component.
std::string folder_of(const std::string& fn);
std::string last_of(const std::string& fn);

// Messages. fatal: the message and the usage line on the standard error stream, exit 1.
// write_usage writes the usage line alone (fatal's, and --help's on the standard output), with
// pgm_fn or the name given.
void write_usage(FILE* fp);
void write_usage(FILE* fp, const char* name);
[[noreturn]] void fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Fatal exit for a failed allocation.
[[noreturn]] void out_of_core();
// Set only by a harness that runs many runs in one process and must not exit (the fuzz
// targets): fatal calls it with the exit status after its message, and it may throw to leave
// the run. It belongs to the process, not to a run, so no reset clears it.
extern void (*fatal_hook)(int status);
// The run's new-handler: a failed operator new ends the run as out_of_core does, or, with a
// fatal_hook set, leaves it as std::bad_alloc after the same message. Until the run sets it, a
// handler of the same message is in place from before the first static object is made.
void out_of_core_new();

// Room for the run's large tables and blocks. From a megabyte up it is a mapping of its own,
// outside the heap; the pages of one freed go into the next made, so that they are not
// faulted in and cleared afresh. Smaller room, and room the system refuses, comes from
// operator new, whose failure ends the run as every failed allocation does. The room is not
// cleared. big_shrink gives what lies past size bytes of a mapping back to the system; big_free
// takes what big_alloc gave, or null.
void* big_alloc(size_t size);
// The same room with every byte 0: only the pages taken from freed room are cleared.
void* big_alloc_zero(size_t size);
// Room of size bytes that holds the first used bytes of p (room big_grow gave, or null), p
// freed. From a megabyte up it is a mapping of new pages alone, which grows by moving its
// pages rather than copying them, and is in memory only where it has been written.
void* big_grow(void* p, size_t used, size_t size);
void big_shrink(void* p, size_t size);
void big_free(void* p);

// Progress and summary lines: to the standard error stream when verbose, and to the transcript.
void progress(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A progress dot: sets idx_dot and writes "." both ways.
void progress_dot();
// Counts left units of progress as progress_tick (chars.h) counts them one at a time with
// per_dot 1000, a dot for the first of every thousand.
void count_dots(size_t left);
// The entries read or written for each progress dot.
constexpr int ENTRIES_PER_DOT = 1000;

// Writes to the transcript only.
void ilg_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void ilg_vprintf(const char* fmt, va_list ap);
// An input error or output warning: "\n" first when idx_dot is set (which clears it), then
// head, which names the place, then the message. It is counted in diag_count, and with
// file_line_error also written to the standard error stream as "file:line: kind: message".
void report(const char* kind, const char* file, long long line, const std::string& head,
            const char* fmt, va_list ap);
// The same for a message already formatted whole, its first head_len bytes the head.
void report_text(const char* kind, const char* file, long long line, const char* text, size_t len,
                 size_t head_len);
// count messages formatted whole, one after another in texts, reported as report_text would
// report each, where none goes to the standard error stream: without file_line_error, and with
// a transcript that is not that stream.
void report_texts(const char* texts, size_t len, long long count);
// The decimal digits of v, a '-' before them when it is negative, appended to out; and the
// same written at out, at most 20 bytes, giving how many.
void append_number(std::string& out, long long v);
size_t put_decimal(char* out, long long v);
// A text formatted as printf formats it, of any length.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The same into one text kept for the run, valid until the next call: a message's head costs no
// allocation.
const std::string& format_kept(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Removes the index files left unfinished (discard_indexes) and puts the base state back to its
// start values; streams are forgotten, not closed.
void reset_base();
