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
void reset_files();

// The starting page: the log's last page number, and with a parity word the page after it
// that the index starts on, left in pageno.
void read_log_page();
