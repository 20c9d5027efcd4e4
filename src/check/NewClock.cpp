// The clock calculus (default, single checking pass), and the rewriting of
// clocks over a net. Needs: the static passes done (values scalar).
// Guarantees: every wire, gate and assertion of the analysed nets has a
// known clock, or the run stops with a clock error.
//   -- y = x when c  ==>  clock(y) = c;  current y  ==>  clock(c)
#include <algorithm>
#include <string>
#include <vector>

#include "AbstractTree_Type.h"
#include "Clock.h"
#include "ClockShared.h"
#include "EqName.h"
#include "Net_Class.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "Tool_ExtVar.h"
#include "Walk.h"
#include "symbols.h"

// The net under analysis: its marks and its name in messages.
static Net* clocknet = nullptr;

// A clock pointer has three states, which the tests below keep apart: the undetermined marker,
// null for the base clock, and a boolean variable. A null pointer is therefore a known clock, and
// only a variable clock may be dereferenced.
static bool Known(Var* c) { return !IsUndetermined(c); }
static bool IsVarClock(Var* c) { return c && !IsUndetermined(c); }

static const char* NetName(Net* n) { return n ? GetString(n->symbol) : ""; }

// The text must hold exactly two %s: the first takes the equation of w, empty when w is null, and
// the second the name of the net under analysis. KorvalError must not return, since callers go on
// as if their check had held.
[[noreturn]] static void ClockError(int code, const char* where, const char* text, Wire* w) {
  std::string eq = w ? w->WhichEq() : "";
  std::snprintf(errst, sizeof errst, text, eq.c_str(), NetName(clocknet));
  KorvalError(code, where, errst);
}

static Wire* Out0(Gate* g) { return g->outarity > 0 ? g->outputs[0] : nullptr; }

// The first variable naming w (its representative); also used by the
// older calculus (Clock.cpp).
Var* FirstVar(Wire* w) {
  if (!w) return nullptr;
  for (eList* e = w->idfs->first; e; e = e->next) {
    Item* it = static_cast<Item*>(e->pval);
    // Constants and assertions can name a wire too, so the kind is tested before the cast to Var.
    if (it->itype == VAR && static_cast<Var*>(it)->generator == w) return static_cast<Var*>(it);
  }
  return nullptr;
}

// The representative of clock c: the first variable naming c's wire.
Var* Representative(Var* c) {
  // Clocks are compared by pointer throughout, so two variables on one wire must be reduced to a
  // single one first. If a and b name the same wire and a comes first in its list, clock b becomes
  // a. The base clock and the undetermined marker come back unchanged.
  if (!IsVarClock(c) || !c->generator) return c;
  Var* r = FirstVar(c->generator);
  return r ? r : c;
}

static void SetIsClock(Var* c) {
  // The flag tells ChangeClock that something may run on this variable; the base clock has no
  // variable to flag.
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
  // Translates a clock of the callee's interface into the caller's terms, by position. If the
  // callee's outputs are (c, y) with y on c, then for w = outputs[1] the formal is y, its clock c
  // is output 0, and the result is the variable naming the call's outputs[0].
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
  // A clock local to the callee has no counterpart among the call's wires, so the caller could not
  // express it.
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
  // A clock must be a variable. When the actual wire has no name, a new local on that wire's own
  // clock stands for it.
  if (!v) v = NewClockLocal(clocknet, cw->clock);
  return v;
}

// ---- Gates and wires -----------------------------------------------------------

static Var* NewClock(Wire* w, int ignore);

