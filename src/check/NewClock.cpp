// The clock calculus (default, single checking pass), and the rewriting of
// clocks over a net. Needs: the static passes done (values scalar).
// Guarantees: every wire, gate and assertion of the analysed nets has a
// known clock, or the run stops with a clock error.
//   -- y = x when c  ==>  clock(y) = c;  current y  ==>  clock(c)
#include <algorithm>
#include <string>
#include <vector>

#include "AbstractTree_Type.h"
#include "EqName.h"
#include "Net_Class.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "Tool_ExtVar.h"
#include "Walk.h"
#include "symbols.h"

// The net under analysis: its marks and its name in messages.
static Net* clocknet = nullptr;

static bool Known(Var* c) { return !IsUndetermined(c); }
static bool IsVarClock(Var* c) { return c && !IsUndetermined(c); }

static const char* NetName(Net* n) { return n ? GetString(n->symbol) : ""; }

[[noreturn]] static void ClockError(int code, const char* where, const char* text, Wire* w) {
  std::string eq = w ? w->WhichEq() : "";
  std::snprintf(errst, sizeof errst, text, eq.c_str(), NetName(clocknet));
  KorvalError(code, where, errst);
}

static Wire* Out0(Gate* g) { return g->outarity > 0 ? g->outputs[0] : nullptr; }

// The first variable naming w (its representative); also used by the
// calculus of -K (Clock.cpp).
Var* FirstVar(Wire* w) {
  if (!w) return nullptr;
  for (eList* e = w->idfs->first; e; e = e->next) {
    Item* it = static_cast<Item*>(e->pval);
    if (it->itype == VAR && static_cast<Var*>(it)->generator == w) return static_cast<Var*>(it);
  }
  return nullptr;
}

// The representative of clock c: the first variable naming c's wire.
Var* Representative(Var* c) {
  if (!IsVarClock(c) || !c->generator) return c;
  Var* r = FirstVar(c->generator);
  return r ? r : c;
}

static void SetIsClock(Var* c) {
  if (IsVarClock(c)) c->isclock = 1;
}

static bool IsPseudoWire(Net* n, Wire* w) {
  return (n->pseudoin && n->pseudoin->generator == w) ||
         (n->pseudoout && n->pseudoout->generator == w);
}

// The member at position i of list l, or null.
static Item* Nth(const List* l, int i) {
  for (eList* e = l ? l->first : nullptr; e; e = e->next)
    if (i-- == 0) return static_cast<Item*>(e->pval);
  return nullptr;
}

static int IndexIn(const List* l, const Item* it) {
  int i = 0;
  for (eList* e = l ? l->first : nullptr; e; e = e->next, i++)
    if (e->pval == it) return i;
  return -1;
}

// A new boolean local "clock" of the calling net, on clock ck.
static Var* NewClockLocal(Net* n, Var* ck) {
  return n->AddLocal(Symbol("clock"), ck, 0, n->GetType(0, 0, 0, nullptr, nullptr, BOOL));
}

// The clock of output w of call c when the callee declares that output on
// one of its own inputs or outputs; `local` names the error to give when
// it is declared on a local of the callee. The gate's clock otherwise.
Var* CallOutputClock(Call* c, Wire* w, Var* gateclock, int code, const char* where, bool oldmsg) {
  Net* callee = c->net;
  if (!callee) return gateclock;
  int j = -1;
  for (int k = 0; k < c->outarity; k++)
    if (c->outputs[k] == w) {
      j = k;
      break;
    }
  Var* formal = j >= 0 ? static_cast<Var*>(Nth(callee->outputs, j)) : nullptr;
  if (!formal || !IsVarClock(formal->vaux->clock)) return gateclock;
  Var* ck = formal->vaux->clock;
  if (ck->mode == LOCAL) {
    if (oldmsg) KorvalError(code, where, "Clock of an output local");
    std::snprintf(errst, sizeof errst, "Clock of %s is local to node %s", GetString(formal->symbol),
                  NetName(clocknet));
    KorvalError(code, where, errst);
  }
  Wire* cw = nullptr;
  if (ck->mode == OUTPUT) {
    int i = IndexIn(callee->outputs, ck);
    cw = i >= 0 && i < c->outarity ? c->outputs[i] : nullptr;
  } else if (ck->mode == INPUT) {
    int i = IndexIn(callee->inputs, ck);
    cw = i >= 0 && i < c->inarity ? c->inputs[i] : nullptr;
  }
  if (!cw) return gateclock;
  Var* v = FirstVar(cw);
  if (!v) v = NewClockLocal(clocknet, cw->clock);
  return v;
}

