// Type computation: the concrete type of every wire, computed on demand
// from the operator or call that produces it and remembered in
// Wire::type, the shapes of element-wise calls, the number of scalars of a
// type, and the bound checks of selections.
//
// Two values other than types travel where a type is expected: null (no
// type, or a hole of a shape) and UnknownType() (not computable yet, or
// incompatible); every function passes the marker through.
#include <climits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AbstractTree_Type.h"
#include "EqName.h"
#include "Net_ExtVar.h"
#include "ScopedMode.h"
#include "StaticEval.h"
#include "Tool_ExtVar.h"
#include "Walk.h"
#include "symbols.h"

// ---- Small helpers on types -------------------------------------------------------

static bool Valid(const Type* t) { return t && !IsUndetermined(t); }
// t must be a real type, neither null nor the marker, since its size is read at once; a type
// without parts gives null.
static Type* Elem(const Type* t) { return t->size > 0 ? t->subtypes[0] : nullptr; }
static bool IsKind(const Type* t, TType k) { return Valid(t) && t->ttype == k; }

// Null and the marker come back as they are, and so does a STATIC without a part. Only the outer
// level goes; levels further in stay.
Type* Unstatic(Type* t) { return IsKind(t, STATIC) && t->size > 0 ? t->subtypes[0] : t; }

// t without one STATIC level; st tells whether there was one.
static Type* Unstatic(Type* t, bool* st) {
  bool s = IsKind(t, STATIC);
  *st = s;
  // Differs from the one-argument overload on a STATIC without a part: the result here is null,
  // with st still set.
  return s ? Elem(t) : t;
}

static Type* MakeStatic(Net* n, Type* t) {
  // Null and the marker pass through, and a static type is not wrapped again, so this adds no
  // second STATIC level on top of a first.
  if (!Valid(t) || t->ttype == STATIC) return t;
  return n->GetType(0, 0, 1, &t, nullptr, STATIC);
}

static Type* ArrayOf(Net* n, Type* e, Wire* size) { return n->GetType(0, 0, 1, &e, size, ARRAY); }

static Type* StructOf(Net* n, std::vector<Type*>& fields) {
  return n->GetType(0, 0, static_cast<int>(fields.size()), fields.data(), nullptr, STRUCT);
}

// The wire that gives the value of a size wire: a sampled size (`when`)
// is followed back to the sampled value.
Wire* SizeSource(Wire* w) {
  // Follows input 0 through a chain of samplings and stops at the first wire that is dead, has no
  // operator source, or comes from another operator. The result is null when w is null or the
  // chain ends in a null input.
  while (w && w->alive) {
    Iter ir;
    Op* op = nullptr;
    w->SrcBegin(ir);
    if (!w->OpSrc(ir, op) || op->ytype != YWhen || op->inarity < 1) break;
    w = op->inputs[0];
  }
  return w;
}

// Returns 1 and sets len only when the size folds to an integer constant; otherwise len is left
// untouched. The length may be negative, so callers test its sign themselves.
int StaticArrayLength(Type* t, int& len) {
  if (!IsKind(t, ARRAY) || !t->fnet) return 0;
  Wire* w = SizeSource(t->aux->wsize);
  if (!w) return 0;
  // Folding the size in the net of the type must not take with it the
  // constants the expression used (other nets may still copy them).
  Cte* c = nullptr;
  {
    ScopedMode<int> keep(recdel, 0);
    c = t->fnet->GetValue(w, nullptr, 0);
  }
  if (!is_int_const(c)) return 0;
  len = c->ival;
  return 1;
}

// The position of w among the n wires of ws; n when absent.
static int PositionOf(Wire* w, Wire** ws, int n) {
  int k = 0;
  while (k < n && ws[k] != w) k++;
  return k;
}

// ---- Type queries ------------------------------------------------------------------

int Type::AtomicType(Type* t) {
  // Null counts as atomic, the marker does not. One STATIC level is looked through, so static int
  // is atomic and a static array is not.
  if (!t) return 1;
  if (IsUndetermined(t)) return 0;
  if (t->ttype == STATIC) t = Elem(t);
  if (!t) return 1;
  if (IsUndetermined(t)) return 0;
  switch (t->ttype) {
    case BOOL:
    case INT:
    case REAL:
    case EXT:
    case STATIC: return 1;
    case STRUCT:
    case ARRAY:
    case LIST:
    case ALIAS:
    case PTR: return 0;
  }
  return 0;
}

// Follows the path ti through structures and arrays, looking through a STATIC level at each step.
// An array uses up one entry without reading it, since its elements share one type. For {int,
// real^4} and path 1, 0: entry 1 picks the array, entry 0 steps to real. A field index out of
// range, or a step into a scalar, gives null.
Type* Type::ElementType(int* ti, int tis) {
  Type* t = this;
  for (int i = 0; i < tis && Valid(t); i++) {
    t = Unstatic(t);
    if (!Valid(t)) return t;
    if (t->ttype == STRUCT)
      t = ti[i] >= 0 && ti[i] < t->size ? t->subtypes[ti[i]] : nullptr;
    else if (t->ttype == ARRAY)
      t = Elem(t);
    else
      return nullptr;
  }
  return Valid(t) ? Unstatic(t) : t;
}

int Type::Global() { return fnet == rootnet; }

int GlobalTypes(int sz, Type** ptp) {
  // Null and the marker count as not global; an empty list gives 1.
  for (int i = 0; i < sz; i++)
    if (!Valid(ptp[i]) || !ptp[i]->Global()) return 0;
  return 1;
}

// Like ElementType, but it also enters lists, and a STATIC level met on the way down is put back
// around the result rather than dropped.
Type* BasicType(Type* tp, int* tv, int tvs) {
  Net* n = Valid(tp) ? static_cast<Net*>(tp->fnet) : nullptr;
  bool st = false;
  Type* t = tp;
  for (int i = 0; i < tvs && Valid(t); i++) {
    if (t->ttype == STATIC) {
      st = true;
      t = Elem(t);
      // A STATIC level uses up no index: this cancels the loop's increment, so the same entry of
      // tv is applied to the type inside.
      i--;
      continue;
    }
    if (t->ttype == STRUCT || t->ttype == LIST)
      t = tv[i] >= 0 && tv[i] < t->size ? t->subtypes[tv[i]] : nullptr;
    else if (t->ttype == ARRAY)
      t = Elem(t);
    else
      t = nullptr;
  }
  return st && n ? MakeStatic(n, t) : t;
}