static Var* NewClock(Op* op) {
  // Marking before the operands are visited means each operator is computed once per epoch; later
  // readers get the stored clock.
  if (op->Marked(clocknet)) return op->clock;
  op->SetMark(clocknet);
  Wire* o = Out0(op);
  switch (op->ytype) {
    case YCurrent: {
      Var* c0 = op->inarity > 0 && op->inputs[0] ? NewClock(op->inputs[0], 0) : UndefClock();
      // Null is the base clock, and there is no slower clock to leave. Otherwise the result runs
      // on the clock of the clock variable: for x on c, with c on the base clock, current x gets
      // null.
      if (!c0)
        ClockError(997, "Op::NewClock",
                   "expression already on base clock in equation of %s in node %s", o);
      op->clock = IsUndetermined(c0) ? UndefClock() : c0->vaux->clock;
      break;
    }
    case YWhen: {
      Var* c0 = op->inarity > 0 && op->inputs[0] && !IsPseudoWire(clocknet, op->inputs[0])
                    ? NewClock(op->inputs[0], 0)
                    : nullptr;
      Var* c1 = op->inarity > 1 && op->inputs[1] ? NewClock(op->inputs[1], 0) : UndefClock();
      // `() when c` samples the empty list: the pseudo-input has no clock.
      bool hasvalue = op->inarity > 0 && op->inputs[0] && !IsPseudoWire(clocknet, op->inputs[0]);
      // The sampled value and the condition must run on the same clock before sampling. The
      // pointer comparison works because declared clocks were replaced by their representatives.
      if (hasvalue && c0 != c1)
        ClockError(997, "Op::NewClock",
                   "(case 1) Invalid clock combination in equation of %s in node %s", o);
      Wire* cond = op->inarity > 1 ? op->inputs[1] : nullptr;
      Var* v = FirstVar(cond);
      // The result's clock has to be a variable, so an unnamed condition gets a new local on the
      // condition's own clock, whose wire is then joined to the condition's.
      if (!v && cond) {
        v = NewClockLocal(clocknet, c1);
        Wire* lw = v->generator;
        cond->Absorb(lw);
      }
      op->clock = v ? v : UndefClock();
      break;
    }
    default: {
      // Other operators need all their connected operands on one clock, which is also the
      // result's. The separate flag marks the first operand, whatever clock it has. With no
      // connected operand the clock stays undetermined and the test after the switch stops the
      // run.
      Var* ck = UndefClock();
      bool first = true;
      for (int i = 0; i < op->inarity; i++) {
        if (!op->inputs[i]) continue;
        Var* c = NewClock(op->inputs[i], 0);
        if (first) {
          ck = c;
          first = false;
        } else if (c != ck) {
          ClockError(997, "New::NewClock",
                     "(case 2) Invalid clock combination in equation of %s in node %s", o);
        }
      }
      op->clock = ck;
      break;
    }
  }
  if (IsUndetermined(op->clock))
    ClockError(997, "New::NewClock", "Undefined clock in equation of %s in node %s", o);
  SetIsClock(op->clock);
  return op->clock;
}

