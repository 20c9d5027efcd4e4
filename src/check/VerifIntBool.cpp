// Integers used as booleans (-v without -z): the literals 1 and 0 may stand
// for true and false. Each reader of the integer constant 1 (then 0) is
// asked whether the scalar it reads ends up used as a boolean, following
// the value forward through unnamed wires to the first named one; such a
// reader is reconnected to the boolean constant, and the types computed on
// the way are turned from integer to boolean.
//
// Needs: the types of the net computed with booleans and integers alike.
// Guarantees: afterwards the readers that need a boolean read true or
// false, and a boolean variable defined by the literal names the wire of
// true or false.
//   -- b = if 1 then x else y  ==>  b = if true then x else y
#include <unordered_map>
#include <vector>

#include "AbstractTree_Type.h"
#include "EqName.h"
#include "Net_Class.h"
#include "Net_ExtVar.h"
#include "ScopedMode.h"
#include "StaticEval.h"
#include "Tool_ExtVar.h"
#include "Verif.h"
#include "symbols.h"

namespace {

// The longest path an operator builds.
constexpr int kMaxPath = 20;

// The wire of the integer constant under examination.
Wire* ctgen = nullptr;

// The gate under examination and the one input position of it that is
// being asked about; its other positions that read ctgen are masked: they
// do not count as holding the wire. The gate itself is left untouched.
Gate* maskgate = nullptr;
int maskpos = -1;

bool Valid(const Type* t) { return t && !IsUndetermined(t); }

// Input k of g holds w, a masked position never.
bool Holds(Gate* g, int k, Wire* w) {
  if (k < 0 || k >= g->inarity || g->inputs[k] != w) return false;
  return !(g == maskgate && k != maskpos && w == ctgen);
}

int WireIntToBool(Wire* w, int* td, int tds);
int OpIntToBool(Op* o, Wire* w, int* td, int tds);
int CallIntToBool(Call* c, Wire* w, int* td, int tds);

// The computed type of w with the integers at path td made booleans (kept
// when that is not possible).
void Retype(Wire* w, int* td, int tds) {
  Type* t = w->fnet->CorrectCType(w->type, td, tds);
  if (!IsUndetermined(t)) w->type = t;
}

int WireIntToBool(Wire* w, int* td, int tds) {
  // 1.-2. A named value: the answer is its declared type.
  Iter ir;
  Var* v = nullptr;
  w->IdfBegin(ir);
  while (w->VarIdf(ir, v))
    if (v->mode != INPUT) break;
  if (v && v->mode == INPUT) v = nullptr;
  if (v) {
    Type* t = Unstatic(v->type);
    for (int i = 0; i < tds; i++) {
      if (!Valid(t)) return 0;
      if (t->ttype == STRUCT) {
        if (td[i] < 0 || td[i] >= t->size) return 0;
        t = t->subtypes[td[i]];
      } else if (t->ttype == ARRAY) {
        t = t->size > 0 ? t->subtypes[0] : nullptr;
      } else {
        return 0;
      }
    }
    if (!Valid(t) || t->ttype != BOOL) return 0;
    Retype(w, td, tds);
    return 1;
  }
  // 3. An assertion is a boolean.
  Assert* a = nullptr;
  w->IdfBegin(ir);
  if (w->AssertIdf(ir, a)) {
    Retype(w, td, tds);
    return 1;
  }
  // 4. Otherwise whatever its readers do with it.
  int answer = 0;
  for (eList* e = w->dsts->first; e; e = e->next) {
    Item* g = static_cast<Item*>(e->pval);
    if (g->IsCall())
      answer |= CallIntToBool(static_cast<Call*>(g), w, td, tds);
    else if (g->IsOp())
      answer |= OpIntToBool(static_cast<Op*>(g), w, td, tds);
  }
  if (answer) Retype(w, td, tds);
  return answer;
}

// The path k then td, or none when it would be too long.
bool Prefixed(int k, int* td, int tds, std::vector<int>& q) {
  if (tds + 1 > kMaxPath) return false;
  q.assign(1, k);
  q.insert(q.end(), td, td + tds);
  return true;
}

int OpIntToBool(Op* o, Wire* w, int* td, int tds) {
  Net* n = o->fnet;
  Wire* out = o->outarity > 0 ? o->outputs[0] : nullptr;
  auto follow = [&](int* q, int qs) { return out ? WireIntToBool(out, q, qs) : 0; };
  std::vector<int> q;
  switch (o->ytype) {
    case YOnlyOne:
    case YNot:
    case YXor:
    case YOr:
    case YAnd:
    case YImp:
    case YExactOne: follow(td, tds); return 1;
    case YEqual:
    case YNEqual:
    case YLT:
    case YLTE:
    case YGT:
    case YGTE: {
      Type* tbool = n->GetType(0, 0, 0, nullptr, nullptr, BOOL);
      for (int k = 0; k < 2 && k < o->inarity; k++) {
        if (!o->inputs[k] || (o == maskgate && k != maskpos && o->inputs[k] == ctgen)) continue;
        Type* t = n->SubCType(n->CType(o->inputs[k], nullptr), td, tds);
        if (Valid(t) && t->Same(tbool, 1)) return 1;
      }
      return 0;
    }
    case YPre:
    case YCurrent:
    case YArrow: return follow(td, tds);
    case YCond:
    case YWith:
      if (Holds(o, 0, w)) {
        follow(td, tds);
        return 1;
      }
      return follow(td, tds);
    case YWhen:
      if (Holds(o, 1, w)) {
        follow(td, tds);
        return 1;
      }
      return follow(td, tds);
    case YExtend:
      if (Holds(o, 1, w)) return 0;
      if (!Prefixed(0, td, tds, q)) return 0;
      return follow(q.data(), static_cast<int>(q.size()));
    case YStruct:
      for (int k = 0; k < o->inarity; k++)
        if (Holds(o, k, w)) {
          if (!Prefixed(k, td, tds, q)) return 0;
          return follow(q.data(), static_cast<int>(q.size()));
        }
      return 0;
    case YDeStruct:
      if (tds < 1 || td[0] < 0 || td[0] >= o->outarity || !o->outputs[td[0]]) return 0;
      return WireIntToBool(o->outputs[td[0]], td + 1, tds - 1);
    case YPipe: {
      q.assign(td, td + tds);
      if (Holds(o, 1, w)) {
        if (tds < 1) return 0;
        Type* a = Unstatic(n->CType(o->inputs[0], nullptr));
        if (!Valid(a)) return 0;
        if (a->ttype == STRUCT) {
          q[0] += a->size;
        } else if (a->ttype == ARRAY) {
          Cte* len = a->aux->wsize ? n->GetValue(a->aux->wsize, nullptr, 0) : nullptr;
          if (!len)
            EqError(897, "Net::OutOfBounds", "Undefined value, equation of %s in node %s", w, n);
          q[0] += len->ival;
        } else {
          return 0;
        }
      }
      return follow(q.data(), static_cast<int>(q.size()));
    }
    case YSelect: {
      if (!Holds(o, 0, w)) return 0;
      int sel = o->inarity - 1;
      if (sel > tds) return 0;
      for (int k = 1; k <= sel; k++) {
        int min = 0, max = 0, step = 0;
        if (!n->EvalSegment(o->inputs[k], min, max, step)) return 0;
        int p = td[k - 1];
        if (p < (min < max ? min : max) || p > (min < max ? max : min)) return 0;
        if (step != 0 && (p - min) % step != 0) return 0;
        if (step != 0) q.push_back((p - min) / step);
      }
      q.insert(q.end(), td + sel, td + tds);
      return follow(q.data(), static_cast<int>(q.size()));
    }
    case YDeSelect: {
      if (!Holds(o, 0, w)) return 0;
      int cur = 0;
      for (int k = 1; k < o->inarity; k++) {
        int min = 0, max = 0, step = 0;
        if (!n->EvalSegment(o->inputs[k], min, max, step)) return 0;
        if (step == 0) {
          q.push_back(min);
        } else {
          if (cur >= tds) return 0;
          q.push_back(td[cur++] * step + min);
        }
      }
      q.insert(q.end(), td + cur, td + tds);
      if (static_cast<int>(q.size()) > kMaxPath) return 0;
      return follow(q.data(), static_cast<int>(q.size()));
    }
    case YPermut: {
      if (!Holds(o, 0, w)) return 0;
      int levels = o->inarity - 1;
      std::vector<int> perm;
      for (int k = 1; k <= levels; k++) {
        Cte* c = n->GetValue(o->inputs[k], nullptr, 0);
        if (!c)
          EqError(897, "Net::OutOfBounds", "Undefined value, equation of %s in node %s", w, n);
        perm.push_back(c->ival);
      }
      // Level j of the result is level perm[j] of the operand.
      q.assign(td, td + tds);
      for (int j = 0; j < levels && j < tds; j++) {
        if (perm[j] < 0 || perm[j] >= tds) return 0;
        q[j] = td[perm[j]];
      }
      return follow(q.data(), static_cast<int>(q.size()));
    }
    default: return 0;
  }
}

int CallIntToBool(Call* c, Wire* w, int* td, int tds) {
  Net* n = c->fnet;
  Net* d = c->polnets && c->polnets->first ? static_cast<Net*>(c->polnets->first->pval) : c->net;
  // 1. The formal input at the first position holding w.
  int pos = -1;
  for (int k = 0; k < c->inarity && pos < 0; k++)
    if (Holds(c, k, w)) pos = k;
  if (pos < 0) return 0;
  Var* v = nullptr;
  int k = 0;
  for (eList* e = d->inputs->first; e; e = e->next, k++)
    if (k == pos) v = static_cast<Var*>(e->pval);
  if (!v) return 0;
  // 2.-3. The actual is descended along the path until it matches the
  // formal, booleans and integers alike.
  Type* a = w->type;
  Type* f = n->GetLocalType(v->type);
  int j = 0;
  {
    ScopedMode<int> keep(inteqbool, 1);
    while (!(Valid(a) ? a->Same(f, 1) : a == f)) {
      if (!Valid(a)) return 0;
      switch (a->ttype) {
        case BOOL: return 1;
        case STRUCT:
          if (j >= tds || td[j] < 0 || td[j] >= a->size) return 0;
          a = a->subtypes[td[j++]];
          break;
        case ARRAY:
          if (j >= tds) return 0;
          a = a->size > 0 ? a->subtypes[0] : nullptr;
          j++;
          break;
        case STATIC: a = a->size > 0 ? a->subtypes[0] : nullptr; break;
        default: return 0;
      }
    }
  }
  // 4. Booleans and integers apart again: the actual and the formal differ
  // only by integers in place of booleans.
  if (!(Valid(a) ? a->Same(f, 1) : a == f)) return 1;
  // 5. Otherwise the formal at the rest of the path.
  Type* t = Unstatic(f);
  for (; j < tds; j++) {
    t = Unstatic(t);
    if (!Valid(t)) return 0;
    if (t->ttype == STRUCT) {
      if (td[j] < 0 || td[j] >= t->size) return 0;
      t = t->subtypes[td[j]];
    } else if (t->ttype == ARRAY) {
      t = t->size > 0 ? t->subtypes[0] : nullptr;
    } else {
      return 0;
    }
  }
  t = Unstatic(t);
  return Valid(t) && t->ttype == BOOL;
}

// The wire of constant c, which nothing may drive.
Wire* ConstWire(Net* n, Cte* c) {
  Wire* w = c->generator;
  if (!w->srcs->Empty()) EqError(875, "Net::IntToBool", "Two definitions for %s in node %s", w, n);
  return w;
}

}  // namespace

