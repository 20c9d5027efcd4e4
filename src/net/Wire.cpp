// Wires: connecting gate slots, removing a reader, a driver or a name with
// the deletion cascade that follows, deleting a wire, merging one wire into
// another, and the walks over a wire's drivers, readers and names. The
// slots of wide gates are found through hints recorded here.
#include "Net_Class.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "NetEdit.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

// ---- Helpers ---------------------------------------------------------------

Var* StartClock() { return oneclock ? nullptr : UndefClock(); }

// ---- Slots of wide gates ---------------------------------------------------
//
// Merging or deleting a wire must find, for each cell of its srcs or dsts,
// the slot of the gate that the cell stands for. For a gate with many slots
// (an array, a tuple or a call of many operands) a scan of every slot per
// cell would be quadratic, so the slot of each of its cells is recorded
// here when the cell is made. An entry is only a hint (cells are recycled):
// it is used when the gate's slot still holds that cell and the wire.
constexpr int kWideGate = 16;
static std::unordered_map<const eList*, int> wideslot;

void NoteSlot(int slots, const eList* e, int k) {
  if (slots > kWideGate && e) wideslot[e] = k;
}

// The slot of g that cell e of w's dsts (in) or srcs stands for, or -1.
static int HintedSlot(const Gate* g, const eList* e, const Wire* w, bool in) {
  auto it = wideslot.find(e);
  if (it == wideslot.end()) return -1;
  int k = it->second;
  if (in) return k < InSlots(g) && g->inel[k] == e && g->inputs[k] == w ? k : -1;
  return k < OutSlots(g) && g->OutEl()[k] == e && g->outputs[k] == w ? k : -1;
}

// ---- Wire ------------------------------------------------------------------

Wire::Wire(Net* fnet) : fnet(fnet), alive(1) { clock = StartClock(); }

Wire::Wire(Net* fnet, uint32_t serial) : fnet(fnet), serial(serial), alive(1) {
  clock = StartClock();
}

// The tuple sizes other than 1 noted by the check of expression lists, by
// wire (lists are rare: most wires carry one value and take no entry; a
// deleted wire's entry goes).
static std::unordered_map<const Wire*, int> listsizes;

int Wire::ListSize() const {
  if (listsizes.empty()) return 1;
  auto f = listsizes.find(this);
  return f == listsizes.end() ? 1 : f->second;
}

void Wire::SetListSize(int n) {
  if (n != 1)
    listsizes[this] = n;
  else if (!listsizes.empty())
    listsizes.erase(this);
}

void Wire::ForgetListSizes() { std::unordered_map<const Wire*, int>().swap(listsizes); }

int Wire::Marked(Net* n) const { return mark >= n->markval; }
void Wire::SetMark(Net* n) { mark = n->markval; }
void Wire::UnsetMark(Net* n) { mark = n->markval - 1; }
int Wire::AffMarked(Net* n) const { return affmark >= n->affmarkval; }
void Wire::SetAffMark(Net* n) { affmark = n->affmarkval; }
void Wire::UnsetAffMark(Net* n) { affmark = n->affmarkval - 1; }

void Wire::ConnectDst(Gate* g, int i) {
  g->inputs[i] = this;
  NoteSlot(g->inarity, g->inel[i] = dsts->Append(g), i);
}

void Wire::ConnectSrc(Gate* g, int i) {
  g->outputs[i] = this;
  NoteSlot(g->outarity, g->OutEl()[i] = srcs->Append(g), i);
}

// Step 3 of the cascade after the loss of a reader: a name that keeps the
// wire whatever happens.
static bool SignificantIdf(const Wire* w) {
  for (eList* e = w->idfs->first; e; e = e->next) {
    Item* it = static_cast<Item*>(e->pval);
    switch (it->itype) {
      case ASSERT:
      case TYPE:
      case NET: return true;
      case CTE:
        if (it->dontdestroy) return true;
        break;
      case VAR: {
        Var* v = static_cast<Var*>(it);
        if (v->mode == OUTPUT) return true;
        if (v->mode == INPUT && v->vaux->position == w && !w->srcs->Empty()) return true;
        break;
      }
      case CALL:
      case OP: break;
    }
  }
  return false;
}

