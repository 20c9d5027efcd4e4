// The net dumps (option -t): every declaration of a net, then its
// connected graph, one line per item, wire and gate.
//
// The dump writes through the wrapped writer on `outfile`. It walks the
// connected graph of a net from its variables, each wire and gate once
// (mark epoch `affmark`).
#include "PrintDump.h"

#include <unordered_map>
#include <vector>

#include "AbstractTree_Type.h"
#include "PrintLustre.h"
#include "Strings_ExtCte.h"
#include "Tool_ExtVar.h"
#include "Walk.h"
#include "symbols.h"

// Identities in dumps: the creation number of an item or wire, 0 for none,
// all ones for the undetermined marker. List cells get numbers of the same
// sequence the first time a dump shows them. The marker is tested before
// the pointer is used as an object of its class.
template <class T>
static unsigned long DumpId(const T* it) {
  if (!it) return 0;
  if (IsUndetermined(it)) return ~0UL;
  return static_cast<unsigned long>(it->serial);
}

static unsigned long DumpId(const eList* cell) {
  static std::unordered_map<const eList*, unsigned long> ids;
  if (!cell) return 0;
  auto it = ids.find(cell);
  if (it != ids.end()) return it->second;
  unsigned long id = static_cast<unsigned long>(NextSerial());
  ids.emplace(cell, id);
  return id;
}

// The dump names codes from YExtBlocDecl on "??".
static const char* KindName(int ytype) {
  return ytype >= YExtBlocDecl ? "??" : YaccTypeName(ytype);
}

static void DataPrint(Var* v) {
  AffPrintf("%lx Var \"%s\" %s C=%lx T=%lx G=%lx P=%lx N=%lx X=%d Y=%d %s\n", DumpId(v),
            VARMODE[v->mode], GetString(v->symbol), DumpId(v->vaux->clock), DumpId(v->type),
            DumpId(v->generator), DumpId(v->vaux->position), DumpId(static_cast<Net*>(v->fnet)),
            v->vaux->xpos, v->vaux->ypos, v->vaux->prefix ? v->vaux->prefix : "NULL");
}

static void DataPrint(Assert* a) {
  AffPrintf("%lxAssert %s %lx \n", DumpId(a), GetString(a->symbol), DumpId(a->generator));
}

static void DataPrint(Cte* c) {
  unsigned long id = DumpId(c);
  const char* name = GetString(c->symbol);
  switch (ValueKind(c->type)) {
    case INT: AffPrintf("%lx Cte %s %d", id, name, c->ival); break;
    case BOOL: AffPrintf("%lx Cte %s %s", id, name, BOOLEAN[c->bval ? 1 : 0]); break;
    case REAL: AffPrintf("%lx Cte %s %s", id, name, floating2ascii(c->rval)); break;
    default: AffPrintf("%lx Cte %s", id, name); break;
  }
  AffPrintf(" T=%lx G=%lx B=%lx\n", DumpId(c->type), DumpId(c->generator), DumpId(c->aux->brother));
}

static void DataPrint(Type* t) {
  AffPrintf("%lx Type %s %s %s %lx %d %lx ", DumpId(t), TTYPE[t->ttype], GetString(t->symbol),
            GetString(t->rsymbol), DumpId(t->aux->wsize), t->size,
            DumpId(static_cast<Net*>(t->fnet)));
  for (int i = 0; i < t->size; i++) AffPrintf("%lx ", DumpId(t->subtypes[i]));
  Aff("\n");
}

// The entries of a wire list: "%lx " each, or "NULL " when empty.
static void DataPrintItems(ItemList* l) {
  Iter ir;
  Item* it = nullptr;
  int n = 0;
  Begin(l, ir);
  while (Next(l, ir, it)) {
    AffPrintf("%lx ", DumpId(it));
    n++;
  }
  if (!n) Aff("NULL ");
}

// The cells recording gate g in the list of each of its n wires.
static void DataPrintCells(const CellLink* cells, int n) {
  for (int i = 0; i < n; i++) AffPrintf("%lx ", DumpId(cells ? cells[i] : nullptr));
}

static void DataPrintWires(Wire** wires, int n) {
  for (int i = 0; i < n; i++) AffPrintf("%lx ", DumpId(wires ? wires[i] : nullptr));
}

// The graph dump walks wires and gates depth first with a stack of items
// still to visit instead of recursing, so that a long chain of operands
// (a sum of a million terms) costs no call depth. An item is printed when
// it is taken from the stack, unless it was printed already; what it leads
// to is then pushed in reverse, so that it is visited in order.
namespace {
struct DumpItem {
  void* p;
  int kind;  // 0 wire, 1 call, 2 op
};
}  // namespace

static void PushGate(std::vector<DumpItem>& todo, Gate* g) {
  todo.push_back({g, g->IsCall() ? 1 : 2});
}

