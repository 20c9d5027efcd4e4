// Static evaluation: the values of static expressions, element by element.
//
// GetValue(w, path) answers the constant that is one element of w's value,
// or null when it is not static. With an empty path, an operator whose
// operands are constant is replaced by its result in the net.
//
// One evaluation (a GetValue called from outside) remembers the value of
// every (wire, element path) it computes, so that a value used many times
// is computed once, and marks the pairs in progress: meeting a pair in
// progress again means the value depends on itself (error 739). Calls of
// constant nodes are evaluated in the callee's own net, its inputs bound to
// the values of the arguments; such an evaluation does not rewrite the
// callee, whose other calls may pass other values.
//
// Integer arithmetic is 32-bit two's complement and wraps around; reals
// whose result is not finite, and operands of mixed kinds, are not folded.
#include "StaticEval.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "AbstractTree_Type.h"
#include "EqName.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "Strings_ExtCte.h"
#include "Tool_ExtVar.h"

// ---- Constant kinds and arithmetic ----------------------------------------------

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

// 32-bit integer operations that wrap around instead of overflowing.
static unsigned U(int x) { return static_cast<unsigned>(x); }
static int S(unsigned x) { return static_cast<int>(x); }
constexpr int kIntMin = -2147483647 - 1;

int WrapNeg(int a) { return S(0u - U(a)); }
int WrapAdd(int a, int b) { return S(U(a) + U(b)); }
int WrapSub(int a, int b) { return S(U(a) - U(b)); }
int WrapMul(int a, int b) { return S(U(a) * U(b)); }
int WrapDiv(int a, int b) { return a == kIntMin && b == -1 ? kIntMin : a / b; }
int WrapMod(int a, int b) { return b == -1 ? 0 : a % b; }
int WrapPow(int a, int b) {
  unsigned r = 1, x = U(a);
  for (unsigned e = U(b); e; e >>= 1) {
    if (e & 1) r *= x;
    x *= x;
  }
  return S(r);
}

static const char kNotEvaluable[] = " const expression not evaluable, equation of %s in node %s";
static const char kDeadlock[] =
    "Deadlock found evaluating const expression, equation of %s in node %s";

// ---- The state of one evaluation -------------------------------------------------

namespace {
// What is known of one (wire, path) pair.
struct Entry {
  bool done;
  Cte* value;
};

// A frame of evaluation: the top level, or the body of a constant node
// with its inputs bound to values.
struct Frame {
  Net* net = nullptr;                    // the constant node (null at top level)
  std::unordered_map<Wire*, Cte*> args;  // its input wires and their values
  std::unordered_map<std::string, Entry> memo;
};
}  // namespace

static std::vector<std::unique_ptr<Frame>> frames;
static int evaldepth = 0;       // GetValue calls in progress
static bool reporting = false;  // an error of this evaluation is being reported
// Wires entered and not left, per wire (cycle guard on growing paths).
static std::unordered_map<Wire*, int> entered;

static std::string Key(Wire* w, const int* ts, int tss) {
  std::string k(reinterpret_cast<const char*>(&w), sizeof w);
  if (tss > 0) k.append(reinterpret_cast<const char*>(ts), sizeof(int) * static_cast<size_t>(tss));
  return k;
}

// Reports an error of the evaluation; while the message is built (it names
// equations, whose indexes are evaluated again), errors answer null.
static Cte* EvalFail(int number, const char* where, const char* format, Wire* w, Net* n) {
  if (reporting) return nullptr;
  reporting = true;
  frames.clear();
  entered.clear();
  evaldepth = 0;
  EqError(number, where, format, w, n);
}

static Cte* EvalFailPlain(int number, const char* where, const char* message) {
  if (reporting) return nullptr;
  reporting = true;
  KorvalError(number, where, message);
}

// No rewriting of the net inside the body of a constant node.
static bool InBody() { return frames.size() > 1; }

