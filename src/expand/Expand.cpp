// The phases of the expansion (-e), which the driver runs in order: the
// main node and everything it calls become one flat net. Needs: the nets
// built, `mainnet` selected. Guarantees, after the last phase: the main
// net has no call of a NODE left, every wire is clocked, nets no longer
// called are deleted.
//   -- x = f(a)  ==>  x = copy of f's body with a wired in
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AbstractTree_Type.h"
#include "Clock.h"
#include "Deadlock.h"
#include "EqName.h"
#include "Copy.h"
#include "Expand.h"
#include "Fold.h"
#include "Net_Class.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "ScopedMode.h"
#include "Static.h"
#include "Struct.h"
#include "StaticEval.h"
#include "StructPaths.h"
#include "Tool_ExtVar.h"
#include "Verif.h"
#include "Unroll.h"
#include "Walk.h"
#include "symbols.h"

// ---- Top-down walks ----------------------------------------------------------

// Visits every net of the call tree below `top` once (meta-marks, opened
// by the caller), in the order of a depth-first walk that treats a net
// before its callees. `work` answers whether to descend into the net's
// callees; `callees` lists them.
template <class Work, class Callees>
static void WalkDown(Net* top, Work work, Callees callees) {
  std::vector<Net*> todo{top};
  std::vector<Net*> next;
  while (!todo.empty()) {
    Net* n = todo.back();
    todo.pop_back();
    if (!n || !n->alive || n->MetaMarked()) continue;
    n->SetMetaMark();
    if (!work(n)) continue;
    next.clear();
    callees(n, next);
    for (auto it = next.rbegin(); it != next.rend(); ++it) todo.push_back(*it);
  }
}

static void CalleesOf(Net* n, std::vector<Net*>& out) {
  for (eList* e = n->calls->first; e; e = e->next) out.push_back(static_cast<Call*>(e->pval)->net);
}

void ResolveStatics(Net* top) {
  NewMetaMark();
  WalkDown(
      top,
      [](Net* n) {
        SuppressWithInit(n);
        for (eList* e = n->calls->first; e; e = e->next)
          static_cast<Call*>(e->pval)->polym = UnknownType();
        EvalStaticInputs(n);
        return true;
      },
      [](Net* n, std::vector<Net*>& out) {
        for (eList* e = n->calls->first; e; e = e->next) {
          Call* c = static_cast<Call*>(e->pval);
          if (c->polnets) {
            for (eList* p = c->polnets->first; p; p = p->next)
              out.push_back(static_cast<Net*>(p->pval));
          } else {
            out.push_back(c->net);
          }
        }
      });
}

// 1 when the length of array t is an external constant (no value ever).
static bool ExternalLength(Type* t) {
  if (t->ttype != ARRAY) return false;
  Cte* c = FirstCte(SizeSource(t->aux->wsize));
  return c && !c->isset && !c->aux->cdef;
}

// A variable whose array size waits for an external constant holds the
// unknown type from construction, itself or as a component, when the size
// came through a type name, or an array whose length is that constant
// when it was written in the declaration: that size has no value to expand
// with. Types may share components, so each is looked at once.
static void CheckSizesKnown(Net* n) {
  std::unordered_map<Type*, bool> known;
  std::vector<Type*> stack;
  auto isknown = [&](Type* top) {
    if (IsUndetermined(top)) return false;
    if (!top) return true;
    bool ok = true;
    stack.assign(1, top);
    std::vector<Type*> seen;
    while (!stack.empty() && ok) {
      Type* t = stack.back();
      stack.pop_back();
      auto f = known.find(t);
      if (f != known.end()) {
        ok = f->second;
        continue;
      }
      seen.push_back(t);
      if (ExternalLength(t)) ok = false;
      for (int i = 0; i < t->size && t->subtypes; i++) {
        Type* c = t->subtypes[i];
        if (IsUndetermined(c))
          ok = false;
        else if (c)
          stack.push_back(c);
      }
    }
    // When the walk found no unknown part, every type met lies inside a
    // known one; otherwise only the type asked about is known to fail.
    if (ok)
      for (Type* t : seen) known[t] = true;
    else
      known[top] = false;
    return ok;
  };
  for (ItemList* l : ItemLists{n->inputs, n->outputs, n->locals})
    for (Item* it : Snapshot<Item>(l)) {
      Ident* id = static_cast<Ident*>(it);
      if (!isknown(id->type))
        KorvalError(899, "Net::TopBottomExpansion2",
                    StrPrintf("Array size not static : type of %s in node %s",
                              GetString(id->symbol), GetString(n->symbol))
                        .c_str());
    }
}

