// Causality check: no variable of the expanded main net may depend on
// itself without a `pre` in between, and no placement position on itself.
//
// Needs: a built (normally expanded) net. Guarantees: returns when the net
// has no instantaneous loop; otherwise prints the loop as a chain of
// variables on standard error and ends the run with error 636.
//
// The dependency graph has one element per variable and per call: a
// variable depends on the variables and calls its equation reads outside
// any `pre`; a call depends on everything its inputs read, whatever the
// called node does inside. A topological sort then removes every element
// on no cycle.
#include <string>
#include <unordered_map>
#include <vector>

#include "AbstractTree_Type.h"
#include "EqName.h"
#include "Net_Class.h"
#include "Net_ExtVar.h"
#include "TSort_Class.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

// The variable that names w for the causality graph: the first one, the
// net's pseudo variables skipped.
static Var* NamingVar(Wire* w) {
  Iter ir;
  Var* v = nullptr;
  w->IdfBegin(ir);
  while (w->VarIdf(ir, v)) {
    if (v != w->fnet->pseudoin && v != w->fnet->pseudoout) return v;
  }
  return nullptr;
}

namespace {
// One pending step of the walk: visit a wire, an operator or a call on
// behalf of the element svr.
struct Step {
  enum Kind { WIRE, OP, CALL } kind;
  void* what;
  Item* svr;
};
}  // namespace

// The walk from one wire back to the inputs, in the order of a recursive
// descent (wire, then its operators' operands in order, then its calls'
// inputs), but on an explicit stack: a chain of 10^5 equations is as deep.
void Wire::Deadlock(TSort* sort, Item* svr) {
  std::vector<Step> stack;
  std::vector<Step> kids;  // children of one step, pushed in reverse
  stack.push_back({Step::WIRE, this, svr});
  while (!stack.empty()) {
    Step s = stack.back();
    stack.pop_back();
    kids.clear();
    switch (s.kind) {
      case Step::WIRE: {
        Wire* w = static_cast<Wire*>(s.what);
        Net* n = w->fnet;
        Var* v = NamingVar(w);
        // The dependency is recorded before the visit test: a named wire
        // met again still gains the new dependent.
        if (s.svr && v) sort->AddDep(s.svr, v);
        if (w->mark >= n->markval) break;
        w->mark = n->markval;
        Item* sv = v ? v : s.svr;
        Iter ir;
        Op* op = nullptr;
        w->SrcBegin(ir);
        while (w->OpSrc(ir, op)) kids.push_back({Step::OP, op, sv});
        Call* c = nullptr;
        w->SrcBegin(ir);
        while (w->CallSrc(ir, c)) kids.push_back({Step::CALL, c, sv});
        break;
      }
      case Step::OP: {
        Op* op = static_cast<Op*>(s.what);
        Item* sv = s.svr;
        int last = op->inarity;
        switch (op->ytype) {
          case YPre: sv = nullptr; break;       // a memory breaks the dependency
          case YAbsCoord: case YPreCoord: last = 0; break;
          case YRelCoord: last = op->inarity > 0 ? 1 : 0; break;  // the reference position
          default: break;
        }
        for (int k = 0; k < last; k++)
          if (op->inputs[k]) kids.push_back({Step::WIRE, op->inputs[k], sv});
        break;
      }
      case Step::CALL: {
        Call* c = static_cast<Call*>(s.what);
        if (s.svr) sort->AddDep(s.svr, c);
        if (c->Marked(c->fnet)) break;
        c->SetMark(c->fnet);
        for (int k = 0; k < c->inarity; k++)
          if (c->inputs[k]) kids.push_back({Step::WIRE, c->inputs[k], c});
        break;
      }
    }
    for (size_t k = kids.size(); k-- > 0;) stack.push_back(kids[k]);
  }
}

// The net and epoch of the last causality check of values that found no
// loop: the check of positions that follows it may keep that epoch.
static Net* deadlocknet = nullptr;
static int deadlockmark = 0;

// Sorts what the walks recorded; a loop ends the run.
static void SortOrNotify(Net* n, TSort* sort) {
  Item* e = nullptr;
  while (sort->GetElem(e)) {
  }
  if (sort->nbelem > 0) n->DeadlockNotify(sort);
}

// Causality of the values: from every defined wire back to the inputs.
void Net::Deadlock() {
  TSort* sort = new TSort(this);
  NewMark();
  Iter ir;
  Var* v = nullptr;
  outputs->Begin(ir);
  while (outputs->Next(ir, v))
    if (v->generator) v->generator->Deadlock(sort, nullptr);
  if (pseudoout && pseudoout->generator) pseudoout->generator->Deadlock(sort, nullptr);
  inputs->Begin(ir);
  while (inputs->Next(ir, v))
    if (v->generator) v->generator->Deadlock(sort, nullptr);
  if (pseudoin && pseudoin->generator) pseudoin->generator->Deadlock(sort, nullptr);
  locals->Begin(ir);
  while (locals->Next(ir, v))
    if (v->generator) v->generator->Deadlock(sort, nullptr);
  SortOrNotify(this, sort);
  delete sort;
  deadlocknet = this;
  deadlockmark = markval;
}

