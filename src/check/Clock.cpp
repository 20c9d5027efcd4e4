// The older clock calculus (-C): clocks are inferred by repeated passes
// over a net until a pass learns nothing. Gates are marked once per pass,
// wires are not: a wire is examined each time it is reached.
#include <string>

#include "AbstractTree_Type.h"
#include "ClockShared.h"
#include "Net_Class.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

static Net* oldclocknet = nullptr;

// A clock is null for the base clock, undetermined while not yet known, or else the variable that
// serves as the clock; only this last kind can be flagged isclock.
static bool IsVarClock(Var* c) { return c && !IsUndetermined(c); }

// A clock learnt: its representative, marked as a clock.
static Var* Learn(Var* c, int& clocking) {
  // Clocks are compared by pointer, so the representative is stored: two variables naming one wire
  // then count as the same clock.
  c = Representative(c);
  if (IsVarClock(c)) c->isclock = 1;
  clocking = 1;
  return c;
}

static Var* Clock(Wire* w, int& clocking);

static Var* Clock(Op* op, int& clocking) {
  Net* n = oldclocknet;
  if (op->Marked(n)) return op->clock;
  // Marking before the descent ends the recursion on a cyclic equation: the second arrival gets
  // the clock known so far, perhaps undetermined, and a later pass can complete it.
  op->SetMark(n);
  switch (op->ytype) {
    // The result runs on the clock of the operand's clock variable: if c is on the base clock, x
    // when c has clock c, and its current gets c->vaux->clock, which is null, the base clock. An
    // operand already on the base clock has no such variable, hence error 888.
    case YCurrent: {
      Var* c0 = op->inarity > 0 && op->inputs[0] ? Clock(op->inputs[0], clocking) : UndefClock();
      if (!c0) KorvalError(888, "Op::Clock", "Already on base clock");
      if (IsUndetermined(c0) || IsUndetermined(c0->vaux->clock)) break;
      if (IsUndetermined(op->clock))
        op->clock = Learn(c0->vaux->clock, clocking);
      else if (op->clock != Representative(c0->vaux->clock))
        KorvalError(997, "Op::Clock", "Invalid clock combination");
      break;
    }
    case YWhen: {
      Wire* pin = n->PseudoIn() ? n->PseudoIn()->generator : nullptr;
      // The pseudo input, as in () when c, counts as undetermined and so puts no constraint on the
      // condition's clock.
      Var* c0 = op->inarity > 0 && op->inputs[0] && op->inputs[0] != pin
                    ? Clock(op->inputs[0], clocking)
                    : UndefClock();
      Var* c1 = op->inarity > 1 && op->inputs[1] ? Clock(op->inputs[1], clocking) : UndefClock();
      if (!IsUndetermined(c0) && !IsUndetermined(c1) && c0 != c1)
        KorvalError(998, "Op::Clock", "Invalid clock combination");
      Wire* cond = op->inarity > 1 ? op->inputs[1] : nullptr;
      Var* v = FirstVar(cond);
      // A clock must be a variable, so an unnamed condition such as a and b gets a new boolean
      // local. That local needs the condition's own clock, which is why this waits until c1 is
      // known.
      if (!v && cond && !IsUndetermined(c1)) {
        v = n->AddLocal(Symbol("clock"), c1, 0, n->GetType(0, 0, 0, nullptr, nullptr, BOOL));
        cond->Absorb(v->generator);
      }
      // The comparison leaves clocking alone when nothing changed; calling Learn on every visit
      // would keep the passes going forever.
      if (v && op->clock != Representative(v)) op->clock = Learn(v, clocking);
      break;
    }
    default:
      for (int i = 0; i < op->inarity; i++) {
        if (!op->inputs[i]) continue;
        Var* c = Clock(op->inputs[i], clocking);
        // Unknown operands are skipped, so one known operand is enough to fix the operator's
        // clock; the others are checked against it once they are known.
        if (IsUndetermined(c)) continue;
        if (IsUndetermined(op->clock))
          op->clock = Learn(c, clocking);
        else if (Representative(c) != op->clock)
          KorvalError(996, "Op::Clock", "Invalid clock combination");
      }
      break;
  }
  return op->clock;
}

static Var* Clock(Call* call, int& clocking) {
  Net* n = oldclocknet;
  if (call->Marked(n)) return call->clock;
  call->SetMark(n);
  if (call->inarity == 0) {
    Wire* pin = n->PseudoIn() ? n->PseudoIn()->generator : nullptr;
    if (!IsUndetermined(call->clock)) return call->clock;
    // Reading the pseudo input means that nothing samples the call, so it runs on the base clock.
    if (call->inputs[0] == pin) {
      call->clock = Learn(nullptr, clocking);
    } else if (call->inputs[0]) {
      // f(() when c) runs on c.
      Var* c = Clock(call->inputs[0], clocking);
      if (!IsUndetermined(c)) call->clock = Learn(c, clocking);
    }
    return call->clock;
  }
  eList* fe = call->net ? call->net->inputs->first : nullptr;
  for (int i = 0; i < call->inarity; i++, fe = fe ? fe->next : nullptr) {
    Var* formal = fe ? static_cast<Var*>(fe->pval) : nullptr;
    if (!call->inputs[i]) continue;
    Var* c = Clock(call->inputs[i], clocking);
    // An argument whose formal is declared on a variable clock says nothing about the call's own
    // clock: for f(c, x) with formal x on c, only the first argument decides.
    if (IsUndetermined(c) || (formal && IsVarClock(formal->vaux->clock))) continue;
    if (IsUndetermined(call->clock))
      call->clock = Learn(c, clocking);
    else if (Representative(c) != call->clock)
      KorvalError(999, "Call::Clock", "Invalid clock combination");
  }
  return call->clock;
}