// ---- Sizes -------------------------------------------------------------------------

// Largest number of scalars of one value.
constexpr long long kMaxScalars = 1LL << 24;

namespace {
// The number of scalars of a type, or why it has none.
struct Size {
  // 64 bits keep the array product exact: an element has at most 2^24 scalars and a length is
  // below 2^31, so the product stays below 2^55 before it is compared with the limit.
  long long n = 0;
  int bad = 0;  // 0 fine, 1 length not static, 2 negative length, 3 too many scalars
  // Read by CheckedCTypeSize for the message about a negative length.
  int length = 0;
};
}  // namespace

// Counts scalars recursively and remembers the counts by type address for the whole run, so the
// length of a type must not change once it has been counted. Null counts as one scalar; the marker
// gives 0 with no error set.
static Size SizeOf(Type* tp) {
  static std::unordered_map<Type*, long long> known;
  Size s;
  if (!tp) {
    s.n = 1;
    return s;
  }
  if (IsUndetermined(tp)) return s;
  auto f = known.find(tp);
  if (f != known.end()) {
    s.n = f->second;
    return s;
  }
  switch (tp->ttype) {
    case STRUCT:
    case LIST:
      for (int i = 0; i < tp->size && !s.bad; i++) {
        Size e = SizeOf(tp->subtypes[i]);
        // The first failing part decides: its reason and length go up unchanged to the caller that
        // reports them.
        if (e.bad) return e;
        s.n += e.n;
        if (s.n > kMaxScalars) s.bad = 3;
      }
      break;
    case ARRAY: {
      Size e = SizeOf(Elem(tp));
      if (e.bad) return e;
      int len = 0;
      if (!StaticArrayLength(tp, len)) {
        s.bad = 1;
      } else if (len < 0) {
        s.bad = 2;
        s.length = len;
      } else {
        // An array of 3 arrays of 4 integers gives 4 for the element, then 4 * 3 = 12.
        s.n = e.n * len;
        s.length = len;
        // The length is tested apart from the product because an element may hold no scalar at
        // all: a huge array of empty structures has product 0 and would otherwise pass.
        if (len > kMaxScalars || s.n > kMaxScalars) s.bad = 3;
      }
      break;
    }
    case STATIC: return SizeOf(Elem(tp));
    case ALIAS: KorvalError(348, "CTypeSize", "You' ve forgotten to suppress an ALIAS");
    case PTR: break;
    case BOOL:
    case INT:
    case REAL:
    case EXT: s.n = 1; break;
  }
  // Failures are not remembered: a length that does not fold now is tried again at the next call.
  if (!s.bad) known[tp] = s.n;
  return s;
}

// The quiet variant: any failure gives 0, which callers cannot tell from a type that really has no
// scalar. The cast is exact because a good count is at most kMaxScalars.
int Net::CTypeSize(Type* tp) {
  Size s = SizeOf(tp);
  return s.bad ? 0 : static_cast<int>(s.n);
}

// Same count as CTypeSize, but a negative length or too many scalars is reported on the equation
// of eq. A length that is not static is an error only with needstatic; otherwise the result is 0.
int Net::CheckedCTypeSize(Type* tp, Wire* eq, int needstatic) {
  Size s = SizeOf(tp);
  switch (s.bad) {
    case 0: return static_cast<int>(s.n);
    case 1:
      if (needstatic)
        EqError(899, "Net::CTypeSize", "Array size not static, equation of %s in node %s", eq,
                this);
      return 0;
    case 2: {
      // The doubled %%s come out of StrPrintf as %s, which EqError then fills with the equation
      // and the node.
      std::string m = StrPrintf("Negative array size : %d, equation of %%s in node %%s", s.length);
      EqError(899, "Net::CTypeSize", m.c_str(), eq, this);
    }
  }
  // Reason 3, too many scalars, has no case in the switch and is reported here.
  std::string m = StrPrintf(
      "Array too large : more than %lld elements, equation of %%s in node %%s", kMaxScalars);
  EqError(899, "Net::CTypeSize", m.c_str(), eq, this);
}

// Checks the array lengths inside a type, going through arrays, structures and static levels. A
// length that does not fold gives only a warning; one that is negative or above kMaxScalars is an
// error.
void Type::EvalBounds() {
  if (!Valid(this)) return;
  switch (ttype) {
    case ARRAY: {
      // The element goes first, so for nested arrays the innermost bad length is the one reported.
      if (Valid(Elem(this))) Elem(this)->EvalBounds();
      int len = 0;
      if (!StaticArrayLength(this, len)) {
        KorvalWarning(857, "Type::EvalBounds", "impossible to evaluate bound");
      } else if (len < 0 || len > kMaxScalars) {
        std::string m = StrPrintf("Incorrect array size : %d in node %s", len,
                                  fnet ? GetString(fnet->symbol) : "");
        KorvalError(899, "Type::EvalBounds", m.c_str());
      }
      break;
    }
    case STATIC:
      if (Valid(Elem(this))) Elem(this)->EvalBounds();
      break;
    case STRUCT:
      for (int i = 0; i < size; i++)
        if (Valid(subtypes[i])) subtypes[i]->EvalBounds();
      break;
    case BOOL:
    case INT:
    case REAL:
    case EXT:
    case LIST:
    case ALIAS:
    case PTR: break;
  }
}

// ---- Rewriting types ---------------------------------------------------------------

Type* Net::ModifyCType(Type* tp, Type* tpc, Type* tpb, int what) {
  // STATIC is taken off all three types before the walk, so that a static int matches a plain int,
  // and is put back at the end only if tp itself had it.
  if (IsUndetermined(tp) || IsUndetermined(tpc) || IsUndetermined(tpb)) return UnknownType();
  bool st = false;
  tpb = Unstatic(tpb);
  tpc = Unstatic(tpc);
  tp = Unstatic(tp, &st);
  Type* r = ModifyCTypeRec(tp, tpc, tpb, what);
  return st && Valid(r) ? MakeStatic(this, r) : r;
}

