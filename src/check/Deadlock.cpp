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
#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AbstractTree_Type.h"
#include "Deadlock.h"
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

// Unnamed values met more than once. The walk stops at a wire it has seen,
// and only a named wire records the element met again; so an unnamed value
// read along two paths (the operand of a structure pattern, an unnamed
// structure read by several selections) would give its dependencies to
// the first path only, and a loop through the second would go unseen. Such
// a value gets an element of its own in the graph: the operator that
// computes it (a value computed by a call has one already: the call).
static std::unordered_map<Wire*, Item*> standin;
static std::vector<Item*> standins;  // in the order they were made

// Whether the walk may reach the unnamed wire w more than once: it has
// several readers, or a reader with several results (each result wire
// walks the reader again), or it is where a walk starts.
static bool MetAgain(Wire* w, bool root) {
  int ways = root ? 1 : 0;
  for (eList* e = w->dsts->first; e && ways < 2; e = e->next) {
    Item* g = static_cast<Item*>(e->pval);
    ways += g->IsOp() ? std::max(1, static_cast<Op*>(g)->outarity) : 1;
  }
  return ways >= 2;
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

// Records in sort the dependencies of svr (null at a root) on the variables
// and calls that the value of start depends on without a pre between. The
// walk goes from start back to the inputs, in the order of a recursive
// descent (wire, then its operators' operands in order, then its calls'
// inputs), but on an explicit stack: a chain of 10^5 equations is as deep.
static void Deadlock(Wire* start, TSort* sort, Item* svr) {
  std::vector<Step> stack;
  std::vector<Step> kids;  // children of one step, pushed in reverse
  stack.push_back({Step::WIRE, start, svr});
  bool root = true;
  while (!stack.empty()) {
    Step s = stack.back();
    stack.pop_back();
    kids.clear();
    switch (s.kind) {
      case Step::WIRE: {
        Wire* w = static_cast<Wire*>(s.what);
        Net* n = w->fnet;
        // The element standing for w: its variable, else the operator
        // chosen for an unnamed value met more than once.
        Item* e = NamingVar(w);
        if (!e) {
          auto f = standin.find(w);
          if (f != standin.end()) e = f->second;
        }
        // The dependency is recorded before the visit test: a named wire
        // met again still gains the new dependent.
        if (s.svr && e) sort->AddDep(s.svr, e);
        if (w->mark >= n->markval) {
          // An unnamed value computed by calls, met again: the calls are
          // still what the new dependent reads.
          if (s.svr && !e) {
            Iter ir;
            Call* c = nullptr;
            w->SrcBegin(ir);
            while (w->CallSrc(ir, c)) sort->AddDep(s.svr, c);
          }
          break;
        }
        w->mark = n->markval;
        if (!e && MetAgain(w, root)) {
          Iter ir;
          Op* op = nullptr;
          w->SrcBegin(ir);
          if (w->OpSrc(ir, op)) {
            e = op;
            standin[w] = op;
            standins.push_back(op);
            if (s.svr) sort->AddDep(s.svr, op);
          }
        }
        Item* sv = e ? e : s.svr;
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
          case YPre: sv = nullptr; break;  // a memory breaks the dependency
          case YAbsCoord:
          case YPreCoord: last = 0; break;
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
        // A call without arguments keeps one input: the pseudo input, or
        // its clock (`f(() when c)`), which it reads like an argument.
        if (c->inarity == 0 && c->inputs && c->inputs[0])
          kids.push_back({Step::WIRE, c->inputs[0], c});
        break;
      }
    }
    root = false;
    for (size_t k = kids.size(); k-- > 0;) stack.push_back(kids[k]);
  }
}

// ---- The report of a loop ---------------------------------------------------

// The elements the chain goes through: variables, and the operators that
// stand for unnamed values (never printed).
static bool Transparent(Item* it) { return it->IsVar() || it->IsOp(); }

// Removes from the sort what only leads into a loop: a variable nothing
// depends on any more is dropped, and a successor with no successor of its
// own is cut off a variable. The rules are applied until none applies; a
// work list keeps that linear instead of sweeping all variables again
// after every change. The operators standing for unnamed values are
// pruned like variables, after them.
static void Prune(Net* n) {
  std::vector<Item*> elems;
  ItemList* lists[3] = {n->outputs, n->inputs, n->locals};
  for (ItemList* l : lists) {
    Iter ir;
    Var* v = nullptr;
    l->Begin(ir);
    while (l->Next(ir, v))
      if (v->aux->sorel) elems.push_back(v);
  }
  std::unordered_set<Item*> seen;
  for (Item* op : standins)
    if (op->aux->sorel && seen.insert(op).second) elems.push_back(op);
  // The elements whose node lists each node among its successors.
  std::unordered_map<Sorel*, std::vector<Item*>> preds;
  for (Item* v : elems)
    for (eList* c = v->aux->sorel->succs->first; c; c = c->next)
      preds[static_cast<Sorel*>(c->pval)].push_back(v);
  std::vector<Item*> work(elems.rbegin(), elems.rend());
  while (!work.empty()) {
    Item* v = work.back();
    work.pop_back();
    Sorel* s = v->aux->sorel;
    if (!s) continue;
    if (s->prednb == 0) {
      if (v->HasAux()) v->Aux()->sorel = nullptr;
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
        if (--t->prednb == 0 && Transparent(t->element) && t->element->aux->sorel == t)
          work.push_back(t->element);
      }
      c = next;
    }
    // An element left without successors may now be cut off the elements
    // that depend on it.
    if (cut && succs->Empty()) {
      auto p = preds.find(s);
      if (p != preds.end())
        for (Item* u : p->second) work.push_back(u);
    }
  }
}

