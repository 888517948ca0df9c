// The public header must compile on its own as C++.
#include "fwcore.h"
#include "fwcore_params.h"

int fwcore_header_compiles_as_cxx() { return static_cast<int>(sizeof(VirtualStepCallback)); }