// ---- Gates and wires -----------------------------------------------------------

Var* Op::NewClock() {
  if (Marked(clocknet)) return clock;
  SetMark(clocknet);
  Wire* o = Out0(this);
  switch (ytype) {
    case YCurrent: {
      Var* c0 = inarity > 0 && inputs[0] ? inputs[0]->NewClock(0) : UndefClock();
      if (!c0)
        ClockError(997, "Op::NewClock",
                   "expression already on base clock in equation of %s in node %s", o);
      clock = IsUndetermined(c0) ? UndefClock() : c0->vaux->clock;
      break;
    }
    case YWhen: {
      Var* c0 = inarity > 0 && inputs[0] && !IsPseudoWire(clocknet, inputs[0])
                    ? inputs[0]->NewClock(0)
                    : nullptr;
      Var* c1 = inarity > 1 && inputs[1] ? inputs[1]->NewClock(0) : UndefClock();
      // `() when c` samples the empty list: the pseudo-input has no clock.
      bool hasvalue = inarity > 0 && inputs[0] && !IsPseudoWire(clocknet, inputs[0]);
      if (hasvalue && c0 != c1)
        ClockError(997, "Op::NewClock",
                   "(case 1) Invalid clock combination in equation of %s in node %s", o);
      Wire* cond = inarity > 1 ? inputs[1] : nullptr;
      Var* v = FirstVar(cond);
      if (!v && cond) {
        v = NewClockLocal(clocknet, c1);
        Wire* lw = v->generator;
        cond->Absorb(lw);
      }
      clock = v ? v : UndefClock();
      break;
    }
    default: {
      Var* ck = UndefClock();
      bool first = true;
      for (int i = 0; i < inarity; i++) {
        if (!inputs[i]) continue;
        Var* c = inputs[i]->NewClock(0);
        if (first) {
          ck = c;
          first = false;
        } else if (c != ck) {
          ClockError(997, "New::NewClock",
                     "(case 2) Invalid clock combination in equation of %s in node %s", o);
        }
      }
      clock = ck;
      break;
    }
  }
  if (IsUndetermined(clock))
    ClockError(997, "New::NewClock", "Undefined clock in equation of %s in node %s", o);
  SetIsClock(clock);
  return clock;
}

Var* Call::NewClock() {
  if (Marked(clocknet)) return clock;
  SetMark(clocknet);
  Wire* o = Out0(this);
  if (inarity == 0) {
    // A node without inputs runs on the base clock, or on the clock of
    // the sampled empty list it is given (f(() when c) runs on c).
    Wire* pin = clocknet->PseudoIn() ? clocknet->PseudoIn()->generator : nullptr;
    if (inputs[0] == pin)
      clock = nullptr;
    else
      clock = inputs[0] ? inputs[0]->NewClock(0) : UndefClock();
  } else {
    Var* ck = UndefClock();
    eList* fe = net ? net->inputs->first : nullptr;
    for (int i = 0; i < inarity; i++, fe = fe ? fe->next : nullptr) {
      Var* formal = fe ? static_cast<Var*>(fe->pval) : nullptr;
      Wire* a = inputs[i];
      if (!a) continue;
      Var* c = a->NewClock(0);
      if (formal && IsVarClock(formal->vaux->clock)) {
        if (!c)
          ClockError(997, "Call::NewClock",
                     "(case 3) Invalid clock combination in equation of %s in node %s", o);
        if (IsVarClock(c)) {
          bool passed = false;
          for (int k = 0; k < inarity && !passed; k++) passed = inputs[k] == c->generator;
          if (!passed)
            ClockError(997, "Call:NewClock", "clock input missing in equation of %s in node %s", o);
        }
      } else if (IsUndetermined(ck)) {
        ck = c;
      } else if (c != ck) {
        ClockError(997, "Call::NewClock",
                   "(case 5) Invalid clock combination in equation of %s in node %s", o);
      }
    }
    clock = ck;
  }
  if (IsUndetermined(clock))
    ClockError(997, "Call::NewClock", "Undefined clock in equation of %s in node %s", o);
  SetIsClock(clock);
  return clock;
}