// Causality of the placement positions. It keeps the epoch of the value
// check that ran just before it on this net (position wires are not value
// wires); otherwise it opens its own, so that marks left by another walk
// never hide a loop.
void Net::PlaceDeadlock() {
  if (deadlocknet != this || deadlockmark != markval) NewMark();
  TSort* sort = new TSort(this);
  ItemList* lists[3] = {outputs, inputs, locals};
  for (ItemList* l : lists) {
    Iter ir;
    Var* v = nullptr;
    l->Begin(ir);
    while (l->Next(ir, v))
      if (v->position) v->position->Deadlock(sort, nullptr);
  }
  SortOrNotify(this, sort);
  delete sort;
}

// ---- The report of a loop ---------------------------------------------------

// Removes from the sort what only leads into a loop: a variable nothing
// depends on any more is dropped, and a successor with no successor of its
// own is cut off a variable. The rules are applied until none applies; a
// work list keeps that linear instead of sweeping all variables again
// after every change.
static void Prune(Net* n) {
  std::vector<Var*> vars;
  ItemList* lists[3] = {n->outputs, n->inputs, n->locals};
  for (ItemList* l : lists) {
    Iter ir;
    Var* v = nullptr;
    l->Begin(ir);
    while (l->Next(ir, v))
      if (v->sorel) vars.push_back(v);
  }
  // The variables whose node lists each node among its successors.
  std::unordered_map<Sorel*, std::vector<Var*>> preds;
  for (Var* v : vars)
    for (eList* c = v->sorel->succs->first; c; c = c->next)
      preds[static_cast<Sorel*>(c->pval)].push_back(v);
  std::vector<Var*> work(vars.rbegin(), vars.rend());
  while (!work.empty()) {
    Var* v = work.back();
    work.pop_back();
    Sorel* s = v->sorel;
    if (!s) continue;
    if (s->prednb == 0) {
      v->sorel = nullptr;
      continue;
    }
    SorelList* succs = s->succs;
    bool cut = false;
    for (eList* c = succs->first; c;) {
      eList* next = c->next;
      Sorel* t = static_cast<Sorel*>(c->pval);
      if (t->succs->Empty()) {
        succs->Remove(c);
        cut = true;
        if (--t->prednb == 0 && t->element->IsVar() && t->element->sorel == t)
          work.push_back(static_cast<Var*>(t->element));
      }
      c = next;
    }
    // A variable left without successors may now be cut off the variables
    // that depend on it.
    if (cut && succs->Empty()) {
      auto p = preds.find(s);
      if (p != preds.end())
        for (Var* u : p->second) work.push_back(u);
    }
  }
}

static std::string VarText(Var* v) {
  return StrPrintf("V%d_%s", v->printag, GetString(v->symbol));
}

// A loop through calls only: no variable is left to start the chain, so
// the chain names the called nodes.
static void PrintCallLoop(Net* n) {
  Call* c = nullptr;
  Iter ir;
  n->calls->Begin(ir);
  while (n->calls->Next(ir, c))
    if (c->sorel) break;
  n->NewMark();
  while (c && !c->Marked(n)) {
    ErrPrintf("%s%s --> ", GetString(c->net->symbol), c->suffix ? c->suffix : "");
    c->SetMark(n);
    Sorel* s = c->sorel;
    Item* t = s && s->succs->first ? static_cast<Sorel*>(s->succs->first->pval)->element : nullptr;
    if (!t || !t->IsCall()) {
      ErrPrintf("...\n");
      return;
    }
    c = static_cast<Call*>(t);
  }
  if (c) ErrPrintf("%s%s\n", GetString(c->net->symbol), c->suffix ? c->suffix : "");
}

void Net::DeadlockNotify(TSort* sort) {
  (void)sort;
  ErrPrintf("\nCombinatorial loop :\n");
  Prune(this);
  NewMark();
  Var* v = nullptr;
  ItemList* lists[3] = {outputs, locals, inputs};
  for (ItemList* l : lists) {
    Iter ir;
    Var* u = nullptr;
    l->Begin(ir);
    while (!v && l->Next(ir, u))
      if (u->sorel) v = u;
    if (v) break;
  }
  if (!v) {
    PrintCallLoop(this);
    KorvalError(636, "Net::DeadlockNotify", "Deadlock detected");
  }
  while (!v->Marked(this)) {
    ErrPrintf("%s --> ", VarText(v).c_str());
    v->SetMark(this);
    Sorel* s = v->sorel;
    if (!s || s->succs->Empty()) KorvalError(748, "Net::DeadlockNotify", "Ca Cloche !");
    Item* t = static_cast<Sorel*>(s->succs->first->pval)->element;
    if (t->IsCall()) {
      ErrPrintf(" ...  --> ");
      break;
    }
    v = static_cast<Var*>(t);
  }
  ErrPrintf("%s\n", VarText(v).c_str());
  KorvalError(636, "Net::DeadlockNotify", "Deadlock detected");
}