// Rebuilds tp with tpc replaced by tpb; what says how to treat a leaf that does not match. 0: the
// whole result is UnknownType(), so every leaf must match. 1: the leaf stays. 2: tpc is not looked
// at and each scalar leaf becomes tpb, which changes the kind and keeps the shape: int^3 with tpb
// bool gives bool^3.
Type* Net::ModifyCTypeRec(Type* tp, Type* tpc, Type* tpb, int what) {
  // The type replaced: its replacement.
  if (what != 2 && (tp == tpc || (Valid(tp) && tp->Same(tpc, 1)))) return tpb;
  // A hole that is not itself the type being replaced: a mismatch under 0, kept as a hole under 1
  // and 2.
  if (!tp) return what == 0 ? UnknownType() : nullptr;
  if (IsUndetermined(tp)) return tp;
  switch (tp->ttype) {
    case ARRAY: {
      Type* e = ModifyCTypeRec(Elem(tp), tpc, tpb, what);
      if (IsUndetermined(e)) return e;
      // The new array keeps the size wire of the old one, so this also works for lengths that do
      // not fold.
      return ArrayOf(this, e, tp->aux->wsize);
    }
    case LIST:
    case STRUCT: {
      std::vector<Type*> fields(static_cast<size_t>(tp->size));
      for (int i = 0; i < tp->size; i++) {
        fields[i] = ModifyCTypeRec(tp->subtypes[i], tpc, tpb, what);
        // One incompatible field makes the whole type incompatible, so no structure is built with
        // the marker inside.
        if (IsUndetermined(fields[i])) return fields[i];
      }
      // A list also comes back as a structure here.
      return StructOf(this, fields);
    }
    // A scalar or another kind without parts does not contain the type.
    case BOOL:
    case INT:
    case REAL:
    case EXT:
    case STATIC:
    case ALIAS:
    case PTR: break;
  }
  return what == 1 ? tp : what == 2 ? tpb : UnknownType();
}

// Unlike ElementType, this does not look through STATIC: a static level met before the path ends
// gives null. The index is ignored for arrays, and an empty path returns tp itself.
Type* Net::SubCType(Type* tp, int* td, int tds) {
  for (int i = 0; i < tds && Valid(tp); i++) {
    if (tp->ttype == STRUCT)
      tp = td[i] >= 0 && td[i] < tp->size ? tp->subtypes[td[i]] : nullptr;
    else if (tp->ttype == ARRAY)
      tp = Elem(tp);
    else
      return nullptr;
  }
  return tp;
}

// Returns tp with INT turned into BOOL in the part at path td, and the rest unchanged. {int, int}
// with path 1 gives {int, bool}; an empty path converts the whole type.
Type* Net::CorrectCType(Type* tp, int* td, int tds) {
  bool st = false;
  tp = Unstatic(tp, &st);
  if (!tp) return nullptr;
  if (IsUndetermined(tp)) return tp;
  // The types along the path.
  std::vector<Type*> along(1, tp);
  // After the loop along holds tds + 1 types: along[i] is the type that td[i] selects in, and the
  // last one is the part to convert.
  for (int i = 0; i < tds; i++) {
    Type* t = along.back();
    if (IsKind(t, STRUCT) && td[i] >= 0 && td[i] < t->size)
      along.push_back(t->subtypes[td[i]]);
    else if (IsKind(t, ARRAY))
      along.push_back(Elem(t));
    else
      return Valid(t) || !t ? nullptr : t;
  }
  // Mode 0 requires every leaf of the part to match INT; one that does not makes the result
  // UnknownType().
  Type* r = ModifyCType(along.back(), GetType(0, 0, 0, nullptr, nullptr, INT),
                        GetType(0, 0, 0, nullptr, nullptr, BOOL), 0);
  // Rebuilds from the inside out: at step i, r is the new type of the child that td[i] selects,
  // and the siblings are copied from the old type.
  for (int i = tds - 1; i >= 0 && !IsUndetermined(r); i--) {
    Type* t = along[static_cast<size_t>(i)];
    if (t->ttype == STRUCT) {
      std::vector<Type*> fields(t->subtypes, t->subtypes + t->size);
      fields[static_cast<size_t>(td[i])] = r;
      r = StructOf(this, fields);
    } else {
      r = ArrayOf(this, r, t->aux->wsize);
    }
  }
  if (st && Valid(r) && r->ttype != STATIC) r = MakeStatic(this, r);
  return r;
}

// ---- Types of operators ------------------------------------------------------------

Type* Net::StaticCType(Wire* tw, Op* op) {
  // Reads the type from the wire, so the caller must store it in tw->type first. The result is
  // static when all inputs are, and loses its outer STATIC otherwise.
  Type* t = tw->type;
  if (!Valid(t)) return t;
  // An operator without inputs does not become static by this rule, and a null input counts as not
  // static.
  bool all = op->inarity > 0;
  for (int i = 0; i < op->inarity && all; i++)
    all = op->inputs[i] && IsKind(CType(op->inputs[i], nullptr), STATIC);
  if (all) return MakeStatic(this, t);
  return Unstatic(t);
}

// The type of inp[0] repeated inp[1] times. A count that does not fold to an integer constant
// gives null, since the array would have no known length.
Type* Net::ExtendCType(Wire** inp, Type* tpb) {
  if (!tpb) return nullptr;
  bool st = false;
  tpb = Unstatic(tpb, &st);
  if (!Valid(tpb)) return tpb ? tpb : nullptr;
  Cte* n = inp[1] ? GetValue(inp[1], nullptr, 0) : nullptr;
  if (!is_int_const(n)) return nullptr;
  Type* r = ArrayOf(this, tpb, GetIConst(n->ival)->generator);
  // STATIC moves from the element to the outside: a static int repeated 3 times is a static int^3,
  // not an array of static integers.
  return st ? MakeStatic(this, r) : r;
}

