// The index files a run has open: the new files being written beside the indexes they will
// replace, and the files written in place; below the rest of the run's files, so that a fatal
// condition or an ending signal can take the unfinished ones away without calling back up.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform.h"

// An index being written to a file of its own: the stream, that file's name, and the file it
// replaces when the run is done.
struct pending_index {
    FILE* fp;  // null once the index is complete (finish_index)
    std::string tmp_fn;
    std::string dest_fn;
    std::string name;  // as the run was given it
    int made = 0;      // tmp_fn names a file
};
// A file written in place keeps its bytes until the index's first byte reaches it (or, for an
// empty index, until it is closed): a run that fails before, on its transcript, its log or its
// memory, leaves it as it was. After a fatal condition (dropped) nothing more reaches it.
struct in_place_file {
    int fd;
    int emptied = 0;
    int dropped = 0;
};
struct index_files_state {
    std::vector<pending_index> pending;
    std::vector<in_place_file*> in_place;
};
extern index_files_state ix;

// Holds the ending signals off while the list of new files changes, so that their handler
// finds it whole.
struct signals_held {
    signals_held() { sys_hold_ending_signals(); }
    ~signals_held() { sys_release_ending_signals(); }
};

// The handler of the signals that end a run from outside: the new files go with the run, as at
// a fatal condition.
void remove_and_end(int sig);
