#include "Interpret.h"

#include "Tool_ExtVar.h"

void PSInterpret(const char*) {
  KorvalError(0, "PSInterpret", "not available in this version of korval");
}
