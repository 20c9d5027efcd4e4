// Unrolling of structured values: every structured variable becomes one
// scalar variable per element, every structuring operator is removed by
// merging the wires of corresponding elements, assertions on structured
// values become one per element, and calls get scalar connections.
//
// During the unrolling a structured wire of n scalars holds in `split` one
// wire per scalar; the wire of a variable also holds in `split2` the wires
// on which its definition delivers each scalar. The two are joined by
// temporary operators (joints) and merged at the end.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AbstractTree_Type.h"
#include "EqName.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "ScopedMode.h"
#include "Struct.h"
#include "StructPaths.h"
#include "Unroll.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

// The operator code of a joint.
constexpr int kJoint = 76;

// State of the unrolling of one net.
namespace {
struct UnrollState {
  Net* net = nullptr;
  // A wire merged into another during the unrolling, and the wire that
  // took it over: entries of split arrays are read through it.
  std::unordered_map<Wire*, Wire*> forward;
  // Calls whose inputs are done, destructuring operators and the outputs
  // of theirs already done.
  std::unordered_map<Op*, int> destructdone;
  // Names of the variables of the unrolled lists.
  std::unordered_map<int, Var*> names;
  // The variables of one scalar, kept in the lists.
  std::unordered_set<Var*> kept;
};
UnrollState* st = nullptr;
}  // namespace

static Wire* Resolve(Wire* w) {
  while (w && !w->alive) {
    auto f = st->forward.find(w);
    if (f == st->forward.end()) break;
    w = f->second;
  }
  return w;
}

// Merges b into a, remembering where b went.
static void Merge(Wire* a, Wire* b) {
  if (!a || !b || a == b) return;
  a->Absorb(b);
  st->forward[b] = a;
}

static long SizeOf(Wire* w) {
  if (!w) return 0;
  return w->ctypesize;
}

// Wire of scalar p of w (w itself when it is scalar and not split).
static Wire* Elem(Wire* w, long p) {
  if (w->aux->split && w->aux->split[p]) return w->aux->split[p] = Resolve(w->aux->split[p]);
  return w;
}

// Connects wire a to element p of wire o.
static void Connect(Wire* a, Wire* o, long p) {
  a = Resolve(a);
  if (!a) return;
  if (o->aux->split2) {
    Wire* x = Resolve(o->aux->split2[p]);
    Merge(a, x);
    o->aux->split2[p] = a;
  } else if (o->aux->split) {
    Wire* x = Resolve(o->aux->split[p]);
    Merge(a, x);
    o->aux->split[p] = a;
  } else {
    Merge(a, o);
  }
}

// Disconnects a structuring operator and deletes it, then the wires it
// leaves unused.
static void RemoveStructOp(Op* op) {
  std::vector<Wire*> ins, outs;
  {
    // Disconnected without the cascade, deleted with it.
    ScopedMode<int> keep(recdel, 0);
    for (int i = 0; i < op->inarity; i++)
      if (op->inputs[i]) {
        ins.push_back(op->inputs[i]);
        op->inputs[i]->RemoveDst(op, i);
      }
    for (int i = 0; i < op->outarity; i++)
      if (op->outputs[i]) {
        outs.push_back(op->outputs[i]);
        op->outputs[i]->RemoveSrc(op, i);
      }
    ScopedMode<int> cascade(recdel, 1);
    op->Delete();
  }
  for (size_t i = 0; i < ins.size(); i++) {
    Wire* w = ins[i];
    if (!w->alive) continue;
    // A selector segment goes with its last reader; constants stay.
    Op* e = nullptr;
    if (i > 0 && w->dsts->Empty() && w->idfs->Empty()) {
      Iter ir;
      w->SrcBegin(ir);
      if (w->OpSrc(ir, e) && e->ytype == YEnum) {
        e->Delete();
        continue;
      }
    }
    w->IfNoSrcAndDstAndIdfDel();
  }
  for (Wire* w : outs)
    if (w->alive) w->IfNoSrcAndDstAndIdfDel();
}

// ---- Saving the interface --------------------------------------------------------------