// A variable among the names whose position wire is driven or read.
static bool PositionInUse(const Wire* w) {
  for (eList* e = w->idfs->first; e; e = e->next) {
    Item* it = static_cast<Item*>(e->pval);
    if (it->itype != VAR) continue;
    Wire* p = static_cast<Var*>(it)->vaux->position;
    if (p && (!p->srcs->Empty() || !p->dsts->Empty())) return true;
  }
  return false;
}

static bool HasLocalIdf(const Wire* w) {
  for (eList* e = w->idfs->first; e; e = e->next)
    if (static_cast<Item*>(e->pval)->IsLocal()) return true;
  return false;
}

static bool InputOrCteIdf(const Wire* w) {
  for (eList* e = w->idfs->first; e; e = e->next) {
    Item* it = static_cast<Item*>(e->pval);
    if (it->IsInput() || it->itype == CTE) return true;
  }
  return false;
}

// With the wire marked dead for the moment, deletes every source gate that
// passes the dead-gate test (when allowed); returns true when a source
// gate stays.
static bool DeleteDeadSources(Wire* w, bool allowed) {
  int saved = w->alive;
  w->alive = 0;
  bool stays = false;
  for (Item* it : Snapshot<Item>(w->srcs)) {
    Gate* s = static_cast<Gate*>(it);
    if (!s->alive) continue;  // gone meanwhile, with its entries
    if (allowed && s->Flagada())
      s->Delete();
    else
      stays = true;
  }
  w->alive = saved;
  return stays;
}

void Wire::RemoveDst(Gate* g, int i) {
  // g's slot lets go of this wire; g dies when it has no input left.
  if (g) {
    if (i >= 0 && g->inputs[i] == this) {
      if (g->inel[i]) dsts->Remove(g->inel[i]);
      g->inputs[i] = nullptr;
      g->inel[i] = nullptr;
    }
    int saved = alive;
    alive = 0;
    if (recdel && g->alive && AllInputsNull(g)) g->Delete();
    alive = saved;
  }
  // This wire dies with its last reader unless a name, a position or a
  // source that must stay keeps it.
  if (!dsts->Empty() || !alive || !recdel) return;
  if (SignificantIdf(this)) return;
  if (PositionInUse(this)) return;
  if (HasLocalIdf(this) && DeleteDeadSources(this, g != nullptr)) return;
  if (alive) Delete();
}

void Wire::RemoveSrc(Gate* g, int i) {
  // g's slot lets go of this wire; g dies when it has no output left or
  // its outputs serve nothing.
  if (g) {
    if (i >= 0 && g->outputs[i] == this) {
      CellLink* outel = g->OutEl();
      if (outel[i]) srcs->Remove(outel[i]);
      g->outputs[i] = nullptr;
      outel[i] = nullptr;
    }
    int saved = alive;
    alive = 0;
    if (recdel && g->alive && (AllOutputsNull(g) || g->Flagada())) g->Delete();
    alive = saved;
  }
  // This wire dies with its last driver unless an input, a constant or a
  // position keeps it.
  if (!srcs->Empty() || !recdel || !alive) return;
  if (InputOrCteIdf(this)) return;
  if (PositionInUse(this)) return;
  Delete();
}

void Wire::RemoveIdf(Item* id) {
  // The name lets go of this wire, and leaves its list.
  if (id->itype == TYPE) {
    Type* t = static_cast<Type*>(id);
    if (t->aux->wsize == this) t->SetWSize(nullptr);
  } else if (id->itype == VAR || id->itype == CTE || id->itype == ASSERT) {
    Ident* d = static_cast<Ident*>(id);
    if (d->generator == this) d->generator = nullptr;
  }
  // A type names the wire of its size once (from its creation), and the
  // types of one size are destroyed about in the order they were made, so
  // the search for a type stops at its cell: a size shared by n types
  // costs n steps in all, not n*n.
  for (eList* e = idfs->first; e;) {
    eList* n = e->next;
    if (e->pval == id) {
      idfs->Remove(e);
      if (id->itype == TYPE) break;
    }
    e = n;
  }
  // Unread and no longer significantly named: the wire goes, unless a
  // position or a source that must stay keeps it.
  if (dsts->Empty() && !SignificantIdf(this) && alive && recdel) {
    bool stays = PositionInUse(this);
    if (!stays && HasLocalIdf(this)) stays = DeleteDeadSources(this, true);
    if (!stays && alive) {
      Delete();
      return;
    }
  }
  // Undriven and not named by an input or a constant: the wire goes.
  if (srcs->Empty() && !InputOrCteIdf(this) && alive && recdel) Delete();
}

