// The net model and its editing primitives.
#include "Net_Var.h"

#include "Korval_ExtVar.h"
#include "Net_ExtVar.h"
#include "Tool_ExtVar.h"

int NewMetaMark() { return ++metamarkval; }
