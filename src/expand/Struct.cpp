// Structures and arrays: structure skeletons, and the removal of element-
// wise application (an operator or a call applied to structured values
// becomes one operator or call per element).
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "AbstractTree_Type.h"
#include "EqName.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "Struct.h"
#include "StructPaths.h"
#include "Tool_ExtVar.h"
#include "Walk.h"

// ---- Skeletons ---------------------------------------------------------------------

static Op* FirstOpReader(Wire* w) {
  if (!w) return nullptr;
  Iter ir;
  Op* op = nullptr;
  w->DstBegin(ir);
  return w->OpDst(ir, op) ? op : nullptr;
}

Wire* MakeStruct(Net* net, Type* tp) {
  tp = Unstatic(tp);
  if (!StructuredType(tp)) return nullptr;
  long n = MemberCount(tp, nullptr, net);
  if (n < 0) KorvalError(897, "Net::MakeStruct", "Undefined array bound ");
  int ni = static_cast<int>(n);
  Wire** ins = NewWireArray(ni);
  for (int i = 0; i < ni; i++) ins[i] = MakeStruct(net, MemberType(tp, i));
  Wire** outs = NewWireArray(1);
  outs[0] = new Wire(net);
  new Op(net, YStruct, ni, 1, ins, outs);
  return outs[0];
}

Wire* MakeDeStruct(Net* net, Type* tp) {
  tp = Unstatic(tp);
  if (!StructuredType(tp)) return nullptr;
  long n = MemberCount(tp, nullptr, net);
  if (n < 0) KorvalError(897, "Net::MakeDeStruct", "Undefined array bound ");
  int ni = static_cast<int>(n);
  Wire** outs = NewWireArray(ni);
  for (int i = 0; i < ni; i++) outs[i] = MakeDeStruct(net, MemberType(tp, i));
  Wire** ins = NewWireArray(1);
  ins[0] = new Wire(net);
  new Op(net, YDeStruct, 1, ni, ins, outs);
  return ins[0];
}

// The structure operator that holds position loc[locs - 1] of the skeleton
// whose output is sw (the identifiers of sw do not matter).
static Op* SkeletonParent(Wire* sw, int* loc, int locs) {
  Wire* w = sw;
  for (int k = 0; k + 1 < locs; k++) {
    Op* op = FirstOpSrc(w);
    if (!op || op->ytype != YStruct || loc[k] < 0 || loc[k] >= op->inarity) return nullptr;
    w = op->inputs[loc[k]];
  }
  Op* op = FirstOpSrc(w);
  if (!op || op->ytype != YStruct || locs < 1 || loc[locs - 1] < 0 || loc[locs - 1] >= op->inarity)
    return nullptr;
  return op;
}

void ConnectToStruct(Net* n, Wire* sw, Wire* leaf, int* loc, int locs) {
  Op* op = SkeletonParent(sw, loc, locs);
  if (!op) EqError(928, "ConnectToStruct", "Type mismatch, equation %s in node %s", leaf, n);
  int k = loc[locs - 1];
  if (op->inputs[k] == leaf) return;
  // A member that is itself a skeleton (the element of a call that returns
  // a structure) is replaced by the leaf; the skeleton goes with its last
  // reader.
  op->ReplaceInput(op->inputs[k], leaf, k);
}

// Depth-first over a skeleton, inputs (or outputs) in order: every empty
// slot receives the next wire of pw.
static void Affect(Op* op, Wire** pw, int& pos, bool in) {
  int n = in ? op->inarity : op->outarity;
  for (int i = 0; i < n; i++) {
    Wire* w = in ? op->inputs[i] : op->outputs[i];
    if (!w) {
      Wire* x = pw[pos++];
      if (!x) continue;
      if (in)
        x->ConnectDst(op, i);
      else
        x->ConnectSrc(op, i);
      continue;
    }
    Op* sub = in ? FirstOpSrc(w) : FirstOpReader(w);
    if (sub && sub->ytype == (in ? YStruct : YDeStruct)) Affect(sub, pw, pos, in);
  }
}

void AffectStruct(Wire* w, Wire** pw, int& pos) {
  Op* op = FirstOpSrc(w);
  if (op && op->ytype == YStruct) Affect(op, pw, pos, true);
}

void AffectDeStruct(Wire* w, Wire** pw, int& pos) {
  Op* op = FirstOpReader(w);
  if (op && op->ytype == YDeStruct) Affect(op, pw, pos, false);
}

// ---- Removal of element-wise application ----------------------------------------------

// The roots of the walks over a net, in the order of the passes.
static void Roots(Net* n, std::vector<Wire*>& roots) {
  Iter ir;
  Item* it = nullptr;
  for (n->outputs->Begin(ir); n->outputs->Next(ir, it);)
    roots.push_back(static_cast<Var*>(it)->generator);
  if (n->PseudoOut()) roots.push_back(n->PseudoOut()->generator);
  for (n->asserts->Begin(ir); n->asserts->Next(ir, it);)
    roots.push_back(static_cast<Ident*>(it)->generator);
  for (n->locals->Begin(ir); n->locals->Next(ir, it);)
    roots.push_back(static_cast<Var*>(it)->generator);
  ItemList* lists[3] = {n->outputs, n->inputs, n->locals};
  for (ItemList* l : lists)
    for (l->Begin(ir); l->Next(ir, it);) {
      Wire* p = static_cast<Var*>(it)->vaux->position;
      if (p && !p->srcs->Empty()) roots.push_back(p);
    }
}

