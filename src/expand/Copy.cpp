// Copies of nets, items and wires, and the move of a copy's items into
// another net.
//
// A copy operation takes a new mark of the source net; every source item
// and wire it reaches is marked and linked to its copy through `brother`
// (and the copy back to it), so that each is copied once per operation.
// The cone of a wire is copied with explicit work lists, so that a long
// chain of equations never deepens the stack.
#include <vector>

#include "AbstractTree_Type.h"
#include "Copy.h"
#include "Net_Class.h"
#include "Net_ExtVar.h"
#include "ScopedMode.h"
#include "Tool_ExtVar.h"

// 1 while a net is copied in two halves (instances for static
// parameters): a wire named by a variable of STATIC type is not copied,
// the copy of that variable's wire stands for it.
static int half = 0;
int freshmove = 0;

static Var* Copy(Var* v, Net* nt, Net* ntc);
static Cte* Copy(Cte* c, Net* nt, Net* ntc);

// ---- Brother links ---------------------------------------------------------

static Item* CopyOf(Item* it, Net* nt) {
  return it->Marked(nt) && it->aux->brother && it->aux->brother->aux->brother == it
             ? it->aux->brother
             : nullptr;
}

static void LinkBrothers(Item* src, Item* cp, Net* nt) {
  if (src->aux->brother && src->aux->brother->aux->brother == src)
    src->aux->brother->Aux()->brother = nullptr;
  src->Aux()->brother = cp;
  cp->Aux()->brother = src;
  src->SetMark(nt);
}

static Wire* WireCopyOf(Wire* w, Net* nt) {
  return w->Marked(nt) && w->aux->brother && w->aux->brother->alive &&
                 w->aux->brother->aux->brother == w
             ? w->aux->brother
             : nullptr;
}

static void LinkWires(Wire* src, Wire* cp, Net* nt) {
  if (src->aux->brother && src->aux->brother->aux->brother == src)
    src->aux->brother->Aux()->brother = nullptr;
  src->Aux()->brother = cp;
  cp->Aux()->brother = src;
  src->SetMark(nt);
}

// A clock in the copy: the base clock and the undetermined marker stay,
// a variable is copied.
static Var* CopyClock(Var* c, Net* nt, Net* ntc) {
  if (!c || IsUndetermined(c)) return c;
  return Copy(c, nt, ntc);
}

static char* CopyText(const char* s) { return s ? const_cast<char*>(s) : nullptr; }

// ---- Cones -----------------------------------------------------------------

namespace {
// The wires and gates copied but whose drivers / operands are not yet.
struct CopyWork {
  Net* nt;
  Net* ntc;
  std::vector<Wire*> wires;
  std::vector<Gate*> gates;
};
}  // namespace

static Gate* ShallowGate(Gate* g, CopyWork& cw);

// The copy of w, made without its drivers (they are copied by Drain).
static Wire* ShallowWire(Wire* w, CopyWork& cw) {
  if (!w) return nullptr;
  if (Wire* c = WireCopyOf(w, cw.nt)) return c;
  if (half) {
    // An instance reads the constants bound to its static inputs.
    Iter ir;
    Var* v = nullptr;
    w->IdfBegin(ir);
    while (w->VarIdf(ir, v))
      if (v->type && !IsUndetermined(v->type) && v->type->ttype == STATIC && v->generator == w)
        return Copy(v, cw.nt, cw.ntc)->generator;
  }
  Wire* wc = new Wire(cw.ntc);
  LinkWires(w, wc, cw.nt);
  wc->clock = CopyClock(w->clock, cw.nt, cw.ntc);
  wc->CarryNamingIndex(w);
  Iter ir;
  Cte* c = nullptr;
  w->IdfBegin(ir);
  while (w->CteIdf(ir, c)) {
    if (c->generator != w) continue;
    Cte* cc = Copy(c, cw.nt, cw.ntc);
    if (cc && cc->fnet == cw.ntc && cc->generator && cc->generator != wc) wc->Absorb(cc->generator);
  }
  cw.wires.push_back(w);
  return WireCopyOf(w, cw.nt);
}

static void Drain(CopyWork& cw) {
  while (!cw.wires.empty() || !cw.gates.empty()) {
    if (!cw.wires.empty()) {
      Wire* w = cw.wires.back();
      cw.wires.pop_back();
      Wire* wc = WireCopyOf(w, cw.nt);
      if (!wc) continue;
      std::vector<Gate*> srcs;
      for (eList* e = w->srcs->first; e; e = e->next) srcs.push_back(static_cast<Gate*>(e->pval));
      for (Gate* g : srcs) {
        if (!g->alive) continue;
        Gate* gc = ShallowGate(g, cw);
        int n = g->outarity > 0 ? g->outarity : 0;
        for (int k = 0; k < n; k++)
          if (g->outputs[k] == w && !gc->outputs[k]) {
            wc->ConnectSrc(gc, k);
            break;
          }
      }
      continue;
    }
    Gate* g = cw.gates.back();
    cw.gates.pop_back();
    Gate* gc = static_cast<Gate*>(CopyOf(g, cw.nt));
    if (!gc) continue;
    for (int i = 0; i < g->inarity; i++)
      if (Wire* ic = ShallowWire(g->inputs[i], cw)) ic->ConnectDst(gc, i);
  }
}