// The copies keep the numbers of their originals: they are in no list and
// are never printed, and fresh numbers would renumber every generated name
// of the expanded program.
void SaveIODecls(Net* n) {
  if (n != mainnet) return;
  if (!n->naux->inorig) n->NAux()->inorig = new ItemList;
  if (!n->naux->outorig) n->NAux()->outorig = new ItemList;
  Iter ir;
  Item* it = nullptr;
  for (n->inputs->Begin(ir); n->inputs->Next(ir, it);) {
    Var* v = static_cast<Var*>(it);
    n->naux->inorig->Append(
        new Var(n, INPUT, v->symbol, v->printag, v->vaux->clock, v->vaux->pragma, v->type));
  }
  for (n->outputs->Begin(ir); n->outputs->Next(ir, it);) {
    Var* v = static_cast<Var*>(it);
    n->naux->outorig->Append(
        new Var(n, OUTPUT, v->symbol, v->printag, v->vaux->clock, v->vaux->pragma, v->type));
  }
}

// ---- Element variables ------------------------------------------------------------------

// Records the name of a variable of the unrolled lists: two variables with
// one name are an error.
static void NoteName(Net* n, Var* v) {
  auto r = st->names.emplace(v->symbol, v);
  if (!r.second && r.first->second != v)
    KorvalErrorS(15, "Net::NameElements", "Identifier declared twice", v->symbol, n->symbol);
}

static void NameElements(Net* n, Var* vr, int pws) {
  Wire* w = vr->generator;
  Wire* p = vr->vaux->position;
  Wire** split = NewWireArray(pws);
  Wire** split2 = NewWireArray(pws);
  Wire** psplit = NewWireArray(pws);
  Wire** psplit2 = NewWireArray(pws);
  int i = 0;
  for (ElementWalk e(vr->type, w, n); e.Valid() && i < pws; e.Next(), i++) {
    std::string name = ElementName(vr->symbol, e.Path(), e.Size());
    Type* et = vr->type->ElementType(e.Path(), e.Size());
    Var* ev = nullptr;
    int sym = Symbol(name.c_str());
    switch (vr->mode) {
      case OUTPUT: ev = n->AddOutput(sym, vr->vaux->clock, vr->vaux->pragma, et); break;
      case INPUT: ev = n->AddInput(sym, vr->vaux->clock, vr->vaux->pragma, et); break;
      default: ev = n->AddLocal(sym, vr->vaux->clock, vr->vaux->pragma, et); break;
    }
    NoteName(n, ev);
    ev->isclock = vr->isclock;
    Wire* ew = ev->generator;
    ew->ctypesize = 1;
    ew->type = et;
    ev->vaux->position->ctypesize = 1;
    if (w && w->aux->split) {
      Wire* x = Resolve(w->aux->split[i]);
      Merge(x, ew);
      split[i] = x;
    } else {
      split[i] = ew;
      split2[i] = new Wire(n);
      split2[i]->ctypesize = 1;
    }
    if (p && p->aux->split) {
      Wire* x = Resolve(p->aux->split[i]);
      Merge(x, ev->vaux->position);
      psplit[i] = x;
    } else {
      psplit[i] = ev->vaux->position;
      psplit2[i] = new Wire(n);
      psplit2[i]->ctypesize = 1;
    }
  }
  if (w && !w->aux->split) {
    w->Aux()->split = split;
    w->Aux()->split2 = split2;
  }
  if (p && !p->aux->split) {
    p->Aux()->split = psplit;
    p->Aux()->split2 = psplit2;
  }
}

static void GetRidOfOneElArray(Var* v) {
  Net* n = v->fnet;
  Type* t = Unstatic(v->type);
  if (StructuredType(t)) {
    std::vector<int> path;
    while (StructuredType(t)) {
      path.push_back(0);
      t = Unstatic(MemberType(t, 0));
    }
    std::string name = ElementName(v->symbol, path.data(), static_cast<int>(path.size()));
    v->symbol = Symbol(name.c_str());
    v->type = t;
    n->IndexItem(v);
  }
  Wire* ws[2] = {v->generator, v->vaux->position};
  for (Wire* w : ws) {
    if (!w || w->aux->split) continue;
    w->Aux()->split = NewWireArray(1);
    w->aux->split[0] = w;  // the variable reads its own wire
    w->Aux()->split2 = NewWireArray(1);
    w->aux->split2[0] = new Wire(n);
    w->aux->split2[0]->ctypesize = 1;
  }
}

static void Unroll(Var* v) {
  Net* n = v->fnet;
  v->SetMark(n);
  long size = ScalarSize(v->type, v->generator, n);
  if (size != 1) {
    NameElements(n, v, static_cast<int>(size));
    return;
  }
  n->AppendVar(v);
  st->kept.insert(v);
  GetRidOfOneElArray(v);
  NoteName(n, v);
}