void CheckAndSimplify(Net* top, bool checks) {
  NewMetaMark();
  WalkDown(
      top,
      [checks](Net* n) {
        if (n->ntype == NODE) CheckSizesKnown(n);
        if (checks && n->ntype == NODE) {
          TypeCheckingInit(n);
          DefinedOnce(n);
        }
        DropPolymorphismInit(n);
        EvalStaticExprInit(n);
        return true;
      },
      CalleesOf);
}

// With -k the arrays stay whole, so the selections are not taken apart by
// the unrolling, which is where their indexes are checked: they are
// checked here the same way (every index and segment static, no step 0
// on more than one element, every index within its array).
static void CheckKeptSelections(Net* n) {
  n->NewMark();
  std::vector<Wire*> roots;
  auto add = [&](ItemList* l, bool position) {
    Iter ir;
    Ident* v = nullptr;
    Begin(l, ir);
    while (Next(l, ir, v)) {
      roots.push_back(v->generator);
      if (position && v->IsVar()) roots.push_back(static_cast<Var*>(v)->vaux->position);
    }
  };
  add(n->outputs, true);
  add(n->locals, true);
  add(n->inputs, true);
  add(n->asserts, false);
  if (n->PseudoOut()) roots.push_back(n->PseudoOut()->generator);
  ForEachInCone(
      n, roots, false, [](Wire*) {},
      [n](Gate* g) {
        if (!g->IsOp()) return;
        Op* op = static_cast<Op*>(g);
        if (op->ytype != YSelect && op->ytype != YDeSelect) return;
        Wire* eq = op->outputs[0];
        int min = 0, max = 0, step = 0;
        for (int i = 1; i < op->inarity; i++) StaticSegment(n, op->inputs[i], eq, min, max, step);
        Type* t = op->ytype == YSelect ? n->CType(op->inputs[0], nullptr)
                                       : n->CTypeLeft(op->outputs[0], nullptr);
        n->OutOfBounds(op->inputs, op->inarity, t, op->ytype == YSelect ? op->inputs[0] : eq, eq,
                       1);
      });
}

void UnrollNodes(Net* top, bool keeparrays) {
  NewMetaMark();
  WalkDown(
      top,
      [keeparrays](Net* n) {
        n->expanded = 1;
        if (n->ntype == FUNC && ximu) return false;
        Iter ir;
        Var* v = nullptr;
        Begin(n->inputs, ir);
        while (Next(n->inputs, ir, v)) n->itypes->Append(v->type);
        Begin(n->outputs, ir);
        while (Next(n->outputs, ir, v)) n->otypes->Append(v->type);
        SaveIODecls(n);
        if (!keeparrays)
          UnrollInit(n);
        else
          CheckKeptSelections(n);
        return true;
      },
      CalleesOf);
  // The expansion flags go back to 0.
  NewMetaMark();
  WalkDown(
      top,
      [](Net* n) {
        n->expanded = 0;
        return true;
      },
      CalleesOf);
}

// ---- Call graph checks -------------------------------------------------------

static bool ScalarType(Type* t) {
  if (!t || IsUndetermined(t)) return false;
  if (t->ttype == STATIC && t->size > 0) t = t->subtypes[0];
  return t && !IsUndetermined(t) &&
         (t->ttype == BOOL || t->ttype == INT || t->ttype == REAL || t->ttype == EXT);
}

static Op* ListSource(Wire* w, int kind) {
  if (!w) return nullptr;
  for (eList* e = w->srcs->first; e; e = e->next) {
    Item* g = static_cast<Item*>(e->pval);
    if (g->IsOp() && static_cast<Op*>(g)->ytype == kind) return static_cast<Op*>(g);
  }
  return nullptr;
}