// The depth of nesting of a type: how long a path into it can be.
static int TypeDepth(Type* t) {
  static std::unordered_map<Type*, int> known;
  if (!t || IsUndetermined(t)) return 0;
  auto f = known.find(t);
  if (f != known.end()) return f->second;
  int d = 0;
  switch (t->ttype) {
    case STRUCT:
    case LIST:
      for (int i = 0; i < t->size; i++) {
        int e = TypeDepth(t->subtypes[i]) + 1;
        if (e > d) d = e;
      }
      break;
    case ARRAY: d = TypeDepth(t->size > 0 ? t->subtypes[0] : nullptr) + 1; break;
    case STATIC:
    case PTR: d = TypeDepth(t->size > 0 ? t->subtypes[0] : nullptr); break;
    case BOOL:
    case INT:
    case REAL:
    case EXT:
    case ALIAS: break;
  }
  known[t] = d;
  return d;
}

// The longest path that can address an element of w.
static int PathBound(Wire* w) {
  Type* t = w->type;
  if (!t || IsUndetermined(t)) {
    Iter ir;
    Ident* v = nullptr;
    w->IdfBegin(ir);
    while (w->IdentIdf(ir, v))
      if (v->type && !IsUndetermined(v->type)) {
        t = v->type;
        break;
      }
  }
  // Without a type, a generous bound: paths grow only through a cycle.
  return t && !IsUndetermined(t) ? TypeDepth(t) : 1024;
}

// ---- GetValue --------------------------------------------------------------------

// The evaluation of the operand i of op with the given path.
static Cte* Operand(Net* n, Op* op, int i, const int* ts, int tss) {
  return i < op->inarity && op->inputs[i] ? n->GetValue(op->inputs[i], const_cast<int*>(ts), tss)
                                          : nullptr;
}

// Evaluates the operands from 1 on with the empty path (index operands).
static void EvalIndexes(Net* n, Op* op) {
  for (int i = 1; i < op->inarity; i++)
    if (op->inputs[i]) n->GetValue(op->inputs[i], nullptr, 0);
}

// The depth given to the operator evaluators: 0 lets them rewrite the net.
static int Depth(int tss) { return InBody() ? (tss > 0 ? tss : 1) : tss; }

// A constant node: its first output is a static integer and it has no
// second output.
static bool IsConstNode(Net* n) {
  if (!n || !n->outputs || n->outputs->Empty() || n->outputs->first->next) return false;
  Var* o = static_cast<Var*>(n->outputs->first->pval);
  Type* t = o->type;
  return t && !IsUndetermined(t) && t->ttype == STATIC && t->size > 0 && t->subtypes[0] &&
         !IsUndetermined(t->subtypes[0]) && t->subtypes[0]->ttype == INT;
}

// The value of a call of a constant node: its body evaluated with the
// inputs bound to the values of the arguments.
static Cte* CallGetValue(Net* net, Call* cl, Wire* w, int* ts, int tss) {
  Net* callee = cl->net;
  for (auto& f : frames)
    if (f->net == callee) return EvalFail(739, "Net::GetValue", kDeadlock, w, net);
  auto frame = std::make_unique<Frame>();
  frame->net = callee;
  int i = 0;
  for (eList* e = callee->inputs->first; e; e = e->next, i++) {
    Var* v = static_cast<Var*>(e->pval);
    if (!v->type || IsUndetermined(v->type) || v->type->ttype != STATIC)
      return EvalFailPlain(98374, "Net::GetValue", "A const node can only have const inputs");
    Cte* c = i < cl->inarity && cl->inputs[i] ? net->GetValue(cl->inputs[i], ts, tss) : nullptr;
    if (!c || !is_int_const(c))
      return EvalFailPlain(98374, "Net::GetValue", "can' t evaluate input of const node");
    frame->args[v->generator] = c;
  }
  Var* out = static_cast<Var*>(callee->outputs->first->pval);
  frames.push_back(std::move(frame));
  Cte* r = callee->GetValue(out->generator, nullptr, 0);
  frames.pop_back();
  if (!r || !is_int_const(r)) return EvalFail(739, "Net::GetValue", kNotEvaluable, w, net);
  Cte* c = net->GetIConst(r->ival);
  if (tss == 0 && !InBody() && cl->outarity > 0 && cl->outputs[0]) {
    c->generator->Absorb(cl->outputs[0]);
    if (cl->alive) cl->Delete();
  }
  return c;
}

