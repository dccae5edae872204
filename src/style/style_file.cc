// The style file reader: specifiers and their attributes, comments, line counting and the
// style errors.
#include "driver/driver.h"
#include "style.h"

int sty_lc = 0;
int sty_tc = 0;
int sty_ec = 0;

// TODO(style)
void scan_sty() {
    progress("Scanning style file %s", sty_fn.c_str());
    progress("done (%d %s, %d %s).\n", sty_tc - sty_ec, "attributes redefined", sty_ec, "ignored");
    fclose(sty_fp);
    sty_fp = nullptr;
}

void reset_style() {
    reset_params();
    sty_lc = sty_tc = sty_ec = 0;
}
