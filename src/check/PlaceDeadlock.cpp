// Causality of placements: no position may be defined relative to itself.
// Needs: the placements completed (expansion). The walk records, for every
// variable, the variables whose positions its own position is computed
// from; a topological sort leaves what lies on a loop, which is printed as
// a chain of variables before the run ends.
#include <vector>

#include "AbstractTree_Type.h"
#include "Net_Class.h"
#include "Net_ExtVar.h"
#include "TSort_Class.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

// The first variable naming position wire w (not a pseudo variable).
static Var* PositionOwner(Net* n, Wire* w) {
  for (eList* e = w->idfs->first; e; e = e->next) {
    Item* it = static_cast<Item*>(e->pval);
    if (it->itype != VAR || it == n->pseudoin || it == n->pseudoout) continue;
    return static_cast<Var*>(it);
  }
  return nullptr;
}

// Records the dependencies of the cone of position wire `root` on the
// positions it is computed from; explicit stack, each wire once.
static void PlaceWalk(Net* n, TSort* sort, Wire* root) {
  std::vector<std::pair<Wire*, Item*>> todo{{root, nullptr}};
  while (!todo.empty()) {
    auto [w, s] = todo.back();
    todo.pop_back();
    if (!w) continue;
    Var* v = PositionOwner(n, w);
    if (s && v) sort->AddDep(s, v);
    if (w->Marked(n)) continue;
    w->SetMark(n);
    if (v) s = v;
    for (eList* e = w->srcs->first; e; e = e->next) {
      Gate* g = static_cast<Gate*>(e->pval);
      if (g->IsCall()) {
        if (s) sort->AddDep(s, g);
        if (g->Marked(n)) continue;
        g->SetMark(n);
        for (int i = 0; i < g->inarity; i++) todo.push_back({g->inputs[i], g});
        continue;
      }
      Op* o = static_cast<Op*>(g);
      switch (o->ytype) {
        case YAbsCoord: case YPreCoord: break;
        case YRelCoord:
          if (o->inarity > 0) todo.push_back({o->inputs[0], s});
          break;
        case YPre: for (int i = 0; i < o->inarity; i++) todo.push_back({o->inputs[i], nullptr}); break;
        default: for (int i = 0; i < o->inarity; i++) todo.push_back({o->inputs[i], s}); break;
      }
    }
  }
}

// Prints the loop left in the sort and ends the run.
[[noreturn]] static void PlaceDeadlockNotify(Net* n) {
  ErrPrintf("\nCombinatorial loop :\n");
  ItemList* lists[3] = {n->outputs, n->inputs, n->locals};
  for (bool changed = true; changed;) {
    changed = false;
    for (ItemList* l : lists)
      for (eList* e = l->first; e; e = e->next) {
        Var* v = static_cast<Var*>(e->pval);
        Sorel* s = v->sorel;
        if (!s) continue;
        if (s->prednb == 0) {
          v->sorel = nullptr;
          changed = true;
          continue;
        }
        for (eList* c = s->succs->first; c;) {
          eList* next = c->next;
          Sorel* t = static_cast<Sorel*>(c->pval);
          if (t->succs->Empty()) {
            s->succs->Remove(c);
            t->prednb--;
            changed = true;
          }
          c = next;
        }
      }
  }
  n->NewMark();
  Var* v = nullptr;
  for (ItemList* l : {n->outputs, n->locals, n->inputs})
    for (eList* e = l->first; e && !v; e = e->next)
      if (static_cast<Var*>(e->pval)->sorel) v = static_cast<Var*>(e->pval);
  while (v && !v->Marked(n)) {
    ErrPrintf("V%d_%s --> ", v->printag, GetString(v->symbol));
    v->SetMark(n);
    Sorel* s = v->sorel;
    if (!s || s->succs->Empty()) KorvalError(748, "Net::DeadlockNotify", "Ca Cloche !");
    Item* t = static_cast<Sorel*>(s->succs->first->pval)->element;
    if (t->itype != VAR) {
      ErrPrintf(" ...  --> ");
      break;
    }
    v = static_cast<Var*>(t);
  }
  if (v) ErrPrintf("V%d_%s\n", v->printag, GetString(v->symbol));
  KorvalError(636, "Net::DeadlockNotify", "Deadlock detected");
}

void Net::PlaceDeadlock() {
  TSort* sort = new TSort(this);
  for (ItemList* l : {outputs, inputs, locals})
    for (eList* e = l->first; e; e = e->next) {
      Var* v = static_cast<Var*>(e->pval);
      if (v->position) PlaceWalk(this, sort, v->position);
    }
  Item* it = nullptr;
  while (sort->GetElem(it)) {
  }
  if (sort->nbelem > 0) PlaceDeadlockNotify(this);
  delete sort;
}