void IntToBool(Net* n) {
  Type* sbool = n->GetType(0, 0, 0, nullptr, nullptr, BOOL);
  Type* sint = n->GetType(0, 0, 0, nullptr, nullptr, INT);
  sbool = n->GetType(0, 0, 1, &sbool, nullptr, STATIC);
  sint = n->GetType(0, 0, 1, &sint, nullptr, STATIC);
  for (int b = 1; b >= 0; b--) {
    // The wires of the constants true and 1 (then false and 0), typed.
    Wire* bw = ConstWire(n, n->GetBConst(b));
    bw->type = sbool;
    Wire* iw = ConstWire(n, n->GetIConst(b));
    iw->type = sint;
    ctgen = iw;
    // The input position of each reader cell: one pass over each reading
    // gate's inputs (a gate may read the constant at many positions).
    std::unordered_map<const eList*, int> slot;
    for (eList* e = iw->dsts->first; e; e = e->next) {
      Gate* g = static_cast<Gate*>(e->pval);
      if (slot.count(e)) continue;
      for (int k = 0; k < g->inarity; k++)
        if (g->inputs[k] == iw && g->inel[k]) slot[g->inel[k]] = k;
    }
    // Each reader of the integer is reconnected to the boolean when what
    // it reads ends up used as a boolean.
    for (eList* e = iw->dsts->first; e;) {
      eList* next = e->next;
      Gate* g = static_cast<Gate*>(e->pval);
      auto s = slot.find(e);
      if (s == slot.end()) {
        e = next;
        continue;
      }
      int p = s->second;
      maskgate = g;
      maskpos = p;
      int zero[1] = {0};
      int answer = g->IsCall() ? CallIntToBool(static_cast<Call*>(g), iw, zero, 0)
                               : OpIntToBool(static_cast<Op*>(g), iw, zero, 0);
      maskgate = nullptr;
      maskpos = -1;
      if (answer) {
        iw->dsts->Remove(e);
        g->inputs[p] = nullptr;
        g->inel[p] = nullptr;
        bw->ConnectDst(g, p);
      }
      e = next;
    }
    // Boolean names of the integer move to the boolean (assertions
    // included: `assert 1` asserts true).
    for (eList* e = iw->idfs->first; e;) {
      eList* next = e->next;
      Item* it = static_cast<Item*>(e->pval);
      if (it->IsIdent() || it->IsAssert()) {
        Ident* id = static_cast<Ident*>(it);
        Type* t = Unstatic(id->type);
        if (Valid(t) && t->ttype == BOOL) {
          iw->idfs->Remove(e);
          bw->idfs->Append(id);
          id->generator = bw;
        }
      }
      e = next;
    }
    ctgen = nullptr;
  }
}