// The number of values a wire carries: a list expression carries the
// values of its members.
static int Values(Wire* w) {
  std::vector<Wire*> todo{w};
  int n = 0;
  while (!todo.empty()) {
    Wire* x = todo.back();
    todo.pop_back();
    Op* l = ListSource(x, YRightList);
    if (!l) {
      n++;
      continue;
    }
    for (int i = 0; i < l->inarity; i++) todo.push_back(l->inputs[i]);
  }
  return n;
}

static bool VarIsScalar(Wire* w) {
  for (eList* e = w ? w->idfs->first : nullptr; e; e = e->next) {
    Item* it = static_cast<Item*>(e->pval);
    if (it->itype == VAR && ScalarType(static_cast<Var*>(it)->type)) return true;
  }
  return false;
}

// Whether the arguments and results of call c give one value to each
// formal: arguments split over several formals must carry as many values
// as the formals; a list of several values given for one scalar formal,
// or several results given to one scalar variable, is a wrong call.
static bool CallFits(Call* c) {
  Net* callee = c->net;
  eList* e = callee->inputs->first;
  Op* split = nullptr;
  for (int i = 0; i < c->inarity; i++, e = e ? e->next : nullptr) {
    Wire* a = c->inputs[i];
    if (!e || !a) continue;
    if (Op* s = ListSource(a, YLeftList)) {
      split = s;
      continue;
    }
    if (ScalarType(static_cast<Var*>(e->pval)->type) && Values(a) > 1) return false;
  }
  if (split) {
    int n = 0;
    for (int i = 0; i < split->inarity; i++) n += Values(split->inputs[i]);
    if (n != split->outarity) return false;
  }
  if (c->outarity > 1 && c->outputs[0]) {
    for (eList* d = c->outputs[0]->dsts->first; d; d = d->next) {
      Item* g = static_cast<Item*>(d->pval);
      if (!g->IsOp() || static_cast<Op*>(g)->ytype != YRightList) continue;
      Op* r = static_cast<Op*>(g);
      if (r->outarity > 1 && r->outarity != r->inarity) return false;
      if (r->outarity == 1 && VarIsScalar(r->outputs[0])) return false;
    }
  }
  return true;
}

// A call must pass as many values as its node declares inputs and take
// as many as it declares outputs: inlining binds them position by
// position.
static void CheckArity(Net* n, Call* c) {
  Net* callee = c->net;
  if (CallFits(c)) return;
  std::string eq;
  for (int i = 0; i < c->outarity && eq.empty(); i++)
    if (c->outputs[i]) eq = c->outputs[i]->WhichEq();
  std::string msg =
      StrPrintf("Wrong number of arguments or results in call of %s in equation of %s in node %s",
                GetString(callee->symbol), eq.c_str(), GetString(n->symbol));
  KorvalError(642, "FullExpansion", msg.c_str());
}

// A depth-first walk with an explicit stack.
void CheckCallGraph(Net* top) {
  std::unordered_map<Net*, int> state;  // 1 on the current path, 2 done
  struct Frame {
    Net* net;
    eList* next;
  };
  std::vector<Frame> path{{top, top->calls->first}};
  state[top] = 1;
  while (!path.empty()) {
    Frame& f = path.back();
    if (!f.next) {
      state[f.net] = 2;
      path.pop_back();
      continue;
    }
    Call* c = static_cast<Call*>(f.next->pval);
    f.next = f.next->next;
    Net* n = f.net;
    Net* callee = c->net;
    if (!callee || !callee->alive) continue;
    CheckArity(n, c);
    int s = state[callee];
    if (s == 2) continue;
    if (s == 1) {
      std::string cycle;
      size_t k = 0;
      while (path[k].net != callee) k++;
      for (; k < path.size(); k++) {
        cycle += GetString(path[k].net->symbol);
        cycle += " -> ";
      }
      cycle += GetString(callee->symbol);
      std::string msg = StrPrintf("Recursive node calls: %s", cycle.c_str());
      KorvalError(641, "FullExpansion", msg.c_str());
    }
    state[callee] = 1;
    path.push_back({callee, callee->calls->first});
  }
}

// ---- Bottom-up inlining ------------------------------------------------------

// The number of gate readers of w plus the outputs naming it, each count
// stopping at 2.
static int Uses(Wire* w) {
  int gates = 0, outs = 0;
  for (eList* e = w->dsts->first; e && gates < 2; e = e->next) gates++;
  for (eList* e = w->idfs->first; e && outs < 2; e = e->next)
    if (static_cast<Item*>(e->pval)->IsOutput()) outs++;
  return gates + outs;
}