// Members of one same type give an array, others a structure: three integers give int^3, an
// integer and a real give {int, real}. A null or undetermined member is returned in place of the
// whole type.
Type* Net::StructCType(Wire**, int ar, Type** itp) {
  std::vector<Type*> m(static_cast<size_t>(ar));
  for (int i = 0; i < ar; i++) {
    if (!itp[i]) return nullptr;
    if (IsUndetermined(itp[i])) return itp[i];
    m[i] = Unstatic(itp[i]);
    if (!Valid(m[i])) return m[i] ? m[i] : nullptr;
  }
  bool same = ar > 0;
  {
    // With inteqbool off, Same tells integers from booleans; otherwise [1, true] could become an
    // array of the first member's kind. The old setting returns at the end of the block.
    ScopedMode<int> keep(inteqbool, 0);
    for (int i = 1; i < ar && same; i++) same = m[i]->Same(m[i - 1], 0);
  }
  if (same) return ArrayOf(this, m[0], GetIConst(ar)->generator);
  return StructOf(this, m);
}

// The members of a concatenation operand: its fields, or the element of
// an array repeated; 0 when it has neither.
static int PipeMembers(Type* t, std::vector<Type*>& out) {
  if (IsKind(t, STRUCT)) {
    out.insert(out.end(), t->subtypes, t->subtypes + t->size);
    return 1;
  }
  int len = 0;
  // The length is bounded before the insertion below, which makes one entry per element.
  if (!IsKind(t, ARRAY) || !StaticArrayLength(t, len) || len < 0 || len > kMaxScalars) return 0;
  out.insert(out.end(), static_cast<size_t>(len), Elem(t));
  return 1;
}

// Concatenation: int^2 with int^3 gives int^5, while int^2 with bool^1 gives {int, int, bool}.
// STATIC is taken off the operands and not put back on the result.
Type* Net::PipeCType(Wire** inp) {
  Type* t0 = Unstatic(CType(inp[0], nullptr));
  Type* t1 = Unstatic(CType(inp[1], nullptr));
  if (!Valid(t0) || !Valid(t1)) return UnknownType();
  int m = 0, n = 0;
  // As for structure literals, booleans and integers are told apart: the
  // elements of the result keep their own kinds.
  bool same = false;
  {
    ScopedMode<int> keep(inteqbool, 0);
    same = IsKind(t0, ARRAY) && IsKind(t1, ARRAY) && Valid(Elem(t0)) && Elem(t0)->Same(Elem(t1), 1);
  }
  // The sum is formed in 64 bits and cut to INT_MAX when it does not fit. That value is still
  // above kMaxScalars, so the size check rejects it later instead of seeing a wrapped, negative
  // length.
  if (same && StaticArrayLength(t0, m) && StaticArrayLength(t1, n) && m >= 0 && n >= 0)
    return ArrayOf(
        this, Elem(t0),
        GetIConst(static_cast<int>(static_cast<long long>(m) + n > INT_MAX ? INT_MAX : m + n))
            ->generator);
  std::vector<Type*> fields;
  // Arrays of the same element type also arrive here when a length does not fold; PipeMembers then
  // fails and the result is the marker.
  if (!PipeMembers(t0, fields) || !PipeMembers(t1, fields)) return UnknownType();
  return StructOf(this, fields);
}

// Applies selectors inp[first] to inp[ar - 1], one per nesting level; inp[0] is the selected
// value, so callers start at 1. A step of 0 means a single index, which removes the level; another
// step means a slice, which keeps it. A selector that cannot be evaluated gives null.
Type* Net::SelectCType(Wire** inp, int ar, Type* tpb, int first) {
  if (!Valid(tpb) || first >= ar) return tpb;
  int min = 0, max = 0, step = 0;
  switch (tpb->ttype) {
    case STATIC: {
      Type* r = SelectCType(inp, ar, Elem(tpb), first);
      return Valid(r) ? MakeStatic(this, r) : r;
    }
    case STRUCT: {
      if (!EvalSegment(inp[first], min, max, step)) return nullptr;
      auto field = [&](long long k) -> Type* {
        return k >= 0 && k < tpb->size ? SelectCType(inp, ar, tpb->subtypes[k], first + 1)
                                       : nullptr;
      };
      if (step == 0) return field(min);
      // Both ends are included: 1 .. 3 step 1 gives 2 / 1 + 1 = 3, and 4 .. 0 step -2 gives -4 /
      // -2 + 1 = 3.
      long long n = (static_cast<long long>(max) - min) / step + 1;
      // A slice cannot have more members than the structure has fields; stopping here also bounds
      // the loop below.
      if (n > tpb->size) return nullptr;
      std::vector<Type*> m;
      for (long long c = 0; c < n; c++) {
        // The remaining selectors are applied to each field separately, because fields may differ
        // in type. The result stays a structure even if they are all alike.
        Type* t = field(c * step + min);
        if (!t) return nullptr;
        if (IsUndetermined(t)) return t;
        m.push_back(t);
      }
      return StructOf(this, m);
    }
    case ARRAY: {
      if (!EvalSegment(inp[first], min, max, step)) return nullptr;
      // One element type stands for them all, so the remaining selectors are applied once. The
      // indices are not compared with the array length here; OutOfBounds does that.
      Type* e = SelectCType(inp, ar, Elem(tpb), first + 1);
      if (step == 0 || !Valid(e)) return step == 0 ? e : e ? e : nullptr;
      long long n = (static_cast<long long>(max) - min) / step + 1;
      if (n > INT_MAX) return nullptr;
      return ArrayOf(this, e, GetIConst(static_cast<int>(n))->generator);
    }
    case BOOL:
    case INT:
    case REAL:
    case EXT:
      // A scalar selected directly accepts one index, 0, and keeps its type. Reached through an
      // outer level, first is above 1 and the result is null.
      if (first == 1 && ar == 2 && EvalSegment(inp[first], min, max, step) && step == 0 && min == 0)
        return tpb;
      return nullptr;
    case LIST:
    case ALIAS:
    case PTR: break;
  }
  return nullptr;
}