static Gate* ShallowGate(Gate* g, CopyWork& cw) {
  if (Item* c = CopyOf(g, cw.nt)) return static_cast<Gate*>(c);
  Gate* gc;
  if (g->IsOp()) {
    Op* o = static_cast<Op*>(g);
    Op* oc = new Op(cw.ntc, o->ytype, o->inarity, o->outarity, NewWireArray(o->inarity),
                    NewWireArray(o->outarity));
    if (o->aux->cname) oc->Aux()->cname = o->aux->cname;
    gc = oc;
  } else {
    Call* c = static_cast<Call*>(g);
    Call* cc = new Call(cw.ntc, c->net, c->inarity, c->outarity, NewWireArray(c->inarity),
                        NewWireArray(c->outarity));
    cw.ntc->AppendItem(cw.ntc->calls, cc);
    cc->icname = c->icname;
    cc->ocname = c->ocname;
    cc->polnets = c->polnets;
    cc->polym = c->polym && !IsUndetermined(c->polym) ? cw.ntc->GetLocalType(c->polym) : c->polym;
    gc = cc;
  }
  LinkBrothers(g, gc, cw.nt);
  gc->suffix = CopyText(g->suffix);
  gc->SetPrefix(CopyText(g->aux->prefix));
  gc->clock = CopyClock(g->clock, cw.nt, cw.ntc);
  cw.gates.push_back(g);
  return gc;
}

// The copy of w's cone.
static Wire* Copy(Wire* w, Net* nt, Net* ntc) {
  CopyWork cw{nt, ntc, {}, {}};
  Wire* wc = ShallowWire(w, cw);
  Drain(cw);
  return WireCopyOf(w, nt) ? WireCopyOf(w, nt) : wc;
}

static Wire* CopyWire(Wire* w, Net* nt, Net* ntc) { return w ? Copy(w, nt, ntc) : nullptr; }

// ---- Items -----------------------------------------------------------------

// Types of other nets (the root net's) are shared, not copied.
static Type* Copy(Type* tp, Net* nt, Net* ntc) {
  if (tp->fnet != nt) return tp;
  if (Item* c = CopyOf(tp, nt)) return static_cast<Type*>(c);
  Type** subs = nullptr;
  if (tp->size > 0) {
    subs = static_cast<Type**>(MemAlloc(sizeof(Type*) * tp->size));
    for (int i = 0; i < tp->size; i++) {
      Type* s = tp->subtypes[i];
      subs[i] = s && !IsUndetermined(s) ? Copy(s, nt, ntc) : s;
    }
  }
  Type* t = ntc->GetType(tp->symbol, tp->rsymbol, tp->size, subs, CopyWire(tp->aux->wsize, nt, ntc),
                         tp->ttype);
  LinkBrothers(tp, t, nt);
  return t;
}

static Type* CopyType(Type* t, Net* nt, Net* ntc) {
  return t && !IsUndetermined(t) ? Copy(t, nt, ntc) : t;
}

static Var* Copy(Var* x, Net* nt, Net* ntc) {
  if (Item* c = CopyOf(x, nt)) return static_cast<Var*>(c);
  Type* t = CopyType(x->type, nt, ntc);
  Var* ck = CopyClock(x->vaux->clock, nt, ntc);
  if (Item* c = CopyOf(x, nt)) return static_cast<Var*>(c);
  Var* v = new Var(ntc, x->mode, x->symbol, NetCounter++, ck, x->vaux->pragma, t);
  LinkBrothers(x, v, nt);
  v->SetPrefix(CopyText(x->vaux->prefix));
  v->isclock = x->isclock;
  if (x->generator) v->generator->CarryNamingIndex(x->generator);
  return v;
}