// The first variable of net n naming w.
static Var* VarOf(Wire* w, Net* n) {
  Iter ir;
  Var* v = nullptr;
  w->IdfBegin(ir);
  while (w->VarIdf(ir, v))
    if (v->fnet == n && v->generator == w && v != n->pseudoin && v != n->pseudoout) return v;
  return nullptr;
}

// Takes v out of C's list and deletes it (the cascade is off).
static void DropVar(ItemList* l, Var* v) {
  Net::RemoveItem(l, v);
  v->inlist = 0;
  v->Delete();
}

// Binds formal v of the copy C (in list l) to the actual wire a of the
// call; isout: v is an output.
static void BindFormal(Net* self, ItemList* l, Var* v, Wire* a, bool isout) {
  Wire* vw = v->generator;
  if (!vw || !a) return;
  if (Var* u = VarOf(a, self)) {
    Wire* vp = v->vaux->position;
    vw->RemoveIdf(v);
    v->generator = nullptr;
    if (vp) {
      vp->RemoveIdf(v);
      v->VAux()->position = nullptr;
    }
    a->Absorb(vw);
    if (vp && u->vaux->position && vp != u->vaux->position) u->vaux->position->Absorb(vp);
    DropVar(l, v);
    return;
  }
  Wire* vp = v->vaux->position;
  bool posused = vp && (!vp->srcs->Empty() || !vp->dsts->Empty());
  if (posused || v->isclock || (isout && !vw->dsts->Empty())) {
    a->Absorb(vw);
    return;
  }
  if (!isout && Uses(vw) >= 2) {
    a->Absorb(vw);
    return;
  }
  vw->RemoveIdf(v);
  v->generator = nullptr;
  DropVar(l, v);
  a->Absorb(vw);
}

// The shared constant of this net with the value of c, or null.
static Cte* SharedConst(Net* n, Cte* c) {
  Type* t = c->type;
  if (!t || IsUndetermined(t)) return nullptr;
  if (t->ttype == STATIC && t->size > 0) t = t->subtypes[0];
  if (!t || IsUndetermined(t)) return nullptr;
  if (c->external || (!c->isset && t->ttype == EXT)) return n->GetExtConst(c);
  if (!c->isset) return nullptr;
  switch (t->ttype) {
    case BOOL: return n->GetBConst(c->bval);
    case INT: return n->GetIConst(c->ival);
    case REAL: return n->GetRConst(c->rval);
    case EXT: return n->GetExtConst(c);
    case STRUCT:
    case ARRAY:
    case STATIC:
    case LIST:
    case ALIAS:
    case PTR: return nullptr;
  }
  return nullptr;
}

static std::vector<Item*> Members(const List* l) {
  std::vector<Item*> v;
  for (eList* e = l ? l->first : nullptr; e; e = e->next) v.push_back(static_cast<Item*>(e->pval));
  return v;
}

// The formals of C (a copy of the callee, or the callee itself when it
// is moved) are bound to the wires of the call, with the deletion cascade
// off, then the pseudo wires are joined.
static void BindCall(Net* self, Net* C, Call* call) {
  ScopedMode<int> keep(recdel, 0);
  {
    // A formal clock bound to a named clock of this net gives way to it.
    // The clocks are changed before any wire of the copy is merged with
    // a wire of this net, so that the walks stay inside the copy.
    for (int side = 0; side < 2; side++) {
      std::vector<Item*> formals = Members(side ? C->outputs : C->inputs);
      int n = side ? call->outarity : call->inarity;
      Wire** actual = side ? call->outputs : call->inputs;
      for (size_t i = 0; i < formals.size() && static_cast<int>(i) < n; i++) {
        Var* v = static_cast<Var*>(formals[i]);
        Var* u = actual[i] ? VarOf(actual[i], self) : nullptr;
        if (!v->isclock || !v->generator || !u) continue;
        u->isclock = 1;
        ChangeClock(C, v, u);
      }
    }
    std::vector<Item*> ins = Members(C->inputs);
    for (size_t i = 0; i < ins.size(); i++)
      BindFormal(self, C->inputs, static_cast<Var*>(ins[i]),
                 static_cast<int>(i) < call->inarity ? call->inputs[i] : nullptr, false);
    std::vector<Item*> outs = Members(C->outputs);
    for (size_t i = 0; i < outs.size(); i++)
      BindFormal(self, C->outputs, static_cast<Var*>(outs[i]),
                 static_cast<int>(i) < call->outarity ? call->outputs[i] : nullptr, true);
  }
  for (int io = 0; io < 2; io++) {
    Var* mine = io ? self->PseudoOut() : self->PseudoIn();
    Var* theirs = io ? C->PseudoOut() : C->PseudoIn();
    if (!theirs || !theirs->generator) continue;
    Wire* tw = theirs->generator;
    if (mine && mine->generator) {
      mine->generator->Absorb(tw);
      mine->generator->RemoveIdf(theirs);
    } else if (mine) {
      mine->generator = tw;
      tw->RemoveIdf(theirs);
      tw->idfs->Append(mine);
    }
    theirs->generator = nullptr;
  }
}

