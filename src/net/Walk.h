// Look-ups on the lists of a wire, and the walk of the cones of a net:
// from some wires back through the gates that drive them to the wires
// those gates read, and so on.
#ifndef KORVAL_NET_WALK_H
#define KORVAL_NET_WALK_H

#include <algorithm>
#include <vector>

#include "Net_Class.h"

// The first item of w's sources (src) or names that next gives, or null
// (also for a null w).
template <class T>
inline T* FirstOf(const Wire* w, bool src, int (Wire::*next)(Iter&, T*&) const) {
  if (!w) return nullptr;
  Iter ir;
  T* x = nullptr;
  if (src)
    w->SrcBegin(ir);
  else
    w->IdfBegin(ir);
  return (w->*next)(ir, x) ? x : nullptr;
}

// The first gate, operator or call driving w.
inline Gate* FirstGateSrc(const Wire* w) { return FirstOf(w, true, &Wire::GateSrc); }
inline Op* FirstOpSrc(const Wire* w) { return FirstOf(w, true, &Wire::OpSrc); }
inline Call* FirstCallSrc(const Wire* w) { return FirstOf(w, true, &Wire::CallSrc); }

// The first constant or identifier naming w.
inline Cte* FirstCte(const Wire* w) { return FirstOf(w, false, &Wire::CteIdf); }
inline Ident* FirstIdent(const Wire* w) { return FirstOf(w, false, &Wire::IdentIdf); }

// Visits every wire of the cones of roots once (onWire), and every gate
// that drives one of them once (onGate, before its inputs are walked).
// Depth first on an explicit stack: the first root, the first source gate
// and the first input first. The marks are those of net n in its current
// epoch: the caller starts a fresh one (n->NewMark()) when it needs it,
// and an item already marked is neither visited nor walked through. With
// liveOnly, deleted wires and gates are passed over. The visitors may add
// gates and wires to the net (mark the new ones to keep them out of the
// walk) but must not change the source lists of the wires being walked.
template <class OnWire, class OnGate>
void ForEachInCone(Net* n, const std::vector<Wire*>& roots, bool liveOnly, OnWire onWire,
                   OnGate onGate) {
  std::vector<Wire*> todo(roots.rbegin(), roots.rend());
  while (!todo.empty()) {
    Wire* w = todo.back();
    todo.pop_back();
    if (!w || (liveOnly && !w->alive) || w->Marked(n)) continue;
    w->SetMark(n);
    onWire(w);
    size_t from = todo.size();
    for (eList* e = w->srcs->first; e; e = e->next) {
      Gate* g = static_cast<Gate*>(e->pval);
      if ((liveOnly && !g->alive) || g->Marked(n)) continue;
      g->SetMark(n);
      onGate(g);
      for (int i = 0; i < g->inarity; i++) todo.push_back(g->inputs[i]);
    }
    std::reverse(todo.begin() + from, todo.end());
  }
}

#endif
