// Elements of structured values: the wire that carries one element of a
// structured wire (looked through the structuring operators, or an
// explicit selection), the enumeration of the elements of a type, their
// positions among the scalars, and their names.
//
// Element paths address one element, outermost level first: a field
// number (structures) or an index (arrays), from 0. They are held in
// vectors and have no length limit.
#include <string>
#include <vector>

#include "AbstractTree_Type.h"
#include "EqName.h"
#include "Net_ExtVar.h"
#include "StaticEval.h"
#include "Tool_ExtVar.h"
#include "Walk.h"
#include "symbols.h"

// While this is nonzero, MakeSelect keeps the whole path and does not ask for the type of the
// wire.
int beftc = 0;

// The loops over type levels end on a type that fails this test, so null can serve as "no further
// level".
static bool Valid(const Type* t) { return t && !IsUndetermined(t); }
static Type* Elem(const Type* t) { return t->size > 0 ? t->subtypes[0] : nullptr; }

// ---- Explicit selections ---------------------------------------------------------

Wire* Net::MakeSelect(Wire* w, int* tp, int tps) {
  int kept = tps;
  if (!beftc) {
    // The path stops where the type of w has no more levels.
    Type* t = Unstatic(CType(w, nullptr));
    kept = 0;
    // For a two-level array of integers and the path 1, 2, 5, the walk stops at the integer with
    // kept at 2, and the 5 is dropped.
    while (kept < tps && Valid(t) && (t->ttype == STRUCT || t->ttype == ARRAY)) {
      // A field number out of range gives a null type. That index is still counted in kept, and
      // the walk ends behind it. Array indexes are not compared with the length.
      t = t->ttype == STRUCT
              ? (tp[kept] >= 0 && tp[kept] < t->size ? t->subtypes[tp[kept]] : nullptr)
              : Elem(t);
      t = Unstatic(t);
      kept++;
    }
  }
  if (kept == 0) return w;
  // Slot 0 is the structured wire and slots 1 to kept are the indexes, the layout that the YSelect
  // case of FindElement reads back.
  Wire** ins = NewWireArray(kept + 1);
  ins[0] = w;
  for (int i = 0; i < kept; i++) ins[i + 1] = GetIConst(tp[i])->generator;
  Wire** outs = NewWireArray(1);
  outs[0] = new Wire(this);
  // The pointer need not be kept: the Gate constructor enters the operator in the lists of its
  // wires, so it is reachable from outs[0].
  new Op(this, YSelect, kept + 1, 1, ins, outs);
  return outs[0];
}

// ---- Finding an element ----------------------------------------------------------

// Named wires and results of calls are not looked through.
static bool Opaque(Wire* w) { return FirstIdent(w) || FirstCallSrc(w); }

Op* Definer(Net* n, Wire* a, const int* ts, int tss, std::vector<int>& p, bool* shortpath) {
  // The candidates are gathered before any segment is evaluated, and each is tested for alive at
  // its turn, so the search does not depend on the source list staying as it was.
  std::vector<Op*> defs;
  Iter ir;
  Op* def = nullptr;
  a->SrcBegin(ir);
  while (a->OpSrc(ir, def))
    if (def->ytype == YDeSelect) defs.push_back(def);
  for (Op* d : defs) {
    if (!d->alive) continue;
    // Reset for each candidate, since one that failed may have left part of a path or a set flag.
    p.clear();
    if (shortpath) *shortpath = false;
    bool match = true;
    for (int j = 1; j < d->inarity && match; j++) {
      // The path ends before the segments do. Without shortpath that is no match; with it, the
      // remaining segments need only be evaluable, and the caller learns that p is incomplete.
      if (j - 1 >= tss && !shortpath) {
        match = false;
        break;
      }
      int min, max, step;
      if (!n->EvalSegment(d->inputs[j], min, max, step)) {
        match = false;
        break;
      }
      if (j - 1 >= tss) {
        *shortpath = true;
        continue;
      }
      long c = ts[j - 1];
      // Segments may run downwards, so the bounds are ordered first. With 2..8 step 3, index 5
      // matches at position 1, while 6 fails the remainder test. A step of 0 is a single index,
      // which adds no level to p.
      long lo = min < max ? min : max, hi = min < max ? max : min;
      if (c < lo || c > hi || (step != 0 && (c - min) % step != 0))
        match = false;
      else if (step != 0)
        p.push_back(static_cast<int>((c - min) / step));
    }
    if (!match) continue;
    // Levels deeper than the segments apply unchanged to the defining wire.
    if (d->inarity - 1 < tss) p.insert(p.end(), ts + (d->inarity - 1), ts + tss);
    return d;
  }
  return nullptr;
}