static Var* NewClock(Call* call) {
  if (call->Marked(clocknet)) return call->clock;
  call->SetMark(clocknet);
  Wire* o = Out0(call);
  if (call->inarity == 0) {
    // A node without inputs runs on the base clock, or on the clock of
    // the sampled empty list it is given (f(() when c) runs on c).
    Wire* pin = clocknet->PseudoIn() ? clocknet->PseudoIn()->generator : nullptr;
    // inputs[0] is read although inarity is 0: the slot holds the wire that carries the empty
    // list, outside the counted arguments.
    if (call->inputs[0] == pin)
      call->clock = nullptr;
    else
      call->clock = call->inputs[0] ? NewClock(call->inputs[0], 0) : UndefClock();
  } else {
    // ck collects the clock shared by the arguments whose formals have no variable clock; it
    // becomes the clock of the call. For f(c, x) with the second formal on the first, c on the
    // base clock sets ck to null, while x on c is only checked for having c among the arguments.
    Var* ck = UndefClock();
    eList* fe = call->net ? call->net->inputs->first : nullptr;
    for (int i = 0; i < call->inarity; i++, fe = fe ? fe->next : nullptr) {
      Var* formal = fe ? static_cast<Var*>(fe->pval) : nullptr;
      Wire* a = call->inputs[i];
      if (!a) continue;
      Var* c = NewClock(a, 0);
      if (formal && IsVarClock(formal->vaux->clock)) {
        // The formal is sampled, so an argument on the base clock cannot match it.
        if (!c)
          ClockError(997, "Call::NewClock",
                     "(case 3) Invalid clock combination in equation of %s in node %s", o);
        if (IsVarClock(c)) {
          bool passed = false;
          // The callee needs the clock itself as well as the sampled value, so the wire of the
          // argument's clock must also be passed to this call.
          for (int k = 0; k < call->inarity && !passed; k++)
            passed = call->inputs[k] == c->generator;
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
    call->clock = ck;
  }
  // Still undetermined when no argument with an unsampled formal gave a clock.
  if (IsUndetermined(call->clock))
    ClockError(997, "Call::NewClock", "Undefined clock in equation of %s in node %s", o);
  SetIsClock(call->clock);
  return call->clock;
}

static Var* NewClock(Wire* w, int ignore) {
  Net* n = clocknet;
  // Wires named in the net are marked while declarations are read, so the recursion stops at them
  // and uses their declared clock; this also ends loops through named wires. The roots pass ignore
  // = 1 to get past that mark and have their producers analysed.
  if (w->Marked(n) && !ignore) return w->clock;
  bool pseudo = IsPseudoWire(n, w);
  // A wire without names has no declaration to respect, so a clock left from before is dropped and
  // inferred again from its producers.
  if (w->idfs->Empty()) w->clock = UndefClock();
  w->SetMark(n);
  for (eList* e = w->srcs->first; e; e = e->next) {
    Gate* g = static_cast<Gate*>(e->pval);
    Var* gc;
    if (g->IsCall()) {
      Call* c = static_cast<Call*>(g);
      gc = NewClock(c);
      // A result of a call may run on another result or on an argument instead of on the call's
      // own clock.
      gc = CallOutputClock(c, w, gc, 902, "Wire::NewClock", false);
    } else {
      gc = NewClock(static_cast<Op*>(g));
    }
    // Producers of a pseudo wire are still analysed for their own errors, but their clocks may
    // differ, so they are not compared.
    if (pseudo) continue;
    // An undetermined wire takes the clock of its first producer; a declared clock, or one set by
    // an earlier producer, must equal each further one.
    if (IsUndetermined(w->clock))
      w->clock = gc;
    else if (gc != w->clock)
      ClockError(997, "Wire::NewClock",
                 "(case 6) Invalid clock combination in equation of %s in node %s", w);
  }
  if (pseudo) return UndefClock();
  if (IsUndetermined(w->clock))
    ClockError(997, "Wire::NewClock", "Undefined clock in equation of %s in node %s", w);
  SetIsClock(w->clock);
  return w->clock;
}

// ---- Nets -----------------------------------------------------------------------

static void DeclaredClock(Net* n, Var* v, const char* text) {
  Wire* w = v->generator;
  if (!w) return;
  // Done before the comparison below, and kept in the variable, so that callers analysed later
  // also see the representative in this net's interface.
  if (IsVarClock(v->vaux->clock)) v->SetClock(Representative(v->vaux->clock));
  w->SetMark(n);
  // The wire already has a clock, for instance from another variable naming it, and the two must
  // agree.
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

static void NewClock(Net* n) {
  clocknet = n;
  // 1. Nets implemented outside are not analysed.
  if (n->ntype == FUNC || n->ntype == EXTBLOC) {
    for (ItemList* l : ItemLists{n->outputs, n->inputs})
      for (eList* e = l->first; e; e = e->next) {
        Var* v = static_cast<Var*>(e->pval);
        if (v->generator) v->generator->clock = v->vaux->clock;
        SetIsClock(v->vaux->clock);
      }
    return;
  }
  // 2. A new epoch: each wire and gate is analysed once.
  n->NewMark();
  // 3. Declarations.
  const char* texts[3] = {"(case 7) Invalid clock combination in equation of %s in node %s",
                          "(case 8) Invalid clock combination in equation of %s in node %s",
                          "(case 9) Invalid clock combination in equation of %s in node %s"};
  ItemList* lists[3] = {n->outputs, n->inputs, n->locals};
  for (int k = 0; k < 3; k++)
    for (eList* e = lists[k]->first; e; e = e->next)
      DeclaredClock(n, static_cast<Var*>(e->pval), texts[k]);
  // 4. Constants.
  for (eList* e = n->consts->first; e; e = e->next) {
    Wire* w = static_cast<Cte*>(e->pval)->generator;
    if (!w) continue;
    w->SetMark(n);
    if (IsUndetermined(w->clock)) {
      // Constants run on the base clock. A variable clock found here was already on the wire, for
      // instance from a variable that names it too, and is refused.
      w->clock = nullptr;
    } else if (w->clock) {
      std::snprintf(errst, sizeof errst,
                    "Invalid clock combination, constant not on base clock in node %s", NetName(n));
      KorvalError(993, "Ident::NewClock", errst);
    }
  }
  // 5. Assertions.
  for (eList* e = n->asserts->first; e; e = e->next) {
    Assert* a = static_cast<Assert*>(e->pval);
    Wire* w = a->generator;
    if (!w) continue;
    w->SetMark(n);
    // Whichever of the wire and the assertion has a known clock gives it to the other. If neither
    // has, both stay undetermined until the cones are walked, and the last loop fills in the
    // assertion.
    if (IsUndetermined(w->clock)) {
      w->clock = a->clock;
      SetIsClock(a->clock);
    } else if (IsUndetermined(a->clock)) {
      a->clock = w->clock;
    } else if (a->clock != w->clock) {
      std::snprintf(errst, sizeof errst, "Invalid clock combination in assertion in node %s",
                    NetName(n));
      KorvalError(993, "Ident::NewClock", errst);
    }
  }
  // 6. Every cone.
  auto roots = [](ItemList* l) {
    for (eList* e = l->first; e; e = e->next) {
      Ident* v = static_cast<Ident*>(e->pval);
      if (v->generator) NewClock(v->generator, 1);
    }
  };
  // The declared wires are all marked by now, so without ignore = 1 these calls would return at
  // once and leave the equations unchecked.
  roots(n->outputs);
  if (n->PseudoOut() && n->PseudoOut()->generator) NewClock(n->PseudoOut()->generator, 1);
  roots(n->inputs);
  if (n->PseudoIn() && n->PseudoIn()->generator) NewClock(n->PseudoIn()->generator, 1);
  roots(n->locals);
  roots(n->consts);
  roots(n->asserts);
  // The assertions take the clock of their value.
  for (eList* e = n->asserts->first; e; e = e->next) {
    Assert* a = static_cast<Assert*>(e->pval);
    if (a->generator && IsUndetermined(a->clock)) a->clock = a->generator->clock;
  }
}

// Callees before callers, each net once (meta-marks).
template <class Body>
static void CallTreeBottomUp(Net* top, Body body) {
  // Nothing runs if top already carries the current meta-mark, so the caller must have opened a
  // new meta-mark epoch.
  if (top->MetaMarked()) return;
  top->SetMetaMark();
  struct Frame {
    Net* net;
    eList* next;
  };
  std::vector<Frame> stack{{top, top->calls->first}};
  while (!stack.empty()) {
    // An index is kept rather than a reference, because push_back may move the frames; for the
    // same reason the next call is stored before the push.
    size_t i = stack.size() - 1;
    eList* e = stack[i].next;
    if (e) {
      stack[i].next = e->next;
      Net* callee = static_cast<Call*>(e->pval)->net;
      // Marking a callee when it is pushed makes a node called from several places run once, and
      // stops recursion between nodes.
      if (callee && callee->alive && !callee->MetaMarked()) {
        callee->SetMetaMark();
        stack.push_back({callee, callee->calls->first});
      }
      continue;
    }
    Net* n = stack[i].net;
    stack.pop_back();
    // Reached once the net's calls are used up. CallOutputClock relies on this order, as it reads
    // the clocks of the callee's formals, which the callee's own pass has normalised.
    body(n);
  }
}

// With oneclock there is nothing to infer: each net visited is put on the base clock.
void NewClockInit(Net* top) {
  CallTreeBottomUp(top, [](Net* n) {
    if (oneclock)
      ResetClock(n, nullptr);
    else
      NewClock(n);
  });
}

void ClockInit(Net* top) {
  CallTreeBottomUp(top, [](Net* n) {
    if (oneclock)
      ResetClock(n, nullptr);
    else
      Clock(n);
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
        // Wire, names and gates each hold their own copy of the clock, so they must change
        // together or later comparisons by pointer would fail.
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

void ChangeClock(Net* n, Var* old, Var* nw) {
  if (oneclock) return;
  // A variable not flagged as a clock has nothing running on it, so the walk is skipped. The base
  // clock has no flag and is always walked: ChangeClock(n, nullptr, c) moves what runs on the base
  // clock to c.
  if (IsVarClock(old) && !old->isclock) return;
  if (IsVarClock(old)) old->isclock = 0;
  n->NewMark();
  // Set after old was cleared, so that if nw and old are the same variable the flag ends up
  // raised.
  SetIsClock(nw);
  std::vector<Wire*> todo;
  PushWires(todo, n->outputs);
  if (n->PseudoOut()) todo.push_back(n->PseudoOut()->generator);
  PushWires(todo, n->asserts);
  PushWires(todo, n->locals);
  // Inputs and locals are roots too, since one that no output or assertion reads would otherwise
  // keep the old clock.
  PushWires(todo, n->inputs);
  if (n->PseudoIn()) todo.push_back(n->PseudoIn()->generator);
  ChangeCones(n, todo, old, nw);
}

static void ResetCones(Net* n, const std::vector<Wire*>& roots, Var* nw) {
  ForEachInCone(
      n, roots, false,
      [nw](Wire* w) {
        // Unlike ChangeCones, this overwrites whatever clock was there, even an undetermined one.
        // Assertions are left to ResetClock, which sets them from the net's own list.
        w->clock = nw;
        for (eList* e = w->idfs->first; e; e = e->next) {
          Item* it = static_cast<Item*>(e->pval);
          if (it->itype == VAR) static_cast<Var*>(it)->SetClock(nw);
        }
      },
      [nw](Gate* g) { g->clock = nw; });
}

void ResetClock(Net* n, Var* nw) {
  n->NewMark();
  SetIsClock(nw);
  // With the whole net on one clock its variables no longer serve as clocks, so their flags are
  // dropped and a later ChangeClock on one of them returns early.
  for (ItemList* l : ItemLists{n->outputs, n->locals})
    for (eList* e = l->first; e; e = e->next) static_cast<Var*>(e->pval)->isclock = 0;
  for (eList* e = n->inputs->first; e; e = e->next) static_cast<Var*>(e->pval)->isclock = 0;
  std::vector<Wire*> todo;
  PushWires(todo, n->asserts);
  if (n->PseudoOut()) todo.push_back(n->PseudoOut()->generator);
  PushWires(todo, n->locals);
  PushWires(todo, n->outputs);
  ResetCones(n, todo, nw);
  for (eList* e = n->asserts->first; e; e = e->next) static_cast<Assert*>(e->pval)->clock = nw;
}
