// Index paths over structured types: lengths, sizes, locations, names and
// the enumeration of elements.
#include "StructPaths.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "AbstractTree_Type.h"
#include "EqName.h"
#include "Net_ExtVar.h"
#include "ScopedMode.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

// Answers questions about structured types by index path: how many members and scalars a type has,
// where an element lies, what it is called and which elements exist. StaticLength evaluates array
// lengths; MemberCount and the cached layouts build on it, and ElementWalk uses MemberCount and
// MemberType to visit scalars depth-first. StaticSegment reduces a selector to the min, max and
// step form that such a walk takes. WrongCall and PostOrder stand apart: they inspect gates for
// the passes that rewrite a net.
bool StructuredType(Type* t) {
  t = Unstatic(t);
  return KnownType(t) && (t->ttype == ARRAY || t->ttype == STRUCT || t->ttype == LIST);
}

// Without eqw there is no equation to name in a message, so an unknown, negative or too large
// length yields -1; with eqw the same cases raise error 897. Zero is an accepted length.
long StaticLength(Type* t, Wire* eqw, Net* n) {
  t = Unstatic(t);
  Wire* sw = SizeSource(t->aux->wsize);
  Cte* v = nullptr;
  if (sw && t->fnet) {
    // Folding the size in the type's own net must not take with it the
    // constants it reads: other nets may still copy them.
    ScopedMode<int> keep(recdel, 0);
    v = t->fnet->GetValue(sw, nullptr, 0);
  }
  if (!v) {
    if (!eqw) return -1;
    EqError(897, "Net::OutOfBounds", "Unevaluable bound, equation of %s in node %s", eqw, n);
  }
  if (v->ival < 0 || v->ival > kMaxArrayElements) {
    if (!eqw) return -1;
    // The doubled %%s leaves StrPrintf as %s, for EqError to fill in with the equation and node.
    std::string f = StrPrintf("Incorrect array size %d, equation of %%s in node %%s", v->ival);
    EqError(897, "Net::OutOfBounds", f.c_str(), eqw, n);
  }
  return v->ival;
}

long MemberCount(Type* t, Wire* eqw, Net* n) {
  t = Unstatic(t);
  if (!KnownType(t)) return 0;
  switch (t->ttype) {
    case STRUCT:
    case LIST: return t->size;
    case ARRAY: return StaticLength(t, eqw, n);
    default: return 0;
  }
}

Type* MemberType(Type* t, int c) {
  t = Unstatic(t);
  if (!KnownType(t)) return nullptr;
  switch (t->ttype) {
    case STRUCT:
    case LIST: return c >= 0 && c < t->size ? t->subtypes[c] : nullptr;
    // Elements share one type, so c is ignored, even beyond the array's length.
    case ARRAY: return t->size > 0 ? t->subtypes[0] : nullptr;
    default: return nullptr;
  }
}

// ---- Sizes and locations -------------------------------------------------------

// Per structured type: its number of scalars and, for a structure, the
// location of each field.
struct Layout {
  long size = 0;
  std::vector<long> offsets;
};
static std::unordered_map<Type*, Layout> layouts;

// Entries are keyed by the address of the type, so one left behind by a freed type would be found
// again by a new type at the same address.
void ClearLayouts() { layouts.clear(); }

// The returned reference survives the insertion of further layouts, because unordered_map does not
// move its elements; ClearLayouts ends it.
static const Layout& LayoutOf(Type* t, Wire* eqw, Net* n) {
  auto f = layouts.find(t);
  if (f != layouts.end()) return f->second;
  Layout l;
  if (t->ttype == ARRAY) {
    long len = StaticLength(t, eqw, n);
    long e = ScalarSize(MemberType(t, 0), eqw, n);
    l.size = len < 0 ? 0 : len * e;
    if (len > 0 && e > 0 && l.size / e != len) l.size = 0;
  } else {
    l.offsets.reserve(t->size);
    for (int i = 0; i < t->size; i++) {
      // The offset is the size before the field is added: fields of 1, 3 and 1 scalars get 0, 1
      // and 4.
      l.offsets.push_back(l.size);
      l.size += ScalarSize(t->subtypes[i], eqw, n);
    }
  }
  if (l.size > kMaxArrayElements && eqw) {
    std::string f = StrPrintf("Incorrect array size %ld, equation of %%s in node %%s", l.size);
    EqError(897, "Net::OutOfBounds", f.c_str(), eqw, n);
  }
  return layouts.emplace(t, std::move(l)).first->second;
}

