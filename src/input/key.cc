// Entry keys: splitting the first argument into levels, display texts and the encapsulator,
// and the class of a key.
#include "input.h"

// TODO(input)
int text_class(const char* s) { return *s ? TEXT_LETTER : TEXT_EMPTY; }
int32_t group_type(const char*) { return -2; }
