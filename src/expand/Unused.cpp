// Not built yet: ends the run with a clear error when its option is given.
#include "Tool_ExtVar.h"
#include "Expand.h"

void OptimizeLogicInit() { KorvalError(0, "OptimizeLogicInit", "not available in this version of korval"); }
