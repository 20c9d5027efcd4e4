// Not built yet: ends the run with a clear error when its option is given.
#include "Tool_ExtVar.h"
#include "Writers.h"

void CCode() { KorvalError(0, "CCode", "not available in this version of korval"); }
void Simul() { KorvalError(0, "Simul", "not available in this version of korval"); }