static std::string VarText(Var* v) { return StrPrintf("V%d_%s", v->printag, GetString(v->symbol)); }

// The element after it in the chain: its first successor, passing through
// the operators that stand for unnamed values. Null when there is none, or
// when those operators loop among themselves.
static Item* NextInChain(Net* n, Item* it) {
  Sorel* s = it->aux->sorel;
  Item* t = s && s->succs->first ? static_cast<Sorel*>(s->succs->first->pval)->element : nullptr;
  while (t && t->IsOp()) {
    Op* op = static_cast<Op*>(t);
    if (op->Marked(n)) return nullptr;
    op->SetMark(n);
    s = op->aux->sorel;
    t = s && s->succs->first ? static_cast<Sorel*>(s->succs->first->pval)->element : nullptr;
  }
  return t;
}

// A loop through calls only: no variable is left to start the chain, so
// the chain names the called nodes.
static void PrintCallLoop(Net* n) {
  Call* c = nullptr;
  Iter ir;
  n->calls->Begin(ir);
  while (n->calls->Next(ir, c))
    if (c->aux->sorel) break;
  n->NewMark();
  while (c && !c->Marked(n)) {
    ErrPrintf("%s%s --> ", GetString(c->net->symbol), c->suffix ? c->suffix : "");
    c->SetMark(n);
    Item* t = NextInChain(n, c);
    if (!t || !t->IsCall()) {
      ErrPrintf("...\n");
      return;
    }
    c = static_cast<Call*>(t);
  }
  if (c) ErrPrintf("%s%s\n", GetString(c->net->symbol), c->suffix ? c->suffix : "");
}

// Prints the loop left in the sort as a chain of variables (or of called
// nodes) and ends the run.
[[noreturn]] static void DeadlockNotify(Net* n) {
  ErrPrintf("\nCombinatorial loop :\n");
  Prune(n);
  n->NewMark();
  Var* v = nullptr;
  ItemList* lists[3] = {n->outputs, n->locals, n->inputs};
  for (ItemList* l : lists) {
    Iter ir;
    Var* u = nullptr;
    l->Begin(ir);
    while (!v && l->Next(ir, u))
      if (u->aux->sorel) v = u;
    if (v) break;
  }
  if (!v) {
    PrintCallLoop(n);
    KorvalError(636, "Net::DeadlockNotify", "Deadlock detected");
  }
  while (!v->Marked(n)) {
    ErrPrintf("%s --> ", VarText(v).c_str());
    v->SetMark(n);
    Item* t = NextInChain(n, v);
    if (!t) KorvalError(748, "Net::DeadlockNotify", "Ca Cloche !");
    if (t->IsCall()) {
      ErrPrintf(" ...  --> ");
      break;
    }
    v = static_cast<Var*>(t);
  }
  ErrPrintf("%s\n", VarText(v).c_str());
  KorvalError(636, "Net::DeadlockNotify", "Deadlock detected");
}

// ---- The entry points -------------------------------------------------------

// The net and epoch of the last causality check of values that found no
// loop: the check of positions that follows it may keep that epoch.
static Net* deadlocknet = nullptr;
static int deadlockmark = 0;

// Sorts what the walks recorded; a loop ends the run.
static void SortOrNotify(Net* n, TSort* sort) {
  Item* e = nullptr;
  while (sort->GetElem(e)) {
  }
  if (sort->nbelem > 0) DeadlockNotify(n);
}

// Causality of the values: from every defined wire back to the inputs.
void Deadlock(Net* n) {
  TSort* sort = new TSort(n);
  n->NewMark();
  standin.clear();
  standins.clear();
  Iter ir;
  Var* v = nullptr;
  n->outputs->Begin(ir);
  while (n->outputs->Next(ir, v))
    if (v->generator) Deadlock(v->generator, sort, nullptr);
  if (n->PseudoOut() && n->PseudoOut()->generator)
    Deadlock(n->PseudoOut()->generator, sort, nullptr);
  n->inputs->Begin(ir);
  while (n->inputs->Next(ir, v))
    if (v->generator) Deadlock(v->generator, sort, nullptr);
  if (n->PseudoIn() && n->PseudoIn()->generator) Deadlock(n->PseudoIn()->generator, sort, nullptr);
  n->locals->Begin(ir);
  while (n->locals->Next(ir, v))
    if (v->generator) Deadlock(v->generator, sort, nullptr);
  SortOrNotify(n, sort);
  delete sort;
  deadlocknet = n;
  deadlockmark = n->markval;
}

// Causality of the placement positions. It keeps the epoch of the value
// check that ran just before it on this net (position wires are not value
// wires); otherwise it opens its own, so that marks left by another walk
// never hide a loop.
void PlaceDeadlock(Net* n) {
  if (deadlocknet != n || deadlockmark != n->markval) n->NewMark();
  TSort* sort = new TSort(n);
  standin.clear();
  standins.clear();
  ItemList* lists[3] = {n->outputs, n->inputs, n->locals};
  for (ItemList* l : lists) {
    Iter ir;
    Var* v = nullptr;
    l->Begin(ir);
    while (l->Next(ir, v))
      if (v->vaux->position) Deadlock(v->vaux->position, sort, nullptr);
  }
  SortOrNotify(n, sort);
  delete sort;
}
