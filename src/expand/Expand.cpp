#include "Expand.h"

#include "Tool_ExtVar.h"

[[noreturn]] static void NotBuilt(const char* where) {
  KorvalError(0, where, "not available in this version of korval");
}

void FullExpansion() { NotBuilt("FullExpansion"); }
void EvalStaticExprInit() { NotBuilt("EvalStaticExprInit"); }
void OptimizeLogicInit() { NotBuilt("OptimizeLogicInit"); }