static Cte* GetValueOfSources(Net* n, Wire* w, int* ts, int tss);

// A new evaluation starts from an empty top-level frame. The tables are
// kept from one evaluation to the next; one that grew large is replaced,
// so that clearing stays proportional to what the last evaluation used.
static void StartEvaluation() {
  frames.resize(1);
  if (!frames[0]) frames[0] = std::make_unique<Frame>();
  Frame& f = *frames[0];
  if (f.memo.bucket_count() > 1024)
    f.memo = std::unordered_map<std::string, Entry>();
  else
    f.memo.clear();
  if (entered.bucket_count() > 1024)
    entered = std::unordered_map<Wire*, int>();
  else
    entered.clear();
}

Cte* Net::GetValue(Wire* w, int* ts, int tss) {
  if (!w) return nullptr;
  if (evaldepth == 0) StartEvaluation();
  Frame& f = *frames.back();
  // A bound input of a constant node's body.
  if (!f.args.empty()) {
    auto a = f.args.find(w);
    if (a != f.args.end()) return a->second;
  }
  // 1. Cycle guard and memory of values.
  std::string key = Key(w, ts, tss);
  auto found = f.memo.find(key);
  if (found != f.memo.end()) {
    if (found->second.done) return found->second.value;
    return EvalFail(739, "Net::GetValue", kDeadlock, w, this);
  }
  int& inside = entered[w];
  if (inside > 0 && tss > PathBound(w)) return EvalFail(739, "Net::GetValue", kDeadlock, w, this);
  f.memo.emplace(key, Entry{false, nullptr});
  inside++;
  evaldepth++;
  Cte* result = GetValueOfSources(this, w, ts, tss);
  evaldepth--;
  // The frame may have been dropped by an error being reported.
  if (reporting) return result;
  entered[w]--;
  Frame& g = *frames.back();
  g.memo[key] = Entry{true, result};
  return result;
}

static Cte* GetValueOfSources(Net* n, Wire* w, int* ts, int tss) {
  // 2. A constant with a value.
  {
    Iter ir;
    Cte* c = nullptr;
    w->IdfBegin(ir);
    while (w->CteIdf(ir, c))
      if (c->isset) return c;
  }
  // 3. The sources, in order (a copy: evaluation may rewrite the list).
  std::vector<Item*> srcs;
  {
    Iter ir;
    Item* src = nullptr;
    w->SrcBegin(ir);
    while (w->srcs->Next(ir, src)) srcs.push_back(src);
  }
  Cte* result = nullptr;
  for (Item* s : srcs) {
    if (!s) return EvalFail(739, "Net::GetValue", kNotEvaluable, w, n);
    if (!s->alive) continue;
    if (s->IsCall()) {
      Call* cl = static_cast<Call*>(s);
      if (IsConstNode(cl->net)) result = CallGetValue(n, cl, w, ts, tss);
      continue;
    }
    Op* op = static_cast<Op*>(s);
    Wire* out = w;
    switch (op->ytype) {
      case YExtend:
        Operand(n, op, 1, nullptr, 0);
        result = n->ExtendGetValue(op, ts, tss, nullptr);
        break;
      case YStruct: result = n->StructGetValue(op, ts, tss); break;
      case YEnum:
      case YAbsCoord:
      case YRelCoord:
      case YPreCoord:
        for (int i = 0; i < op->inarity; i++) Operand(n, op, i, nullptr, 0);
        break;
      case YOnlyOne:
      case YPre:
      case YCurrent:
      case YArrow:
      case YPreWhen:
      case YExactOne: break;
      case YSelect:
        EvalIndexes(n, op);
        result = n->SelectGetValue(op, ts, tss);
        break;
      case YPermut:
        EvalIndexes(n, op);
        result = n->PermutGetValue(op, ts, tss);
        break;
      case YWhen:
      case YXor:
      case YOr:
      case YAnd:
      case YEqual:
      case YNEqual:
      case YLT:
      case YLTE:
      case YGT:
      case YGTE:
      case YMul:
      case YDiv:
      case YMod:
      case YSum:
      case YMinus:
      case YSlash:
      case YPower:
      case YImp: {
        Cte* a = Operand(n, op, 0, ts, tss);
        Cte* b = Operand(n, op, 1, ts, tss);
        if (!op->alive) return nullptr;
        return n->EvalBinaryOp(op, a, b, out, Depth(tss));
      }
      case YCond: {
        Cte* a = Operand(n, op, 0, ts, tss);
        Cte* b = Operand(n, op, 1, ts, tss);
        Cte* c = Operand(n, op, 2, ts, tss);
        if (!op->alive) return nullptr;
        return n->EvalTernaryOp(op, a, b, c, out, Depth(tss));
      }
      case YNot:
      case YUMinus:
      case YLength: {
        Cte* a = Operand(n, op, 0, ts, tss);
        if (!op->alive) return nullptr;
        return n->EvalUnaryOp(op, a, out, Depth(tss));
      }
      case YDeStruct: result = n->DeStructGetValue(op, ts, tss, w); break;
      case YDeSelect:
        EvalIndexes(n, op);
        result = n->DeSelectGetValue(op, ts, tss);
        break;
      case YPipe: result = n->PipeGetValue(op, ts, tss); break;
      default: return EvalFailPlain(879, "EvalStaticInput", "Strange Operator");
    }
  }
  return result;
}

