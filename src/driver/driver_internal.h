// Run driver, internal: the lookup and creation of the files of a run and the starting page,
// for the driver's own files and its tests.
#pragma once

#include <string>

#include "base/base.h"
#include "driver.h"

// The first input's name without its extension, which names the outputs and the log.
extern std::string base_fn;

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
// The output index and the transcript are two files: ends the run when ind_fn and ilg_fn name
// one regular file, or will create one.
void refuse_shared_outputs();
// The extension of an index file named after its input: .ind, or .json with --json.
const char* index_extension();
// Several indexes (--split): index NAME goes to BASE-NAME.ind (or .json), BASE being
// split_base, the -o file's name without its extension or else the first input's base name.
// index_file_name gives the file of a named index; refuse_index_file ends the run when that
// name is too long for its folder, names a file the run reads, or the index or the transcript.
extern std::string split_base;
std::string without_extension(const std::string& fn);
std::string index_file_name(const std::string& name);
void refuse_index_file(const std::string& fn);
// A run whose standard stream is closed would lend its descriptor to the first file it opens:
// each closed one of descriptors 0 to 2 gets /dev/null, and stdout_closed remembers the index
// has nowhere to go on the standard output.
void guard_standard_streams();
extern int stdout_closed;
void reset_files();

// The starting page: the log's last page number, and with a parity word the page after it
// that the index starts on, left in pageno.
void read_log_page();
