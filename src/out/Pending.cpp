// Output formats that this build does not provide yet: each one ends the
// run with a clear error when the option that needs it is given.
#include "Tool_ExtVar.h"
#include "Writers.h"

[[noreturn]] static void NotBuilt(const char* where) {
  KorvalError(0, where, "not available in this version of korval");
}

void HardNetInit(int) { NotBuilt("HardNetInit"); }
void Draw() { NotBuilt("Draw"); }
void CCode() { NotBuilt("CCode"); }
void Simul() { NotBuilt("Simul"); }
void ModelPrint() { NotBuilt("ModelPrint"); }
void Prl0Print(int) { NotBuilt("Prl0Print"); }
void BlifPrint() { NotBuilt("BlifPrint"); }