// A segment must end on an element it visits.
static void CheckStep(Net* n, Wire* o, int min, int max, int step) {
  if (step == 0 || (static_cast<long>(max) - min) % step == 0) return;
  std::string f = StrPrintf(
      "incorrect step for interval %d .. %d step %d, equation of %%s in node %%s", min, max, step);
  EqError(897, "Net::OutOfBounds", f.c_str(), o, n);
}

// ---- Cones -----------------------------------------------------------------------------

// The static segments of the selectors of a selection op (inputs 1 ..) on
// a value of type t, each checked against the length of the level it
// selects in (errors 897 name the equation of op's output); answers their
// number.
static int SelectionBounds(Op* op, Type* t, std::vector<int>& mins, std::vector<int>& maxs,
                           std::vector<int>& steps) {
  Net* n = op->fnet;
  Wire* o = op->outputs[0];
  int nbs = op->inarity - 1;
  mins.assign(nbs, 0);
  maxs.assign(nbs, 0);
  steps.assign(nbs, 0);
  Type* lv = t;
  for (int j = 0; j < nbs; j++) {
    StaticSegment(n, op->inputs[j + 1], o, mins[j], maxs[j], steps[j]);
    long len = MemberCount(lv, o, n);
    bool inside = mins[j] >= 0 && mins[j] < len && maxs[j] >= 0 && maxs[j] < len;
    if (!inside) {
      std::string f =
          steps[j]
              ? StrPrintf(
                    "Incorrect interval : %d .. %d (%ld elements array) , equation of %%s in node "
                    "%%s",
                    mins[j], maxs[j], len)
              : StrPrintf("Incorrect bound : %d (%ld elements array) , equation of %%s in node %%s",
                          mins[j], len);
      EqError(897, "Net::OutOfBounds", f.c_str(), o, n);
    }
    CheckStep(n, o, mins[j], maxs[j], steps[j]);
    lv = MemberType(lv, mins[j]);
  }
  return nbs;
}

static void SelectUnroll(Op* op) {
  Net* n = op->fnet;
  Wire* a = op->inputs[0];
  Wire* o = op->outputs[0];
  if (!a || !o) return;
  if (SizeOf(a) <= 1) {
    Connect(a, o, 0);
  } else {
    Type* t = n->CType(a, nullptr);
    std::vector<int> mins, maxs, steps;
    int nbs = SelectionBounds(op, t, mins, maxs, steps);
    long k = 0;
    for (ElementWalk e(t, o, n, mins.data(), maxs.data(), steps.data(), nbs); e.Valid();
         e.Next(), k++) {
      long p = ScalarLocation(t, e.Path(), e.Size(), o, n);
      if (p >= SizeOf(a) || (o->aux->split && k >= SizeOf(o))) break;
      Connect(Elem(a, p), o, k);
    }
  }
  RemoveStructOp(op);
}

static void DeSelectUnroll(Op* op) {
  Net* n = op->fnet;
  Wire* a = op->inputs[0];
  Wire* o = op->outputs[0];
  if (!a || !o) return;
  if (SizeOf(o) <= 1) {
    Connect(a, o, 0);
  } else {
    Type* t = n->CType(o, nullptr);
    std::vector<int> mins, maxs, steps;
    int nbs = SelectionBounds(op, t, mins, maxs, steps);
    long k = 0;
    long sa = SizeOf(a);
    for (ElementWalk e(t, o, n, mins.data(), maxs.data(), steps.data(), nbs); e.Valid();
         e.Next(), k++) {
      long p = ScalarLocation(t, e.Path(), e.Size(), o, n);
      if (p >= SizeOf(o) || (sa > 1 && k >= sa)) break;
      Connect(sa <= 1 ? a : Elem(a, k), o, p);
    }
  }
  RemoveStructOp(op);
}