// Pushes the wires of a gate, to be visited after its line: inputs, then
// outputs (a gate without inputs or outputs still holds its pseudo wire
// in slot 0).
static void PushGateWires(std::vector<DumpItem>& todo, Gate* g) {
  int nin = g->inarity > 0 ? g->inarity : 1;
  int nout = g->outarity > 0 ? g->outarity : 1;
  for (int i = nout - 1; i >= 0; i--)
    if (g->outputs && g->outputs[i]) todo.push_back({g->outputs[i], 0});
  for (int i = nin - 1; i >= 0; i--)
    if (g->inputs && g->inputs[i]) todo.push_back({g->inputs[i], 0});
}

// Prints one wire's line; pushes the gates reached from it.
static void WireDumpLine(Wire* w, Net* n, std::vector<DumpItem>& todo) {
  w->SetAffMark(n);
  AffPrintf("%lx Wire %lx T=%lx %d B=%lx ", DumpId(w), DumpId(w->clock), DumpId(w->type),
            w->ctypesize, DumpId(w->aux->brother));
  Aff("dsts: ");
  DataPrintItems(w->dsts);
  Aff("idfs: ");
  DataPrintItems(w->idfs);
  Aff("srcs:");
  DataPrintItems(w->srcs);
  // The cell of each destination is the one the gate keeps for the
  // position at which it reads this wire; reading the list cells directly
  // gives the same cells in list order.
  Aff("  dstcel:");
  for (eList* c = w->dsts ? w->dsts->first : nullptr; c; c = c->next) AffPrintf("%lx ", DumpId(c));
  Aff("srcel:");
  for (eList* c = w->srcs ? w->srcs->first : nullptr; c; c = c->next) AffPrintf("%lx ", DumpId(c));
  Aff("\n");
  // Sources first, then destinations; a constant's wire reaches every use
  // of the literal: the walk stops at its sources.
  std::vector<Gate*> next;
  Iter ir;
  Gate* g = nullptr;
  w->SrcBegin(ir);
  while (w->GateSrc(ir, g)) next.push_back(g);
  Cte* c = nullptr;
  w->IdfBegin(ir);
  if (!w->CteIdf(ir, c)) {
    w->DstBegin(ir);
    while (w->GateDst(ir, g)) next.push_back(g);
  }
  for (size_t i = next.size(); i-- > 0;) PushGate(todo, next[i]);
}

static void CallDumpLine(Call* c, Net* n, std::vector<DumpItem>& todo) {
  AffPrintf("%lx Call N(", DumpId(c));
  if (c->polnets && !c->polnets->Empty()) {
    Iter ir;
    Net* pn = nullptr;
    c->polnets->Begin(ir);
    while (c->polnets->Next(ir, pn)) AffPrintf("%lx ", DumpId(pn));
  } else {
    AffPrintf("%lx ", DumpId(c->net));
  }
  Aff(")");
  AffPrintf("C=%lx P=%lx (%d %d %d %d) %d ", DumpId(c->clock), DumpId(c->polym), c->aux->xloc,
            c->aux->yloc, c->aux->yinf, c->aux->ysup, c->aux->times);
  int nout = c->outarity > 0 ? c->outarity : 1;
  AffPrintf("%d outputs: ", c->outarity);
  DataPrintWires(c->outputs, nout);
  AffPrintf("%d inputs: ", c->inarity);
  DataPrintWires(c->inputs, c->inarity > 0 ? c->inarity : 1);
  Aff("outel: ");
  DataPrintCells(c->OutEl(), nout);
  Aff("inel: ");
  DataPrintCells(c->inel, c->inarity);
  Aff("\n");
  c->SetAffMark(n);
  PushGateWires(todo, c);
}

static void OpDumpLine(Op* o, Net* n, std::vector<DumpItem>& todo) {
  AffPrintf("%lx Op %s C=%lx N=%lx (%d %d %d %d) %d ", DumpId(o), KindName(o->ytype),
            DumpId(o->clock), DumpId(static_cast<Net*>(o->fnet)), o->aux->xloc, o->aux->yloc,
            o->aux->yinf, o->aux->ysup, o->aux->times);
  int nout = o->outarity > 0 ? o->outarity : 1;
  int nin = o->inarity > 0 ? o->inarity : 1;
  AffPrintf("%d outputs: ", o->outarity);
  DataPrintWires(o->outputs, nout);
  AffPrintf("%d inputs: ", o->inarity);
  DataPrintWires(o->inputs, nin);
  Aff("outel: ");
  DataPrintCells(o->OutEl(), nout);
  Aff("inel: ");
  DataPrintCells(o->inel, nin);
  Aff("\n");
  o->SetAffMark(n);
  PushGateWires(todo, o);
}

