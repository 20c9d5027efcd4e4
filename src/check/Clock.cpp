// The older clock calculus (-C): clocks are inferred by repeated passes
// over a net until a pass learns nothing. Gates are marked once per pass,
// wires are not: a wire is examined each time it is reached.
#include <string>

#include "AbstractTree_Type.h"
#include "Net_Class.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

// From the default calculus (NewClock.cpp).
Var* CallOutputClock(Call* c, Wire* w, Var* gateclock, int code, const char* where, bool oldmsg);
Var* FirstVar(Wire* w);
Var* Representative(Var* c);

static Net* oldclocknet = nullptr;

static bool IsVarClock(Var* c) { return c && !IsUndetermined(c); }

// A clock learnt: its representative, marked as a clock.
static Var* Learn(Var* c, int& clocking) {
  c = Representative(c);
  if (IsVarClock(c)) c->isclock = 1;
  clocking = 1;
  return c;
}

Var* Op::Clock(int& clocking) {
  Net* n = oldclocknet;
  if (Marked(n)) return clock;
  SetMark(n);
  switch (ytype) {
    case YCurrent: {
      Var* c0 = inarity > 0 && inputs[0] ? inputs[0]->Clock(clocking) : UndefClock();
      if (!c0) KorvalError(888, "Op::Clock", "Already on base clock");
      if (IsUndetermined(c0) || IsUndetermined(c0->vaux->clock)) break;
      if (IsUndetermined(clock))
        clock = Learn(c0->vaux->clock, clocking);
      else if (clock != Representative(c0->vaux->clock))
        KorvalError(997, "Op::Clock", "Invalid clock combination");
      break;
    }
    case YWhen: {
      Wire* pin = n->PseudoIn() ? n->PseudoIn()->generator : nullptr;
      Var* c0 =
          inarity > 0 && inputs[0] && inputs[0] != pin ? inputs[0]->Clock(clocking) : UndefClock();
      Var* c1 = inarity > 1 && inputs[1] ? inputs[1]->Clock(clocking) : UndefClock();
      if (!IsUndetermined(c0) && !IsUndetermined(c1) && c0 != c1)
        KorvalError(998, "Op::Clock", "Invalid clock combination");
      Wire* cond = inarity > 1 ? inputs[1] : nullptr;
      Var* v = FirstVar(cond);
      if (!v && cond && !IsUndetermined(c1)) {
        v = n->AddLocal(Symbol("clock"), c1, 0, n->GetType(0, 0, 0, nullptr, nullptr, BOOL));
        cond->Absorb(v->generator);
      }
      if (v && clock != Representative(v)) clock = Learn(v, clocking);
      break;
    }
    default:
      for (int i = 0; i < inarity; i++) {
        if (!inputs[i]) continue;
        Var* c = inputs[i]->Clock(clocking);
        if (IsUndetermined(c)) continue;
        if (IsUndetermined(clock))
          clock = Learn(c, clocking);
        else if (Representative(c) != clock)
          KorvalError(996, "Op::Clock", "Invalid clock combination");
      }
      break;
  }
  return clock;
}

Var* Call::Clock(int& clocking) {
  Net* n = oldclocknet;
  if (Marked(n)) return clock;
  SetMark(n);
  if (inarity == 0) {
    Wire* pin = n->PseudoIn() ? n->PseudoIn()->generator : nullptr;
    if (!IsUndetermined(clock)) return clock;
    if (inputs[0] == pin) {
      clock = Learn(nullptr, clocking);
    } else if (inputs[0]) {
      // f(() when c) runs on c.
      Var* c = inputs[0]->Clock(clocking);
      if (!IsUndetermined(c)) clock = Learn(c, clocking);
    }
    return clock;
  }
  eList* fe = net ? net->inputs->first : nullptr;
  for (int i = 0; i < inarity; i++, fe = fe ? fe->next : nullptr) {
    Var* formal = fe ? static_cast<Var*>(fe->pval) : nullptr;
    if (!inputs[i]) continue;
    Var* c = inputs[i]->Clock(clocking);
    if (IsUndetermined(c) || (formal && IsVarClock(formal->vaux->clock))) continue;
    if (IsUndetermined(clock))
      clock = Learn(c, clocking);
    else if (Representative(c) != clock)
      KorvalError(999, "Call::Clock", "Invalid clock combination");
  }
  return clock;
}

