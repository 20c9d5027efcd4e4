// Look-ups shared by the hardware encoding and the netlist writers (Model,
// Perle, BLIF): the scalar kind of a type, the identifier a wire's equation
// is written for, placements, and a walk of the cones of the roots.
#ifndef KORVAL_NETLIST_H
#define KORVAL_NETLIST_H

#include <vector>

#include "Net_Class.h"
#include "Walk.h"

// The scalar kind of a type (through synonyms and static levels), or -1
// when it is not known.
inline int BaseKind(Type* t) {
  for (int guard = 0; t && !IsUndetermined(t) && guard < 64; guard++) {
    if ((t->ttype == STATIC || t->ttype == PTR) && t->size > 0 && t->subtypes) {
      t = t->subtypes[0];
      continue;
    }
    return t->ttype;
  }
  return -1;
}

// The boolean type of n.
inline Type* BoolType(Net* n) { return n->GetType(0, 0, 0, nullptr, nullptr, BOOL); }

// Visits every live wire of the cones of roots once, in a new mark epoch
// of n.
template <class F>
void WalkCones(Net* n, const std::vector<Wire*>& roots, F visit) {
  n->NewMark();
  ForEachInCone(n, roots, true, visit, [](Gate*) {});
}

// Evaluates the placement on the position wire w: absolute (prepl 0) or
// pre-placement (prepl 1), relative ones followed to their base; ok is 1
// when a placement applies. A relative chain that loops ends the run
// (error 636).
void Prl0Position(Wire* w, int prepl, int& x, int& y, int& ok);

// Evaluates v's placement (absolute with prepl 0, pre-placement with 1)
// into its xpos and ypos; isplaced (ispreplaced) becomes 1 when one
// applies.
inline void PlaceVar(Var* v, int prepl) {
  VarAux* a = v->VAux();
  int placed = prepl ? a->ispreplaced : a->isplaced;
  Prl0Position(v->vaux->position, prepl, a->xpos, a->ypos, placed);
  (prepl ? a->ispreplaced : a->isplaced) = static_cast<uint8_t>(placed);
}

// Whether a variable names w (w is its value wire).
inline bool HasVar(Wire* w) {
  Iter ir;
  Var* v = nullptr;
  w->IdfBegin(ir);
  while (w->VarIdf(ir, v))
    if (v->generator == w) return true;
  return false;
}

// The identifier a wire's equation is written for: its constant or input,
// else its first name that is neither an assertion nor a type. The net's
// pseudo variables, which only stand for missing operands, never count.
inline Item* DefiningIdent(Wire* w) {
  Iter ir;
  Item* it = nullptr;
  Item* first = nullptr;
  Net* n = w->fnet;
  w->IdfBegin(ir);
  while (w->NextIdf(ir, it)) {
    if (it->itype == VAR) {
      Var* v = static_cast<Var*>(it);
      if (v->generator != w || (n && (v == n->pseudoin || v == n->pseudoout))) continue;
    }
    if (it->itype == CTE || it->IsInput()) return it;
    if (!first && it->itype != ASSERT && it->itype != TYPE) first = it;
  }
  return first;
}

#endif
