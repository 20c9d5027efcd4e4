// Static evaluation: the values of static expressions, element by element.
//
// GetValue(w, path) answers the constant that is one element of w's value,
// or null when it is not static. With an empty path, an operator whose
// operands are constant is replaced by its result in the net.
// Not yet here: calls of constant nodes (their copy needs the inlining)
// and concatenations (their length needs the computed types) answer null.
#include "StaticEval.h"

#include <cstdlib>
#include <vector>

#include "AbstractTree_Type.h"
#include "Options.h"
#include "Net_ExtVar.h"
#include "Strings_ExtCte.h"
#include "Tool_ExtVar.h"
#include "EqName.h"

// ---- Constant kinds and real arithmetic ---------------------------------------

static TType BaseKind(Cte* c, bool& ok) {
  ok = false;
  if (!c || !c->type || IsUndetermined(c->type)) return BOOL;
  Type* t = c->type;
  if (t->ttype == STATIC) {
    if (!t->subtypes || !t->subtypes[0] || IsUndetermined(t->subtypes[0])) return BOOL;
    t = t->subtypes[0];
  }
  ok = true;
  return t->ttype;
}

static int IsConstOf(Cte* c, TType k) {
  bool ok;
  TType b = BaseKind(c, ok);
  return ok && b == k;
}

int is_bool_const(Cte* c) { return IsConstOf(c, BOOL); }
int is_int_const(Cte* c) { return IsConstOf(c, INT); }
int is_real_const(Cte* c) { return IsConstOf(c, REAL); }
int is_ext_const(Cte* c) { return IsConstOf(c, EXT); }

Floating plus(Floating a, Floating b) { return a + b; }
Floating minus(Floating a, Floating b) { return a - b; }
Floating times(Floating a, Floating b) { return a * b; }
Floating slash(Floating a, Floating b) { return a / b; }
Floating uminus(Floating a) { return -a; }

static const char kNotEvaluable[] = " const expression not evaluable, equation of %s in node %s";

// ---- GetValue --------------------------------------------------------------------

// Number of scalars of a declared type, for the cycle guard (a structured
// variable may be entered once per scalar).
static long ScalarCount(Type* t, int depth = 0) {
  if (!t || IsUndetermined(t) || depth > 64) return 1;
  switch (t->ttype) {
    case STRUCT:
    case LIST: {
      long n = 0;
      for (int i = 0; i < t->size; i++) n += ScalarCount(t->subtypes[i], depth + 1);
      return n > 0 ? n : 1;
    }
    case ARRAY: {
      long e = ScalarCount(t->subtypes[0], depth + 1);
      Cte* c = t->wsize && !t->wsize->busy && t->fnet ? t->fnet->GetValue(t->wsize, nullptr, 0) : nullptr;
      long len = c && c->ival > 0 ? c->ival : 1;
      return e * len;
    }
    case STATIC:
    case PTR: return ScalarCount(t->subtypes ? t->subtypes[0] : nullptr, depth + 1);
    case BOOL: case INT: case REAL: case EXT: case ALIAS: return 1;
  }
  return 1;
}

// The evaluation of the operand i of op with the given path.
static Cte* Operand(Net* n, Op* op, int i, int* ts, int tss) {
  return i < op->inarity && op->inputs[i] ? n->GetValue(op->inputs[i], ts, tss) : nullptr;
}

// Evaluates the operands from 1 on with the empty path (index operands).
static void EvalIndexes(Net* n, Op* op) {
  for (int i = 1; i < op->inarity; i++)
    if (op->inputs[i]) n->GetValue(op->inputs[i], nullptr, 0);
}

