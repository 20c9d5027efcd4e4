/*
 * Each pass entry point here is a stub that passes its own name to NotBuilt, so the error tells
 * which pass was asked for; arguments are ignored.
 */
#include "Pending.h"

#include "Net_Class.h"
#include "Tool_ExtVar.h"

// KorvalError must not return here, since leaving a [[noreturn]] function is undefined.
[[noreturn]] static void NotBuilt(const char* where) {
  KorvalError(0, where, "not available in this version of korval");
}

void FullExpansion() { NotBuilt("FullExpansion"); }
void HardNetInit(int) { NotBuilt("HardNetInit"); }
void EvalStaticExprInit() { NotBuilt("EvalStaticExprInit"); }
void OptimizeLogicInit() { NotBuilt("OptimizeLogicInit"); }
void Draw() { NotBuilt("Draw"); }
void CCode() { NotBuilt("CCode"); }
void Simul() { NotBuilt("Simul"); }
void ModelPrint() { NotBuilt("ModelPrint"); }
void Prl0Print(int) { NotBuilt("Prl0Print"); }
void BlifPrint() { NotBuilt("BlifPrint"); }
void PSInterpret(const char*) { NotBuilt("PSInterpret"); }
