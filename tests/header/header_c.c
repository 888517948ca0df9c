/* The public headers must compile on their own as C. */
#include "fwcore.h"
#include "fwcore_params.h"

/* NOLINTNEXTLINE(bugprone-macro-parentheses): each row adds one to a sum */
#define COUNT_ROW(index, name, kind, min, max, def, step) +1
enum { PARAM_ROWS = 0 FWCORE_PARAMS(COUNT_ROW) };
typedef char param_rows_match[PARAM_ROWS == FWCORE_PARAM_COUNT ? 1 : -1];

int fwcore_header_compiles_as_c(void) { return (int)sizeof(IoPortCallback) + PARAM_ROWS; }