void Wire::IfNoDstDel() { RemoveDst(nullptr, 0); }
void Wire::IfNoSrcDel() { RemoveSrc(nullptr, 0); }

int Wire::IfNoSrcAndDstAndIdfDel() {
  if (srcs && dsts && idfs && srcs->Empty() && dsts->Empty() && idfs->Empty() && recdel && alive) {
    Delete();
    return 1;
  }
  return 0;
}

void Wire::Delete() {
  if (!alive) return;
  alive = 0;
  // Gate slots holding this wire become empty.
  // A wide gate's slot is found from its cell when the hint holds.
  for (eList* e = srcs->first; e; e = e->next) {
    Gate* g = static_cast<Gate*>(e->pval);
    int h = OutSlots(g) > kWideGate ? HintedSlot(g, e, this, false) : -1;
    for (int k = h < 0 ? 0 : h; k < (h < 0 ? OutSlots(g) : h + 1); k++)
      if (g->outputs[k] == this) {
        g->outputs[k] = nullptr;
        g->OutEl()[k] = nullptr;
      }
  }
  for (eList* e = dsts->first; e; e = e->next) {
    Gate* g = static_cast<Gate*>(e->pval);
    int h = InSlots(g) > kWideGate ? HintedSlot(g, e, this, true) : -1;
    for (int k = h < 0 ? 0 : h; k < (h < 0 ? InSlots(g) : h + 1); k++)
      if (g->inputs[k] == this) {
        g->inputs[k] = nullptr;
        g->inel[k] = nullptr;
      }
  }
  // Names lose their reference to this wire.
  for (eList* e = idfs->first; e; e = e->next) {
    Item* it = static_cast<Item*>(e->pval);
    switch (it->itype) {
      case TYPE: {
        Type* t = static_cast<Type*>(it);
        if (t->aux->wsize == this) t->SetWSize(nullptr);
        break;
      }
      case NET: {
        Net* n = static_cast<Net*>(it);
        if (n->naux->bbox == this) n->NAux()->bbox = nullptr;
        if (n->naux->bboy == this) n->NAux()->bboy = nullptr;
        break;
      }
      case VAR: {
        Var* v = static_cast<Var*>(it);
        if (v->vaux->position == this) v->VAux()->position = nullptr;
        if (v->generator == this) v->generator = nullptr;
        break;
      }
      case ASSERT:
      case CTE: {
        Ident* d = static_cast<Ident*>(it);
        if (d->generator == this) d->generator = nullptr;
        break;
      }
      case CALL:
      case OP: break;
    }
  }
  // The lists are taken out first: the deletions below must not walk them.
  List s, d, n;
  TakeCells(srcs, s);
  TakeCells(dsts, d);
  TakeCells(idfs, n);
  // Drivers left without outputs, or dead.
  for (eList* e = s.first; e; e = e->next) {
    Gate* g = static_cast<Gate*>(e->pval);
    if (g->alive && recdel && (AllOutputsNull(g) || g->Flagada())) g->Delete();
  }
  s.Clear();
  // Readers left without inputs.
  for (eList* e = d.first; e; e = e->next) {
    Gate* g = static_cast<Gate*>(e->pval);
    if (g->alive && recdel && AllInputsNull(g)) g->Delete();
  }
  d.Clear();
  // Names that die with the wire.
  for (eList* e = n.first; e; e = e->next) {
    Item* it = static_cast<Item*>(e->pval);
    switch (it->itype) {
      case VAR:
        if (it->IsLocal() && it->alive) {
          static_cast<Var*>(it)->inlist = 1;
          it->Delete();
        }
        break;
      case CTE:
        if (!it->dontdestroy) it->Delete();
        break;
      case TYPE:
      case ASSERT: it->Delete(); break;
      case NET:
      case CALL:
      case OP: break;
    }
  }
  n.Clear();
  // What the dead wire still holds is reset.
  clock = StartClock();
  mark = affmark = 0;
  if (aux->brother && aux->brother->aux->brother == this) aux->brother->Aux()->brother = nullptr;
  if (HasAux()) Aux()->brother = nullptr;
  ctypesize = 0;
  type = nullptr;
  fnet = nullptr;
  SetListSize(1);
  if (HasAux()) Aux()->V_T_Index = 0;
  if (HasAux()) Aux()->sorel = nullptr;
}

