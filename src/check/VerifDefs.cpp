// Definition checks of -v: every output and local is defined exactly once,
// as a whole or element by element; no input is defined; every placement
// position is defined at most once (warnings only).
//
// Needs: a built net whose types are known (run after the type check).
// Guarantees: returns when the definitions are sound; otherwise error 875
// naming the variable (and the element, for element definitions).
#include <string>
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

bool Valid(const Type* t) { return t && !IsUndetermined(t); }

// The static length of an array type, read with the static evaluator in
// the net that owns the type (a sampled size is followed back to the value
// sampled); -1 when it is not static.
int ArrayLength(Type* t) {
  Wire* w = SizeSource(t->aux->wsize);
  if (!w || !t->fnet) return -1;
  // The evaluation may fold the size expression; the constants it reads
  // stay for the other readers.
  ScopedMode<int> keep(recdel, 0);
  Cte* v = t->fnet->GetValue(w, nullptr, 0);
  return v && v->ival >= 0 ? v->ival : -1;
}

// The scalars of a structured type, numbered in the lexicographic order of
// their paths: a node of the shape per level, with the number of scalars
// below it, so that a path maps to its number without a search.
struct Shape {
  TType kind = INT;             // STRUCT, ARRAY, or a scalar kind
  int length = 0;               // members or elements
  long scalars = 1;             // scalars below
  std::vector<Shape*> members;  // STRUCT: one per member; ARRAY: the element
  std::vector<long> offsets;    // STRUCT: scalars before each member
};

Shape* MakeShape(Type* t, std::vector<Shape*>& owned) {
  Shape* s = new Shape;
  owned.push_back(s);
  t = Unstatic(t);
  if (!Valid(t)) return s;
  if (t->ttype == STRUCT) {
    s->kind = STRUCT;
    s->length = t->size;
    s->scalars = 0;
    for (int i = 0; i < t->size; i++) {
      Shape* m = MakeShape(t->subtypes[i], owned);
      s->members.push_back(m);
      s->offsets.push_back(s->scalars);
      s->scalars += m->scalars;
    }
  } else if (t->ttype == ARRAY) {
    s->kind = ARRAY;
    int n = ArrayLength(t);
    s->length = n < 0 ? 0 : n;
    Shape* e = MakeShape(t->size > 0 ? t->subtypes[0] : nullptr, owned);
    s->members.push_back(e);
    s->scalars = e->scalars * s->length;
  } else {
    s->kind = t->ttype;
  }
  return s;
}

// The index values a selector designates, in the order of the slice it
// makes: min, min + step, ... up to max (either way round); a single index
// is one value. A segment whose bounds are not static designates nothing.
std::vector<int> Selected(Net* n, Wire* sel, bool& single) {
  std::vector<int> v;
  int min = 0, max = 0, step = 0;
  single = false;
  if (!n->EvalSegment(sel, min, max, step)) return v;
  if (step == 0 && min == max) {
    single = true;
    v.push_back(min);
    return v;
  }
  if (step == 0) step = max >= min ? 1 : -1;
  if ((max >= min) != (step > 0)) step = -step;
  for (long i = min; step > 0 ? i <= max : i >= max; i += step) v.push_back(static_cast<int>(i));
  return v;
}

using Path = std::vector<int>;

// The element definitions of an unnamed part that other element
// definitions build, as in x[0][1] = e (the part x[0] with its element 1
// defined): null when w is a value of its own.
bool NestedParts(Wire* w, std::vector<Op*>& parts) {
  parts.clear();
  if (!w || !w->idfs->Empty() || w->srcs->Empty()) return false;
  for (eList* e = w->srcs->first; e; e = e->next) {
    Item* g = static_cast<Item*>(e->pval);
    if (!g->IsOp() || static_cast<Op*>(g)->ytype != YDeSelect) return false;
    parts.push_back(static_cast<Op*>(g));
  }
  return true;
}