Cte* Net::GetValue(Wire* w, int* ts, int tss) {
  if (!w) return nullptr;
  // 1. Cycle guard.
  bool owner = false;
  if (w->busy) {
    w->busy++;
    Iter ir;
    Var* v = nullptr;
    w->IdfBegin(ir);
    if (w->VarIdf(ir, v) && ScalarCount(v->type) < w->busy)
      EqError(739, "Net::GetValue", "Deadlock found evaluating const expression, equation of %s in node %s", w,
              this);
  } else {
    w->busy = 1;
    owner = true;
  }
  struct Restore {
    Wire* w;
    bool owner;
    ~Restore() {
      if (owner) w->busy = 0;
      else if (w->busy > 0) w->busy--;
    }
  } restore{w, owner};

  // 2. A constant with a value.
  {
    Iter ir;
    Cte* c = nullptr;
    w->IdfBegin(ir);
    while (w->CteIdf(ir, c))
      if (c->isset) return c;
  }
  // 3. The sources, in order.
  Cte* result = nullptr;
  Iter ir;
  Item* src = nullptr;
  w->SrcBegin(ir);
  std::vector<Item*> srcs;
  while (w->srcs->Next(ir, src)) srcs.push_back(src);
  for (Item* s : srcs) {
    if (!s) EqError(739, "Net::GetValue", kNotEvaluable, w, this);
    if (!s->alive) continue;
    if (s->IsCall()) continue;  // constant nodes: see the file comment
    Op* op = static_cast<Op*>(s);
    Wire* out = w;
    switch (op->ytype) {
      case YExtend:
        Operand(this, op, 1, nullptr, 0);
        result = ExtendGetValue(op, ts, tss, nullptr);
        break;
      case YStruct: result = StructGetValue(op, ts, tss); break;
      case YEnum: case YAbsCoord: case YRelCoord: case YPreCoord:
        for (int i = 0; i < op->inarity; i++) Operand(this, op, i, nullptr, 0);
        break;
      case YOnlyOne: case YPre: case YCurrent: case YArrow: case YPreWhen: case YExactOne: break;
      case YSelect:
        EvalIndexes(this, op);
        result = SelectGetValue(op, ts, tss);
        break;
      case YPermut:
        EvalIndexes(this, op);
        result = PermutGetValue(op, ts, tss);
        break;
      case YWhen: case YXor: case YOr: case YAnd: case YEqual: case YNEqual: case YLT: case YLTE:
      case YGT: case YGTE: case YMul: case YDiv: case YMod: case YSum: case YMinus: case YSlash:
      case YPower: case YImp: {
        Cte* a = Operand(this, op, 0, ts, tss);
        Cte* b = Operand(this, op, 1, ts, tss);
        return EvalBinaryOp(op, a, b, out, tss);
      }
      case YCond: {
        Cte* a = Operand(this, op, 0, ts, tss);
        Cte* b = Operand(this, op, 1, ts, tss);
        Cte* c = Operand(this, op, 2, ts, tss);
        return EvalTernaryOp(op, a, b, c, out, tss);
      }
      case YNot: case YUMinus: case YLength:
        return EvalUnaryOp(op, Operand(this, op, 0, ts, tss), out, tss);
      case YDeStruct: result = DeStructGetValue(op, ts, tss, w); break;
      case YDeSelect:
        EvalIndexes(this, op);
        result = DeSelectGetValue(op, ts, tss);
        break;
      case YPipe: result = PipeGetValue(op, ts, tss); break;
      default: KorvalError(879, "EvalStaticInput", "Strange Operator");
    }
  }
  return result;
}

int Net::EvalSegment(Wire* w, int& min, int& max, int& step) {
  Op* e = nullptr;
  if (w) {
    Iter ir;
    w->SrcBegin(ir);
    if (!w->OpSrc(ir, e)) e = nullptr;
  }
  if (e && e->ytype == YEnum) {
    Cte* a = Operand(this, e, 0, nullptr, 0);
    Cte* b = Operand(this, e, 1, nullptr, 0);
    Cte* s = Operand(this, e, 2, nullptr, 0);
    if (!a || !b || !s) return 0;
    min = a->ival;
    max = b->ival;
    int abs = std::abs(s->ival);
    step = max >= min ? abs : -abs;
    return 1;
  }
  Cte* v = w ? GetValue(w, nullptr, 0) : nullptr;
  min = max = v ? v->ival : 0;
  step = 0;
  return 1;
}

// ---- Operators -------------------------------------------------------------------

// With d 0, the result r replaces the operator: r's wire absorbs the
// operator's output and w follows the value.
static Cte* Replace(Op* op, Cte* r, Wire*& w, int d) {
  if (r && d == 0) {
    Wire* out = op->outputs[0];
    r->generator->Absorb(out);
    w = r->generator;
    if (op->alive) op->Delete();
  }
  return r;
}

