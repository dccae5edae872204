// The layer below every subsystem: the run settings and totals, the files every phase writes
// to, and the three kinds of message with the progress dots and the error report.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

// Run settings, set from the command line.
extern std::string pgm_fn;
extern int verbose;
extern int letter_ordering;
extern int compress_blanks;
extern int merge_page;
extern int german_sort;
// Set while a locale orders the texts (--locale or sort_locale, opened by collate_open): the
// letter class goes by the Unicode Alphabetic property, the locale's collation orders letter
// and symbol texts, and its alphabetic index makes the letter groups.
extern int locale_sort;
// Set when a level without a display text of its own sorts by its text with the typesetter's
// markup taken out (--strip-markup, or the style's strip_markup without --no-strip-markup).
extern int strip_keys;
// Set by --split: a request whose keyword is followed by [NAME] goes to the index NAME, written
// beside the index of the requests without a name.
extern int split_indexes;
extern int init_page;
extern int even_odd;
extern std::string pageno;
extern int fn_no;
// For build tools and editors: --strict (exit status 2 after any input error, style error or
// writer warning), --file-line-error (each of them also on the standard error stream as
// FILE:LINE: error: MESSAGE) and --json (the index as a JSON document).
extern int strict_exit;
extern int file_line_error;
extern int json_output;

// Run totals over every input file. Every count of lines, requests, entries and comparisons
// is 64 bits wide: an input of more than 2^31 lines is a matter of disk space alone.
extern long long idx_tt;
extern long long idx_et;
extern long long idx_gt;

constexpr int FILES_MAX = 1024;

// Progress state shared by the phases.
extern int idx_dc;
extern int idx_dot;
// Input errors, style errors and writer warnings reported so far in the run.
extern long long diag_count;
// Set while the standard error stream's last line is open (a progress header or dot), so that
// a diagnostic written there starts on a line of its own.
extern int err_line_open;

// The files every phase may name or write: the output index, the transcript, the style file
// and the typesetter's log. The driver opens them.
extern std::string ind_fn;
extern FILE* ind_fp;
extern std::string ilg_fn;
extern FILE* ilg_fp;
extern std::string sty_fn;
extern FILE* sty_fp;
extern std::string log_fn;
extern FILE* log_fp;

// The output index. open_index opens fn for writing, or returns null when it cannot be created.
// An existing regular file of one name (reached through its symbolic links) is left whole: the
// index is written to a new file beside it, which commit_index, once the index is complete, puts
// in its place, and which a fatal condition (discard_indexes) or a signal that ends the run
// removes. A name of no file yet gets an empty file at once, filled the same way. A device, a
// FIFO, a file of several names, or a file whose folder takes no new file is written directly.
// commit_index closes and clears fp when it was written beside its file, and returns 0 when
// that file cannot be completed; a stream written directly it leaves to the caller, returning 1.
// Each output index of a run goes through this pair. A run of several indexes completes each
// with finish_index, which closes it as commit_index does but keeps the new file beside the old
// one, and puts them all in place at the end with put_indexes, which gives the name of one that
// could not be put there, or "": a failed run leaves every last index as it was.
FILE* open_index(const std::string& fn);
int commit_index(FILE*& fp);
int finish_index(FILE*& fp);
std::string put_indexes();
void discard_indexes();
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
// Fatal exit for a failed allocation, the run's new-handler. Until the run sets it, a handler of
// the same message is in place from before the first static object is made.
[[noreturn]] void out_of_core();
// When set, fatal throws fatal_exit instead of ending the process, so that a harness can run
// many runs in one process (the fuzz targets).
extern int fatal_throws;
struct fatal_exit {
    int status;
};

// Progress and summary lines: to the standard error stream when verbose, and to the transcript.
void progress(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A progress dot: sets idx_dot and writes "." both ways.
void progress_dot();
// One unit of a phase's work counted in idx_dc: a dot for the first unit and again each time
// the count wraps to 0 after per_dot units.
inline void progress_tick(int per_dot) {
    idx_dot = 1;
    if (++idx_dc == 1) progress_dot();
    if (idx_dc == per_dot) idx_dc = 0;
}

// Writes to the transcript only.
void ilg_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void ilg_vprintf(const char* fmt, va_list ap);
// An input error or output warning: "\n" first when idx_dot is set (which clears it), then
// head, which names the place, then the message. It is counted in diag_count, and with
// file_line_error also written to the standard error stream as "file:line: kind: message".
void report(const char* kind, const char* file, long long line, const std::string& head,
            const char* fmt, va_list ap);
// A text formatted as printf formats it, of any length.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The same into one text kept for the run, valid until the next call: a message's head costs no
// allocation.
const std::string& format_kept(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Puts the settings, totals, progress state and file names back to their start values;
// streams are forgotten, not closed.
void reset_base();