// The drivers and readers of Absorb: every slot holding w of the gates in w's dsts
// (in) or srcs is given to `to`, gate by gate in the order of their first
// cell there, each gate's slots in increasing order. The slots of a wide
// gate come from the hints of its cells, sorted; a gate with a cell whose
// hint fails has all its slots scanned.
static void MoveSlots(Wire* to, Wire* w, bool in) {
  List* from = in ? w->dsts : w->srcs;
  List* into = in ? to->dsts : to->srcs;
  std::unordered_map<const Gate*, std::vector<int>> wide;
  bool indexed = false;
  for (eList* e = from->first; e; e = e->next) {
    Gate* g = static_cast<Gate*>(e->pval);
    Wire** arr = in ? g->inputs : g->outputs;
    CellLink* cells = in ? g->inel : g->OutEl();
    int arity = in ? g->inarity : g->outarity;
    int n = in ? InSlots(g) : OutSlots(g);
    std::vector<int>* slots = nullptr;
    if (n > kWideGate) {
      if (!indexed) {
        indexed = true;
        std::unordered_set<const Gate*> scan;
        for (eList* c = from->first; c; c = c->next) {
          const Gate* x = static_cast<const Gate*>(c->pval);
          if ((in ? InSlots(x) : OutSlots(x)) <= kWideGate) continue;
          int k = HintedSlot(x, c, w, in);
          if (k < 0)
            scan.insert(x);
          else
            wide[x].push_back(k);
        }
        for (const Gate* x : scan) wide.erase(x);
        for (auto& p : wide) std::sort(p.second.begin(), p.second.end());
      }
      auto it = wide.find(g);
      if (it != wide.end()) slots = &it->second;
    }
    if (slots) {
      for (int k : *slots)
        if (arr[k] == w) {
          arr[k] = to;
          NoteSlot(arity, cells[k] = into->Append(g), k);
        }
      slots->clear();  // the gate's later cells find nothing left
      continue;
    }
    for (int k = 0; k < n; k++)
      if (arr[k] == w) {
        arr[k] = to;
        NoteSlot(arity, cells[k] = into->Append(g), k);
      }
  }
}

void Wire::Absorb(Wire* w) {
  if (!w || w == this) return;
  // A wire of the root stays in the root.
  if (rootnet && w->fnet == rootnet) fnet = rootnet;
  // w's brother becomes this wire's.
  if (w->aux->brother && w->aux->brother->aux->brother == w) {
    w->aux->brother->Aux()->brother = this;
    if (!aux->brother) Aux()->brother = w->aux->brother;
    if (w->HasAux()) w->Aux()->brother = nullptr;
  }
  CarryNamingIndex(w);
  // Drivers.
  MoveSlots(this, w, false);
  w->srcs->Clear();
  // Readers.
  MoveSlots(this, w, true);
  w->dsts->Clear();
  // Names.
  Var* first = nullptr;
  for (eList* e = idfs->first; e && !first; e = e->next)
    if (static_cast<Item*>(e->pval)->itype == VAR) first = static_cast<Var*>(e->pval);
  for (eList* e = w->idfs->first; e; e = e->next) {
    Item* it = static_cast<Item*>(e->pval);
    switch (it->itype) {
      case TYPE: {
        Type* t = static_cast<Type*>(it);
        if (t->aux->wsize == w) {
          t->SetWSize(this);
          // The type's description changed: GetType must find it under it.
          if (t->fnet) t->fnet->IndexItem(t);
        }
        break;
      }
      case NET: {
        Net* n = static_cast<Net*>(it);
        if (n->naux->bbox == w) n->NAux()->bbox = this;
        if (n->naux->bboy == w) n->NAux()->bboy = this;
        break;
      }
      case ASSERT:
      case CTE: {
        Ident* d = static_cast<Ident*>(it);
        if (d->generator == w) d->generator = this;
        break;
      }
      case VAR: {
        Var* v = static_cast<Var*>(it);
        if (v->generator != w) break;
        v->generator = this;
        if (first && first->vaux->position != v->vaux->position && verif && first->vaux->position &&
            v->vaux->position && !first->vaux->position->srcs->Empty() &&
            !v->vaux->position->srcs->Empty()) {
          std::snprintf(errst, sizeof errst, "both %s in node %s and %s in node %s have a position",
                        GetString(first->symbol), first->fnet ? GetString(first->fnet->symbol) : "",
                        GetString(v->symbol), v->fnet ? GetString(v->fnet->symbol) : "");
          KorvalWarning(875, "Wire::Absorb", errst);
        }
        break;
      }
      case CALL:
      case OP: break;
    }
    idfs->Append(it);
  }
  w->idfs->Clear();
  // w, emptied, goes.
  if (recdel && w->alive) w->Delete();
}