Cte* Net::EvalUnaryOp(Op* op, Cte* ct0, Wire*& w, int d) {
  w = op->outputs[0];
  if (!ct0 || is_ext_const(ct0)) return nullptr;
  Cte* r = nullptr;
  switch (op->ytype) {
    case YUMinus: r = is_int_const(ct0) ? GetIConst(-ct0->ival) : GetRConst(uminus(ct0->rval)); break;
    case YLength: {
      unsigned v = ct0->ival < 0 ? 0u - static_cast<unsigned>(ct0->ival) : static_cast<unsigned>(ct0->ival);
      int bits = 1;
      while (v > 1) {
        v >>= 1;
        bits++;
      }
      r = GetIConst(bits);
      break;
    }
    case YNot: r = GetBConst(!ct0->ival); break;
    default: KorvalError(984, "Net::EvalUnaryOp", "Unknown Operator");
  }
  return Replace(op, r, w, d);
}

Cte* Net::EvalBinaryOp(Op* op, Cte* a, Cte* b, Wire*& w, int d) {
  w = op->outputs[0];
  int k = op->ytype;
  if (k == YWhen || (!a && !b) || is_ext_const(a) || is_ext_const(b)) return nullptr;
  if (ec && (!a || !b || is_real_const(a) || is_real_const(b))) return nullptr;
  if (!a || !b) {
    // One operand known: the boolean identities.
    if (pam || d != 0 || (k != YOr && k != YAnd && k != YXor)) return nullptr;
    Cte* known = a ? a : b;
    Wire* other = a ? op->inputs[1] : op->inputs[0];
    Wire* out = op->outputs[0];
    bool t = known->ival != 0;
    Cte* r = nullptr;
    if ((k == YOr && t) || (k == YAnd && !t)) {
      r = GetBConst(k == YOr ? 1 : 0);
      r->generator->Absorb(out);
      w = r->generator;
    } else if (k == YXor && t) {
      Wire** ins = NewWireArray(1);
      ins[0] = other;
      Wire** outs = NewWireArray(1);
      outs[0] = out;
      // The new operator drives the output before the old one goes.
      new Op(this, YNot, 1, 1, ins, outs);
      w = out;
    } else {
      other->Absorb(out);
      w = other;
    }
    if (op->alive) op->Delete();
    return r;
  }
  Cte* r = nullptr;
  bool ai = is_int_const(a), ar = is_real_const(a), ab = is_bool_const(a);
  switch (k) {
    case YXor: r = GetBConst(a->ival ^ b->ival); break;
    case YOr: r = GetBConst(a->ival | b->ival); break;
    case YAnd: r = GetBConst(a->ival & b->ival); break;
    case YEqual:
    case YNEqual: {
      if (!(ai || ab || ar)) return nullptr;
      bool eq = ar ? a->rval == b->rval : a->ival == b->ival;
      r = GetBConst(k == YEqual ? eq : !eq);
      break;
    }
    case YLT: case YLTE: case YGT: case YGTE: {
      if (!(ai || ar)) return nullptr;
      double x = ar ? a->rval : a->ival, y = ar ? b->rval : b->ival;
      bool v = k == YLT ? x < y : k == YLTE ? x <= y : k == YGT ? x > y : x >= y;
      r = GetBConst(v);
      break;
    }
    case YMul:
      if (ai) r = GetIConst(static_cast<int>(static_cast<unsigned>(a->ival) * static_cast<unsigned>(b->ival)));
      else if (ar) r = GetRConst(times(a->rval, b->rval));
      break;
    case YDiv:
    case YSlash:
      // Division by a constant zero is left to run time.
      if (ai) {
        if (b->ival == 0 || (a->ival == -2147483647 - 1 && b->ival == -1)) return nullptr;
        r = GetIConst(a->ival / b->ival);
      } else if (ar) {
        r = GetRConst(slash(a->rval, b->rval));
      }
      break;
    case YMod:
      if (b->ival == 0 || (a->ival == -2147483647 - 1 && b->ival == -1)) return nullptr;
      r = GetIConst(a->ival % b->ival);
      break;
    case YSum:
    case YMinus:
      if (ai) {
        unsigned x = static_cast<unsigned>(a->ival), y = static_cast<unsigned>(b->ival);
        r = GetIConst(static_cast<int>(k == YSum ? x + y : x - y));
      } else if (ar) {
        r = GetRConst(k == YSum ? plus(a->rval, b->rval) : minus(a->rval, b->rval));
      }
      break;
    case YPower: {
      if (b->ival < 0) return nullptr;
      unsigned v = 1;
      for (int i = 0; i < b->ival; i++) v *= static_cast<unsigned>(a->ival);
      r = GetIConst(static_cast<int>(v));
      break;
    }
    case YImp: r = GetBConst(b->ival | !a->ival); break;
    default:
      ErrPrintf("Operator %d=\"%s\"\n", k, k >= 0 && k <= 76 ? YACCTYPES[k] : "?????");
      KorvalError(984, "Net::EvalBinaryOp", "Unknown Operator");
  }
  return Replace(op, r, w, d);
}