static void PermutUnroll(Op* op) {
  Net* n = op->fnet;
  Wire* a = op->inputs[0];
  Wire* o = op->outputs[0];
  if (!a || !o) return;
  if (SizeOf(a) <= 1) {
    Connect(a, o, 0);
  } else {
    int m = op->inarity - 1;
    std::vector<int> c(m);
    std::vector<bool> seen(m, false);
    for (int j = 0; j < m; j++) {
      Cte* v = op->inputs[j + 1] ? n->GetValue(op->inputs[j + 1], nullptr, 0) : nullptr;
      if (!v || v->ival < 0 || v->ival >= m || seen[v->ival])
        EqError(797, "Op:TypeChecking", "Invalid permutation, equation of %s in node %s", o, n);
      seen[v->ival] = true;
      c[j] = v->ival;
    }
    Type* ta = n->CType(a, nullptr);
    Type* to = n->CType(o, nullptr);
    std::vector<int> u;
    long k = 0;
    for (ElementWalk e(ta, o, n); e.Valid(); e.Next(), k++) {
      int* t = e.Path();
      u.assign(t, t + e.Size());
      for (int j = 0; j < m && j < e.Size(); j++)
        if (c[j] < e.Size()) u[j] = t[c[j]];
      long p = ScalarLocation(to, u.data(), static_cast<int>(u.size()), o, n);
      if (p >= SizeOf(o) && SizeOf(o) > 1) continue;
      Connect(Elem(a, k), o, p);
    }
  }
  RemoveStructOp(op);
}

static void ExtendUnroll(Op* op) {
  Wire* a = op->inputs[0];
  Wire* o = op->outputs[0];
  if (!a || !o) return;
  long so = SizeOf(o);
  if (so <= 1) {
    Connect(a, o, 0);
  } else {
    long sa = SizeOf(a);
    if (sa >= 1)
      for (long i = 0; i + sa <= so; i += sa)
        for (long j = 0; j < sa; j++) Connect(sa == 1 ? a : Elem(a, j), o, i + j);
  }
  RemoveStructOp(op);
}

// The common part of StructUnroll and PipeUnroll.
static void Gather(Op* op, bool pipe) {
  Wire* o = op->outputs[0];
  if (!o) return;
  if (SizeOf(o) <= 1) {
    for (int i = 0; i < op->inarity; i++) {
      Wire* in = op->inputs[i];
      if (!in || (pipe && SizeOf(in) == 0)) continue;
      Connect(in, o, 0);
      break;
    }
  } else {
    long k = 0, so = SizeOf(o);
    for (int i = 0; i < op->inarity && k < so; i++) {
      Wire* in = op->inputs[i];
      if (!in) continue;
      long s = SizeOf(in);
      if (s == 1 && !in->aux->split)
        Connect(in, o, k++);
      else
        for (long j = 0; j < s && k < so; j++) Connect(Elem(in, j), o, k++);
    }
  }
  RemoveStructOp(op);
}

static void StructUnroll(Op* op) { Gather(op, false); }
static void PipeUnroll(Op* op) { Gather(op, true); }

static void DeStructUnroll(Op* op, Wire* w) {
  Wire* a = op->inputs[0];
  int pos = -1;
  for (int i = 0; i < op->outarity && pos < 0; i++)
    if (op->outputs[i] == w) pos = i;
  if (pos < 0 || !a) return;
  Type* ta = op->fnet->CType(a, nullptr);
  long s = ScalarLocation(ta, &pos, 1, w, op->fnet);
  int total = 0;
  for (int i = 0; i < op->outarity; i++)
    if (op->outputs[i]) total++;
  int& done = st->destructdone[op];
  if (done == 0) done = -total;  // outputs still to do, counted once
  if (SizeOf(a) <= 1) {
    Connect(a, w, 0);
  } else {
    long sw = SizeOf(w);
    if (sw <= 1 && !w->aux->split && !w->aux->split2)
      Connect(Elem(a, s), w, 0);
    else
      for (long k = 0; k < sw; k++) Connect(Elem(a, s + k), w, k);
  }
  if (++done == 0) RemoveStructOp(op);
}

