// The starting page: the last page number of the typesetter's log, read backwards from its
// end, and the command that sets the page counter at the head of the index.
#include "driver.h"

// TODO(setpage)
void read_log_page() {}
void put_setpage() {}
