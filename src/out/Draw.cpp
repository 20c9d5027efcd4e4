// Not built yet: ends the run with a clear error when its option is given.
#include "Tool_ExtVar.h"
#include "Writers.h"

void Draw() { KorvalError(0, "Draw", "not available in this version of korval"); }