// The structured connections of a call: the outputs, then (once) the inputs.
static void CallUnroll(Call* cl, Wire* w) {
  Net* n = cl->fnet;
  if (WrongCall(cl)) return;
  bool keep = ximu && cl->net && (cl->net->ntype == FUNC || cl->net->ntype == EXTBLOC);
  long sw = SizeOf(w);
  if (sw > 1 && w->aux->split) {
    if (keep) {
      Type* t = n->CType(w, nullptr);
      Wire* d = MakeDeStruct(n, t);
      int pos = 0;
      Wire** pw = NewWireArray(static_cast<int>(sw));
      for (long i = 0; i < sw; i++)
        pw[i] = Resolve(w->aux->split2 ? w->aux->split2[i] : w->aux->split[i]);
      AffectDeStruct(d, pw, pos);
      w->Absorb(d);
    } else {
      Wire** pw = NewWireArray(static_cast<int>(sw));
      for (long i = 0; i < sw; i++)
        pw[i] = Resolve(w->aux->split2 ? w->aux->split2[i] : w->aux->split[i]);
      {
        ScopedMode<int> keep(recdel, 0);
        cl->ExpandOutput(w, pw, static_cast<int>(sw));
      }
      w->IfNoSrcAndDstAndIdfDel();
    }
  } else if (sw == 0 && !keep) {
    // An output without scalars (an array of size 0) leaves the call as it
    // leaves the callee's outputs: the positions of the others stay paired.
    {
      ScopedMode<int> keep(recdel, 0);
      cl->ExpandOutput(w, nullptr, 0);
    }
    w->IfNoSrcAndDstAndIdfDel();
  }
  if (cl->AffMarked(n)) return;
  cl->SetAffMark(n);
  std::vector<Wire*> ins(cl->inputs, cl->inputs + cl->inarity);
  std::unordered_set<Wire*> done;
  for (Wire* in : ins) {
    if (in && in->alive && SizeOf(in) == 0 && !keep && done.insert(in).second) {
      // An input without scalars goes as the output above.
      {
        ScopedMode<int> keep(recdel, 0);
        cl->ExpandInput(in, nullptr, 0);
      }
      in->IfNoSrcAndDstAndIdfDel();
      continue;
    }
    if (!in || !in->alive || SizeOf(in) <= 1 || !in->aux->split || !done.insert(in).second)
      continue;
    long si = SizeOf(in);
    Wire** pw = NewWireArray(static_cast<int>(si));
    for (long i = 0; i < si; i++) pw[i] = Elem(in, i);
    if (keep) {
      Wire* s = MakeStruct(n, n->CType(in, nullptr));
      int pos = 0;
      AffectStruct(s, pw, pos);
      in->Absorb(s);
    } else {
      {
        ScopedMode<int> keep(recdel, 0);
        cl->ExpandInput(in, pw, static_cast<int>(si));
      }
      in->IfNoSrcAndDstAndIdfDel();
    }
  }
}

static void Unroll(Wire* w, int first) {
  Net* n = st->net;
  if (!first && !w->idfs->Empty()) return;
  if (w->Marked(n)) return;
  w->SetMark(n);
  long sz = SizeOf(w);
  if (sz > 1 && !w->aux->split) {
    w->Aux()->split = NewWireArray(static_cast<int>(sz));
    for (long i = 0; i < sz; i++) {
      w->aux->split[i] = new Wire(n);
      w->aux->split[i]->ctypesize = 1;
      w->aux->split[i]->SetMark(n);
    }
  }
  std::vector<Gate*> srcsnap;
  for (eList* e = w->srcs->first; e; e = e->next) srcsnap.push_back(static_cast<Gate*>(e->pval));
  for (Gate* g : srcsnap) {
    if (!w->alive) break;
    if (!g->alive) continue;
    if (!g->Marked(n)) {
      g->SetMark(n);
      std::vector<Wire*> ins(g->inputs, g->inputs + g->inarity);
      for (Wire* in : ins)
        if (in && in->alive) Unroll(in, 0);
      if (!g->alive || !w->alive) continue;
    }
    if (g->IsCall()) {
      CallUnroll(static_cast<Call*>(g), w);
      continue;
    }
    Op* op = static_cast<Op*>(g);
    switch (op->ytype) {
      case YExtend: ExtendUnroll(op); break;
      case YStruct: StructUnroll(op); break;
      case YSelect: SelectUnroll(op); break;
      case YPermut: PermutUnroll(op); break;
      case YDeStruct: DeStructUnroll(op, w); break;
      case YDeSelect: DeSelectUnroll(op); break;
      case YPipe: PipeUnroll(op); break;
      default: {
        if (op->AffMarked(n)) break;
        op->SetAffMark(n);
        std::vector<Wire*> ins(op->inputs, op->inputs + op->inarity);
        std::unordered_set<Wire*> done;
        for (Wire* in : ins) {
          if (!in || !in->alive || SizeOf(in) <= 1 || !in->aux->split || !done.insert(in).second)
            continue;
          KorvalWarning(683, "Wire::Unroll", "J' y suis passe");
          long si = SizeOf(in);
          Wire** pw = NewWireArray(static_cast<int>(si));
          for (long i = 0; i < si; i++) pw[i] = Elem(in, i);
          {
            ScopedMode<int> keep(recdel, 0);
            op->ExpandInput(in, pw, static_cast<int>(si));
          }
          in->IfNoSrcAndDstAndIdfDel();
        }
        break;
      }
    }
  }
}

