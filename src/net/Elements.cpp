// Elements of structured values: the wire that carries one element of a
// structured wire, found by walking back through the structuring operators
// to the wire that already carries it, or an explicit selection of it.
#include <string>
#include <vector>

#include "AbstractTree_Type.h"
#include "EqName.h"
#include "Net_ExtVar.h"
#include "Tool_ExtVar.h"

int beftc = 0;

static Type* OneLevelUnstatic(Type* t) {
  if (t && !IsUndetermined(t) && t->ttype == STATIC && t->size > 0) return t->subtypes[0];
  return t;
}

static bool Structured(Type* t) {
  t = OneLevelUnstatic(t);
  return t && !IsUndetermined(t) && (t->ttype == ARRAY || t->ttype == STRUCT || t->ttype == LIST);
}

static Type* Member(Type* t, int c) {
  t = OneLevelUnstatic(t);
  if (!t || IsUndetermined(t)) return nullptr;
  if (t->ttype == ARRAY) return t->size > 0 ? t->subtypes[0] : nullptr;
  if ((t->ttype == STRUCT || t->ttype == LIST) && c >= 0 && c < t->size) return t->subtypes[c];
  return nullptr;
}

Wire* Net::MakeSelect(Wire* w, int* tp, int tps) {
  int kept = tps;
  if (!beftc) {
    Type* t = CType(w, nullptr);
    kept = 0;
    while (kept < tps && Structured(t)) t = Member(t, tp[kept++]);
  }
  if (kept == 0) return w;
  Wire** ins = NewWireArray(kept + 1);
  ins[0] = w;
  for (int k = 0; k < kept; k++) ins[k + 1] = GetIConst(tp[k])->generator;
  Wire** outs = NewWireArray(1);
  outs[0] = new Wire(this);
  Op* op = new Op(this, YSelect, kept + 1, 1, ins, outs);
  op->clock = w->clock;
  return outs[0];
}

Wire* Net::FindElement(Wire* w, int* tr, int trs) {
  if (!w || trs == 0) return w;
  if (!w->idfs->Empty()) {
    Iter ir;
    Ident* id = nullptr;
    w->IdfBegin(ir);
    if (w->IdentIdf(ir, id)) return MakeSelect(w, tr, trs);
  }
  Iter ir;
  Gate* g = nullptr;
  w->SrcBegin(ir);
  if (!w->GateSrc(ir, g)) return nullptr;
  if (g->IsCall()) return MakeSelect(w, tr, trs);
  Op* op = static_cast<Op*>(g);
  switch (op->ytype) {
    case YExtend: return ExtendFindElement(op, tr, trs);
    case YStruct: return StructFindElement(op, tr, trs);
    case YSelect: return SelectFindElement(op, tr, trs);
    case YPermut: return PermutFindElement(op, tr, trs);
    case YDeStruct: return DeStructFindElement(op, tr, trs, w);
    case YDeSelect: return DeSelectFindElement(op, tr, trs);
    case YPipe: return PipeFindElement(op, tr, trs);
    default: return MakeSelect(w, tr, trs);
  }
}

Wire* Net::ExtendFindElement(Op* op, int* ts, int tss) {
  return FindElement(op->inputs[0], ts + 1, tss - 1);
}

Wire* Net::StructFindElement(Op* op, int* ts, int tss) {
  if (op->inarity == 0 || ts[0] < 0 || ts[0] >= op->inarity) return nullptr;
  return FindElement(op->inputs[ts[0]], ts + 1, tss - 1);
}

// A selector's segment, or the error naming the equation when it is not
// static (an index that cannot be evaluated is never taken for 0).
static void Segment(Net* n, Op* op, int j, int& min, int& max, int& step) {
  Wire* sel = op->inputs[j];
  Op* e = nullptr;
  if (sel) {
    Iter ir;
    sel->SrcBegin(ir);
    if (!sel->OpSrc(ir, e)) e = nullptr;
  }
  bool ok;
  if (e && e->ytype == YEnum)
    ok = n->EvalSegment(sel, min, max, step);
  else {
    Cte* v = sel ? n->GetValue(sel, nullptr, 0) : nullptr;
    ok = v != nullptr;
    if (v) min = max = v->ival;
    step = 0;
  }
  if (!ok) EqError(897, "Net::OutOfBounds", "Undefined value, equation of %s in node %s", op->outputs[0], n);
}

