// Not built yet: ends the run with a clear error when its option is given.
#include "Tool_ExtVar.h"
#include "Writers.h"

void ModelPrint() { KorvalError(0, "ModelPrint", "not available in this version of korval"); }