// The type of the value an assertion's wire carries: the assertion itself
// is boolean, whatever it asserts.
static Type* AssertedType(Net* n, Wire* w) {
  Iter ir;
  Var* v = nullptr;
  w->IdfBegin(ir);
  if (w->VarIdf(ir, v)) return v->type;
  Gate* g = nullptr;
  w->SrcBegin(ir);
  if (!w->GateSrc(ir, g)) return n->CType(w, nullptr);
  if (g->IsCall()) return n->CallCType(static_cast<Call*>(g), w);
  return n->OpCType(static_cast<Op*>(g), w);
}

// ---- The net ------------------------------------------------------------------------------

static std::vector<Var*> VarsOf(ItemList* l) {
  std::vector<Var*> v;
  for (eList* e = l->first; e; e = e->next) v.push_back(static_cast<Var*>(e->pval));
  return v;
}

void UnrollInit(Net* net) {
  UnrollState state;
  state.net = net;
  UnrollState* outer = st;
  st = &state;
  ClearLayouts();
  net->NewAffMark();

  // 1. Types and sizes.
  net->NewMark();
  {
    std::vector<Wire*> roots;
    Iter ir;
    Item* it = nullptr;
    for (net->outputs->Begin(ir); net->outputs->Next(ir, it);)
      roots.push_back(static_cast<Var*>(it)->generator);
    if (net->PseudoOut()) roots.push_back(net->PseudoOut()->generator);
    for (net->asserts->Begin(ir); net->asserts->Next(ir, it);)
      roots.push_back(static_cast<Ident*>(it)->generator);
    for (net->locals->Begin(ir); net->locals->Next(ir, it);)
      roots.push_back(static_cast<Var*>(it)->generator);
    for (net->inputs->Begin(ir); net->inputs->Next(ir, it);)
      roots.push_back(static_cast<Var*>(it)->generator);
    ItemList* ls[3] = {net->outputs, net->inputs, net->locals};
    for (ItemList* l : ls)
      for (l->Begin(ir); l->Next(ir, it);) roots.push_back(static_cast<Var*>(it)->vaux->position);
    for (Wire* w : roots)
      if (w) net->ComputeCType(w);
  }

  // 2. The lists are set aside.
  std::vector<Var*> souts = VarsOf(net->outputs), sins = VarsOf(net->inputs),
                    slocs = VarsOf(net->locals);
  std::vector<Assert*> sasserts;
  for (eList* e = net->asserts->first; e; e = e->next)
    sasserts.push_back(static_cast<Assert*>(e->pval));
  net->SetAside(net->outputs);
  net->SetAside(net->inputs);
  net->SetAside(net->locals);
  ItemList* oldasserts = net->SetAside(net->asserts);

  // 3. Element variables.
  for (Var* v : souts) Unroll(v);
  for (Var* v : slocs) Unroll(v);
  for (Var* v : sins) Unroll(v);

  // 4. Assertions.
  std::vector<Assert*> structasserts;
  for (Assert* a : sasserts) {
    Wire* w = a->generator;
    long n = w ? ScalarSize(AssertedType(net, w), w, net) : 1;
    if (w && n > 1) {
      // One assertion per scalar. When the wire is a variable's, each
      // assertion takes the wire of its element variable.
      bool shared = w->aux->split != nullptr;
      w->ctypesize = static_cast<int>(n);
      if (!shared) w->Aux()->split = NewWireArray(static_cast<int>(n));
      for (long i = 0; i < n; i++) {
        Assert* x = net->AddAssert(nullptr);
        x->clock = a->clock;
        x->generator->ctypesize = 1;
        if (shared) Merge(x->generator, Resolve(w->aux->split[i]));
        w->aux->split[i] = x->generator;
      }
      structasserts.push_back(a);
    } else {
      net->AppendAssert(a);
    }
  }

  // Variables defined element by element: every element must be defined.
  std::vector<Var*> piecewise;
  for (auto* l : {&souts, &slocs})
    for (Var* v : *l) {
      Wire* w = v->generator;
      if (!w || !w->aux->split2 || st->kept.count(v)) continue;
      for (eList* e = w->srcs->first; e; e = e->next) {
        Item* g = static_cast<Item*>(e->pval);
        if (g->IsOp() && static_cast<Op*>(g)->ytype == YDeSelect) {
          piecewise.push_back(v);
          break;
        }
      }
    }

  // 5. The cones of the definitions.
  net->NewMark();
  for (Var* v : souts)
    if (v->generator) Unroll(v->generator, 1);
  if (net->PseudoOut() && net->PseudoOut()->generator) Unroll(net->PseudoOut()->generator, 1);
  for (Assert* a : sasserts)
    if (a->generator) Unroll(a->generator, 1);
  for (Var* v : slocs)
    if (v->generator) Unroll(v->generator, 1);
  for (Var* v : sins)
    if (v->generator) Unroll(v->generator, 1);

  for (Var* v : piecewise) {
    Wire* w = v->generator;
    int i = 0;
    for (ElementWalk e(v->type, w, net); e.Valid(); e.Next(), i++) {
      Wire* x = Resolve(w->aux->split2[i]);
      if (x && (!x->srcs->Empty() || !x->idfs->Empty())) continue;
      std::string m = "No definitions for " + ElementName(v->symbol, e.Path(), e.Size()) +
                      " in node " + GetString(net->symbol);
      KorvalError(875, "Var::DefinedOnce", m.c_str());
    }
  }

  // 6. The cones of the placements.
  net->NewMark();
  net->NewMark();
  for (Var* v : souts)
    if (v->vaux->position) Unroll(v->vaux->position, 1);
  for (Var* v : slocs)
    if (v->vaux->position) Unroll(v->vaux->position, 1);
  for (Var* v : sins)
    if (v->vaux->position) Unroll(v->vaux->position, 1);

  // 7. Joints.
  auto joints = [net](Var* v, Wire* w, bool self) {
    if (!w || !w->aux->split) return;
    long n = w->aux->split2 ? (self ? 1 : ScalarSize(v->type, nullptr, net)) : 0;
    if (self && !w->aux->split[0]) w->aux->split[0] = w;
    for (long i = 0; i < n; i++) {
      Wire* a = Resolve(w->aux->split[i]);
      Wire* b = Resolve(w->aux->split2[i]);
      if (!a || !b || a == b) continue;
      Wire** ins = NewWireArray(1);
      Wire** outs = NewWireArray(1);
      ins[0] = a;
      outs[0] = b;
      new Op(net, kJoint, 1, 1, ins, outs);
    }
  };
  std::vector<Var*>* groups[3] = {&souts, &slocs, &sins};
  for (auto* g : groups)
    for (Var* v : *g) joints(v, v->generator, st->kept.count(v) > 0);
  for (auto* g : groups)
    for (Var* v : *g) joints(v, v->vaux->position, st->kept.count(v) > 0);

  // 8. The structured variables and assertions go.
  std::vector<Var*>* order[3] = {&souts, &sins, &slocs};
  for (auto* g : order)
    for (Var* v : *g)
      if (v->alive && !st->kept.count(v)) v->Delete();
  {
    ItemList* keep = net->SetAside(net->asserts);
    net->MoveMembers(oldasserts, net->asserts);
    for (Assert* a : structasserts) a->Delete();
    net->MoveMembers(net->asserts, oldasserts);
    net->MoveMembers(keep, net->asserts);
  }

  // 9. The joints are resolved, without the deletion cascade.
  ScopedMode<int> keep(recdel, 0);
  ItemList* lists[3] = {net->outputs, net->inputs, net->locals};
  for (ItemList* l : lists)
    for (Var* v : VarsOf(l)) {
      Wire* ws[2] = {v->generator, v->vaux->position};
      for (Wire* w : ws) {
        if (!w) continue;
        for (eList* e = w->dsts->first; e; e = e->next) {
          Gate* g = static_cast<Gate*>(e->pval);
          if (!g->IsOp() || static_cast<Op*>(g)->ytype != kJoint) continue;
          Op* j = static_cast<Op*>(g);
          Wire* a = j->inputs[0];
          Wire* b = j->outputs[0];
          if (a && b && a != b) a->Absorb(b);
          j->Delete();
          break;
        }
        w = Resolve(w);
        if (w) {
          if (w->HasAux()) w->Aux()->split = nullptr;
          if (w->HasAux()) w->Aux()->split2 = nullptr;
        }
      }
    }
  st = outer;
}