// A segment a .. b step s: its bounds and its step, signed in the direction
// from a to b. A single index i gives (i, i, 0). 0 when not static.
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
    if (!is_int_const(a) || !is_int_const(b) || !is_int_const(s)) return 0;
    min = a->ival;
    max = b->ival;
    // |s|, saturated: the step is a distance between two ints.
    int abs = s->ival == kIntMin ? 2147483647 : std::abs(s->ival);
    if (abs == 0) {
      // A step of 0 only makes sense for a segment of one element.
      if (min != max) {
        std::string text =
            StrPrintf("incorrect step for interval %d .. %d step %d, equation of %%s in node %%s",
                      min, max, s->ival);
        EvalFail(897, "Net::EvalSegment", text.c_str(), w, this);
        return 0;
      }
      abs = 1;
    }
    step = max >= min ? abs : -abs;
    return 1;
  }
  Cte* v = w ? GetValue(w, nullptr, 0) : nullptr;
  if (!is_int_const(v)) return 0;
  min = max = v->ival;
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

// Booleans, and integers standing for booleans.
static bool Logical(Cte* c) { return is_bool_const(c) || is_int_const(c); }

Cte* Net::EvalUnaryOp(Op* op, Cte* ct0, Wire*& w, int d) {
  w = op->outputs[0];
  if (!ct0 || is_ext_const(ct0)) return nullptr;
  Cte* r = nullptr;
  switch (op->ytype) {
    case YUMinus:
      if (is_int_const(ct0))
        r = GetIConst(WrapNeg(ct0->ival));
      else if (is_real_const(ct0))
        r = GetRConst(uminus(ct0->rval));
      break;
    case YLength: {
      if (!is_int_const(ct0)) break;
      unsigned v = ct0->ival < 0 ? 0u - U(ct0->ival) : U(ct0->ival);
      int bits = 1;
      while (v > 1) {
        v >>= 1;
        bits++;
      }
      r = GetIConst(bits);
      break;
    }
    case YNot:
      if (Logical(ct0)) r = GetBConst(!ct0->ival);
      break;
    default: return EvalFailPlain(984, "Net::EvalUnaryOp", "Unknown Operator");
  }
  return Replace(op, r, w, d);
}