// The paths of the value of op's output that op defines, each standing for
// everything below it. The value of the part (operand 0) is placed at the
// selected indexes: a single index fixes one level, a slice maps the part's
// indexes at that level in order; what the part defines of itself (when
// it is built by element definitions in turn) is mapped the same way.
void Defined(Net* n, Op* op, std::vector<Path>& out, int depth) {
  int sel = op->inarity - 1;
  std::vector<std::vector<int>> values(static_cast<size_t>(sel > 0 ? sel : 0));
  std::vector<bool> single(values.size());
  for (int k = 0; k < sel; k++) {
    bool one = false;
    values[k] = Selected(n, op->inputs[k + 1], one);
    single[k] = one;
  }
  std::vector<Path> inner;
  std::vector<Op*> parts;
  if (depth < 64 && NestedParts(op->inputs[0], parts)) {
    for (Op* p : parts) Defined(n, p, inner, depth + 1);
  } else {
    inner.push_back(Path());  // the whole part
  }
  for (const Path& p : inner) {
    // Each path of the part gives the paths of the output it lands on; a
    // slice level that the part's path leaves open lands on every index.
    std::vector<Path> partial{Path()};
    size_t cur = 0;
    for (int k = 0; k < sel; k++) {
      std::vector<Path> next;
      if (single[k]) {
        for (Path& q : partial) {
          q.push_back(values[k][0]);
          next.push_back(std::move(q));
        }
      } else if (cur < p.size()) {
        int i = p[cur];
        if (i >= 0 && i < static_cast<int>(values[k].size()))
          for (Path& q : partial) {
            q.push_back(values[k][i]);
            next.push_back(std::move(q));
          }
      } else {
        for (const Path& q : partial)
          for (int v : values[k]) {
            Path r = q;
            r.push_back(v);
            next.push_back(std::move(r));
          }
      }
      if (!single[k]) cur++;
      partial.swap(next);
    }
    for (Path& q : partial) {
      for (size_t c = cur; c < p.size(); c++) q.push_back(p[c]);
      out.push_back(std::move(q));
    }
  }
}

// Adds one to the count of every scalar that the element definition op
// defines (paths outside the type are left out).
void Cover(Net* n, Op* op, Shape* shape, std::vector<int>& count) {
  std::vector<Path> paths;
  Defined(n, op, paths, 0);
  for (const Path& p : paths) {
    Shape* s = shape;
    long base = 0;
    bool inside = true;
    for (int i : p) {
      if ((s->kind != STRUCT && s->kind != ARRAY) || i < 0 || i >= s->length) {
        inside = false;
        break;
      }
      if (s->kind == STRUCT) {
        base += s->offsets[i];
        s = s->members[i];
      } else {
        base += i * s->members[0]->scalars;
        s = s->members[0];
      }
    }
    if (!inside) continue;
    for (long i = 0; i < s->scalars; i++) count[base + i]++;
  }
}

// The path of scalar number i, as "_%d" per index.
std::string PathText(Shape* s, long i) {
  std::string t;
  while (s->kind == STRUCT || s->kind == ARRAY) {
    if (s->kind == ARRAY) {
      Shape* e = s->members[0];
      long k = e->scalars ? i / e->scalars : 0;
      t += "_" + std::to_string(k);
      i -= k * e->scalars;
      s = e;
    } else {
      int k = 0;
      while (k + 1 < s->length && i >= s->members[k]->scalars) i -= s->members[k++]->scalars;
      t += "_" + std::to_string(k);
      s = s->members[k];
    }
  }
  return t;
}

// Counts how often each scalar of v's declared type is defined by the
// element definitions defs: the number of the first scalar defined twice
// and the first defined never (-1 when none), in the order of the paths.
void ElementCounts(Var* v, const std::vector<Op*>& defs, Shape*& shape, long& twice, long& never,
                   std::vector<Shape*>& owned) {
  shape = MakeShape(v->type, owned);
  std::vector<int> count(static_cast<size_t>(shape->scalars), 0);
  for (Op* op : defs) Cover(v->fnet, op, shape, count);
  twice = never = -1;
  for (long i = 0; i < shape->scalars; i++) {
    if (count[i] >= 2 && twice < 0) twice = i;
    if (count[i] == 0 && never < 0) never = i;
  }
}

bool Structured(Var* v) {
  Type* t = Unstatic(v->type);
  return Valid(t) && (t->ttype == STRUCT || t->ttype == ARRAY);
}

const char* Name(Item* it) {
  return GetString(it->IsVar() ? static_cast<Var*>(it)->symbol : static_cast<Net*>(it)->symbol);
}

[[noreturn]] void Fail(const char* where, const std::string& text) {
  KorvalError(875, where, text.c_str());
}

void Warn(const char* where, const std::string& text) { KorvalWarning(875, where, text.c_str()); }

}  // namespace