Cte* Net::EvalTernaryOp(Op* op, Cte* c0, Cte* c1, Cte* c2, Wire*& w, int d) {
  w = op->outputs[0];
  if (!c0 || is_ext_const(c0)) return nullptr;
  int pick = c0->ival == 1 ? 1 : 2;
  Cte* r = pick == 1 ? c1 : c2;
  if (d == 0) {
    Wire* chosen = op->inputs[pick];
    Wire* out = op->outputs[0];
    chosen->Absorb(out);
    w = chosen;
    if (op->alive) op->Delete();
  }
  return r;
}

// ---- Elements of structured values --------------------------------------------------

Cte* Net::ExtendGetValue(Op* op, int* ts, int tss, Cte*) {
  return tss > 0 ? Operand(this, op, 0, ts + 1, tss - 1) : nullptr;
}

Cte* Net::StructGetValue(Op* op, int* ts, int tss) {
  if (tss <= 0 || ts[0] < 0 || ts[0] >= op->inarity) return nullptr;
  return Operand(this, op, ts[0], ts + 1, tss - 1);
}

Cte* Net::DeStructGetValue(Op* op, int* ts, int tss, Wire* w) {
  int k = 0;
  while (k < op->outarity && op->outputs[k] != w) k++;
  if (k == op->outarity || tss + 1 > kPathMax) return nullptr;
  int p[kPathMax];
  p[0] = k;
  for (int i = 0; i < tss; i++) p[i + 1] = ts[i];
  return Operand(this, op, 0, p, tss + 1);
}

// Concatenation needs the length of its first operand, which comes with
// the computed types; until then it is not evaluated.
Cte* Net::PipeGetValue(Op*, int*, int) { return nullptr; }

Cte* Net::SelectGetValue(Op* op, int* ts, int tss) {
  int p[kPathMax];
  int np = 0, used = 0;
  for (int j = 1; j < op->inarity; j++) {
    int min, max, step;
    if (!EvalSegment(op->inputs[j], min, max, step)) return nullptr;
    if (np >= kPathMax) return nullptr;
    if (step != 0) {
      if (used >= tss) return nullptr;
      p[np++] = ts[used++] * step + min;
    } else {
      p[np++] = min;
    }
  }
  for (int i = used; i < tss; i++) {
    if (np >= kPathMax) return nullptr;
    p[np++] = ts[i];
  }
  return Operand(this, op, 0, p, np);
}

Cte* Net::DeSelectGetValue(Op* op, int* ts, int tss) {
  Wire* a = op->outputs[0];
  Iter ir;
  Op* def = nullptr;
  a->SrcBegin(ir);
  while (a->OpSrc(ir, def)) {
    if (def->ytype != YDeSelect) continue;
    int p[kPathMax];
    int np = 0;
    bool match = true;
    for (int j = 1; j < def->inarity && match; j++) {
      int min, max, step;
      if (j - 1 >= tss || !EvalSegment(def->inputs[j], min, max, step)) {
        match = false;
        break;
      }
      int c = ts[j - 1];
      int lo = min < max ? min : max, hi = min < max ? max : min;
      if (c < lo || c > hi || (step != 0 && (c - min) % step != 0)) match = false;
      else if (step != 0) p[np++] = (c - min) / step;
    }
    if (!match) continue;
    for (int i = def->inarity - 1; i < tss && np < kPathMax; i++) p[np++] = ts[i];
    return Operand(this, def, 0, p, np);
  }
  EqError(739, "Net::GetValue", kNotEvaluable, a, this);
}

Cte* Net::PermutGetValue(Op* op, int* ts, int tss) {
  int p[kPathMax];
  int np = 0;
  for (int j = 1; j < op->inarity; j++) {
    Cte* v = Operand(this, op, j, nullptr, 0);
    if (!v || v->ival < 0 || v->ival >= tss || np >= kPathMax) return nullptr;
    p[np++] = ts[v->ival];
  }
  for (int i = op->inarity - 1; i < tss && np < kPathMax; i++) p[np++] = ts[i];
  return Operand(this, op, 0, p, np);
}