Wire* Net::SelectFindElement(Op* op, int* ts, int tss) {
  std::vector<int> p;
  int used = 0;
  for (int j = 1; j < op->inarity; j++) {
    int min = 0, max = 0, step = 0;
    Segment(this, op, j, min, max, step);
    if (step != 0) {
      if (used >= tss) return MakeSelect(op->outputs[0], ts, tss);
      p.push_back(ts[used++] * step + min);
    } else {
      p.push_back(min);
    }
  }
  for (int i = used; i < tss; i++) p.push_back(ts[i]);
  return FindElement(op->inputs[0], p.data(), static_cast<int>(p.size()));
}

Wire* Net::PermutFindElement(Op* op, int* ts, int tss) {
  int m = op->inarity - 1;
  if (tss < m) return MakeSelect(op->outputs[0], ts, tss);
  std::vector<int> p(ts, ts + tss);
  for (int j = 1; j <= m; j++) {
    Cte* v = op->inputs[j] ? GetValue(op->inputs[j], nullptr, 0) : nullptr;
    if (!v || v->ival < 0 || v->ival >= tss)
      EqError(797, "Op:TypeChecking", "Invalid permutation, equation of %s in node %s", op->outputs[0], this);
    p[j - 1] = ts[v->ival];
  }
  return FindElement(op->inputs[0], p.data(), tss);
}

Wire* Net::DeStructFindElement(Op* op, int* ts, int tss, Wire* w) {
  int k = 0;
  while (k < op->outarity && op->outputs[k] != w) k++;
  std::vector<int> p;
  p.push_back(k);
  p.insert(p.end(), ts, ts + tss);
  return FindElement(op->inputs[0], p.data(), static_cast<int>(p.size()));
}

Wire* Net::DeSelectFindElement(Op* op, int* ts, int tss) {
  Wire* a = op->outputs[0];
  for (eList* e = a->srcs->first; e; e = e->next) {
    Gate* g = static_cast<Gate*>(e->pval);
    if (!g->IsOp() || static_cast<Op*>(g)->ytype != YDeSelect) continue;
    Op* d = static_cast<Op*>(g);
    int nsel = d->inarity - 1;
    bool covers = true;
    std::vector<int> p;
    for (int j = 1; j <= nsel && covers; j++) {
      int min = 0, max = 0, step = 0;
      Segment(this, d, j, min, max, step);
      if (j - 1 >= tss) break;  // a shorter path: decided below
      int c = ts[j - 1];
      bool inside = min <= max ? (c >= min && c <= max) : (c <= min && c >= max);
      if (!inside || (step != 0 && (c - min) % step != 0)) covers = false;
      if (step != 0) p.push_back((c - min) / step);
    }
    if (!covers) continue;
    if (tss < nsel) return MakeSelect(a, ts, tss);
    for (int i = nsel; i < tss; i++) p.push_back(ts[i]);
    return FindElement(d->inputs[0], p.data(), static_cast<int>(p.size()));
  }
  std::string name = "[";
  for (int i = 0; i < tss; i++) name += (i ? "," : "") + std::to_string(ts[i]);
  name += "]";
  std::string f = "No definition for element " + name + ", equation of %s in node %s";
  EqError(875, "Var::DefinedOnce", f.c_str(), a, this);
}

Wire* Net::PipeFindElement(Op* op, int* ts, int tss) {
  Type* t = OneLevelUnstatic(CType(op->inputs[0], nullptr));
  if (!t || IsUndetermined(t)) return nullptr;
  int c = 0;
  if (t->ttype == STRUCT) {
    c = t->size;
  } else if (t->ttype == ARRAY) {
    Cte* v = t->wsize && t->fnet ? t->fnet->GetValue(t->wsize, nullptr, 0) : nullptr;
    if (!v) EqError(897, "Net::OutOfBounds", "Undefined value, equation of %s in node %s", op->outputs[0], this);
    c = v->ival;
  } else {
    return nullptr;
  }
  if (ts[0] < c) return FindElement(op->inputs[0], ts, tss);
  std::vector<int> p(ts, ts + tss);
  p[0] -= c;
  return FindElement(op->inputs[1], p.data(), tss);
}
