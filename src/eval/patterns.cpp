// Opening and development patterns.
#include "eval/patterns.h"

int32_t count_black_8_row() { return 0; }
int32_t opening_pattern_sum() { return 0; }