// The types of C become types of this net, in the declarations
// of C; C's own types are deleted.
static void AdoptTypes(Net* self, Net* C) {
  for (eList* e = C->types->first; e; e = e->next) {
    Type* t = static_cast<Type*>(e->pval);
    t->Aux()->brother = self->GetLocalType(t);
  }
  auto local = [C](Type* t) {
    return t && !IsUndetermined(t) && t->fnet == C && t->aux->brother
               ? static_cast<Type*>(t->aux->brother)
               : t;
  };
  for (ItemList* l : ItemLists{C->outputs, C->inputs, C->locals, C->consts})
    for (eList* e = l->first; e; e = e->next) {
      Ident* d = static_cast<Ident*>(e->pval);
      d->type = local(d->type);
    }
  for (Item* t : Members(C->types)) {
    if (t->HasAux()) t->Aux()->brother = nullptr;
    t->fnet = nullptr;
    t->Delete();
  }
  C->types->Clear();
}

// Moves the members of list `from` of C to the end of list `to` of this
// net.
static void AdoptItems(Net* self, ItemList* from, ItemList* to) {
  for (Item* it : Members(from)) {
    it->fnet = self;
    self->AppendItem(to, it);
  }
  from->Clear();
}

// Every constant of C is replaced by the shared constant of the
// same value of this net, or moves here when it has no shared form.
static void AdoptConsts(Net* self, Net* C) {
  for (Item* it : Members(C->consts)) {
    Cte* c = static_cast<Cte*>(it);
    Net::RemoveItem(C->consts, c);
    Cte* s = SharedConst(self, c);
    if (!s) {
      c->fnet = self;
      self->AppendItem(self->consts, c);
      continue;
    }
    if (c->generator && s->generator && c->generator != s->generator)
      s->generator->Absorb(c->generator);
    c->fnet = nullptr;
    c->Delete();
  }
  C->consts->Clear();
}

// The end of an inlining: C and the call go.
static void DropCopyAndCall(Net* C, Call* call) {
  C->Delete();
  ScopedMode<int> keep(recdel, 0);
  call->Delete();
}

static void AssignPrefix(Net* n, int symb, const char* suf);

