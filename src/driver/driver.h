// Run driver: the command line, the phases of a run and their order. The program's entry point
// calls driver_main; a harness that runs many runs in one process puts the driver back with
// reset_driver and closes what a fatal condition left open with close_run_files.
#pragma once

int driver_main(int argc, char** argv);

// Closes every file a run left open (after a fatal condition caught by a harness).
void close_run_files();
// Puts the driver's state and the shared settings back to their start values; streams are
// forgotten, not closed.
void reset_driver();