// Constants of other nets are shared; a known value becomes the copy's
// shared constant of that value.
static Cte* Copy(Cte* k, Net* nt, Net* ntc) {
  if (k->fnet != nt) return k;
  if (Item* c = CopyOf(k, nt)) return static_cast<Cte*>(c);
  Type* t = CopyType(k->type, nt, ntc);
  Cte* c = nullptr;
  if (!k->external && k->isset) c = ntc->GetConst(k->bval, k->ival, k->rval, t);
  if (!c) {
    c = ntc->AddConst(k->symbol, t);
    c->external = k->external;
    c->isset = k->isset;
    c->defined = k->defined;
    c->SetDef(k->aux->cdef);
    c->ival = k->ival;
    c->rval = k->rval;
    if (k->symbol) ntc->IndexItem(c);
  }
  LinkBrothers(k, c, nt);
  return c;
}

static Assert* Copy(Assert* x, Net* nt, Net* ntc) {
  if (Item* c = CopyOf(x, nt)) return static_cast<Assert*>(c);
  Assert* a = new Assert(ntc, 0, NetCounter++, ntc->GetType(0, 0, 0, nullptr, nullptr, BOOL));
  LinkBrothers(x, a, nt);
  a->clock = CopyClock(x->clock, nt, ntc);
  if (x->generator) a->generator->CarryNamingIndex(x->generator);
  return a;
}

// ---- Nets ------------------------------------------------------------------

static void CopyVars(Net* nt, ItemList* from, Net* ntc, ItemList* to) {
  Iter ir;
  Var* v = nullptr;
  Begin(from, ir);
  while (Next(from, ir, v)) ntc->AppendItem(to, Copy(v, nt, ntc));
}

static void CopyInputs(Net* n, Net* ntc) { CopyVars(n, n->inputs, ntc, ntc->inputs); }
static void CopyOutputs(Net* n, Net* ntc) { CopyVars(n, n->outputs, ntc, ntc->outputs); }
static void CopyLocals(Net* n, Net* ntc) { CopyVars(n, n->locals, ntc, ntc->locals); }

static void CopyAsserts(Net* n, Net* ntc) {
  Iter ir;
  Assert* a = nullptr;
  Begin(n->asserts, ir);
  while (Next(n->asserts, ir, a)) ntc->AppendItem(ntc->asserts, Copy(a, n, ntc));
}

// The copy's wire of an item takes the copy of the item's wire.
static void AbsorbCopy(Wire* into, Wire* from, Net* nt, Net* ntc) {
  if (!into || !from) return;
  Wire* c = Copy(from, nt, ntc);
  if (c && c != into) into->Absorb(c);
}

static void CopyWiresOf(Net* nt, ItemList* l, Net* ntc, bool position, bool skipstatic) {
  Iter ir;
  Ident* v = nullptr;
  Begin(l, ir);
  while (Next(l, ir, v)) {
    if (skipstatic && v->type && !IsUndetermined(v->type) && v->type->ttype == STATIC) continue;
    Ident* vc = static_cast<Ident*>(CopyOf(v, nt));
    if (!vc) continue;
    if (position) {
      Var* x = static_cast<Var*>(v);
      AbsorbCopy(static_cast<Var*>(vc)->vaux->position, x->vaux->position, nt, ntc);
    } else {
      AbsorbCopy(vc->generator, v->generator, nt, ntc);
    }
  }
}

static Net* NewCopyNet(Net* nt) {
  Net* ntc = new Net(nt->father, nt->depth, nt->def, nt->symbol, nt->pragma, nt->ntype, nullptr,
                     nullptr, nt->isstatic);
  ntc->pdef = nt->pdef;
  if (nt->naux->params) ntc->NAux()->params = nt->naux->params;
  return ntc;
}

static void LinkNets(Net* nt, Net* ntc) {
  nt->NewMark();
  LinkBrothers(nt, ntc, nt);
  if (nt->PseudoIn() && ntc->PseudoIn()) LinkBrothers(nt->PseudoIn(), ntc->PseudoIn(), nt);
  if (nt->PseudoOut() && ntc->PseudoOut()) LinkBrothers(nt->PseudoOut(), ntc->PseudoOut(), nt);
}

static void CopyConstsAndTypes(Net* nt, Net* ntc) {
  Iter ir;
  Cte* c = nullptr;
  Begin(nt->consts, ir);
  while (Next(nt->consts, ir, c)) Copy(c, nt, ntc);
  Type* t = nullptr;
  Begin(nt->types, ir);
  while (Next(nt->types, ir, t)) Copy(t, nt, ntc);
}

static void CopyPseudoWires(Net* nt, Net* ntc) {
  if (nt->PseudoIn() && ntc->PseudoIn())
    AbsorbCopy(ntc->PseudoIn()->generator, nt->PseudoIn()->generator, nt, ntc);
  if (nt->PseudoOut() && ntc->PseudoOut())
    AbsorbCopy(ntc->PseudoOut()->generator, nt->PseudoOut()->generator, nt, ntc);
}