Wire* Net::FindElement(Wire* w, int* tr, int trs) {
  std::vector<int> path(tr, tr + trs);
  // Each step moves to an operand and rewrites the path for it.
  while (w) {
    if (path.empty()) return w;
    if (Opaque(w)) return MakeSelect(w, path.data(), static_cast<int>(path.size()));
    Op* op = FirstOpSrc(w);
    // Neither named, nor a call result, nor made by an operator: the element has no definition to
    // return.
    if (!op) return nullptr;
    switch (op->ytype) {
      // The index is dropped whatever its value, since each element of an extension is the operand
      // itself.
      case YExtend:
        w = op->inputs[0];
        path.erase(path.begin());
        continue;
      case YStruct:
        if (op->inarity == 0 || path[0] < 0 || path[0] >= op->inarity) return nullptr;
        w = op->inputs[path[0]];
        path.erase(path.begin());
        continue;
      // Translates the path into one for the operand. For A[3, 2..8 step 2] and the path 1, 4, the
      // fixed index gives 3, the range gives 1*2+2 = 4, and the unused 4 follows: 3, 4, 4.
      case YSelect: {
        std::vector<int> p;
        size_t used = 0;
        for (int j = 1; j < op->inarity; j++) {
          int min, max, step;
          if (!EvalSegment(op->inputs[j], min, max, step)) return nullptr;
          if (step == 0) {
            p.push_back(min);
          } else if (used < path.size()) {
            p.push_back(WrapAdd(WrapMul(path[used++], step), min));
          } else {
            // The path ends before a range is indexed, so the result is a slice rather than one
            // element, and no operand path can express it.
            return MakeSelect(w, path.data(), static_cast<int>(path.size()));
          }
        }
        p.insert(p.end(), path.begin() + static_cast<long>(used), path.end());
        w = op->inputs[0];
        path.swap(p);
        continue;
      }
      case YPermut: {
        if (path.size() < static_cast<size_t>(op->inarity - 1))
          return MakeSelect(w, path.data(), static_cast<int>(path.size()));
        std::vector<int> p;
        // Each constant names the path level to take next. Constants 1, 0 turn the path 4, 7, 2
        // into 7, 4, 2.
        for (int j = 1; j < op->inarity; j++) {
          Cte* v = op->inputs[j] ? GetValue(op->inputs[j], nullptr, 0) : nullptr;
          if (!is_int_const(v) || v->ival < 0 || static_cast<size_t>(v->ival) >= path.size())
            return nullptr;
          p.push_back(path[static_cast<size_t>(v->ival)]);
        }
        p.insert(p.end(), path.begin() + (op->inarity - 1), path.end());
        w = op->inputs[0];
        path.swap(p);
        continue;
      }
      case YDeStruct: {
        // The walk goes from a field back to the whole structure, so the path grows: for the third
        // output, path 5 becomes 2, 5.
        int k = 0;
        while (k < op->outarity && op->outputs[k] != w) k++;
        path.insert(path.begin(), k);
        w = op->inputs[0];
        continue;
      }
      case YDeSelect: {
        std::vector<int> p;
        bool shortpath = false;
        Op* d = Definer(this, w, path.data(), static_cast<int>(path.size()), p, &shortpath);
        // EqError does not return, so d is valid below.
        if (!d)
          EqError(739, "Net::FindElement",
                  " const expression not evaluable, equation of %s in node %s", w, this);
        // p covers only part of the levels here, so the selection uses the original path.
        if (shortpath) return MakeSelect(d->outputs[0], path.data(), static_cast<int>(path.size()));
        w = d->inputs[0];
        path.swap(p);
        continue;
      }
      case YPipe: {
        // The operands are joined end to end, and the first one's length c must be known
        // statically. With c = 3, index 5 is index 2 of the second operand.
        Type* t = Unstatic(CType(op->inputs[0], nullptr));
        int c = 0;
        if (Valid(t) && t->ttype == STRUCT)
          c = t->size;
        else if (!(Valid(t) && t->ttype == ARRAY && StaticArrayLength(t, c)))
          return nullptr;
        if (path[0] < c) {
          w = op->inputs[0];
        } else {
          path[0] -= c;
          w = op->inputs[1];
        }
        continue;
      }
    }
    // Reached by operators without a case above; they are not looked through.
    return MakeSelect(w, path.data(), static_cast<int>(path.size()));
  }
  return nullptr;
}

Wire* Net::FindLeftElement(Wire* w, int* tr, int trs) {
  if (trs == 0) return w;
  Op* op = nullptr;
  Iter ir;
  w->DstBegin(ir);
  // Works from the first operator that reads w, and gives null when there is none.
  if (!w->OpDst(ir, op)) return nullptr;
  if (op->ytype != YDeStruct) KorvalError(779, "Net::FindLeftElement", "Not implemented yet");
  return DeStructFindLeftElement(op, tr, trs, w);
}

