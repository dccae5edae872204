// Output generation: the walk over the sorted table that writes the index, with its page
// lists, item strings, headings and line wrapping. The writer's state and its steps are in
// output_internal.h.
#pragma once

// Writes the index of the sorted idx_key to ind_fp, and its closing line to the transcript.
void gen_ind();
// Puts the writer's state back to its start values.
void reset_output();