static Var* Clock(Wire* w, int& clocking) {
  Net* n = oldclocknet;
  for (eList* e = w->srcs->first; e; e = e->next) {
    Gate* g = static_cast<Gate*>(e->pval);
    Var* gc;
    if (g->IsCall()) {
      Call* c = static_cast<Call*>(g);
      gc = Clock(c, clocking);
      // The callee may declare this output on one of its own parameters, so the call's clock is
      // not necessarily the output's.
      if (!IsUndetermined(gc)) gc = CallOutputClock(c, w, gc, 902, "Wire::Clock", true);
    } else {
      gc = Clock(static_cast<Op*>(g), clocking);
    }
    if (IsUndetermined(gc)) continue;
    if (IsUndetermined(w->clock))
      w->clock = Learn(gc, clocking);
    else if (Representative(gc) != w->clock)
      KorvalError(999, "Wire::Clock", "Invalid clock combination");
  }
  // When no source settles the clock, the names do: a variable generated by w lends its declared
  // clock, and a constant means the base clock.
  if (IsUndetermined(w->clock)) {
    for (eList* e = w->idfs->first; e && IsUndetermined(w->clock); e = e->next) {
      Item* it = static_cast<Item*>(e->pval);
      if (it->itype == VAR && static_cast<Var*>(it)->generator == w &&
          !IsUndetermined(static_cast<Var*>(it)->vaux->clock))
        w->clock = Learn(static_cast<Var*>(it)->vaux->clock, clocking);
      else if (it->itype == CTE)
        w->clock = Learn(nullptr, clocking);
    }
  }
  if (!IsUndetermined(w->clock)) {
    for (eList* e = w->idfs->first; e; e = e->next) {
      Item* it = static_cast<Item*>(e->pval);
      if (it->itype == CTE && w->clock)
        KorvalError(996, "Wire::Clock", "Invalid clock combination");
      if (it->itype != VAR) continue;
      Var* v = static_cast<Var*>(it);
      // Inputs are left alone because their declared clocks are what the inference starts from.
      if (v->generator != w || v->mode == INPUT || v == n->pseudoin || v == n->pseudoout) continue;
      // The variable needs the clock too, since YCurrent reads vaux->clock; raising clocking lets
      // operators already visited in this pass see it in the next.
      if (IsUndetermined(v->vaux->clock)) {
        v->SetClock(w->clock);
        clocking = 1;
      } else if (Representative(v->vaux->clock) != w->clock) {
        KorvalError(998, "Wire::Clock", "Invalid clock combination");
      }
    }
  }
  return w->clock;
}

void Clock(Net* n) {
  oldclocknet = n;
  // Nets of these kinds are not walked: their outputs go straight on the base clock.
  if (n->ntype == FUNC || n->ntype == EXTBLOC) {
    for (eList* e = n->outputs->first; e; e = e->next) {
      Var* v = static_cast<Var*>(e->pval);
      v->SetClock(nullptr);
      if (v->generator) v->generator->clock = nullptr;
    }
    return;
  }
  // The inputs carry their declared clocks.
  for (eList* e = n->inputs->first; e; e = e->next) {
    Var* v = static_cast<Var*>(e->pval);
    if (v->generator && IsUndetermined(v->generator->clock)) v->generator->clock = v->vaux->clock;
    if (IsVarClock(v->vaux->clock)) v->vaux->clock->isclock = 1;
  }
  int clocking = 1;
  while (clocking) {
    clocking = 0;
    // Without a new mark the gates would return the last pass's clocks unexamined.
    n->NewMark();
    for (ItemList* l : ItemLists{n->outputs, n->locals})
      for (eList* e = l->first; e; e = e->next)
        if (Wire* w = static_cast<Var*>(e->pval)->generator) Clock(w, clocking);
    if (n->PseudoOut() && n->PseudoOut()->generator) {
      // Clocks found through the pseudo output are stored, but learning them does not by itself
      // ask for another pass.
      int ignored = 0;
      Clock(n->PseudoOut()->generator, ignored);
    }
    for (eList* e = n->asserts->first; e; e = e->next)
      if (Wire* w = static_cast<Assert*>(e->pval)->generator) Clock(w, clocking);
  }
  // Once the passes settle, an assertion with no known clock takes that of its wire; a known one
  // is kept.
  for (eList* e = n->asserts->first; e; e = e->next) {
    Assert* a = static_cast<Assert*>(e->pval);
    if (a->generator && IsUndetermined(a->clock)) a->clock = a->generator->clock;
  }
}