Wire* Net::DeStructFindLeftElement(Op* op, int* ts, int tss, Wire*) {
  // ts must hold at least one level, which FindLeftElement ensures by returning early on an empty
  // path.
  if (ts[0] < 0 || ts[0] >= op->outarity) return nullptr;
  return FindElement(op->outputs[ts[0]], ts + 1, tss - 1);
}

// ---- Enumerating elements ----------------------------------------------------------

// The number of components of a level of type t: fields or static length.
static int LevelSize(Type* t) {
  // A result of 0 makes NextElement treat the level as exhausted.
  if (!Valid(t)) return 0;
  if (t->ttype == STRUCT) return t->size;
  int len = 0;
  return t->ttype == ARRAY && StaticArrayLength(t, len) ? len : 0;
}

// Descends from t, appending to tc the first component of every level
// from tc's current length down to a scalar.
static void Descend(Type* t, const int* tmin, int nbs, std::vector<int>& tc) {
  t = Unstatic(t);
  while (Valid(t) && (t->ttype == STRUCT || t->ttype == ARRAY)) {
    int k = static_cast<int>(tc.size());
    // Only the first nbs levels have a given start; deeper ones begin at 0.
    int c = k < nbs ? tmin[k] : 0;
    tc.push_back(c);
    t = t->ttype == STRUCT ? (c >= 0 && c < t->size ? t->subtypes[c] : nullptr) : Elem(t);
    t = Unstatic(t);
  }
}

// Starts the enumeration that NextElement continues with the same tmin and level count. For an
// array of 2 structures with 2 scalar fields and no given levels, the paths are 0,0 then 0,1 then
// 1,0 then 1,1.
void Net::FirstElement(Type* tp, int* tmin, int*, int*, int tss, std::vector<int>& tc) {
  tc.clear();
  Descend(tp, tmin, tss, tc);
}

int Net::NextElement(Type* tp, int* tmin, int* tmax, int* tstep, int nbs, std::vector<int>& tc) {
  // The type of every level along the current path.
  std::vector<Type*> level;
  Type* t = Unstatic(tp);
  for (size_t k = 0; k < tc.size() && Valid(t); k++) {
    level.push_back(t);
    t = t->ttype == STRUCT ? (tc[k] >= 0 && tc[k] < t->size ? t->subtypes[tc[k]] : nullptr)
                           : Elem(t);
    t = Unstatic(t);
  }
  // Counts like an odometer, innermost level first, so the last index varies fastest.
  for (int k = static_cast<int>(level.size()) - 1; k >= 0; k--) {
    long c;
    if (k >= nbs) {
      c = static_cast<long>(tc[k]) + 1;
      if (c >= LevelSize(level[k])) continue;
    } else {
      // A zero step fixes the level at its start, so the advance passes to the next outer one.
      if (tstep[k] == 0) continue;
      c = static_cast<long>(tc[k]) + tstep[k];
      // The test follows the direction: 6..0 step -2 gives 6, 4, 2, 0 and stops at -2.
      if (tmax[k] >= tmin[k] ? c > tmax[k] : c < tmax[k]) continue;
    }
    // Deeper levels are cut off, then refilled by Descend with their first components.
    tc.resize(static_cast<size_t>(k) + 1);
    tc[k] = static_cast<int>(c);
    Type* below = level[k]->ttype == STRUCT ? level[k]->subtypes[c] : Elem(level[k]);
    Descend(below, tmin, nbs, tc);
    return 1;
  }
  // All levels are exhausted, and tc still holds the last path.
  return 0;
}

int Net::SelectLocation(Type* tp, int* tv, int tvs) {
  long long loc = 0;
  Type* t = Unstatic(tp);
  for (int i = 0; i < tvs && Valid(t); i++) {
    if (t->ttype == STRUCT) {
      if (tv[i] < 0 || tv[i] >= t->size) return -1;
      // Skips the scalars of the fields in front. In a structure of one scalar and an array of 3
      // scalars, path 1, 2 gives 1 + 2 = 3. A path that stops early gives the position of its
      // first scalar.
      for (int f = 0; f < tv[i]; f++) loc += CTypeSize(t->subtypes[f]);
      t = t->subtypes[tv[i]];
    } else if (t->ttype == ARRAY) {
      loc += static_cast<long long>(tv[i]) * CTypeSize(Elem(t));
      t = Elem(t);
    } else {
      break;
    }
    t = Unstatic(t);
  }
  return static_cast<int>(loc);
}

std::string Net::ComposeName(int symbol, int* tv, int tvs) {
  // Path 1, 0 of x gives x_1_0; an empty path leaves the plain name.
  std::string s = GetString(symbol);
  for (int i = 0; i < tvs; i++) s += "_" + std::to_string(tv[i]);
  return s;
}