// Inlines call `call` (of a NODE, already flattened) into net self.
static void InlineCall(Net* self, Call* call) {
  Net* callee = call->net;
  // The copy, with its prefixes, moved into self.
  Net* C = Copy(callee);
  if (alias || aliname) AssignPrefix(C, callee->symbol, call->suffix ? call->suffix : "");
  Components(C, self);
  // A call on a clock: the copy runs on that clock, its constants are
  // sampled.
  Var* k = call->clock;
  if (IsUndetermined(k)) {
    std::snprintf(errst, sizeof errst, "Undefined clock for call %s in node %s",
                  GetString(callee->symbol), GetString(self->symbol));
    KorvalError(639, "Net::Expansion", errst);
  }
  if (k) {
    ChangeClock(C, nullptr, k);
    for (Item* it : Members(C->consts)) {
      Cte* c = static_cast<Cte*>(it);
      Wire* cw = c->generator;
      if (!cw) continue;
      Wire** in = NewWireArray(2);
      Wire** out = NewWireArray(1);
      Wire* W = new Wire(self);
      W->clock = nullptr;
      in[0] = W;
      in[1] = k->generator;
      out[0] = cw;
      Op* when = new Op(self, YWhen, 2, 1, in, out);
      when->clock = k;
      {
        ScopedMode<int> keep(recdel, 0);
        cw->RemoveIdf(c);
      }
      c->Define(W);
    }
  }
  // The copy leaves the net tree.
  if (C->father) Net::RemoveItem(C->father->sons, C);
  C->father = nullptr;
  BindCall(self, C, call);
  // Its inputs and outputs become locals of self.
  for (ItemList* l : ItemLists{C->inputs, C->outputs})
    for (eList* e = l->first; e; e = e->next) static_cast<Var*>(e->pval)->mode = LOCAL;
  // Mark counters stay ahead of every mark the copy's items carry.
  if (C->markval > self->markval) self->markval = C->markval;
  if (C->affmarkval > self->affmarkval) self->affmarkval = C->affmarkval;
  // Its types, declarations, constants and calls join self.
  AdoptTypes(self, C);
  for (ItemList* l : ItemLists{C->locals, C->inputs, C->outputs}) AdoptItems(self, l, self->locals);
  AdoptItems(self, C->asserts, self->asserts);
  AdoptConsts(self, C);
  AdoptItems(self, C->calls, self->calls);
  DropCopyAndCall(C, call);
}

// ---- Instances called once ---------------------------------------------------

// An instance of a node with static parameters that only one call uses,
// on the base clock and without clock parameters, is not flattened on its
// own and then copied: its body is moved into the net that inlines the
// call, and the calls it makes are inlined there in turn. A chain of such
// instances (a node calling itself on a smaller static value) then costs
// the size of the flat result, where flattening each instance before
// copying it would build flat nets of every depth of the chain.
//
// The steps of an inlining happen in the order the flattening of each
// instance would give them: the instance's own locals and assertions join
// the net first, then everything its calls bring, and only then are its
// formals bound to the call and its inputs and outputs made locals. Its
// constants join the shared constants of the receiving net at once, so
// that the readers of a constant are moved once, not once per level of
// the chain (a formal that only renames a constant may then stay as a
// local until the removal of useless locals). Folding and the removal of
// useless locals run once, on the net that receives the whole chain.
static std::unordered_set<Net*> MovedInstances(Net* top) {
  std::unordered_map<Net*, int> uses;
  std::unordered_map<Net*, Call*> only;
  std::unordered_set<Net*> seen{top};
  std::vector<Net*> todo{top};
  while (!todo.empty()) {
    Net* n = todo.back();
    todo.pop_back();
    for (eList* e = n->calls->first; e; e = e->next) {
      Call* c = static_cast<Call*>(e->pval);
      Net* callee = c->net;
      if (!c->alive || !callee || !callee->alive) continue;
      uses[callee]++;
      only[callee] = c;
      if (seen.insert(callee).second) todo.push_back(callee);
    }
  }
  std::unordered_set<Net*> moved;
  if (alias || aliname) return moved;
  for (auto& u : uses) {
    Net* x = u.first;
    Call* c = only[x];
    if (u.second != 1 || x == top || x->ntype != NODE || !x->naux->params || c->clock) continue;
    bool clockformal = false;
    for (ItemList* l : ItemLists{x->inputs, x->outputs})
      for (eList* e = l->first; e; e = e->next)
        clockformal = clockformal || static_cast<Var*>(e->pval)->isclock;
    if (!clockformal) moved.insert(x);
  }
  return moved;
}

static std::unordered_set<Net*> movedinstances;

