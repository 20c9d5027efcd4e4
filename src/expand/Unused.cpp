// Unused-logic removal (option -u): the locals whose values nobody reads
// go, with the logic that only computed them; gate outputs left without a
// wire get a local "unused".
#include <vector>

#include "AbstractTree_Type.h"
#include "Unused.h"
#include "Net_ExtVar.h"
#include "Tool_ExtVar.h"
#include "Walk.h"
#include "symbols.h"

// Whether local v must stay: its value is read, is also an output or an
// assertion, comes from a call, or is one value among several of a tuple
// or a destructuring.
static bool LocalKept(Var* v) {
  Wire* w = v->generator;
  if (!w) return false;
  if (!w->dsts->Empty()) return true;
  for (eList* e = w->idfs->first; e; e = e->next) {
    Item* it = static_cast<Item*>(e->pval);
    if (it->IsOutput() && static_cast<Var*>(it)->generator == w) return true;
    if (it->IsAssert()) return true;
  }
  Iter ir;
  Call* cl = nullptr;
  w->SrcBegin(ir);
  if (w->CallSrc(ir, cl)) return true;
  Op* op = nullptr;
  w->SrcBegin(ir);
  if (w->OpSrc(ir, op))
    return op->ytype == YLeftList || op->ytype == YDeTuple || op->ytype == YDeStruct;
  return false;
}

// Names the empty outputs of every gate met from the roots, each wire and
// gate once per mark epoch.
static void NameEmptyOutputs(Net* n, const std::vector<Wire*>& roots) {
  ForEachInCone(
      n, roots, true, [](Wire*) {},
      [n](Gate* gt) {
        for (int i = 0; i < gt->outarity; i++) {
          if (gt->outputs[i]) continue;
          Wire* o = new Wire(n);
          o->ConnectSrc(gt, i);
          o->SetMark(n);
          Type* t = n->CType(o, nullptr);
          if (!t || IsUndetermined(t))
            KorvalError(928, "Gate::UnUsedVar", "I can't remove logic, remove this option ");
          Var* clock = IsUndetermined(gt->clock) ? nullptr : gt->clock;
          Var* v = n->AddLocal(Symbol("unused"), clock, 0, t);
          o->Absorb(v->generator);
          o->clock = gt->clock;
        }
      });
}

// Removes the unread locals of this net, then names the gate outputs that
// lost their wire.
static void OptimizeLogic(Net* n) {
  std::vector<Var*> locs;
  for (eList* e = n->locals->first; e; e = e->next) locs.push_back(static_cast<Var*>(e->pval));
  for (Var* v : locs) {
    if (!v->alive || LocalKept(v)) continue;
    v->inlist = 1;
    v->Delete();
  }
  n->NewMark();
  std::vector<Wire*> roots;
  for (eList* e = n->outputs->first; e; e = e->next)
    roots.push_back(static_cast<Var*>(e->pval)->generator);
  if (n->PseudoOut()) roots.push_back(n->PseudoOut()->generator);
  for (eList* e = n->asserts->first; e; e = e->next)
    roots.push_back(static_cast<Assert*>(e->pval)->generator);
  for (eList* e = n->locals->first; e; e = e->next)
    roots.push_back(static_cast<Var*>(e->pval)->generator);
  NameEmptyOutputs(n, roots);
}

// This net and every net below it, each once per meta-mark epoch.
// Needs: the types of the gates (CType). Guarantees: every local is read, or is an
// output, an assertion or a call output; every gate output has a wire.
void OptimizeLogicInit(Net* n) {
  if (n->MetaMarked()) return;
  n->SetMetaMark();
  OptimizeLogic(n);
  for (eList* e = n->calls->first; e; e = e->next) {
    Call* c = static_cast<Call*>(e->pval);
    if (c->polnets && !c->polnets->Empty()) {
      for (eList* p = c->polnets->first; p; p = p->next)
        OptimizeLogicInit(static_cast<Net*>(p->pval));
    } else if (c->net) {
      OptimizeLogicInit(c->net);
    }
  }
}