// Dumps everything reachable from one item not yet printed in net n.
static void FullDataPrintFrom(DumpItem start, Net* n) {
  std::vector<DumpItem> todo{start};
  while (!todo.empty()) {
    DumpItem t = todo.back();
    todo.pop_back();
    switch (t.kind) {
      case 0: {
        Wire* w = static_cast<Wire*>(t.p);
        if (!w->AffMarked(n)) WireDumpLine(w, n, todo);
        break;
      }
      case 1: {
        Call* c = static_cast<Call*>(static_cast<Gate*>(t.p));
        if (!c->AffMarked(n)) CallDumpLine(c, n, todo);
        break;
      }
      default: {
        Op* o = static_cast<Op*>(static_cast<Gate*>(t.p));
        if (!o->AffMarked(n)) OpDumpLine(o, n, todo);
        break;
      }
    }
  }
}

// Dumps everything reachable from wire w not yet printed in net n.
static void FullDataPrint(Wire* w, Net* n) { FullDataPrintFrom({w, 0}, n); }

// "%lx " lines for a list of items of one kind, or the "no" line.
template <class T>
static void DataPrintList(ItemList* l, const char* none) {
  Iter ir;
  T* it = nullptr;
  int count = 0;
  Begin(l, ir);
  while (Next(l, ir, it)) {
    DataPrint(it);
    count++;
  }
  if (!count && none) Aff(none);
}

void FullDataPrint(Net* n) {
  InitAff(80, "\n");
  // The title line.
  if (!n->father)
    AffPrintf("%lx RootNet\n  ", DumpId(n));
  else if (n->father->printag)
    AffPrintf("%lx Net N%d_%s %s\n  ", DumpId(n), n->father->printag, GetString(n->symbol),
              NODEBLOC[n->ntype]);
  else
    AffPrintf("%lx Net %s %s\n  ", DumpId(n), GetString(n->symbol), NODEBLOC[n->ntype]);
  SetTab();
  // The declarations.
  DataPrintList<Cte>(n->consts, "      no Const\n");
  DataPrintList<Type>(n->types, "      no Type\n");
  ItemList* params = n->naux->params;
  if (!params) {
    Aff("      no Param\n");
  } else {
    Iter ir;
    Item* p = nullptr;
    params->Begin(ir);
    while (params->Next(ir, p)) AffPrintf(" %lx \n", DumpId(p));
  }
  DataPrintList<Var>(n->inputs, nullptr);
  DataPrintList<Assert>(n->asserts, "      no Assert\n");
  if (n->PseudoOut()) DataPrint(n->PseudoOut());
  if (n->PseudoIn()) DataPrint(n->PseudoIn());
  DataPrintList<Var>(n->outputs, nullptr);
  DataPrintList<Var>(n->locals, nullptr);
  // The calls and the sons, by identity.
  Iter ir;
  Item* it = nullptr;
  int count = 0;
  Begin(n->calls, ir);
  while (Next(n->calls, ir, it)) {
    AffPrintf("%lx Call\n", DumpId(it));
    count++;
  }
  if (!count) Aff("      no Call\n");
  Net* son = nullptr;
  count = 0;
  Begin(n->sons, ir);
  while (Next(n->sons, ir, son)) {
    AffPrintf("%lx Net\n", DumpId(son));
    count++;
  }
  if (!count) Aff("      no Net\n");
  // The graph, from the wires of the names.
  n->NewAffMark();
  if (n->PseudoOut() && n->PseudoOut()->generator) FullDataPrint(n->PseudoOut()->generator, n);
  if (n->PseudoIn() && n->PseudoIn()->generator) FullDataPrint(n->PseudoIn()->generator, n);
  auto generators = [&](ItemList* l) {
    Iter jr;
    Ident* id = nullptr;
    Begin(l, jr);
    while (Next(l, jr, id))
      if (id->generator) FullDataPrint(id->generator, n);
  };
  auto positions = [&](ItemList* l) {
    Iter jr;
    Var* v = nullptr;
    Begin(l, jr);
    while (Next(l, jr, v))
      if (v->vaux->position) FullDataPrint(v->vaux->position, n);
  };
  generators(n->outputs);
  generators(n->asserts);
  generators(n->locals);
  generators(n->inputs);
  generators(n->consts);
  positions(n->outputs);
  positions(n->locals);
  positions(n->inputs);
  EraseTab();
  Aff("\n");
  // The sons, each with its own sons.
  Begin(n->sons, ir);
  while (Next(n->sons, ir, son)) FullDataPrint(son);
}

void FullDataPrintInit(Net* n) {
  if (n->MetaMarked()) return;
  n->SetMetaMark();
  FullDataPrint(n);
  Iter ir;
  Call* c = nullptr;
  Begin(n->calls, ir);
  while (Next(n->calls, ir, c))
    if (c->net) FullDataPrintInit(c->net);
}
