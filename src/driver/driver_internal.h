// Run driver, internal: the lookup and creation of the files of a run and the starting page,
// for the driver's own files and its tests.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "base/base.h"
#include "driver.h"

// Identities (device, inode) of regular files.
using file_id = std::pair<dev_t, ino_t>;

// The driver state: the command line's inputs and choices, the names and identities of the
// files the run reads, and the handles of the files the driver opens and closes: the
// transcript, the style file, the log and each input file in turn. (The output index is
// opened and completed by open_index and commit_index.)
struct driver_state {
    // The input files named, inputs[0] to inputs[fn_no].
    char* inputs[FILES_MAX] = {};
    // The banner opens the transcript once, before the first input is read.
    int banner_due = 1;
    // The first input's name without its extension, which names the outputs and the log.
    std::string base_fn;
    // The name the indexes of --split are named after: the output index's without its
    // extension, or the first input's base name.
    std::string split_base;
    // --strip-markup (1) or --no-strip-markup (0), the last one given; -1 leaves strip_markup
    // to the style file.
    int cmd_strip = -1;
    // Identities of the regular files the run reads: every input found, the standard input
    // when it is read, the log. The style file has a slot of its own, since a later -s
    // replaces the earlier file.
    std::vector<file_id> input_ids;
    file_id sty_id = {};
    int sty_id_set = 0;
    // A closed standard output: the index has nowhere to go there.
    int stdout_closed = 0;
    // The files behind bs.ilg_fp, bs.sty_fp, bs.log_fp and in.idx_fp.
    file_ptr ilg_file;
    file_ptr sty_file;
    file_ptr log_file;
    file_ptr idx_file;
};
extern driver_state ds;

void run_phases(int stdin_wanted, int sty_open, int ind_given, int ilg_given, int log_wanted);

// File naming and lookup. Each returns only on success.
void find_idx(const char* name, int open);
void open_outputs(const char* first, int ind_given, int ilg_given, int log_wanted);
// Creates the output index and the transcript, each named or, when not, the standard output
// and the standard error stream; every refusal is made before either file is created, so a
// refused run leaves every file as it was.
void create_outputs(int ind_named, int ilg_named);
void find_sty(const char* name);
// Reads the style file or the current input to its end and closes it.
void read_sty();
void read_idx();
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
std::string without_extension(const std::string& fn);
std::string index_file_name(const std::string& name);
void refuse_index_file(const std::string& fn);
// A run whose standard stream is closed would lend its descriptor to the first file it opens:
// each closed one of descriptors 0 to 2 gets /dev/null, and stdout_closed remembers the index
// has nowhere to go on the standard output.
void guard_standard_streams();

// The starting page: the log's last page number, and with a parity word the page after it
// that the index starts on, left in pageno.
void read_log_page();