// One operand of a boolean operator known: x or true is true, x and true
// is x, true xor x is not x, and so on. The operator is replaced.
static Cte* SimplifyOneKnown(Net* n, Op* op, Cte* known, Wire* other, Wire*& w) {
  int k = op->ytype;
  Wire* out = op->outputs[0];
  bool t = known->ival != 0;
  Cte* r = nullptr;
  if ((k == YOr && t) || (k == YAnd && !t)) {
    r = n->GetBConst(k == YOr ? 1 : 0);
    r->generator->Absorb(out);
    w = r->generator;
  } else if (k == YXor && t) {
    Wire** ins = NewWireArray(1);
    ins[0] = other;
    Wire** outs = NewWireArray(1);
    outs[0] = out;
    // The new operator drives the output before the old one goes.
    Op* no = new Op(n, YNot, 1, 1, ins, outs);
    no->clock = op->clock;
    w = out;
  } else {
    other->Absorb(out);
    w = other;
  }
  if (op->alive) op->Delete();
  return r;
}

// A real result is folded only when it is finite.
static Cte* RealResult(Net* n, Floating v) { return std::isfinite(v) ? n->GetRConst(v) : nullptr; }

Cte* Net::EvalBinaryOp(Op* op, Cte* a, Cte* b, Wire*& w, int d) {
  w = op->outputs[0];
  int k = op->ytype;
  if (k == YWhen || (!a && !b) || is_ext_const(a) || is_ext_const(b)) return nullptr;
  if (ec && (!a || !b || is_real_const(a) || is_real_const(b))) return nullptr;
  if (!a || !b) {
    if (pam || d != 0 || (k != YOr && k != YAnd && k != YXor)) return nullptr;
    Cte* known = a ? a : b;
    if (!is_bool_const(known) || op->inarity < 2) return nullptr;
    return SimplifyOneKnown(this, op, known, a ? op->inputs[1] : op->inputs[0], w);
  }
  Cte* r = nullptr;
  bool ii = is_int_const(a) && is_int_const(b);
  bool rr = is_real_const(a) && is_real_const(b);
  bool ll = Logical(a) && Logical(b);
  switch (k) {
    case YXor:
      if (ll) r = GetBConst(a->ival ^ b->ival);
      break;
    case YOr:
      if (ll) r = GetBConst(a->ival | b->ival);
      break;
    case YAnd:
      if (ll) r = GetBConst(a->ival & b->ival);
      break;
    case YImp:
      if (ll) r = GetBConst(b->ival | !a->ival);
      break;
    case YEqual:
    case YNEqual:
      if (ll || rr) {
        bool eq = rr ? a->rval == b->rval : a->ival == b->ival;
        r = GetBConst(k == YEqual ? eq : !eq);
      }
      break;
    case YLT:
    case YLTE:
    case YGT:
    case YGTE:
      if (ii || rr) {
        bool lt = rr ? a->rval < b->rval : a->ival < b->ival;
        bool eq = rr ? a->rval == b->rval : a->ival == b->ival;
        r = GetBConst(k == YLT ? lt : k == YLTE ? lt || eq : k == YGT ? !lt && !eq : !lt);
      }
      break;
    case YMul:
      if (ii)
        r = GetIConst(WrapMul(a->ival, b->ival));
      else if (rr)
        r = RealResult(this, times(a->rval, b->rval));
      break;
    case YDiv:
    case YSlash:
    case YMod:
      if (ii) {
        if (b->ival == 0)
          return EvalFail(739, "Net::GetValue", kNotEvaluable, op->outputs[0], this);
        r = GetIConst(k == YMod ? WrapMod(a->ival, b->ival) : WrapDiv(a->ival, b->ival));
      } else if (rr && k != YMod) {
        r = RealResult(this, slash(a->rval, b->rval));
      }
      break;
    case YSum:
      if (ii)
        r = GetIConst(WrapAdd(a->ival, b->ival));
      else if (rr)
        r = RealResult(this, plus(a->rval, b->rval));
      break;
    case YMinus:
      if (ii)
        r = GetIConst(WrapSub(a->ival, b->ival));
      else if (rr)
        r = RealResult(this, minus(a->rval, b->rval));
      break;
    case YPower:
      if (ii && b->ival >= 0) r = GetIConst(WrapPow(a->ival, b->ival));
      break;
    default:
      if (reporting) return nullptr;
      ErrPrintf("Operator %d=\"%s\"\n", k, k >= 0 && k <= 76 ? YACCTYPES[k] : "?????");
      return EvalFailPlain(984, "Net::EvalBinaryOp", "Unknown Operator");
  }
  return Replace(op, r, w, d);
}