static void InlineMoved(Net* self, Call* top) {
  struct Frame {
    Net* x;                    // the instance being moved
    Call* call;                // its call
    std::vector<Call*> inner;  // its calls of nodes, in order
    size_t next;
  };
  std::vector<Frame> stack;
  auto open = [&](Call* call) {
    Net* X = call->net;
    {
      ScopedMode<int> fresh(freshmove, 1);
      Components(X, self);
    }
    if (X->father) Net::RemoveItem(X->father->sons, X);
    X->father = nullptr;
    if (X->markval > self->markval) self->markval = X->markval;
    if (X->affmarkval > self->affmarkval) self->affmarkval = X->affmarkval;
    AdoptTypes(self, X);
    // A constant nothing reads (a static value the instance was made for)
    // goes with the instance: merged into a shared constant of this net
    // that nothing reads either, its deletion would take that one along.
    for (Item* it : Members(X->consts)) {
      Cte* c = static_cast<Cte*>(it);
      Wire* w = c->generator;
      if (w && w->srcs->Empty() && w->dsts->Empty() && w->idfs->first && !w->idfs->first->next) {
        Net::RemoveItem(X->consts, c);
        c->fnet = nullptr;
        c->Delete();
      }
    }
    AdoptConsts(self, X);
    Frame f{X, call, {}, 0};
    for (eList* e = X->calls->first; e; e = e->next) {
      Call* c = static_cast<Call*>(e->pval);
      if (c->alive && c->net && c->net->ntype == NODE) f.inner.push_back(c);
    }
    AdoptItems(self, X->calls, self->calls);
    AdoptItems(self, X->locals, self->locals);
    AdoptItems(self, X->asserts, self->asserts);
    stack.push_back(std::move(f));
  };
  open(top);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next < f.inner.size()) {
      Call* c = f.inner[f.next++];
      if (!c->alive) continue;
      if (movedinstances.count(c->net))
        open(c);
      else
        InlineCall(self, c);
      continue;
    }
    Net* X = f.x;
    Call* call = f.call;
    stack.pop_back();
    BindCall(self, X, call);
    for (ItemList* l : ItemLists{X->inputs, X->outputs})
      for (eList* e = l->first; e; e = e->next) static_cast<Var*>(e->pval)->mode = LOCAL;
    AdoptItems(self, X->inputs, self->locals);
    AdoptItems(self, X->outputs, self->locals);
    DropCopyAndCall(X, call);
  }
}

// ---- Useless locals ------------------------------------------------------------

// The locals that add nothing go: those whose wire is unused (no source,
// no reader) or also named by a constant or another variable; clocks and
// locals with a used placement stay.
static void SuppressUseless(Net* n) {
  for (Item* it : Members(n->locals)) {
    Var* v = static_cast<Var*>(it);
    if (!v->alive) continue;
    Wire* w = v->generator;
    bool useful = w && (!w->srcs->Empty() || !w->dsts->Empty());
    if (useful)
      for (eList* e = w->idfs->first; e && useful; e = e->next) {
        Item* d = static_cast<Item*>(e->pval);
        if (d->itype == CTE || (d->itype == VAR && d != v)) useful = false;
      }
    if (useful || v->isclock) continue;
    Wire* p = v->vaux->position;
    if (p && (!p->srcs->Empty() || !p->dsts->Empty())) continue;
    ScopedMode<int> keep(recdel, 0);
    Net::RemoveItem(n->locals, v);
    v->inlist = 0;
    v->Delete();
    if (p && p->alive && p->idfs->Empty()) p->Delete();
  }
}

// Inlines every call of a NODE of net n, whose callees are flat.
static void Expansion(Net* n) {
  // The calls are put back into the list through the indexed path, so
  // that every removal below is O(1).
  std::vector<Item*> cl = Members(n->calls);
  n->calls->Clear();
  for (Item* c : cl) n->AppendItem(n->calls, c);
  // The copies bring only calls of nets other than NODE (every callee is
  // flattened first), so one pass over the list takes the calls of NODE
  // in the order "first one left" would.
  bool inlined = false;
  for (eList* e = n->calls->first; e;) {
    eList* next = e->next;
    Call* c = static_cast<Call*>(e->pval);
    if (c->alive && c->net && c->net->ntype == NODE) {
      if (movedinstances.count(c->net))
        InlineMoved(n, c);
      else
        InlineCall(n, c);
      inlined = true;
    }
    e = next;
  }
  // Inlining brings constants together (an output of a callee defined as
  // 1, compared with 1 by the caller): the flat net is folded once more,
  // with the same folding as before inlining, so that expanding the
  // printed result again folds nothing more and gives the same text.
  if (inlined) EvalStaticExprInit(n);
  if (!identity) SuppressUseless(n);
}