// Reorders the dimensions of a nested array: selector i names the old dimension that becomes the
// i-th from outside. With outer size 2, inner size 3 and selectors 1, 0, the loop first makes an
// array of size 2, then wraps it in size 3, which is the transposed type.
Type* Net::PermutCType(Wire** inp, int ar, Type* tpb) {
  bool st = false;
  tpb = Unstatic(tpb, &st);
  if (!Valid(tpb)) return tpb ? tpb : nullptr;
  std::vector<Wire*> sizes;
  Type* e = tpb;
  // One level is peeled for each selector, so the array must be at least that deep; what lies
  // below is kept as the element.
  for (int i = 1; i < ar; i++) {
    if (!IsKind(e, ARRAY)) return nullptr;
    sizes.push_back(e->aux->wsize);
    e = Elem(e);
  }
  Type* r = e;
  for (int i = ar - 1; i >= 1; i--) {
    Cte* p = inp[i] ? GetValue(inp[i], nullptr, 0) : nullptr;
    // A selector must be a constant that names one of the peeled dimensions, as it indexes sizes.
    if (!is_int_const(p) || p->ival < 0 || p->ival >= static_cast<int>(sizes.size()))
      return nullptr;
    r = ArrayOf(this, r, sizes[static_cast<size_t>(p->ival)]);
  }
  return st ? MakeStatic(this, r) : r;
}

// The type of w as one part of tp, found by its position in outp. CTypeLeft also calls this with
// the inputs of a structure literal, which it treats as the parts of the output.
Type* Net::DeStructCType(Wire* w, Wire** outp, int ar, Type* tp) {
  if (!Valid(tp)) return tp;
  switch (tp->ttype) {
    case ARRAY: return Elem(tp);
    case STATIC: {
      Type* r = DeStructCType(w, outp, ar, Elem(tp));
      return Valid(r) ? MakeStatic(this, r) : r;
    }
    case STRUCT: {
      int k = PositionOf(w, outp, ar);
      // With more wires than fields, those past the last field have no type.
      return k < tp->size ? tp->subtypes[k] : nullptr;
    }
    case BOOL:
    case INT:
    case REAL:
    case EXT:
    case LIST:
    case ALIAS:
    case PTR: break;
  }
  KorvalError(638, "DeStructCType", "Type calculus impossible");
}

Type* Net::RightListCType(Wire**, int ar, Type** itp) {
  std::vector<Type*> m(static_cast<size_t>(ar));
  for (int i = 0; i < ar; i++) {
    Type* t = itp[i];
    // The first entry is stored as it is, even null, undetermined or static. Later ones must be
    // known, else the whole list is null or the marker, and they lose their STATIC.
    if (i > 0) {
      if (!t) return nullptr;
      if (IsUndetermined(t)) return t;
      t = Unstatic(t);
    }
    m[i] = t;
  }
  return GetType(0, 0, ar, m.data(), nullptr, LIST);
}

Type* Net::LeftListCType(Wire* w, Wire** outp, int ar, Type* tp) {
  if (!Valid(tp)) return tp;
  if (tp->ttype != LIST) KorvalError(638, "LeftListCType", "Type calculus impossible");
  int k = PositionOf(w, outp, ar);
  return k < tp->size ? tp->subtypes[k] : nullptr;
}

// The wire that carries element path of w, looked through structure
// literals and repetitions only (no operator is made); null elsewhere.
static Wire* PlainElement(Wire* w, std::vector<int> path) {
  size_t at = 0;
  while (w && at < path.size()) {
    Iter ir;
    Op* op = nullptr;
    w->SrcBegin(ir);
    if (!w->OpSrc(ir, op)) return nullptr;
    if (op->ytype == YStruct && path[at] >= 0 && path[at] < op->inarity)
      w = op->inputs[path[at++]];
    else if (op->ytype == YExtend && op->inarity > 0)
      w = op->inputs[0], at++;
    else
      return nullptr;
  }
  return w;
}

// The type of a selection whose selected element is itself static (a
// static element of a structure literal) is static.
static Type* SelectElementCType(Net* n, Op* op, Type* t) {
  // Only a plain scalar can gain STATIC here; arrays, structures and types already static are
  // returned unchanged.
  if (!Valid(t) || t->ttype == STATIC || !Type::AtomicType(t)) return t;
  std::vector<int> path;
  for (int j = 1; j < op->inarity; j++) {
    int min, max, step;
    // A slice or an index that cannot be evaluated does not lead to one single element, so the
    // type stays as computed.
    if (!n->EvalSegment(op->inputs[j], min, max, step) || step != 0) return t;
    path.push_back(min);
  }
  Wire* e = PlainElement(op->inputs[0], path);
  // The selection's own output is excluded because its type is being computed right now: asking
  // CType for it would be reported as a loop.
  if (e && e != op->outputs[0] && IsKind(n->CType(e, nullptr), STATIC)) return MakeStatic(n, t);
  return t;
}

