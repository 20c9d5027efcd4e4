// Completion of placements after inlining: a variable that names the same
// value as a placed variable, without a placement of its own, is placed
// where that variable is (a relative placement at offset 0, 0), so that
// aliases share a placement.
#include <unordered_set>

#include "AbstractTree_Type.h"
#include "Expand.h"
#include "Net_Class.h"
#include "Net_ExtVar.h"
#include "Verif.h"

bool PlacedRelativeTo(Wire* pos, Wire* target) {
  std::unordered_set<Wire*> seen;
  for (Wire* w = pos; w && seen.insert(w).second;) {
    if (w == target) return true;
    eList* e = w->srcs->first;
    Gate* g = e ? static_cast<Gate*>(e->pval) : nullptr;
    if (!g || !g->IsOp() || static_cast<Op*>(g)->ytype != YRelCoord || g->inarity < 1) return false;
    w = g->inputs[0];
  }
  return false;
}

static void Prl0ExtendPlacement(Var* x) {
  Wire* w = x->generator;
  if (!w || !x->vaux->position || !x->vaux->position->srcs->Empty()) return;
  Var* placed = nullptr;
  for (eList* e = w->idfs->first; e; e = e->next) {
    Item* it = static_cast<Item*>(e->pval);
    if (it->itype == CTE) return;
    if (it->itype != VAR || it == x || placed) continue;
    Var* v = static_cast<Var*>(it);
    if (v->vaux->position && !v->vaux->position->srcs->Empty()) placed = v;
  }
  // A variable placed relative to x gives it nothing: the two
  // positions would be defined by each other.
  if (!placed || PlacedRelativeTo(placed->vaux->position, x->vaux->position)) return;
  Net* n = x->fnet;
  Wire* zero = n->GetIConst(0)->generator;
  Wire** in = NewWireArray(3);
  Wire** out = NewWireArray(1);
  in[0] = placed->vaux->position;
  in[1] = zero;
  in[2] = zero;
  out[0] = x->vaux->position;
  Op* rel = new Op(n, YRelCoord, 3, 1, in, out);
  rel->clock = nullptr;
}

void Prl0ExtendPlacement(Net* n) {
  auto each = [n](auto f) {
    for (eList* e = n->outputs->first; e; e = e->next) f(static_cast<Var*>(e->pval));
    if (n->PseudoOut()) f(n->PseudoOut());
    for (eList* e = n->locals->first; e; e = e->next) f(static_cast<Var*>(e->pval));
    for (eList* e = n->inputs->first; e; e = e->next) f(static_cast<Var*>(e->pval));
    if (n->PseudoIn()) f(n->PseudoIn());
  };
  each([](Var* v) { PlaceDefinedOnce(v); });
  each([](Var* v) { Prl0ExtendPlacement(v); });
}