Var* Wire::NewClock(int ignore) {
  Net* n = clocknet;
  if (Marked(n) && !ignore) return clock;
  bool pseudo = IsPseudoWire(n, this);
  if (idfs->Empty()) clock = UndefClock();
  SetMark(n);
  for (eList* e = srcs->first; e; e = e->next) {
    Gate* g = static_cast<Gate*>(e->pval);
    Var* gc;
    if (g->IsCall()) {
      Call* c = static_cast<Call*>(g);
      gc = c->NewClock();
      gc = CallOutputClock(c, this, gc, 902, "Wire::NewClock", false);
    } else {
      gc = static_cast<Op*>(g)->NewClock();
    }
    if (pseudo) continue;
    if (IsUndetermined(clock))
      clock = gc;
    else if (gc != clock)
      ClockError(997, "Wire::NewClock",
                 "(case 6) Invalid clock combination in equation of %s in node %s", this);
  }
  if (pseudo) return UndefClock();
  if (IsUndetermined(clock))
    ClockError(997, "Wire::NewClock", "Undefined clock in equation of %s in node %s", this);
  SetIsClock(clock);
  return clock;
}

// ---- Nets -----------------------------------------------------------------------

static void DeclaredClock(Net* n, Var* v, const char* text) {
  Wire* w = v->generator;
  if (!w) return;
  if (IsVarClock(v->vaux->clock)) v->SetClock(Representative(v->vaux->clock));
  w->SetMark(n);
  if (Known(w->clock)) {
    if (w->clock != v->vaux->clock) {
      std::snprintf(errst, sizeof errst, text, GetString(v->symbol), NetName(n));
      KorvalError(993, "Ident::NewClock", errst);
    }
  } else {
    w->clock = v->vaux->clock;
    SetIsClock(v->vaux->clock);
  }
}

void Net::NewClock() {
  clocknet = this;
  // 1. Nets implemented outside are not analysed.
  if (ntype == FUNC || ntype == EXTBLOC) {
    for (ItemList* l : ItemLists{outputs, inputs})
      for (eList* e = l->first; e; e = e->next) {
        Var* v = static_cast<Var*>(e->pval);
        if (v->generator) v->generator->clock = v->vaux->clock;
        SetIsClock(v->vaux->clock);
      }
    return;
  }
  // 2.
  NewMark();
  // 3. Declarations.
  const char* texts[3] = {"(case 7) Invalid clock combination in equation of %s in node %s",
                          "(case 8) Invalid clock combination in equation of %s in node %s",
                          "(case 9) Invalid clock combination in equation of %s in node %s"};
  ItemList* lists[3] = {outputs, inputs, locals};
  for (int k = 0; k < 3; k++)
    for (eList* e = lists[k]->first; e; e = e->next)
      DeclaredClock(this, static_cast<Var*>(e->pval), texts[k]);
  // 4. Constants.
  for (eList* e = consts->first; e; e = e->next) {
    Wire* w = static_cast<Cte*>(e->pval)->generator;
    if (!w) continue;
    w->SetMark(this);
    if (IsUndetermined(w->clock)) {
      w->clock = nullptr;
    } else if (w->clock) {
      std::snprintf(errst, sizeof errst,
                    "Invalid clock combination, constant not on base clock in node %s",
                    NetName(this));
      KorvalError(993, "Ident::NewClock", errst);
    }
  }
  // 5. Assertions.
  for (eList* e = asserts->first; e; e = e->next) {
    Assert* a = static_cast<Assert*>(e->pval);
    Wire* w = a->generator;
    if (!w) continue;
    w->SetMark(this);
    if (IsUndetermined(w->clock)) {
      w->clock = a->clock;
      SetIsClock(a->clock);
    } else if (IsUndetermined(a->clock)) {
      a->clock = w->clock;
    } else if (a->clock != w->clock) {
      std::snprintf(errst, sizeof errst, "Invalid clock combination in assertion in node %s",
                    NetName(this));
      KorvalError(993, "Ident::NewClock", errst);
    }
  }
  // 6. Every cone.
  auto roots = [](ItemList* l) {
    for (eList* e = l->first; e; e = e->next) {
      Ident* v = static_cast<Ident*>(e->pval);
      if (v->generator) v->generator->NewClock(1);
    }
  };
  roots(outputs);
  if (PseudoOut() && PseudoOut()->generator) PseudoOut()->generator->NewClock(1);
  roots(inputs);
  if (PseudoIn() && PseudoIn()->generator) PseudoIn()->generator->NewClock(1);
  roots(locals);
  roots(consts);
  roots(asserts);
  // The assertions take the clock of their value.
  for (eList* e = asserts->first; e; e = e->next) {
    Assert* a = static_cast<Assert*>(e->pval);
    if (a->generator && IsUndetermined(a->clock)) a->clock = a->generator->clock;
  }
}