// Steps after the inputs: the rest of the declarations, then every cone.
static void CopyBody(Net* nt, Net* ntc, bool skipstatic) {
  CopyConstsAndTypes(nt, ntc);
  CopyOutputs(nt, ntc);
  CopyLocals(nt, ntc);
  CopyAsserts(nt, ntc);
  CopyPseudoWires(nt, ntc);
  CopyWiresOf(nt, nt->outputs, ntc, false, false);
  CopyWiresOf(nt, nt->locals, ntc, false, false);
  CopyWiresOf(nt, nt->asserts, ntc, false, false);
  CopyWiresOf(nt, nt->inputs, ntc, false, skipstatic);
  CopyWiresOf(nt, nt->outputs, ntc, true, false);
  CopyWiresOf(nt, nt->locals, ntc, true, false);
  CopyWiresOf(nt, nt->inputs, ntc, true, skipstatic);
}

Net* Copy(Net* n) {
  Net* ntc = NewCopyNet(n);
  LinkNets(n, ntc);
  CopyInputs(n, ntc);
  CopyBody(n, ntc, false);
  return ntc;
}

Net* CopyFirstHalf(Net* n) {
  ScopedMode<int> keep(half, 1);
  Net* ntc = NewCopyNet(n);
  LinkNets(n, ntc);
  CopyInputs(n, ntc);
  return ntc;
}

void CopySecondHalf(Net* n, Net* ntc) {
  ScopedMode<int> keep(half, 1);
  LinkBrothers(n, ntc, n);
  if (n->PseudoIn() && ntc->PseudoIn()) LinkBrothers(n->PseudoIn(), ntc->PseudoIn(), n);
  if (n->PseudoOut() && ntc->PseudoOut()) LinkBrothers(n->PseudoOut(), ntc->PseudoOut(), n);
  CopyBody(n, ntc, true);
}

// ---- Moving a copy into another net ------------------------------------------

// Every wire and gate reachable backwards from the roots gets neo as its
// net (an explicit stack: the cones may be long chains).
static void MoveCones(std::vector<Wire*>& todo, Net* pal, Net* neo) {
  while (!todo.empty()) {
    Wire* w = todo.back();
    todo.pop_back();
    if (!w || !w->alive || w->Marked(pal)) continue;
    w->SetMark(pal);
    w->fnet = neo;
    if (freshmove) {
      // What the passes computed on the wire goes, as a copy would not
      // have it: the types it refers to belong to the net left behind.
      w->type = nullptr;
      w->ctypesize = 0;
      if (w->HasAux()) w->Aux()->split = w->Aux()->split2 = nullptr;
      w->SetListSize(1);
      if (w->HasAux()) w->Aux()->sorel = nullptr;
    }
    for (eList* e = w->srcs->first; e; e = e->next) {
      Gate* g = static_cast<Gate*>(e->pval);
      if (g->Marked(pal)) continue;
      g->SetMark(pal);
      g->fnet = neo;
      for (int i = 0; i < g->inarity; i++) todo.push_back(g->inputs[i]);
    }
  }
}

void Components(Net* n, Net* nt) {
  std::vector<Wire*> todo;
  for (ItemList* l : ItemLists{n->inputs, n->outputs, n->locals, n->asserts}) {
    Iter ir;
    Ident* v = nullptr;
    Begin(l, ir);
    while (Next(l, ir, v)) v->fnet = nt;
  }
  if (n->PseudoIn()) n->PseudoIn()->fnet = nt;
  if (n->PseudoOut()) n->PseudoOut()->fnet = nt;
  n->NewMark();
  auto vars = [&](ItemList* l, bool pos) {
    Iter ir;
    Ident* v = nullptr;
    Begin(l, ir);
    while (Next(l, ir, v)) {
      todo.push_back(pos ? static_cast<Var*>(v)->vaux->position : v->generator);
      MoveCones(todo, n, nt);
    }
  };
  vars(n->outputs, false);
  if (n->PseudoOut()) todo.push_back(n->PseudoOut()->generator);
  vars(n->inputs, false);
  if (n->PseudoIn()) todo.push_back(n->PseudoIn()->generator);
  vars(n->asserts, false);
  vars(n->locals, false);
  Iter ir;
  Type* t = nullptr;
  Begin(n->types, ir);
  while (Next(n->types, ir, t)) todo.push_back(t->aux->wsize);
  // A constant nothing reads (as those the checks of -v add) is in no
  // cone above, but its wire is part of the body all the same: an inlining
  // on a clock drives it from a `when` made in nt.
  Cte* k = nullptr;
  Begin(n->consts, ir);
  while (Next(n->consts, ir, k)) todo.push_back(k->generator);
  MoveCones(todo, n, nt);
  vars(n->outputs, true);
  vars(n->inputs, true);
  vars(n->locals, true);
}
