// The index files a run has open, and their removal when the run ends before they are
// complete.
#include <csignal>

#include "base.h"
#include "index_pending.h"
#include "platform.h"

index_files_state ix;

void remove_and_end(int sig) {
    for (const pending_index& p : ix.pending)
        if (p.made) sys_unlink(p.tmp_fn.c_str());
    signal(sig, SIG_DFL);
    raise(sig);  // delivered as the handler returns, with its usual end
}

void discard_indexes() {
    signals_held held;
    for (const pending_index& p : ix.pending)
        if (p.made) sys_unlink(p.tmp_fn.c_str());
    ix.pending.clear();
    for (in_place_file* f : ix.in_place) f->dropped = 1;
    ix.in_place.clear();
}