// Callees before callers, each net once (meta-marks).
template <class Body>
static void CallTreeBottomUp(Net* top, Body body) {
  if (top->MetaMarked()) return;
  top->SetMetaMark();
  struct Frame {
    Net* net;
    eList* next;
  };
  std::vector<Frame> stack{{top, top->calls->first}};
  while (!stack.empty()) {
    size_t i = stack.size() - 1;
    eList* e = stack[i].next;
    if (e) {
      stack[i].next = e->next;
      Net* callee = static_cast<Call*>(e->pval)->net;
      if (callee && callee->alive && !callee->MetaMarked()) {
        callee->SetMetaMark();
        stack.push_back({callee, callee->calls->first});
      }
      continue;
    }
    Net* n = stack[i].net;
    stack.pop_back();
    body(n);
  }
}

void Net::NewClockInit() {
  CallTreeBottomUp(this, [](Net* n) {
    if (oneclock)
      n->ResetClock(nullptr);
    else
      n->NewClock();
  });
}

void Net::ClockInit() {
  CallTreeBottomUp(this, [](Net* n) {
    if (oneclock)
      n->ResetClock(nullptr);
    else
      n->Clock();
  });
}

// ---- Rewriting clocks -------------------------------------------------------------

static void PushWires(std::vector<Wire*>& todo, ItemList* l) {
  for (eList* e = l ? l->first : nullptr; e; e = e->next)
    todo.push_back(static_cast<Ident*>(e->pval)->generator);
}

static void ChangeCones(Net* n, const std::vector<Wire*>& roots, Var* old, Var* nw) {
  ForEachInCone(
      n, roots, false,
      [old, nw](Wire* w) {
        if (w->clock == old) w->clock = nw;
        for (eList* e = w->idfs->first; e; e = e->next) {
          Item* it = static_cast<Item*>(e->pval);
          if (it->itype == VAR && static_cast<Var*>(it)->vaux->clock == old)
            static_cast<Var*>(it)->SetClock(nw);
          if (it->itype == ASSERT && static_cast<Assert*>(it)->clock == old)
            static_cast<Assert*>(it)->clock = nw;
        }
      },
      [old, nw](Gate* g) {
        if (g->clock == old) g->clock = nw;
      });
}

void Wire::ChangeClock(Var* old, Var* nw) {
  std::vector<Wire*> todo{this};
  ChangeCones(fnet, todo, old, nw);
}

void Net::ChangeClock(Var* old, Var* nw) {
  if (oneclock) return;
  if (IsVarClock(old) && !old->isclock) return;
  if (IsVarClock(old)) old->isclock = 0;
  NewMark();
  SetIsClock(nw);
  std::vector<Wire*> todo;
  PushWires(todo, outputs);
  if (PseudoOut()) todo.push_back(PseudoOut()->generator);
  PushWires(todo, asserts);
  PushWires(todo, locals);
  PushWires(todo, inputs);
  if (PseudoIn()) todo.push_back(PseudoIn()->generator);
  ChangeCones(this, todo, old, nw);
}

static void ResetCones(Net* n, const std::vector<Wire*>& roots, Var* nw) {
  ForEachInCone(
      n, roots, false,
      [nw](Wire* w) {
        w->clock = nw;
        for (eList* e = w->idfs->first; e; e = e->next) {
          Item* it = static_cast<Item*>(e->pval);
          if (it->itype == VAR) static_cast<Var*>(it)->SetClock(nw);
        }
      },
      [nw](Gate* g) { g->clock = nw; });
}

void Wire::ResetClock(Var* nw) {
  std::vector<Wire*> todo{this};
  ResetCones(fnet, todo, nw);
}

void Net::ResetClock(Var* nw) {
  NewMark();
  SetIsClock(nw);
  for (ItemList* l : ItemLists{outputs, locals})
    for (eList* e = l->first; e; e = e->next) static_cast<Var*>(e->pval)->isclock = 0;
  for (eList* e = inputs->first; e; e = e->next) static_cast<Var*>(e->pval)->isclock = 0;
  std::vector<Wire*> todo;
  PushWires(todo, asserts);
  if (PseudoOut()) todo.push_back(PseudoOut()->generator);
  PushWires(todo, locals);
  PushWires(todo, outputs);
  ResetCones(this, todo, nw);
  for (eList* e = asserts->first; e; e = e->next) static_cast<Assert*>(e->pval)->clock = nw;
}