long ScalarSize(Type* t, Wire* eqw, Net* n) {
  t = Unstatic(t);
  if (!StructuredType(t)) return IsUndetermined(t) ? 0 : 1;
  return LayoutOf(t, eqw, n).size;
}

// Sums, level by level, the scalars that precede the chosen member. With fields of 1, 3 and 1
// scalars, the second an array, path {1, 2} gives 1 + 2 * 1 = 3. Indices left over once a scalar
// is reached are ignored.
long ScalarLocation(Type* t, const int* path, int len, Wire* eqw, Net* n) {
  long loc = 0;
  for (int k = 0; k < len; k++) {
    t = Unstatic(t);
    if (!StructuredType(t)) break;
    if (t->ttype == ARRAY) {
      loc += path[k] * ScalarSize(MemberType(t, 0), eqw, n);
    } else {
      const Layout& l = LayoutOf(t, eqw, n);
      if (path[k] >= 0 && path[k] < static_cast<int>(l.offsets.size())) loc += l.offsets[path[k]];
    }
    t = MemberType(t, path[k]);
  }
  return loc;
}

// ---- Names ----------------------------------------------------------------------

std::string ElementName(int symbol, const int* path, int len) {
  std::string s = GetString(symbol);
  char buf[16];
  for (int k = 0; k < len; k++) {
    std::snprintf(buf, sizeof buf, "_%d", path[k]);
    s += buf;
  }
  return s;
}

// The result is a fresh MemAlloc buffer on each call and base is left untouched; a null base
// counts as empty.
char* ElementSuffix(const char* base, const int* path, int len) {
  std::string s = base ? base : "";
  char buf[16];
  for (int k = 0; k < len; k++) {
    std::snprintf(buf, sizeof buf, "_%d", path[k]);
    s += buf;
  }
  char* t = static_cast<char*>(MemAlloc(s.size() + 1));
  std::memcpy(t, s.c_str(), s.size() + 1);
  return t;
}

// ---- Enumeration ------------------------------------------------------------------

ElementWalk::ElementWalk(Type* tp, Wire* eqw, Net* n, const int* mins, const int* maxs,
                         const int* steps, int nbs)
    : eqw_(eqw), n_(n), nbs_(nbs) {
  // The first nbs levels follow the given segments; deeper levels are enumerated in full.
  for (int k = 0; k < nbs; k++) {
    mins_.push_back(mins[k]);
    maxs_.push_back(maxs[k]);
    steps_.push_back(steps[k]);
  }
  types_.push_back(tp);
  int fail = 0;
  valid_ = true;
  // A scalar tp gives one element with an empty path. If the first descent meets an empty level,
  // the walk moves on to the first element that exists, or ends.
  if (!Descend(0, fail)) Advance(fail - 1);
}

// Extends the path from level k to a scalar, taking the first member at each level; types_[k] must
// already be set. On false, fail is the level that has no members.
bool ElementWalk::Descend(int k, int& fail) {
  for (;;) {
    types_.resize(k + 1);
    Type* t = Unstatic(types_[k]);
    if (!StructuredType(t)) {
      depth_ = k;
      comp_.resize(k);
      count_.resize(k);
      return true;
    }
    comp_.resize(k + 1);
    count_.resize(k + 1);
    int first = 0;
    if (k < nbs_) {
      first = mins_[k];
      count_[k] = 0;
    } else {
      count_[k] = MemberCount(t, eqw_, n_);
      if (count_[k] <= 0) {
        fail = k;
        depth_ = k;
        return false;
      }
    }
    comp_[k] = first;
    types_.push_back(MemberType(t, first));
    k++;
  }
}

// Moves level k to its next member, leaving deeper levels for Descend to rebuild.
bool ElementWalk::Step(int k) {
  if (k < nbs_) {
    int s = steps_[k];
    if (s == 0) return false;
    long c = static_cast<long>(comp_[k]) + s;
    // The order of the bounds gives the direction: 5 to 1 with step -2 visits 5, 3 and 1.
    bool in = maxs_[k] >= mins_[k] ? c <= maxs_[k] : c >= maxs_[k];
    if (!in) return false;
    comp_[k] = static_cast<int>(c);
  } else {
    if (comp_[k] + 1 >= count_[k]) return false;
    comp_[k]++;
  }
  types_.resize(k + 1);
  // Fields of a structure may differ in type, so the level below is set again after each move.
  types_.push_back(MemberType(types_[k], comp_[k]));
  return true;
}

void ElementWalk::Next() {
  if (valid_) Advance(depth_ - 1);
}