// Post-order over the call tree: every callee is flattened before the
// nets that call it.
static void BottomTopExpansion(Net* root) {
  if (root->MetaMarked()) return;
  root->SetMetaMark();
  struct Frame {
    Net* net;
    eList* next;
  };
  std::vector<Frame> stack{{root, root->calls->first}};
  while (!stack.empty()) {
    size_t top = stack.size() - 1;
    eList* e = stack[top].next;
    if (e) {
      stack[top].next = e->next;
      Net* callee = static_cast<Call*>(e->pval)->net;
      if (callee && callee->alive && !callee->MetaMarked()) {
        callee->SetMetaMark();
        stack.push_back({callee, callee->calls->first});
      }
      continue;
    }
    Net* n = stack[top].net;
    stack.pop_back();
    // An instance called once is inlined by its caller's expansion.
    if (!movedinstances.count(n)) Expansion(n);
  }
}

// ---- Prefixes ------------------------------------------------------------------

// The new prefix of an item of net n: empty in the main node, else the
// name of symb, suf, two underscores and the old prefix.
static char* ComposePrefix(Net* n, const char* old, int symb, const char* suf) {
  std::string p;
  if (symb && n != mainnet) {
    p = GetString(symb);
    p += suf ? suf : "";
    p += "__";
    p += old ? old : "";
  }
  char* t = static_cast<char*>(MemAlloc(p.size() + 1));
  std::memcpy(t, p.c_str(), p.size() + 1);
  return t;
}

// The walk of one cone; marks are those of net n.
static void PrefixCone(Net* n, Wire* root, int symb, const char* suf) {
  ForEachInCone(
      n, {root}, false,
      [&](Wire* w) {
        for (eList* e = w->idfs->first; e; e = e->next) {
          Item* d = static_cast<Item*>(e->pval);
          if (d->itype != VAR || d->Marked(n)) continue;
          d->SetMark(n);
          Var* v = static_cast<Var*>(d);
          v->SetPrefix(ComposePrefix(n, v->vaux->prefix, symb, suf));
        }
      },
      [&](Gate* g) {
        bool named = g->IsCall() || (g->IsOp() && (static_cast<Op*>(g)->ytype == YPre ||
                                                   static_cast<Op*>(g)->ytype == YCurrent));
        if (named) g->SetPrefix(ComposePrefix(n, g->aux->prefix, symb, suf));
      });
}

// The names of net n take the prefix of symb and suf (see ComposePrefix).
static void AssignPrefix(Net* n, int symb, const char* suf) {
  n->NewMark();
  for (ItemList* l : ItemLists{n->outputs, n->locals, n->asserts, n->inputs}) {
    Iter ir;
    Ident* v = nullptr;
    Begin(l, ir);
    while (Next(l, ir, v)) PrefixCone(n, v->generator, symb, suf);
  }
  if (n->PseudoOut()) PrefixCone(n, n->PseudoOut()->generator, symb, suf);
}

// ---- Alias file ------------------------------------------------------------------

static void FillAliasFile(Var* v) {
  if (!alifile) return;
  const char* name = GetString(v->symbol);
  std::fprintf(alifile, "V%d_%s      %s%s\n", v->printag, name,
               v->vaux->prefix ? v->vaux->prefix : "", name);
}

void FillAliasFile(Net* n) {
  for (ItemList* l : ItemLists{n->inputs, n->outputs, n->locals}) {
    Iter ir;
    Var* v = nullptr;
    Begin(l, ir);
    while (Next(l, ir, v)) FillAliasFile(v);
  }
  if (alifile) std::fflush(alifile);
}

void SeparateMain(Net*) {}

// ---- Phases of the expansion -------------------------------------------------------

void CheckMainNode(Net* top) {
  if (!top) KorvalError(19, "FullExpansion", "Impossible to expand this net");
  Iter ir;
  Var* v = nullptr;
  Begin(top->inputs, ir);
  while (Next(top->inputs, ir, v))
    if (v->type && !IsUndetermined(v->type) && v->type->ttype == STATIC)
      KorvalError(798, "FullExpansion", "Main node has a const input");
}

void PrefixNames(Net* top) {
  NewMetaMark();
  AssignPrefix(top, 0, "");
}

void InlineCalls(Net* top) {
  NewMetaMark();
  movedinstances = MovedInstances(top);
  BottomTopExpansion(top);
  movedinstances.clear();
}

void LocalsToOutputs(Net* top) {
  for (Item* it : Members(top->locals)) {
    Net::RemoveItem(top->locals, it);
    top->AppendItem(top->outputs, it);
  }
}
