// The run settings and totals, the progress state and the files every phase writes to, with
// their start values.
#include "base.h"

std::string pgm_fn;
int verbose = 1;
int letter_ordering = 0;
int compress_blanks = 0;
int merge_page = 1;
int german_sort = 0;
int locale_sort = 0;
int strip_keys = 0;
int split_indexes = 0;
int init_page = 0;
int even_odd = -1;
std::string pageno;
int fn_no = -1;
int strict_exit = 0;
int file_line_error = 0;
int json_output = 0;
long long idx_tt = 0;
long long idx_et = 0;
long long idx_gt = 0;

int idx_dc = 0;
int idx_dot = 1;
long long diag_count = 0;
int err_line_open = 0;

std::string ind_fn;
FILE* ind_fp = nullptr;
std::string ilg_fn;
FILE* ilg_fp = nullptr;
std::string sty_fn;
FILE* sty_fp = nullptr;
std::string log_fn;
FILE* log_fp = nullptr;

void reset_base() {
    discard_indexes();
    pgm_fn.clear();
    verbose = 1;
    letter_ordering = 0;
    compress_blanks = 0;
    merge_page = 1;
    german_sort = 0;
    locale_sort = 0;
    strip_keys = 0;
    split_indexes = 0;
    init_page = 0;
    even_odd = -1;
    pageno.clear();
    fn_no = -1;
    strict_exit = file_line_error = json_output = 0;
    idx_tt = idx_et = idx_gt = 0;
    idx_dc = 0;
    idx_dot = 1;
    diag_count = 0;
    err_line_open = 0;
    ind_fn.clear();
    ilg_fn.clear();
    sty_fn.clear();
    log_fn.clear();
    ind_fp = ilg_fp = sty_fp = log_fp = nullptr;
}
