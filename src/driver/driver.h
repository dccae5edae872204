// Run driver: the run settings and totals, the files of a run, the messages of every kind,
// and the starting page number taken from the typesetter's log.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

// Run settings, set from the command line.
extern std::string pgm_fn;
extern int verbose;
extern int letter_ordering;
extern int compress_blanks;
extern int merge_page;
extern int german_sort;
extern int init_page;
extern int even_odd;
extern std::string pageno;
extern int fn_no;
extern int idx_tt;
extern int idx_et;
extern int idx_gt;
extern int banner_due;

constexpr int FILES_MAX = 1024;

// Progress state shared by the phases.
extern int idx_dc;
extern int idx_dot;

// The files of a run.
extern std::string base_fn;
extern std::string ind_fn;
extern FILE* ind_fp;
extern std::string ilg_fn;
extern FILE* ilg_fp;
extern std::string sty_fn;
extern FILE* sty_fp;
extern std::string log_fn;
extern FILE* log_fp;

int driver_main(int argc, char** argv);
void run_phases(char** inputs, int stdin_wanted, int sty_open, int ind_given, int ilg_given,
                int log_wanted);

// File naming and lookup. Each returns only on success.
void find_idx(const char* name, int open);
void open_outputs(const char* first, int ind_given, int ilg_given, int log_wanted);
void find_sty(const char* name);
// The run never writes over a file it reads: note_input records an input stream's file, and
// refuse_own_input ends the run with msg when fn is an input, the style file or the log.
void note_input(int fd);
void refuse_own_input(const std::string& fn, const char* msg);
void reset_files();

// The starting page.
void read_log_page();
void put_setpage();

// Messages. fatal: the message and the usage line on the standard error stream, exit 1.
[[noreturn]] void fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Progress and summary lines: to the standard error stream when verbose, and to the transcript.
void progress(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A progress dot: sets idx_dot and writes "." both ways.
void progress_dot();
// Writes to the transcript only.
void ilg_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void ilg_vprintf(const char* fmt, va_list ap);
// The line-break rule before an input error or warning: "\n" when idx_dot is set.
void ilg_break();
// When set, fatal throws fatal_exit instead of ending the process, so that a harness can run
// many runs in one process (the fuzz targets).
extern int fatal_throws;
struct fatal_exit {
    int status;
};
// Fatal exit for a failed allocation.
[[noreturn]] void out_of_core();

// Closes every file a run left open (after a fatal condition caught by a harness).
void close_run_files();
// Puts the driver's globals back to their start values; streams are forgotten, not closed.
void reset_driver();