// Whether an operator kind is applied element by element.
static bool ElementWise(int k) {
  return (k >= YPre && k <= YMinus) || k == YInt || k == YReel || k == YSlash || k == YPower ||
         k == YLength || k == YImp || k == YAbsCoord || k == YPreCoord || k == YRelCoord;
}

// One operator per element of the reference type, feeding a skeleton that
// the output absorbs.
static void ApplyOpPerElement(Net* n, Op* op) {
  Wire* w = op->outputs[0];
  if (!w || op->outarity != 1) return;
  int k = op->ytype;
  Type* rt;
  if (k == YAbsCoord || k == YPreCoord || k == YRelCoord)
    rt = n->CTypeLeft(w, nullptr);
  else if (k == YCond)
    rt = op->inarity > 1 ? n->CType(op->inputs[1], nullptr) : nullptr;
  else
    rt = op->inarity > 0 ? n->CType(op->inputs[0], nullptr) : nullptr;
  if (!StructuredType(rt)) return;
  Wire* s = MakeStruct(n, rt);
  for (ElementWalk e(rt, w, n); e.Valid(); e.Next()) {
    Wire** ins = NewWireArray(op->inarity);
    for (int j = 0; j < op->inarity; j++) {
      Wire* in = op->inputs[j];
      bool whole = (k == YAbsCoord || k == YPreCoord) || (k == YRelCoord && j > 0);
      ins[j] = whole || !in ? in : n->FindElement(in, e.Path(), e.Size());
    }
    Wire** outs = NewWireArray(1);
    outs[0] = new Wire(n);
    Op* c = new Op(n, k, op->inarity, 1, ins, outs);
    c->clock = op->clock;
    if (k == YPre || k == YCurrent)
      c->suffix = ElementSuffix(op->suffix ? op->suffix : "KrvBug403", e.Path(), e.Size());
    ConnectToStruct(n, s, outs[0], e.Path(), e.Size());
  }
  w->Absorb(s);
  op->Delete();
}

// One call per element of the call's shape.
static void ApplyCallPerElement(Net* n, Call* cl) {
  Net* callee = cl->net;
  if (!callee) return;
  // A call that does not match its node's interface is left to the check
  // of the calls, which names it.
  if (WrongCall(cl)) return;
  Net* first = callee;
  if (cl->polnets && !cl->polnets->Empty()) {
    Iter ir;
    Net* f = nullptr;
    cl->polnets->Begin(ir);
    if (cl->polnets->Next(ir, f) && f) first = f;
  }
  Type* rt;
  if (cl->inarity > 0 && cl->inputs[0] && !first->inputs->Empty()) {
    Iter ir;
    Item* it = nullptr;
    first->inputs->Begin(ir);
    first->inputs->Next(ir, it);
    Type* formal = n->GetLocalType(static_cast<Var*>(it)->type);
    rt = n->CType(cl->inputs[0], formal);
  } else {
    rt = cl->polym;
  }
  if (!StructuredType(rt)) {
    if (first != callee) cl->net = first;
    cl->polym = nullptr;
    return;
  }
  Wire* eqw = cl->outarity > 0 && cl->outputs[0] ? cl->outputs[0] : nullptr;
  std::vector<Wire*> skel(cl->outarity > 0 ? cl->outarity : 0);
  for (size_t o = 0; o < skel.size(); o++) skel[o] = MakeStruct(n, rt);
  Iter pi;
  if (cl->polnets) cl->polnets->Begin(pi);
  for (ElementWalk e(rt, eqw, n); e.Valid(); e.Next()) {
    Net* target = callee;
    Net* f = nullptr;
    if (cl->polnets && cl->polnets->Next(pi, f) && f) target = f;
    Wire** ins = NewWireArray(cl->inarity);
    for (int j = 0; j < cl->inarity; j++)
      ins[j] = cl->inputs[j] ? n->FindElement(cl->inputs[j], e.Path(), e.Size()) : nullptr;
    Wire** outs = NewWireArray(cl->outarity);
    for (int o = 0; o < cl->outarity; o++) outs[o] = new Wire(n);
    Call* c = new Call(n, target, cl->inarity, cl->outarity, ins, outs);
    c->clock = cl->clock;
    c->polym = nullptr;
    c->suffix = ElementSuffix(cl->suffix, e.Path(), e.Size());
    n->calls->Append(c);
    for (int o = 0; o < cl->outarity; o++) ConnectToStruct(n, skel[o], outs[o], e.Path(), e.Size());
  }
  for (int o = 0; o < cl->outarity; o++)
    if (cl->outputs[o]) cl->outputs[o]->Absorb(skel[o]);
  n->RemoveCall(cl);
  cl->Delete();
}

// The gates of the cones of w are put in an order where every gate comes
// after the gates that produce its inputs (an explicit stack: chains of
// equations may be long), then each is treated once.
static void DropPolymorphism(Net* n, Wire* w) {
  if (!w || w->Marked(n)) return;
  std::vector<Gate*> order;
  PostOrder(n, {w}, order, false);
  for (Gate* g : order) {
    if (!g->alive) continue;
    if (g->IsCall()) {
      ApplyCallPerElement(n, static_cast<Call*>(g));
      continue;
    }
    Op* op = static_cast<Op*>(g);
    if (ElementWise(op->ytype)) ApplyOpPerElement(n, op);
  }
}

void DropPolymorphismInit(Net* n) {
  n->NewMark();
  std::vector<Wire*> roots;
  Roots(n, roots);
  for (Wire* w : roots) DropPolymorphism(n, w);
}
