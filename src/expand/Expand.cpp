// Not built yet: ends the run with a clear error when its option is given.
#include "Tool_ExtVar.h"
#include "Expand.h"

void FullExpansion() { KorvalError(0, "FullExpansion", "not available in this version of korval"); }