// The deepest level moves fastest: 2 arrays of 3 give (0,0), (0,1), (0,2), (1,0). The static-call
// and per-element passes pair instances with elements by this order, so it must stay the same for
// both.
void ElementWalk::Advance(int k) {
  while (k >= 0) {
    if (Step(k)) {
      int fail = 0;
      if (Descend(k + 1, fail)) return;
      // Level `fail` is empty: the level above it moves on.
      k = fail - 1;
    } else {
      k--;
    }
  }
  valid_ = false;
}

// ---- Segments ------------------------------------------------------------------------

void StaticSegment(Net* n, Wire* sel, Wire* eqw, int& min, int& max, int& step) {
  Op* e = nullptr;
  if (sel) {
    Iter ir;
    sel->SrcBegin(ir);
    if (!sel->OpSrc(ir, e)) e = nullptr;
  }
  const char* undefined = "Undefined value, equation of %s in node %s";
  if (e && e->ytype == YEnum) {
    Cte* a = e->inarity > 0 && e->inputs[0] ? n->GetValue(e->inputs[0], nullptr, 0) : nullptr;
    Cte* b = e->inarity > 1 && e->inputs[1] ? n->GetValue(e->inputs[1], nullptr, 0) : nullptr;
    Cte* s = e->inarity > 2 && e->inputs[2] ? n->GetValue(e->inputs[2], nullptr, 0) : nullptr;
    if (!a || !b || !s) EqError(897, "Net::OutOfBounds", undefined, eqw, n);
    min = a->ival;
    max = b->ival;
    long abs = std::labs(static_cast<long>(s->ival));
    // A zero step is accepted when both bounds are equal, since Step then stops after the single
    // index.
    if (abs == 0 && min != max) {
      std::string f = StrPrintf(
          "incorrect step for interval %d .. %d step %d, equation of %%s in node %%s", min, max, 0);
      EqError(897, "Net::OutOfBounds", f.c_str(), eqw, n);
    }
    // The magnitude of the smallest int does not fit in an int, hence the cap.
    if (abs > 0x7fffffffL) abs = 0x7fffffffL;
    // The sign written in the program is dropped: 5 .. 1 step 2 gives -2.
    step = static_cast<int>(max >= min ? abs : -abs);
    return;
  }
  Cte* v = sel ? n->GetValue(sel, nullptr, 0) : nullptr;
  if (!v) EqError(897, "Net::OutOfBounds", undefined, eqw, n);
  min = max = v->ival;
  step = 0;
}

// One input produced by a YRightList operator is enough; the expansion passes then leave the call
// as it is.
bool WrongCall(Call* cl) {
  for (int i = 0; i < cl->inarity; i++) {
    Wire* a = cl->inputs[i];
    if (!a) continue;
    for (eList* e = a->srcs->first; e; e = e->next) {
      Item* g = static_cast<Item*>(e->pval);
      if (g->IsOp() && static_cast<Op*>(g)->ytype == YRightList) return true;
    }
  }
  return false;
}

// Appends each gate after the producers of its inputs, except around a cycle, where the mark stops
// the walk. Marks are not reset here: callers run NewMark once, so successive calls share them and
// a gate is listed a single time.
void PostOrder(Net* n, const std::vector<Wire*>& roots, std::vector<Gate*>& order, bool liveOnly) {
  struct Frame {
    Wire* w;
    Gate* g;  // null: the frame walks the sources of w
    std::vector<Gate*> srcs;
    size_t i;
  };
  std::vector<Frame> stack;
  auto pushWire = [&](Wire* x) {
    x->SetMark(n);
    Frame f{x, nullptr, {}, 0};
    for (eList* e = x->srcs->first; e; e = e->next) f.srcs.push_back(static_cast<Gate*>(e->pval));
    stack.push_back(std::move(f));
  };
  for (Wire* r : roots) {
    if (!r || (liveOnly && !r->alive) || r->Marked(n)) continue;
    pushWire(r);
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (!f.g) {
        if (f.i >= f.srcs.size()) {
          stack.pop_back();
          continue;
        }
        Gate* g = f.srcs[f.i++];
        if (!g || !g->alive || g->Marked(n)) continue;
        g->SetMark(n);
        stack.push_back(Frame{nullptr, g, {}, 0});
        continue;
      }
      Gate* g = f.g;
      if (f.i >= static_cast<size_t>(g->inarity)) {
        order.push_back(g);
        stack.pop_back();
        continue;
      }
      // The index advances before pushWire, because growing the stack may move the frames and
      // leave f dangling.
      Wire* x = g->inputs[f.i++];
      if (x && (!liveOnly || x->alive) && !x->Marked(n)) pushWire(x);
    }
  }
}