Var* Wire::Clock(int& clocking) {
  Net* n = oldclocknet;
  for (eList* e = srcs->first; e; e = e->next) {
    Gate* g = static_cast<Gate*>(e->pval);
    Var* gc;
    if (g->IsCall()) {
      Call* c = static_cast<Call*>(g);
      gc = c->Clock(clocking);
      if (!IsUndetermined(gc)) gc = CallOutputClock(c, this, gc, 902, "Wire::Clock", true);
    } else {
      gc = static_cast<Op*>(g)->Clock(clocking);
    }
    if (IsUndetermined(gc)) continue;
    if (IsUndetermined(clock))
      clock = Learn(gc, clocking);
    else if (Representative(gc) != clock)
      KorvalError(999, "Wire::Clock", "Invalid clock combination");
  }
  if (IsUndetermined(clock)) {
    for (eList* e = idfs->first; e && IsUndetermined(clock); e = e->next) {
      Item* it = static_cast<Item*>(e->pval);
      if (it->itype == VAR && static_cast<Var*>(it)->generator == this &&
          !IsUndetermined(static_cast<Var*>(it)->vaux->clock))
        clock = Learn(static_cast<Var*>(it)->vaux->clock, clocking);
      else if (it->itype == CTE)
        clock = Learn(nullptr, clocking);
    }
  }
  if (!IsUndetermined(clock)) {
    for (eList* e = idfs->first; e; e = e->next) {
      Item* it = static_cast<Item*>(e->pval);
      if (it->itype == CTE && clock) KorvalError(996, "Wire::Clock", "Invalid clock combination");
      if (it->itype != VAR) continue;
      Var* v = static_cast<Var*>(it);
      if (v->generator != this || v->mode == INPUT || v == n->pseudoin || v == n->pseudoout)
        continue;
      if (IsUndetermined(v->vaux->clock)) {
        v->SetClock(clock);
        clocking = 1;
      } else if (Representative(v->vaux->clock) != clock) {
        KorvalError(998, "Wire::Clock", "Invalid clock combination");
      }
    }
  }
  return clock;
}

void Net::Clock() {
  oldclocknet = this;
  if (ntype == FUNC || ntype == EXTBLOC) {
    for (eList* e = outputs->first; e; e = e->next) {
      Var* v = static_cast<Var*>(e->pval);
      v->SetClock(nullptr);
      if (v->generator) v->generator->clock = nullptr;
    }
    return;
  }
  // The inputs carry their declared clocks.
  for (eList* e = inputs->first; e; e = e->next) {
    Var* v = static_cast<Var*>(e->pval);
    if (v->generator && IsUndetermined(v->generator->clock)) v->generator->clock = v->vaux->clock;
    if (IsVarClock(v->vaux->clock)) v->vaux->clock->isclock = 1;
  }
  int clocking = 1;
  while (clocking) {
    clocking = 0;
    NewMark();
    for (ItemList* l : ItemLists{outputs, locals})
      for (eList* e = l->first; e; e = e->next)
        if (Wire* w = static_cast<Var*>(e->pval)->generator) w->Clock(clocking);
    if (PseudoOut() && PseudoOut()->generator) {
      int ignored = 0;
      PseudoOut()->generator->Clock(ignored);
    }
    for (eList* e = asserts->first; e; e = e->next)
      if (Wire* w = static_cast<Assert*>(e->pval)->generator) w->Clock(clocking);
  }
  for (eList* e = asserts->first; e; e = e->next) {
    Assert* a = static_cast<Assert*>(e->pval);
    if (a->generator && IsUndetermined(a->clock)) a->clock = a->generator->clock;
  }
}