// ---- Wire walks ------------------------------------------------------------

int Wire::SrcBegin(Iter& ir) const { return srcs->Begin(ir); }
int Wire::DstBegin(Iter& ir) const { return dsts->Begin(ir); }
int Wire::IdfBegin(Iter& ir) const { return idfs->Begin(ir); }

// Next element of l of the given test; 0 and null at the end.
template <class T, class Test>
static int NextOf(const List* l, Iter& ir, T*& out, Test test) {
  Item* it = nullptr;
  while (l->Next(ir, it))
    if (test(it)) {
      out = static_cast<T*>(it);
      return 1;
    }
  out = nullptr;
  return 0;
}

int Wire::GateSrc(Iter& ir, Gate*& g) const {
  return NextOf(srcs, ir, g, [](Item* i) { return i->IsGate(); });
}
std::vector<Gate*> Wire::Sources() const {
  std::vector<Gate*> gs;
  Iter ir;
  Gate* g = nullptr;
  SrcBegin(ir);
  while (GateSrc(ir, g)) gs.push_back(g);
  return gs;
}
int Wire::OpSrc(Iter& ir, Op*& g) const {
  return NextOf(srcs, ir, g, [](Item* i) { return i->IsOp(); });
}
int Wire::CallSrc(Iter& ir, Call*& g) const {
  return NextOf(srcs, ir, g, [](Item* i) { return i->IsCall(); });
}
int Wire::GateDst(Iter& ir, Gate*& g) const {
  return NextOf(dsts, ir, g, [](Item* i) { return i->IsGate(); });
}
int Wire::OpDst(Iter& ir, Op*& g) const {
  return NextOf(dsts, ir, g, [](Item* i) { return i->IsOp(); });
}
int Wire::CallDst(Iter& ir, Call*& g) const {
  return NextOf(dsts, ir, g, [](Item* i) { return i->IsCall(); });
}
int Wire::VarIdf(Iter& ir, Var*& v) const {
  return NextOf(idfs, ir, v, [](Item* i) { return i->IsVar(); });
}
int Wire::AssertIdf(Iter& ir, Assert*& v) const {
  return NextOf(idfs, ir, v, [](Item* i) { return i->IsAssert(); });
}
int Wire::CteIdf(Iter& ir, Cte*& v) const {
  return NextOf(idfs, ir, v, [](Item* i) { return i->IsCte(); });
}
int Wire::IdentIdf(Iter& ir, Ident*& v) const {
  return NextOf(idfs, ir, v, [](Item* i) { return i->IsIdent(); });
}
int Wire::InputIdf(Iter& ir, Var*& v) const {
  return NextOf(idfs, ir, v, [](Item* i) { return i->IsInput(); });
}
int Wire::OutputIdf(Iter& ir, Var*& v) const {
  return NextOf(idfs, ir, v, [](Item* i) { return i->IsOutput(); });
}
int Wire::LocalIdf(Iter& ir, Var*& v) const {
  return NextOf(idfs, ir, v, [](Item* i) { return i->IsLocal(); });
}
int Wire::NextIdf(Iter& ir, Ident*& v) const {
  return NextOf(idfs, ir, v, [](Item*) { return true; });
}
int Wire::NextIdf(Iter& ir, Item*& v) const {
  return NextOf(idfs, ir, v, [](Item*) { return true; });
}