// An output or local is defined exactly once, as a whole or element by
// element (error 875 otherwise; no definition at all only warns when
// nothing reads the variable).
static void DefinedOnce(Var* v) {
  Net* n = v->fnet;
  Wire* w = v->generator;
  int defs = 0;
  std::vector<Op*> parts;
  if (w) {
    Iter ir;
    int ctes = 0, ins = 0, calls = 0, ops = 0;
    Cte* c = nullptr;
    w->IdfBegin(ir);
    while (ctes < 2 && w->CteIdf(ir, c)) ctes++;
    Var* in = nullptr;
    w->IdfBegin(ir);
    while (ins < 2 && w->InputIdf(ir, in)) ins++;
    Call* cl = nullptr;
    w->SrcBegin(ir);
    while (calls < 2 && w->CallSrc(ir, cl)) calls++;
    Op* op = nullptr;
    w->SrcBegin(ir);
    while (w->OpSrc(ir, op)) {
      if (op->ytype == YDeSelect)
        parts.push_back(op);
      else
        ops++;
    }
    defs = ctes + ins + calls + ops;
  }
  if (defs == 0 && parts.empty()) {
    std::string text = StrPrintf("No definition for %s in node %s", Name(v), Name(n));
    if (!w || w->dsts->Empty())
      Warn("Var::DefinedOnce", text);
    else
      Fail("Var::DefinedOnce", text);
  }
  if (defs > 1 || (defs == 1 && !parts.empty()))
    Fail("Var::DefinedOnce", StrPrintf("Two definitions for %s in node %s", Name(v), Name(n)));
  if (!parts.empty() && Structured(v)) {
    std::vector<Shape*> owned;
    Shape* shape = nullptr;
    long twice = -1, never = -1;
    ElementCounts(v, parts, shape, twice, never, owned);
    // The first faulty element in the order of the paths.
    long first = twice < 0 ? never : never < 0 ? twice : (twice < never ? twice : never);
    if (first >= 0) {
      std::string path = PathText(shape, first);
      for (Shape* s : owned) delete s;
      Fail("Var::DefinedOnce",
           StrPrintf("%s definitions for %s%s in node %s", first == twice ? "Two" : "No", Name(v),
                     path.c_str(), Name(n)));
    }
    for (Shape* s : owned) delete s;
  }
  PlaceDefinedOnce(v);
}

// An input is not defined in the node (error 875 otherwise).
static void NotDefined(Var* v) {
  Wire* w = v->generator;
  if (w) {
    bool defined = false;
    Iter ir;
    Ident* id = nullptr;
    w->IdfBegin(ir);
    while (!defined && w->IdentIdf(ir, id))
      defined = id->IsCte() || (id != v && id->IsVar() && static_cast<Var*>(id)->mode == INPUT);
    if (!defined && !w->srcs->Empty()) {
      Gate* g = nullptr;
      w->SrcBegin(ir);
      defined = w->GateSrc(ir, g);
    }
    if (defined)
      Fail("Var::NotDefined",
           StrPrintf("one definition for %s in node %s", Name(v), Name(v->fnet)));
  }
  PlaceDefinedOnce(v);
}

void PlaceDefinedOnce(Var* v) {
  Net* n = v->fnet;
  Wire* x = v->vaux->position;
  if (x) {
    int defs = 0;
    std::vector<Op*> parts;
    Iter ir;
    Op* op = nullptr;
    x->SrcBegin(ir);
    while (x->OpSrc(ir, op)) {
      if (op->ytype == YDeSelect)
        parts.push_back(op);
      else
        defs++;
    }
    if (defs > 1 || (defs == 1 && !parts.empty()))
      Warn("Var::PlaceDefinedOnce",
           StrPrintf("Placement : two definitions for %s in node %s", Name(v), Name(n)));
    if (!parts.empty() && Structured(v)) {
      std::vector<Shape*> owned;
      Shape* shape = MakeShape(v->type, owned);
      std::vector<int> count(static_cast<size_t>(shape->scalars), 0);
      for (Op* p : parts) Cover(n, p, shape, count);
      for (long i = 0; i < shape->scalars; i++)
        if (count[i] >= 2)
          Warn("Var::PlaceDefinedOnce", StrPrintf("Floorplan: Two definitions for %s%s in node %s",
                                                  Name(v), PathText(shape, i).c_str(), Name(n)));
      for (Shape* s : owned) delete s;
    }
  }
  if (v->generator) {
    // The first variable of the same value whose position is defined.
    Var* w2 = nullptr;
    Iter ir;
    Var* u = nullptr;
    v->generator->IdfBegin(ir);
    while (!w2 && v->generator->VarIdf(ir, u))
      if (u->generator == v->generator && u->vaux->position && !u->vaux->position->srcs->Empty())
        w2 = u;
    if (w2 && w2 != v && x && !x->srcs->Empty() && w2->vaux->position != x)
      Warn("Var::PLaceDefinedOnce",
           StrPrintf("Extended placement : two definitions for V%d_%s andt V%d_%s in node %s",
                     v->printag, Name(v), w2->printag, Name(w2), Name(n)));
  }
}

void DefinedOnce(Net* n) {
  Iter ir;
  Var* v = nullptr;
  n->outputs->Begin(ir);
  while (n->outputs->Next(ir, v)) DefinedOnce(v);
  n->locals->Begin(ir);
  while (n->locals->Next(ir, v)) DefinedOnce(v);
  n->inputs->Begin(ir);
  while (n->inputs->Next(ir, v)) NotDefined(v);
}