Cte* Net::EvalTernaryOp(Op* op, Cte* c0, Cte* c1, Cte* c2, Wire*& w, int d) {
  w = op->outputs[0];
  if (!c0 || !Logical(c0) || op->inarity < 3) return nullptr;
  int pick = c0->ival == 1 ? 1 : 2;
  Cte* r = pick == 1 ? c1 : c2;
  if (d == 0 && op->inputs[pick]) {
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
  if (k == op->outarity) return nullptr;
  std::vector<int> p(1, k);
  p.insert(p.end(), ts, ts + tss);
  return Operand(this, op, 0, p.data(), static_cast<int>(p.size()));
}

// The static length of an array type, or its number of fields for a
// structure; 0 when it has none.
static int PipeLength(Type* t, int& len) {
  if (!t || IsUndetermined(t)) return 0;
  if (t->ttype == STATIC && t->size > 0) t = t->subtypes[0];
  if (!t || IsUndetermined(t)) return 0;
  if (t->ttype == STRUCT) {
    len = t->size;
    return 1;
  }
  if (t->ttype != ARRAY || !t->aux->wsize || !t->fnet) return 0;
  Cte* c = t->fnet->GetValue(t->aux->wsize, nullptr, 0);
  if (!is_int_const(c)) return 0;
  len = c->ival;
  return 1;
}

Cte* Net::PipeGetValue(Op* op, int* ts, int tss) {
  if (tss <= 0 || op->inarity < 2) return nullptr;
  int c = 0;
  if (!PipeLength(CType(op->inputs[0], nullptr), c)) return nullptr;
  if (ts[0] < c) return Operand(this, op, 0, ts, tss);
  std::vector<int> p(ts, ts + tss);
  p[0] -= c;
  return Operand(this, op, 1, p.data(), tss);
}

// The path into the selected array of the element ts of a selection.
// 0 when a segment is not static or the path is too short.
static int SelectPath(Net* n, Op* op, const int* ts, int tss, std::vector<int>& p) {
  int used = 0;
  for (int j = 1; j < op->inarity; j++) {
    int min, max, step;
    if (!n->EvalSegment(op->inputs[j], min, max, step)) return 0;
    if (step != 0) {
      if (used >= tss) return 0;
      p.push_back(WrapAdd(WrapMul(ts[used++], step), min));
    } else {
      p.push_back(min);
    }
  }
  p.insert(p.end(), ts + used, ts + tss);
  return 1;
}

Cte* Net::SelectGetValue(Op* op, int* ts, int tss) {
  std::vector<int> p;
  if (!SelectPath(this, op, ts, tss, p)) return nullptr;
  return Operand(this, op, 0, p.data(), static_cast<int>(p.size()));
}

Cte* Net::DeSelectGetValue(Op* op, int* ts, int tss) {
  Wire* a = op->outputs[0];
  std::vector<int> p;
  if (Op* def = Definer(this, a, ts, tss, p, nullptr))
    return Operand(this, def, 0, p.data(), static_cast<int>(p.size()));
  return EvalFail(739, "Net::GetValue", kNotEvaluable, a, this);
}

Cte* Net::PermutGetValue(Op* op, int* ts, int tss) {
  std::vector<int> p;
  for (int j = 1; j < op->inarity; j++) {
    Cte* v = Operand(this, op, j, nullptr, 0);
    if (!is_int_const(v) || v->ival < 0 || v->ival >= tss) return nullptr;
    p.push_back(ts[v->ival]);
  }
  if (op->inarity - 1 < tss) p.insert(p.end(), ts + (op->inarity - 1), ts + tss);
  return Operand(this, op, 0, p.data(), static_cast<int>(p.size()));
}