Type* Net::OpCType(Op* op, Wire* tw) {
  int k = op->ytype;
  // These three take their type from the side of their output through CTypeLeft, so their inputs
  // are not typed here.
  bool fromleft = k == YDeSelect || k == YAbsCoord || k == YPreCoord;
  std::vector<Type*> it(static_cast<size_t>(op->inarity));
  if (!fromleft)
    for (int i = 0; i < op->inarity; i++) it[i] = CType(op->inputs[i], nullptr);
  Type* in0 = op->inarity > 0 ? it[0] : nullptr;
  // For operators that are static when all their inputs are. The type is stored first because
  // StaticCType reads it from the wire; CType later overwrites it with the final one.
  auto then_static = [&](Type* t) {
    tw->type = t;
    return StaticCType(tw, op);
  };
  switch (k) {
    case YExtend: return op->inarity > 1 ? ExtendCType(op->inputs, in0) : nullptr;
    case YStruct: return then_static(StructCType(op->inputs, op->inarity, it.data()));
    case YLeftList: return LeftListCType(tw, op->outputs, op->outarity, in0);
    case YSelect: {
      // Bounds come before the type, so that a bad index gets its own message instead of just a
      // null type.
      OutOfBounds(op->inputs, op->inarity, in0, op->inputs[0], op->outputs[0], 1);
      return SelectElementCType(this, op, SelectCType(op->inputs, op->inarity, in0, 1));
    }
    case YPermut: return PermutCType(op->inputs, op->inarity, in0);
    case YCond:
    // The value is input 1; input 0 has a say only in whether the result is static.
    case YWith: return then_static(op->inarity > 1 ? it[1] : nullptr);
    case YEqual:
    case YNEqual:
    case YLT:
    case YLTE:
    case YGT:
    case YGTE:
      // A comparison has the shape of its first operand with boolean leaves: two int^3 give
      // bool^3.
      return then_static(ModifyCType(in0, nullptr, GetType(0, 0, 0, nullptr, nullptr, BOOL), 2));
    case YDeStruct: return DeStructCType(tw, op->outputs, op->outarity, in0);
    case YDeSelect:
    case YAbsCoord:
    case YPreCoord: return CTypeLeft(op->outputs[0], nullptr);
    // A conversion keeps the shape of its operand. ModifyCType puts back the operand's own STATIC,
    // so StaticCType is not needed.
    case YInt: return ModifyCType(in0, nullptr, GetType(0, 0, 0, nullptr, nullptr, INT), 2);
    case YReel: return ModifyCType(in0, nullptr, GetType(0, 0, 0, nullptr, nullptr, REAL), 2);
    case YRightList: return RightListCType(op->inputs, op->inarity, it.data());
    case YPipe: return op->inarity > 1 ? PipeCType(op->inputs) : UnknownType();
  }
  // Any other operator has the type of its first input, or none when it has no input.
  return then_static(in0);
}

// ---- Types of wires ----------------------------------------------------------------

// The first variable naming w, else the first assertion. A variable comes
// first: an assertion is declared boolean whatever it asserts (a whole
// array of booleans, say), and it may stand before the variable it reads
// in the list of names.
static int FirstNamedIdent(Wire* w, Ident*& id) {
  Iter ir;
  Item* it = nullptr;
  Ident* assertion = nullptr;
  w->IdfBegin(ir);
  while (w->idfs->Next(ir, it)) {
    if (it->IsVar()) {
      id = static_cast<Ident*>(it);
      return 1;
    }
    if (it->IsAssert() && !assertion) assertion = static_cast<Ident*>(it);
  }
  id = assertion;
  return assertion ? 1 : 0;
}

// The wires whose type is being computed, in the order they were entered:
// meeting one of them again means its type depends on itself (a call
// reading its own result through an expression list, say), which no type
// computation ends.
static std::unordered_set<Wire*> typing;
// Holds the same wires as typing: the set answers quickly whether a wire is in progress, this
// vector keeps the order that TypeLoop needs.
static std::vector<Wire*> typingorder;

namespace {
// Keeps typing and typingorder in step on every return path of CType. Calls nest, so the last
// entry is the wire of the innermost mark. A copy would remove an entry twice, hence the deleted
// operations.
struct TypingMark {
  explicit TypingMark(Wire* x) {
    typing.insert(x);
    typingorder.push_back(x);
  }
  ~TypingMark() {
    typing.erase(typingorder.back());
    typingorder.pop_back();
  }
  TypingMark(const TypingMark&) = delete;
  TypingMark& operator=(const TypingMark&) = delete;
};

// The loop of types through w is reported at the latest wire on it that
// names an equation.
[[noreturn]] void TypeLoop(Wire* w, Net* n) {
  // Goes from the innermost wire back to w. Wires entered before w only lead to the loop and are
  // not on it, so the search stops there.
  for (auto i = typingorder.rbegin(); i != typingorder.rend(); ++i) {
    if (*(*i)->WhichEq()) {
      w = *i;
      break;
    }
    if (*i == w) break;
  }
  if (!*w->WhichEq())
    KorvalError(
        961, "Net::CType",
        StrPrintf("Type of an expression in node %s depends on itself", GetString(n->symbol))
            .c_str());
  EqError(961, "Net::CType", "Type of the equation of %s in node %s depends on itself", w, n);
}
}  // namespace

// With tpb, returns the shape of the wire's type over tpb: int^3 over int gives an array of 3
// holes, int over int gives null. If some leaf is not tpb the result is UnknownType(). Without
// tpb, the sources are tried in order: constant, named identifier, first driver.
Type* Net::CType(Wire* tw, Type* tpb) {
  if (!tw) return nullptr;
  if (tpb) return ModifyCType(CType(tw, nullptr), tpb, nullptr, 0);
  // Computed before.
  if (tw->type) return tw->type;
  if (typing.count(tw)) TypeLoop(tw, this);
  TypingMark mark(tw);
  Type* t = nullptr;
  Ident* id = nullptr;
  if (Cte* c = FirstCte(tw)) {
    // A constant of the external type named int, real or bool is plain.
    t = c->type;
    // The name is read below a STATIC level, but the plain type that replaces it has none.
    Type* b = Unstatic(t);
    if (IsKind(b, EXT)) {
      const char* name = b->symbol ? GetString(b->symbol) : "";
      std::string s = name;
      if (s == "int")
        t = GetType(0, 0, 0, nullptr, nullptr, INT);
      else if (s == "real")
        t = GetType(0, 0, 0, nullptr, nullptr, REAL);
      else if (s == "bool")
        t = GetType(0, 0, 0, nullptr, nullptr, BOOL);
    }
  } else if (FirstNamedIdent(tw, id)) {
    // The declared type is taken as it stands; the driver of the wire is not looked at.
    t = id->type;
  } else {
    // The type of what the first driver computes.
    if (Gate* g = FirstGateSrc(tw))
      t = g->IsOp() ? OpCType(static_cast<Op*>(g), tw) : CallCType(static_cast<Call*>(g), tw);
  }
  // Also replaces the provisional type that OpCType may have stored. A null result looks like one
  // not computed yet, so the next call computes it again.
  tw->type = t;
  return t;
}

