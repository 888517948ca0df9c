/* The public header must compile on its own as C. */
#include "fwcore.h"

int fwcore_header_compiles_as_c(void) { return (int)sizeof(IoPortCallback); }
