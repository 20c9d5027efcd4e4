// Not built yet: ends the run with a clear error when its option is given.
#include "Tool_ExtVar.h"
#include "Writers.h"

void HardNetInit(int) { KorvalError(0, "HardNetInit", "not available in this version of korval"); }
void Prl0Print(int) { KorvalError(0, "Prl0Print", "not available in this version of korval"); }
