// Run driver: the command line, the phases of a run and their order. The program's entry point
// calls driver_main; a harness that runs many runs in one process puts the driver back with
// reset_driver and closes what a fatal condition left open with close_run_files.
#pragma once

int driver_main(int argc, char** argv);

// Closes every file a run left open (after a fatal condition caught by a harness).
void close_run_files();
// Puts the driver's own state back to its start values; the shared settings are reset_base's.
// The files the driver still holds are closed with their handles, while the streams of the
// shared settings that name them are left as they are: after a fatal condition, a harness
// calls close_run_files first.
void reset_driver();