// Types a wire from the side that reads it: its first variable or constant if it has one, else its
// first reading operator. With tpb, the holes of that type are filled with tpb.
Type* Net::CTypeLeft(Wire* tw, Type* tpb) {
  if (IsUndetermined(tpb)) return tpb;
  if (!tw) return nullptr;
  if (tpb) return ModifyCType(CTypeLeft(tw, nullptr), nullptr, tpb, 0);
  Iter ir;
  Item* it = nullptr;
  tw->IdfBegin(ir);
  while (tw->idfs->Next(ir, it))
    if (it->IsVar() || it->IsCte()) return static_cast<Ident*>(it)->type;
  Op* op = nullptr;
  tw->DstBegin(ir);
  if (!tw->OpDst(ir, op)) return nullptr;
  switch (op->ytype) {
    case YDeStruct: {
      std::vector<Type*> lt(static_cast<size_t>(op->outarity));
      // The split wire has no type of its own, so it is put together from the types of the parts
      // it is split into.
      for (int i = 0; i < op->outarity; i++) lt[i] = CTypeLeft(op->outputs[i], nullptr);
      return StructCType(op->outputs, op->outarity, lt.data());
    }
    case YDeSelect: {
      Type* t = CTypeLeft(op->outputs[0], nullptr);
      OutOfBounds(op->inputs, op->inarity, t, op->outputs[0], op->outputs[0], 1);
      return SelectCType(op->inputs, op->inarity, t, 1);
    }
    case YStruct:
      // tw is one member of the literal, so its type is the field at the same position in the type
      // of the output.
      return DeStructCType(tw, op->inputs, op->inarity, CTypeLeft(op->outputs[0], nullptr));
  }
  KorvalError(445, "Net::CTypeLeft", "Strange Operator");
}

// ---- Calls -------------------------------------------------------------------------

static Type* ListAt(ItemList* l, int k) {
  // Null for a null list and for a position past the end.
  int i = 0;
  for (eList* e = l ? l->first : nullptr; e; e = e->next, i++)
    if (i == k) return static_cast<Type*>(e->pval);
  return nullptr;
}

// Walks the shape tp and takes the next instance from nl at each hole, so the instances must stand
// in the order of this walk. ptp receives one type per output: the shape with the output types of
// the instances in its holes. For a shape of two holes whose instances return int and real, the
// output is {int, real}.
void Net::CallCTypeRec(Type* tp, NetList* nl, Iter& ir, int oar, Type** ptp) {
  if (!tp) {
    Net* inst = nullptr;
    if (!nl->Next(ir, inst)) {
      // Fewer instances than holes leaves the outputs undetermined.
      for (int k = 0; k < oar; k++) ptp[k] = UnknownType();
      return;
    }
    eList* e = inst->outputs->first;
    for (int k = 0; k < oar; k++, e = e ? e->next : nullptr)
      ptp[k] = e ? GetLocalType(static_cast<Var*>(e->pval)->type) : UnknownType();
    return;
  }
  if (IsUndetermined(tp)) {
    for (int k = 0; k < oar; k++) ptp[k] = tp;
    return;
  }
  if (tp->ttype == ARRAY) {
    // One instance serves all elements of an array; its output types are then wrapped in the same
    // length.
    CallCTypeRec(Elem(tp), nl, ir, oar, ptp);
    for (int k = 0; k < oar; k++)
      if (Valid(ptp[k])) ptp[k] = ArrayOf(this, ptp[k], tp->aux->wsize);
    return;
  }
  if (tp->ttype == STRUCT) {
    // Indexed by output, then by field of the shape: the recursion yields all outputs of one
    // field, while a structure needs all fields of one output.
    std::vector<std::vector<Type*>> fields(static_cast<size_t>(oar),
                                           std::vector<Type*>(static_cast<size_t>(tp->size)));
    std::vector<Type*> one(static_cast<size_t>(oar));
    for (int i = 0; i < tp->size; i++) {
      CallCTypeRec(tp->subtypes[i], nl, ir, oar, one.data());
      for (int k = 0; k < oar; k++) fields[k][i] = one[k];
    }
    for (int k = 0; k < oar; k++) {
      bool unknown = false;
      for (Type* t : fields[k]) unknown = unknown || !Valid(t);
      ptp[k] = unknown ? UnknownType() : StructOf(this, fields[k]);
    }
    return;
  }
  KorvalError(638, "CallCTypeRec", "InocrrectPolymorphism");
}

Type* Net::CallCType(Call* cl, Wire* tw) {
  Net* callee = cl->net;
  int oar = cl->outarity;
  // Equals oar when tw is not an output of the call; the result is then null.
  int k = PositionOf(tw, cl->outputs, oar);
  if (!callee) return UnknownType();
  std::vector<Type*> out(static_cast<size_t>(oar > 0 ? oar : 1), nullptr);
  if (cl->polnets && !cl->polnets->Empty()) {
    // A polymorphic call: its instances give the types.
    Iter ir;
    cl->polnets->Begin(ir);
    CallCTypeRec(IsUndetermined(cl->polym) ? nullptr : cl->polym, cl->polnets, ir, oar, out.data());
  } else if (callee->expanded == 1) {
    // The callee's outputs have their types.
    return k < oar ? GetLocalType(ListAt(callee->otypes, k)) : nullptr;
  } else {
    // The polymorphic type, from the first input that determines it.
    if (IsUndetermined(cl->polym)) {
      // Trace for an input of type int^3 declared int: CType returns an array of 3 holes, which
      // becomes the shape. An output declared bool is then bool^3. Inputs are tried until one
      // gives a shape other than the marker.
      Type* p = UnknownType();
      int i = 0;
      for (eList* e = callee->inputs->first; e && i < cl->inarity && IsUndetermined(p);
           e = e->next, i++)
        p = CType(cl->inputs[i], GetLocalType(static_cast<Var*>(e->pval)->type));
      // Nothing is stored in the call, so a later request tries the inputs again.
      if (IsUndetermined(p)) return p;
      cl->polym = Unstatic(p);
    }
    // The outputs' declared types with that type put in.
    eList* e = callee->outputs->first;
    // The declared type goes into the holes of the shape. A null shape, from a plain call, is
    // itself the hole, so the declared type comes out unchanged.
    for (int j = 0; j < oar; j++, e = e ? e->next : nullptr)
      out[j] =
          e ? ModifyCType(cl->polym, nullptr, GetLocalType(static_cast<Var*>(e->pval)->type), 0)
            : nullptr;
  }
  // Every output wire keeps its type; undetermined ones are not kept.
  for (int j = 0; j < oar; j++)
    if (cl->outputs[j]) cl->outputs[j]->type = out[j];
  // Taken before the loop below clears undetermined types, so the caller still receives the
  // marker.
  Type* r = k < oar ? out[k] : nullptr;
  for (int j = 0; j < oar; j++)
    if (cl->outputs[j] && IsUndetermined(cl->outputs[j]->type)) cl->outputs[j]->type = nullptr;
  return r;
}

