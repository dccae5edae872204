// Page precedence: the order of the five page kinds and the base value of each.
#include "style.h"

// TODO(input)
int set_page_offset() { return 1; }