// ---- Typing whole cones ------------------------------------------------------------

void Net::ComputeCType(Wire* w) {
  // An explicit stack: the cone of a wire may be a chain as long as the
  // net. A wire is typed after the inputs of its sources.
  std::vector<std::pair<Wire*, bool>> stack;
  // The flag is false for a wire still to be expanded and true for one whose inputs have been
  // handled and which can be typed. Marks are not reset here: the caller must have called NewMark.
  if (w) stack.push_back({w, false});
  while (!stack.empty()) {
    auto [x, after] = stack.back();
    stack.pop_back();
    if (after) {
      Type* t = CType(x, nullptr);
      // With needstatic 0, a length that does not fold gives a size of 0 without an error.
      x->ctypesize = CheckedCTypeSize(t, x, 0);
      continue;
    }
    // A wire may be pushed by several readers before it is first expanded; the later entries are
    // dropped here.
    if (x->Marked(this)) continue;
    // Marked on entry rather than when typed, so that a cycle through the net ends.
    x->SetMark(this);
    stack.push_back({x, true});
    std::vector<Wire*> ins;
    Iter ir;
    Op* op = nullptr;
    x->SrcBegin(ir);
    while (x->OpSrc(ir, op))
      for (int i = 0; i < op->inarity; i++)
        if (op->inputs[i]) ins.push_back(op->inputs[i]);
    Call* cl = nullptr;
    x->SrcBegin(ir);
    while (x->CallSrc(ir, cl))
      for (int i = 0; i < cl->inarity; i++)
        if (cl->inputs[i]) ins.push_back(cl->inputs[i]);
    // Pushed in reverse, so that the first input comes off the stack first and wires are typed in
    // input order.
    for (auto i = ins.rbegin(); i != ins.rend(); ++i)
      if (!(*i)->Marked(this)) stack.push_back({*i, false});
  }
}

void Net::ComputeCTypeInit() {
  // One mark serves all the calls below, so a wire shared by several cones is handled once.
  NewMark();
  auto vars = [this](ItemList* l) {
    for (eList* e = l ? l->first : nullptr; e; e = e->next)
      ComputeCType(static_cast<Ident*>(e->pval)->generator);
  };
  vars(outputs);
  ComputeCType(PseudoOut() ? PseudoOut()->generator : nullptr);
  vars(asserts);
  vars(locals);
  vars(inputs);
  ComputeCType(PseudoIn() ? PseudoIn()->generator : nullptr);
}

// ---- Bounds of selections ----------------------------------------------------------

void Net::OutOfBounds(Wire** inputs, int arity, Type* t, Wire* base, Wire* eqwire, int first) {
  // Each call checks one selector against one nesting level and recurses with the next; running
  // out of selectors ends the check.
  if (first >= arity) return;
  t = Unstatic(t);
  // A type not known yet is checked when it is.
  if (!Valid(t)) return;
  int min = 0, max = 0, step = 0;
  auto fail = [&](const std::string& m) {
    EqError(897, "Net::OutOfBounds", m.c_str(), eqwire, this);
  };
  auto segment = [&]() {
    if (!EvalSegment(inputs[first], min, max, step))
      fail("Index not static, equation of %s in node %s");
  };
  auto stepcheck = [&]() {
    // The step must land exactly on the upper end: 0 .. 4 step 2 passes, 0 .. 5 step 2 leaves 1
    // and is refused. The difference is taken in 64 bits because it may not fit an int.
    if (step != 0 && (static_cast<long long>(max) - min) % step != 0)
      fail(StrPrintf("incorrect step for interval %d .. %d step %d, equation of %%s in node %%s",
                     min, max, step));
  };
  if (IsKind(t, ARRAY)) {
    segment();
    int n = 0;
    if (!StaticArrayLength(t, n)) fail("Unevaluable bound, equation of %s in node %s");
    // Both ends are tested, whichever way the interval runs. For a single index the message below
    // gives min alone.
    if (0 <= min && min < n && 0 <= max && max < n) {
      stepcheck();
      // All elements share one type, so one recursion covers the whole interval.
      OutOfBounds(inputs, arity, Elem(t), base, eqwire, first + 1);
      return;
    }
    if (step != 0)
      fail(StrPrintf(
          "Incorrect interval : %d .. %d (%d elements array) , equation of %%s in node %%s", min,
          max, n));
    fail(StrPrintf("Incorrect bound : %d (%d elements array) , equation of %%s in node %%s", min,
                   n));
  }
  if (IsKind(t, STRUCT)) {
    segment();
    int s = t->size;
    if (min < 0 || min >= s || max < 0 || max >= s) {
      if (step != 0)
        fail(StrPrintf(
            "Incorrect interval: %d .. %d (%d elements struct), equation of %%s in node %%s", min,
            max, s));
      fail(StrPrintf("Incorrect bound : %d (%d elements struct) , equation of %%s in node %%s", min,
                     s));
    }
    stepcheck();
    if (step == 0) {
      OutOfBounds(inputs, arity, t->subtypes[min], base, eqwire, first + 1);
      return;
    }
    // Selected fields may differ in type, so the remaining selectors are checked on each. The sign
    // of step gives the direction, and the 64-bit counter can step past max without overflow.
    for (long long c = min; step > 0 ? c <= max : c >= max; c += step)
      OutOfBounds(inputs, arity, t->subtypes[c], base, eqwire, first + 1);
    return;
  }
  // Selectors are left, but the type is neither an array nor a structure, so there is nothing to
  // select in.
  EqError(807, "Net::OutOfBounds", "Incorrect Selection, equation of %s in node %s", eqwire, this);
}
