// The net model and its editing primitives: constructors and teardowns,
// marks, declarations, shared types and literals, look-ups, connecting and
// re-connecting gates, merging wires, the deletion cascade and the removal
// of the nets that the main node does not use.
//
// Look-ups go through hashed indexes (NetIndex) whose answers are checked
// against the items themselves, so they give what a search of the lists in
// list order would give; an item is removed from its net's list through the
// cell stored when it was put there.
#include "Net_Var.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AbstractTree_Type.h"
#include "Options.h"
#include "ScopedMode.h"
#include "Net_ExtVar.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

// ---- Helpers ---------------------------------------------------------------

Var* StartClock() { return oneclock ? nullptr : UndefClock(); }

Wire** NewWireArray(int n) {
  return static_cast<Wire**>(MemAlloc(sizeof(Wire*) * (n > 0 ? n : 1)));
}

// A gate's block of cell links, for ins input and outs output slots.
static CellLink* NewCellBlock(int ins, int outs) {
  return static_cast<CellLink*>(MemAlloc(sizeof(CellLink) * (ins + outs)));
}

// A gate always has at least one slot on each side (the pseudo slot).
static int InSlots(const Gate* g) { return g->inarity > 0 ? g->inarity : 1; }
static int OutSlots(const Gate* g) { return g->outarity > 0 ? g->outarity : 1; }

// List objects of wires and nets live in the arena like their owners.
static ItemList* NewItemList() { return new ItemList; }

// Moves the cells of l into a fresh list, leaving l empty.
static void TakeCells(List* l, List& into) {
  into.first = l->first;
  into.last = l->last;
  l->first = l->last = nullptr;
}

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

static void NoteSlot(int slots, const eList* e, int k) {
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

// ---- List membership and indexes ---------------------------------------------
//
// Every item put into a list of its net through the operations below keeps
// the cell that records it there (`listcell`), the list (`listof`) and the
// order of its insertion (`listseq`, increasing along the list). Look-ups by
// name, by type description and by value go through hashed indexes of those
// lists (NetIndex), and every candidate is checked against the list itself
// before it is returned, so the answer is the one a search of the list in
// list order would give, whatever path edited the list:
//  - an item removed from a list directly (List::Delete, List::Remove), or
//    whose cell was moved to another list object, is no longer a member: its
//    stored cell no longer records it in that list;
//  - items put at either end of a list directly are seen when the list's
//    ends are checked before each look-up and each append, and the list is
//    then read again;
//  - an item whose registration no longer holds makes the list be read
//    again, so that the registrations of its members are exact afterwards.
// Changing in place the name of a listed item, the description of a type or
// the value of a constant needs `Net::IndexItem`.

static int listcounter = 0;

// The lists of a net that have indexes.
enum ListKind { LK_INPUTS, LK_OUTPUTS, LK_LOCALS, LK_CONSTS, LK_TYPES, LK_SONS, LK_NONE };

// A list is searched from its start while it is short; the first look-up
// that walks past kShortList members builds its hashed index, which is kept
// up to date from then on. Most nets are small, and their look-ups then
// cost no memory at all.
constexpr int kShortList = 16;

// The items filed under one key, in the order they were filed. Names and
// values are mostly unique, so one item is held in place and only more
// take storage of their own.
class ItemBag {
 public:
  ItemBag() : one_(nullptr) {}
  ItemBag(const ItemBag&) = delete;
  ItemBag& operator=(const ItemBag&) = delete;
  ~ItemBag() {
    if (cap_ > 1) delete[] many_;
  }
  size_t size() const { return n_; }
  Item* operator[](size_t i) const { return begin()[i]; }
  Item* const* begin() const { return cap_ > 1 ? many_ : &one_; }
  Item* const* end() const { return begin() + n_; }
  void push_back(Item* it) {
    if (n_ == cap_) {
      if (cap_ >= UINT32_MAX / 2) OutOfMemory();
      Item** grown = new Item*[size_t(cap_) * 2];
      std::copy(begin(), end(), grown);
      if (cap_ > 1) delete[] many_;
      many_ = grown;
      cap_ *= 2;
    }
    Data()[n_++] = it;
  }
  // Drops the first k items.
  void EraseFront(size_t k) {
    Item** d = Data();
    std::copy(d + k, d + n_, d);
    n_ -= static_cast<uint32_t>(k);
  }

 private:
  Item** Data() { return cap_ > 1 ? many_ : &one_; }
  uint32_t n_ = 0;
  uint32_t cap_ = 1;
  union {
    Item* one_;
    Item** many_;
  };
};

struct ListIndex {
  bool built = false;                           // the maps below are in use
  std::unordered_map<int, ItemBag> bysym;       // by name
  std::unordered_map<uint64_t, ItemBag> bykey;  // types by description, constants by value
};

struct NetIndex {
  ListIndex lists[LK_NONE];
};

static ListKind KindOf(const Net* n, const List* l) {
  if (!l) return LK_NONE;
  if (l == n->inputs) return LK_INPUTS;
  if (l == n->outputs) return LK_OUTPUTS;
  if (l == n->locals) return LK_LOCALS;
  if (l == n->consts) return LK_CONSTS;
  if (l == n->types) return LK_TYPES;
  if (l == n->sons) return LK_SONS;
  return LK_NONE;
}

static List* ListOfKind(Net* n, ListKind k) {
  switch (k) {
    case LK_INPUTS: return n->inputs;
    case LK_OUTPUTS: return n->outputs;
    case LK_LOCALS: return n->locals;
    case LK_CONSTS: return n->consts;
    case LK_TYPES: return n->types;
    case LK_SONS: return n->sons;
    case LK_NONE: break;
  }
  return nullptr;
}

// The name of an item of any kind (0 for gates).
static int SymbolOf(const Item* it) {
  switch (it->itype) {
    case NET: return static_cast<const Net*>(it)->symbol;
    case TYPE: return static_cast<const Type*>(it)->symbol;
    case VAR:
    case ASSERT:
    case CTE: return static_cast<const Ident*>(it)->symbol;
    case CALL:
    case OP: break;
  }
  return 0;
}

static int BaseKind(const Type* t) {
  if (!t || IsUndetermined(t) || t->ttype != STATIC || t->size < 1 || !t->subtypes[0] ||
      IsUndetermined(t->subtypes[0]))
    return -1;
  return t->subtypes[0]->ttype;
}

static uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}
static uint64_t P(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

// The hash of a type description; only the fields that GetType compares.
static uint64_t TypeKey(int symbol, int rsymbol, int size, Type** subtypes, Wire* wsize,
                        TType ttype) {
  uint64_t h = Mix(0, ttype);
  switch (ttype) {
    case STRUCT:
      h = Mix(h, size);
      for (int i = 0; i < size; i++) h = Mix(h, P(subtypes[i]));
      break;
    case ARRAY: h = Mix(Mix(h, P(wsize)), P(size > 0 ? subtypes[0] : nullptr)); break;
    case STATIC: h = Mix(h, P(size > 0 ? subtypes[0] : nullptr)); break;
    case EXT: h = Mix(h, symbol); break;
    case ALIAS: h = Mix(h, rsymbol); break;
    case BOOL:
    case INT:
    case REAL:
    case LIST:
    case PTR: break;
  }
  return h;
}

static bool Indexable(TType t) { return t != LIST && t != PTR; }

static uint64_t ValueKey(int kind, int bval, int ival, Floating rval) {
  uint64_t h = Mix(1, kind);
  if (kind == INT) return Mix(h, static_cast<uint32_t>(ival));
  if (kind == BOOL) return Mix(h, static_cast<uint32_t>(bval));
  if (rval == 0) rval = 0;  // one key for 0.0 and -0.0
  uint64_t bits;
  std::memcpy(&bits, &rval, sizeof bits);
  return Mix(h, bits);
}

static NetIndex* Idx(Net* n) {
  if (!n->index) n->index = new NetIndex;
  return n->index;
}

// The index of net n's list of kind k once it has been built, else null.
static ListIndex* BuiltIndex(const Net* n, ListKind k) {
  if (k == LK_NONE || !n->index || !n->index->lists[k].built) return nullptr;
  return &n->index->lists[k];
}

// Whether cell c records its item as a member of l.
static bool Registered(const eList* c, const List* l) {
  const Item* x = static_cast<const Item*>(c->pval);
  return x && x->listcell == c && x->listof == l;
}

// Whether it is in l at its stored cell: the cell holds it and is linked
// into l between registered members in insertion order (so that a cell
// given back by a direct removal, and perhaps used again by another list,
// is not taken for a member).
static bool InList(const Item* it, const List* l) {
  const eList* c = it->listcell;
  if (!c || it->listof != l || c->pval != it) return false;
  if (c->prev) {
    if (c->prev->next != c || !Registered(c->prev, l) ||
        static_cast<const Item*>(c->prev->pval)->listseq >= it->listseq)
      return false;
  } else if (l->first != c) {
    return false;
  }
  if (c->next) {
    if (c->next->prev != c || !Registered(c->next, l) ||
        static_cast<const Item*>(c->next->pval)->listseq <= it->listseq)
      return false;
  } else if (l->last != c) {
    return false;
  }
  return true;
}

// Puts an item of list kind k into the indexes.
static void AddToIndex(ListIndex& x, ListKind k, Item* it) {
  if (int s = SymbolOf(it)) x.bysym[s].push_back(it);
  if (k == LK_TYPES && it->itype == TYPE) {
    Type* t = static_cast<Type*>(it);
    if (Indexable(t->ttype))
      x.bykey[TypeKey(t->symbol, t->rsymbol, t->size, t->subtypes, t->aux->wsize, t->ttype)]
          .push_back(t);
  } else if (k == LK_CONSTS && it->itype == CTE) {
    Cte* c = static_cast<Cte*>(it);
    int kind = BaseKind(c->type);
    if (c->isset && (kind == BOOL || kind == INT || kind == REAL))
      x.bykey[ValueKey(kind, c->bval, c->ival, c->rval)].push_back(c);
  }
}

static void Register(Item* it, List* l, eList* c) {
  it->listcell = c;
  it->listof = l;
  // 2^31 registrations would take far more memory than a run can have.
  if (listcounter == INT_MAX) OutOfMemory();
  it->listseq = ++listcounter;
}

// Reads list l of net n again: every member is registered at its cell, in
// list order, and the indexes of l are made anew.
static void Reread(Net* n, List* l) {
  ListIndex* xi = BuiltIndex(n, KindOf(n, l));
  ListKind k = xi ? KindOf(n, l) : LK_NONE;
  if (xi) {
    ListIndex& x = *xi;
    auto unregister = [l](auto& m) {
      for (auto& kv : m)
        for (Item* it : kv.second)
          if (it->listof == l) {
            it->listof = nullptr;
            it->listcell = nullptr;
          }
    };
    unregister(x.bysym);
    unregister(x.bykey);
    x.bysym.clear();
    x.bykey.clear();
  }
  for (eList* e = l->first; e; e = e->next) {
    Item* it = static_cast<Item*>(e->pval);
    Register(it, l, e);
    if (xi) AddToIndex(*xi, k, it);
  }
}

// Whether the ends of l hold registered members (items put at an end
// directly are not).
static bool EndsRegistered(const List* l) {
  return (!l->first || Registered(l->first, l)) && (!l->last || Registered(l->last, l));
}

// Puts it at the end of net n's list l, registered and indexed.
static void AppendListed(Net* n, List* l, Item* it) {
  if (!EndsRegistered(l)) Reread(n, l);
  Register(it, l, l->Append(it));
  ListKind k = KindOf(n, l);
  if (ListIndex* x = BuiltIndex(n, k)) AddToIndex(*x, k, it);
}

// Removes it from l: through its stored cell when it is registered there,
// else the first entry equal to it.
static void RemoveListed(List* l, Item* it) {
  if (!l) return;
  if (InList(it, l)) {
    l->Remove(it->listcell);
  } else {
    for (eList* e = l->first; e; e = e->next)
      if (e->pval == it) {
        l->Remove(e);
        break;
      }
  }
  if (it->listof == l) {
    it->listcell = nullptr;
    it->listof = nullptr;
  }
}

// The first member of net n's list of kind k, in list order, among the
// candidates filed under key in the index `which`, for which valid holds.
template <class Map, class Key, class Valid>
static Item* FirstMember(Net* n, ListKind k, Map ListIndex::*which, Key key, Valid valid) {
  List* l = ListOfKind(n, k);
  if (!l) return nullptr;
  if (!BuiltIndex(n, k)) {
    // A short list: the first match from its start. A long one gets its
    // index now.
    int seen = 0;
    for (eList* e = l->first; e; e = e->next) {
      if (++seen > kShortList) break;
      Item* it = static_cast<Item*>(e->pval);
      if (it->alive && valid(it)) return it;
    }
    if (seen <= kShortList) return nullptr;
    Idx(n)->lists[k].built = true;
    Reread(n, l);
  }
  if (!EndsRegistered(l)) Reread(n, l);
  for (int pass = 0; pass < 2; pass++) {
    Map& m = Idx(n)->lists[k].*which;
    auto f = m.find(key);
    if (f == m.end()) return nullptr;
    ItemBag& v = f->second;
    Item* best = nullptr;
    bool stale = false;
    size_t gone = 0;  // leading candidates no longer in the list
    for (size_t i = 0; i < v.size(); i++) {
      Item* it = v[i];
      bool in = InList(it, l);
      if (!in && it->listof == l) {
        stale = true;
        break;
      }
      if (!in && gone == i) gone++;
      if (in && it->alive && valid(it) && (!best || it->listseq < best->listseq)) best = it;
    }
    if (!stale) {
      if (gone) v.EraseFront(gone);
      return best;
    }
    Reread(n, l);
  }
  KORVAL_INTERNAL("Net index: a list read again is still inconsistent");
  return nullptr;
}

void Net::AppendItem(List* l, Item* it) { AppendListed(this, l, it); }

void Net::RemoveItem(List* l, Item* it) { RemoveListed(l, it); }

void Net::MoveMembers(ItemList* from, ItemList* into) {
  if (!into->Empty()) KORVAL_INTERNAL("Net::MoveMembers: the list moved into is not empty");
  TakeCells(from, *into);
  Reread(this, into);
}

ItemList* Net::SetAside(ItemList* l) {
  ItemList* aside = NewItemList();
  MoveMembers(l, aside);
  return aside;
}

void Net::IndexItem(Item* it) {
  if (!it || !alive) return;
  ListKind k = KindOf(this, it->listof);
  if (k != LK_NONE && InList(it, it->listof)) {
    if (ListIndex* x = BuiltIndex(this, k)) AddToIndex(*x, k, it);
    return;
  }
  // Put into a list directly: read the list it belongs in again.
  List* l = nullptr;
  switch (it->itype) {
    case VAR:
      switch (static_cast<Var*>(it)->mode) {
        case INPUT: l = inputs; break;
        case OUTPUT: l = outputs; break;
        case LOCAL: l = locals; break;
        case TEMPO: break;
      }
      break;
    case CTE: l = consts; break;
    case TYPE: l = types; break;
    case NET: l = sons; break;
    case ASSERT:
    case CALL:
    case OP: break;
  }
  if (l) Reread(this, l);
}

// ---- Item ------------------------------------------------------------------

Item::Item(Net* fnet, IType itype) : itype(itype), alive(1), fnet(fnet) {}

uint32_t NumberOf(const Net* n) { return n ? n->netid : 0; }

void Item::Delete() {
  if (!alive) return;
  switch (itype) {
    case NET: static_cast<Net*>(this)->Destroy(); return;
    case TYPE: static_cast<Type*>(this)->Destroy(); return;
    case VAR: static_cast<Var*>(this)->Destroy(); return;
    case ASSERT: static_cast<Assert*>(this)->Destroy(); return;
    case CTE: static_cast<Cte*>(this)->Destroy(); return;
    case CALL: static_cast<Call*>(this)->Destroy(); return;
    case OP: static_cast<Op*>(this)->Destroy(); return;
  }
  KORVAL_INTERNAL("Item::Delete: unknown item kind");
}

int Item::Marked(Net* n) const { return mark >= n->markval; }
void Item::SetMark(Net* n) { mark = n->markval; }
void Item::UnsetMark(Net* n) {
  if (mark > 0) mark = n->markval - 1;
}
int Item::AffMarked(Net* n) const { return affmark >= n->affmarkval; }
void Item::SetAffMark(Net* n) { affmark = n->affmarkval; }
void Item::UnsetAffMark(Net* n) { affmark = n->affmarkval - 1; }

int Item::IsInput() const { return itype == VAR && static_cast<const Var*>(this)->mode == INPUT; }
int Item::IsOutput() const { return itype == VAR && static_cast<const Var*>(this)->mode == OUTPUT; }
int Item::IsLocal() const { return itype == VAR && static_cast<const Var*>(this)->mode == LOCAL; }

// ---- Type ------------------------------------------------------------------

Type::Type(Net* fnet, int symbol, int rsymbol, int size, Type** subtypes, Wire* wsize, TType ttype)
    : Item(fnet, TYPE),
      ttype(ttype),
      size(size),
      subtypes(subtypes),
      rsymbol(rsymbol),
      symbol(symbol) {
  SetWSize(wsize);
  if (wsize) wsize->idfs->Append(this);
}

void Type::Destroy() {
  if (!alive) return;
  alive = 0;
  symbol = rsymbol = 0;
  size = 0;
  if (Wire* w = aux->wsize) {
    w->RemoveIdf(this);
    SetWSize(nullptr);
  }
  ttype = BOOL;
  if (fnet) RemoveListed(fnet->types, this);
}

// ---- Identifiers -----------------------------------------------------------

Ident::Ident(Net* fnet, IType itype, int symbol, int printag, Type* type)
    : Item(fnet, itype), symbol(symbol), printag(printag), type(type) {
  generator = new Wire(fnet);
  generator->idfs->Append(this);
}

void Ident::Define(Wire* w) {
  generator = w;
  if (w) w->idfs->Append(this);
}

void Ident::IdentTeardown() {
  if (generator) generator->RemoveIdf(this);
  generator = nullptr;
}

Var::Var(Net* fnet, IOL mode, int symbol, int printag, Var* clock, int pragma, Type* type)
    : Ident(fnet, VAR, symbol, printag, type), mode(mode) {
  vaux.Set(&VarAux::pragma, pragma);
  SetClock(clock);
  NextSerial();  // the position wire's, held (posheld)
  posheld = 1;
  if (positionwires) Position();
}

Wire* Var::Position() {
  if (!vaux->position) {
    Wire* w = new Wire(fnet, posheld ? static_cast<uint32_t>(serial + 2) : NextSerial());
    VAux()->position = w;
    posheld = 0;
    w->idfs->Append(this);
  }
  return vaux->position;
}

// A variable that has had a position wire (deleted since, or merged into
// another) keeps what it has.
static void GiveWire(Var* v) {
  if (v->alive && !v->vaux->position && v->posheld) v->Position();
}

void GivePositionWires() {
  positionwires = 1;
  if (!rootnet) return;
  // Every net of the tree once, from an explicit stack.
  std::vector<Net*> todo{rootnet};
  while (!todo.empty()) {
    Net* n = todo.back();
    todo.pop_back();
    if (!n->alive) continue;
    for (ItemList* l : ItemLists{n->inputs, n->outputs, n->locals})
      for (eList* e = l ? l->first : nullptr; e; e = e->next) {
        Item* it = static_cast<Item*>(e->pval);
        if (it->IsVar()) GiveWire(static_cast<Var*>(it));
      }
    for (Var* v : {n->PseudoIn(), n->PseudoOut()})
      if (v) GiveWire(v);
    for (eList* e = n->sons ? n->sons->first : nullptr; e; e = e->next)
      todo.push_back(static_cast<Net*>(e->pval));
  }
}

void Net::MakePseudoVars() {
  // The counter is set back to the numbers kept, then restored: each
  // variable takes its own, its wire the next and its position wire
  // (held) the one after.
  long saved = serialcounter;
  serialcounter = long(pseudoserial) - 1;
  pseudoserial = 0;
  pseudoin = new Var(this, INPUT, 0, 0, nullptr, 0, pseudotype);
  pseudoout = new Var(this, OUTPUT, 0, 0, nullptr, 0, pseudotype);
  serialcounter = saved;
}

static ItemList* ListOfMode(Net* n, IOL mode) {
  switch (mode) {
    case INPUT: return n->inputs;
    case OUTPUT: return n->outputs;
    case LOCAL: return n->locals;
    case TEMPO: return nullptr;
  }
  return nullptr;
}

void Var::Destroy() {
  if (!alive) return;
  alive = 0;
  if (inlist && fnet) RemoveListed(ListOfMode(fnet, mode), this);
  if (vaux->position && vaux->position->alive) {
    Wire* p = vaux->position;
    p->alive = 0;  // the removal must not delete the wire itself
    p->RemoveIdf(this);
    p->alive = 1;
    if (recdel && !dontdestroy && p->idfs->Empty()) p->Delete();
  }
  if (fnet) {
    if (fnet->pseudoin == this) fnet->pseudoin = nullptr;
    if (fnet->pseudoout == this) fnet->pseudoout = nullptr;
  }
  if (HasVAux()) VAux()->reset = nullptr;
  IdentTeardown();
}

Cte::Cte(Net* fnet, int symbol, int printag, Type* type, yaccnode* def)
    : Ident(fnet, CTE, symbol, printag, type), rval(0) {
  SetDef(def);
  ival = 0;
  defined = 1;
}

Cte::Cte(Net* fnet, int bval, int ival, Floating rval, int printag, Type* type)
    : Ident(fnet, CTE, 0, printag, type), isset(1), defined(1), rval(0) {
  Type* base = type;
  if (base && !IsUndetermined(base) && base->ttype == STATIC && base->size > 0)
    base = base->subtypes[0];
  int kind = base && !IsUndetermined(base) ? base->ttype : -1;
  switch (kind) {
    case INT: this->ival = ival; break;
    case REAL: this->rval = rval; break;
    case BOOL: this->bval = bval; break;
    default: KorvalError(938, "Cte", "Incorrect conctant type");
  }
}

void Cte::Destroy() {
  if (!alive) return;
  alive = 0;
  isset = 0;
  ival = 0;
  rval = 0;
  if (fnet) RemoveListed(fnet->consts, this);
  SetDef(nullptr);
  IdentTeardown();
}

Assert::Assert(Net* fnet, int symbol, int printag, Type* type)
    : Ident(fnet, ASSERT, symbol, printag, type) {}

void Assert::Destroy() {
  if (!alive) return;
  alive = 0;
  coded = 0;
  clock = nullptr;
  if (fnet) RemoveListed(fnet->asserts, this);
  IdentTeardown();
}

// ---- Gates -----------------------------------------------------------------

Gate::Gate(Net* fnet, IType itype, int inarity, int outarity, Wire** inputs, Wire** outputs)
    : Item(fnet, itype), inarity(inarity), outarity(outarity) {
  Var* pin = fnet && inarity == 0 ? fnet->PseudoIn() : nullptr;
  Var* pout = fnet && outarity == 0 ? fnet->PseudoOut() : nullptr;
  this->inputs = inarity > 0 ? inputs : NewWireArray(1);
  this->outputs = outarity > 0 ? outputs : NewWireArray(1);
  inel = NewCellBlock(inarity > 0 ? inarity : 1, outarity > 0 ? outarity : 1);
  CellLink* outel = OutEl();
  if (inarity == 0) this->inputs[0] = pin ? pin->generator : nullptr;
  if (outarity == 0) this->outputs[0] = pout ? pout->generator : nullptr;
  for (int i = 0; i < InSlots(this); i++)
    if (this->inputs[i]) NoteSlot(inarity, inel[i] = this->inputs[i]->dsts->Append(this), i);
  for (int i = 0; i < OutSlots(this); i++)
    if (this->outputs[i]) NoteSlot(outarity, outel[i] = this->outputs[i]->srcs->Append(this), i);
  clock = StartClock();
}

void Gate::GateTeardown() {
  alive = 0;
  for (int i = 0; i < inarity; i++) {
    Wire* w = inputs[i];
    if (w) w->RemoveDst(this, i);
    inputs[i] = nullptr;
    inel[i] = nullptr;
  }
  for (int j = 0; j < outarity; j++) {
    Wire* w = outputs[j];
    if (w) w->RemoveSrc(this, j);
    outputs[j] = nullptr;
    OutEl()[j] = nullptr;
  }
  // The pseudo slots: the entry in the pseudo wire's lists goes, without
  // any cascade.
  if (inarity == 0 && inputs[0]) {
    if (inputs[0]->alive && inel[0]) inputs[0]->dsts->Remove(inel[0]);
    inputs[0] = nullptr;
    inel[0] = nullptr;
  }
  if (outarity == 0 && outputs[0]) {
    CellLink* outel = OutEl();
    if (outputs[0]->alive && outel[0]) outputs[0]->srcs->Remove(outel[0]);
    outputs[0] = nullptr;
    outel[0] = nullptr;
  }
  inarity = outarity = 0;
  if (HasAux()) {
    ItemAux* a = Aux();
    a->times = a->width = a->depth = 0;
    a->xloc = a->yloc = a->yinf = a->ysup = 0;
  }
}

Op::Op(Net* fnet, int ytype, int inarity, int outarity, Wire** inputs, Wire** outputs)
    : Gate(fnet, OP, inarity, outarity, inputs, outputs), ytype(ytype) {}

void Op::Destroy() {
  if (!alive) return;
  alive = 0;
  ytype = 0;
  GateTeardown();
}

Call::Call(Net* fnet, Net* net, int inarity, int outarity, Wire** inputs, Wire** outputs)
    : Gate(fnet, CALL, inarity, outarity, inputs, outputs), net(net) {
  printag = NetCounter++;
}

void Call::Destroy() {
  if (!alive) return;
  alive = 0;
  if (fnet) RemoveListed(fnet->calls, this);
  net = nullptr;
  if (polnets) polnets->Clear();
  GateTeardown();
  printag = 0;
}

static int AllInputsNull(const Gate* g) {
  for (int i = 0; i < InSlots(g); i++)
    if (g->inputs[i]) return 0;
  return 1;
}

static int AllOutputsNull(const Gate* g) {
  for (int i = 0; i < OutSlots(g); i++)
    if (g->outputs[i]) return 0;
  return 1;
}

void Gate::ReplaceInput(Wire* a, Wire* b, int i) {
  if (a) {
    ScopedMode<int> keep(recdel, 0);
    a->RemoveDst(this, i);
  }
  if (b) b->ConnectDst(this, i);
}

void Gate::ReplaceOutput(Wire* a, Wire* b, int i) {
  if (a) {
    ScopedMode<int> keep(recdel, 0);
    a->RemoveSrc(this, i);
  }
  if (b) b->ConnectSrc(this, i);
}

// The common part of ChangeInputs and ChangeOutputs; `in` selects the side.
static void ChangeSide(Gate* g, int n, Wire** wires, bool in) {
  Wire**& arr = in ? g->inputs : g->outputs;
  int& arity = in ? g->inarity : g->outarity;
  // Keep the old arrays (and where the other side's cells are, which
  // moves with the input arity).
  Wire** old = arr;
  CellLink* oldcells = in ? g->inel : g->OutEl();
  CellLink* othercells = in ? g->OutEl() : g->inel;
  int others = in ? OutSlots(g) : InSlots(g);
  int oldar = arity;
  arity = 0;
  {
    // Detach every old position, keeping the wire to know it below; the
    // deletion cascade waits until the new positions are connected.
    ScopedMode<int> keep(recdel, 0);
    for (int i = 0; i < oldar; i++) {
      Wire* w = old[i];
      if (!w) continue;
      if (in)
        w->RemoveDst(g, i);
      else
        w->RemoveSrc(g, i);
      old[i] = w;
    }
  }
  // The new arrays; the other side's cells move into the new block.
  arr = NewWireArray(n);
  int slots = n > 0 ? n : 1;
  CellLink* block = in ? NewCellBlock(slots, others) : NewCellBlock(others, slots);
  std::copy(othercells, othercells + others, in ? block + slots : block);
  g->inel = block;
  CellLink* cells = in ? block : block + others;
  if (n == 0) {
    Var* pseudo = in ? g->fnet->PseudoIn() : g->fnet->PseudoOut();
    Wire* pw = pseudo ? pseudo->generator : nullptr;
    arr[0] = pw;
    if (pw) cells[0] = in ? pw->dsts->Append(g) : pw->srcs->Append(g);
  }
  arity = n;
  for (int i = 0; i < n; i++)
    if (wires[i]) {
      if (in)
        wires[i]->ConnectDst(g, i);
      else
        wires[i]->ConnectSrc(g, i);
    }
  // Each distinct old wire gets the cascade checks.
  std::unordered_set<Wire*> checked;
  for (int i = 0; i < oldar; i++) {
    Wire* w = old[i];
    if (!w) continue;
    if (!checked.insert(w).second) continue;
    if (in)
      w->IfNoDstDel();
    else
      w->IfNoSrcDel();
  }
  // The old pseudo entry leaves its wire's list.
  if (oldar == 0 && old[0] && old[0]->alive && oldcells[0]) {
    if (in)
      old[0]->dsts->Remove(oldcells[0]);
    else
      old[0]->srcs->Remove(oldcells[0]);
  }
}

void Gate::ZeroArity(bool in) {
  if (!in) {
    outarity = 0;
    return;
  }
  CellLink* out = OutEl();
  std::copy(out, out + OutSlots(this), inel + 1);
  inarity = 0;
}

void Gate::ChangeInputs(int n, Wire** wires) { ChangeSide(this, n, wires, true); }
void Gate::ChangeOutputs(int n, Wire** wires) { ChangeSide(this, n, wires, false); }

static void ExpandSide(Gate* g, Wire* w, Wire** wires, int n, bool in) {
  Wire**& arr = in ? g->inputs : g->outputs;
  int& arity = in ? g->inarity : g->outarity;
  for (int i = 0; i < arity;) {
    if (arr[i] != w) {
      i++;
      continue;
    }
    CellLink* cells = in ? g->inel : g->OutEl();
    if (in)
      w->dsts->Remove(cells[i]);
    else
      w->srcs->Remove(cells[i]);
    int na = arity + n - 1;
    Wire** narr = NewWireArray(na);
    // A new block of cells, the other side's moved into it.
    int slots = na > 0 ? na : 1;
    CellLink* othercells = in ? g->OutEl() : g->inel;
    int others = in ? OutSlots(g) : InSlots(g);
    CellLink* block = in ? NewCellBlock(slots, others) : NewCellBlock(others, slots);
    std::copy(othercells, othercells + others, in ? block + slots : block);
    CellLink* ncells = in ? block : block + others;
    for (int k = 0; k < i; k++) {
      narr[k] = arr[k];
      ncells[k] = cells[k];
    }
    for (int k = 0; k < n; k++) {
      Wire* x = wires[k];
      narr[i + k] = x;
      if (x) ncells[i + k] = in ? x->dsts->Append(g) : x->srcs->Append(g);
      NoteSlot(na, ncells[i + k], i + k);
    }
    for (int k = i + 1; k < arity; k++) {
      narr[k + n - 1] = arr[k];
      ncells[k + n - 1] = cells[k];
      NoteSlot(na, ncells[k + n - 1], k + n - 1);
    }
    arr = narr;
    g->inel = block;
    arity = na;
    // Go on behind the wires just inserted.
    i += n;
  }
  if (in)
    w->IfNoDstDel();
  else
    w->IfNoSrcDel();
}

void Gate::ExpandInput(Wire* w, Wire** wires, int n) {
  if (w) ExpandSide(this, w, wires, n, true);
}
void Gate::ExpandOutput(Wire* w, Wire** wires, int n) {
  if (w) ExpandSide(this, w, wires, n, false);
}

int Gate::Flagada() {
  int result = 1;
  for (int j = 0; j < OutSlots(this); j++) {
    Wire* w = outputs[j];
    if (!w) continue;
    // A significant name.
    bool named = false;
    for (eList* e = w->idfs->first; e && !named; e = e->next) {
      Item* it = static_cast<Item*>(e->pval);
      named = it->IsOutput() || it->itype == ASSERT || it->itype == TYPE || it->itype == NET;
    }
    // Element-wise definitions read through YDeSelect / YDeStruct.
    Iter ir;
    Op* op = nullptr;
    w->DstBegin(ir);
    if (w->OpDst(ir, op) && op->ytype == YDeSelect) result = result && op->Flagada();
    if (op && w->OpDst(ir, op) && op->ytype == YDeStruct) result = result && op->Flagada();
    // Any other reader.
    bool reader = false;
    for (eList* e = w->dsts->first; e && !reader; e = e->next) {
      Item* it = static_cast<Item*>(e->pval);
      reader = !(it->itype == OP && static_cast<Op*>(it)->ytype == YDeSelect);
    }
    if (named || reader) result = 0;
  }
  return result;
}

// ---- Wire ------------------------------------------------------------------

Wire::Wire(Net* fnet) : fnet(fnet), alive(1) { clock = StartClock(); }

Wire::Wire(Net* fnet, uint32_t serial) : fnet(fnet), serial(serial), alive(1) {
  clock = StartClock();
}

// The tuple sizes noted by the check of expression lists, by wire (only
// nets with list operators are checked; a deleted wire's entry goes).
static std::unordered_map<const Wire*, int> listsizes;

int Wire::ListSize() const {
  if (listsizes.empty()) return 0;
  auto f = listsizes.find(this);
  return f == listsizes.end() ? 0 : f->second;
}

void Wire::SetListSize(int n) {
  if (n)
    listsizes[this] = n;
  else if (!listsizes.empty())
    listsizes.erase(this);
}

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
  SetListSize(0);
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

// ---- Net -------------------------------------------------------------------

Net::Net(Net* father, int depth, yaccnode* def, int symbol, int pragma, NBF ntype, Wire* bbox,
         Wire* bboy, int isstatic)
    : Item(nullptr, NET),
      def(def),
      symbol(symbol),
      pragma(pragma),
      father(father),
      ntype(ntype),
      isstatic(isstatic),
      depth(depth) {
  // The net takes its number before anything it makes names it as owner
  // (its own `fnet` included: the item part was built before the number).
  netid = static_cast<uint32_t>(netstorage.size());
  netstorage.push_back(this);
  fnet = this;
  printag = NetCounter++;
  clock = StartClock();
  if (bbox || bboy) {
    NAux()->bbox = bbox;
    NAux()->bboy = bboy;
  }
  pseudotype = GetType(0, 0, 0, nullptr, nullptr, BOOL);
  pseudoserial = static_cast<uint32_t>(NextSerial());
  for (int i = 1; i < 6; i++) NextSerial();
  if (father) {
    AppendListed(father, father->sons, this);
  }
  if (bbox) bbox->idfs->Append(this);
  if (bboy) bboy->idfs->Append(this);
}

static void ClearList(List* l) {
  if (l) l->Clear();
}

static void RemoveEntries(List* l, void* p) {
  for (eList* e = l->first; e;) {
    eList* n = e->next;
    if (e->pval == p) l->Remove(e);
    e = n;
  }
}

void Net::Destroy() {
  if (!alive) return;
  alive = 0;
  def = pdef = nullptr;
  symbol = 0;
  printag = 0;
  // The variables remove themselves from the lists: walk copies.
  for (Item* it : Snapshot<Item>(inputs))
    if (it->alive) {
      Var* v = static_cast<Var*>(it);
      v->inlist = 1;
      v->fnet = this;
      v->Delete();
    }
  for (ItemList* l : ItemLists{outputs, locals})
    for (Item* it : Snapshot<Item>(l))
      if (it->alive) {
        static_cast<Var*>(it)->inlist = 1;
        it->Delete();
      }
  for (ItemList* l : ItemLists{asserts, consts, naux->extconsts, types, naux->exttypes})
    for (Item* it : Snapshot<Item>(l))
      if (it->alive) it->Delete();
  pseudoserial = 0;  // never made now
  if (pseudoin) pseudoin->Delete();
  if (pseudoout) pseudoout->Delete();
  pseudoin = pseudoout = nullptr;
  for (Item* it : Snapshot<Item>(sons))
    if (it->alive) static_cast<Net*>(it)->Destroy();
  for (List* l : std::initializer_list<List*>{naux->params, inputs, outputs, locals, asserts,
                                              consts, naux->extconsts, types, naux->exttypes, calls,
                                              sons, otypes, itypes, naux->inorig, naux->outorig})
    ClearList(l);
  if (father) father->RemoveSon(this);
  if (naux->bbox) RemoveEntries(naux->bbox->idfs, this);
  if (naux->bboy) RemoveEntries(naux->bboy->idfs, this);
  if (HasNAux()) NAux()->bbox = NAux()->bboy = nullptr;
  clock = StartClock();
  pragma = 0;
  markval = affmarkval = metamark = 0;
  delete index;
  index = nullptr;
}

int Net::NewMark() { return ++markval; }
int Net::NewAffMark() { return ++affmarkval; }
int Net::MetaMarked() const { return metamark >= metamarkval; }
void Net::SetMetaMark() { metamark = metamarkval; }
void Net::UnsetMetaMark() { metamark = metamarkval - 1; }

int NewMetaMark() { return ++metamarkval; }

// ---- Declarations ------------------------------------------------------------

static void DeclaredTwice(Net* n, int code, const char* where, int symbol) {
  Item* it = n->GetItem(symbol);
  if (it && it->fnet == n)
    KorvalErrorS(code, where, "Identifier declared twice", symbol, n->symbol);
}

Net* Net::PutNet(int symbol, int pragma, int kind, yaccnode* def, Wire* bbox, Wire* bboy,
                 int isstatic) {
  NBF nt = NODE;
  switch (kind) {
    case YNodeDecl: nt = NODE; break;
    case YBlocDecl: nt = BLOC; break;
    case YFuncDecl: nt = FUNC; break;
    case YExtBlocDecl: nt = EXTBLOC; break;
    default: KORVAL_INTERNAL("Net::PutNet: not a node declaration");
  }
  return new Net(this, depth + 1, def, symbol, pragma, nt, bbox, bboy, isstatic);
}

Type* Net::PutType(int symbol, int rsymbol, int size, Type** subtypes, Wire* wsize, TType ttype) {
  if (symbol) DeclaredTwice(this, 159, "PutType", symbol);
  Type* t = new Type(this, symbol, rsymbol, size, subtypes, wsize, ttype);
  AppendListed(this, types, t);
  return t;
}

// Creates a variable and puts it into the list of its mode.
static Var* NewVar(Net* n, int symbol, IOL mode, Var* clock, int pragma, Type* type) {
  Var* v = new Var(n, mode, symbol, NetCounter++, clock, pragma, type);
  if (ItemList* l = ListOfMode(n, mode)) {
    AppendListed(n, l, v);
  }
  return v;
}

Var* Net::PutInput(int symbol, Var* clock, int pragma, Type* type) {
  DeclaredTwice(this, 15, "PutInput", symbol);
  return NewVar(this, symbol, INPUT, clock, pragma, type);
}
Var* Net::PutOutput(int symbol, Var* clock, int pragma, Type* type) {
  DeclaredTwice(this, 15, "PutOutput", symbol);
  return NewVar(this, symbol, OUTPUT, clock, pragma, type);
}
Var* Net::PutLocal(int symbol, Var* clock, int pragma, Type* type) {
  DeclaredTwice(this, 15, "PutLocal", symbol);
  return NewVar(this, symbol, LOCAL, clock, pragma, type);
}
Var* Net::AddInput(int symbol, Var* clock, int pragma, Type* type) {
  return NewVar(this, symbol, INPUT, clock, pragma, type);
}
Var* Net::AddOutput(int symbol, Var* clock, int pragma, Type* type) {
  return NewVar(this, symbol, OUTPUT, clock, pragma, type);
}
Var* Net::AddLocal(int symbol, Var* clock, int pragma, Type* type) {
  return NewVar(this, symbol, LOCAL, clock, pragma, type);
}
Var* Net::PutVar(int symbol, IOL mode, Var* clock, int pragma, Type* type) {
  DeclaredTwice(this, 15, "Net::PutVar", symbol);
  return NewVar(this, symbol, mode, clock, pragma, type);
}

Assert* Net::PutAssert(Wire* w) {
  Assert* a = new Assert(this, 0, NetCounter++, GetType(0, 0, 0, nullptr, nullptr, BOOL));
  AppendListed(this, asserts, a);
  a->generator->Absorb(w);
  return a;
}
Assert* Net::AddAssert(Wire* w) { return PutAssert(w); }

Cte* Net::PutConst(int symbol, Wire* w, Type* type, yaccnode* def) {
  Cte* c = nullptr;
  Item* it = GetItem(symbol);
  if (it && it->fnet == this) {
    if (it->itype == CTE && static_cast<Cte*>(it)->defined != 1)
      c = static_cast<Cte*>(it);
    else
      KorvalErrorS(15, "PutConst", "Identifier declared twice", symbol, this->symbol);
  } else {
    c = new Cte(this, symbol, NetCounter++, type, def);
    AppendListed(this, consts, c);
  }
  c->symbol = symbol;
  if (c->generator) c->generator->Absorb(w);
  c->type = type;
  c->SetDef(def);
  c->defined = 1;
  return c;
}

Cte* Net::AddConst(int symbol, Type* type) {
  Cte* c = new Cte(this, symbol, NetCounter++, type, nullptr);
  AppendListed(this, consts, c);
  return c;
}

void Net::RemoveSon(Net* son) {
  if (son->listof == sons) RemoveListed(sons, son);
  RemoveEntries(sons, son);
}

void Net::RemoveCall(Call* call) {
  if (call->listof == calls) RemoveListed(calls, call);
  RemoveEntries(calls, call);
}

// ---- Shared types and constants --------------------------------------------

// GetType's equality of a type of the list with a description.
static bool TypeEqual(const Type* t, int symbol, int rsymbol, int size, Type** subtypes,
                      Wire* wsize, TType ttype) {
  if (t->ttype != ttype) return false;
  switch (ttype) {
    case BOOL:
    case INT:
    case REAL: return true;
    case STRUCT:
      if (t->size != size) return false;
      for (int i = 0; i < size; i++)
        if (t->subtypes[i] != subtypes[i]) return false;
      return true;
    case ARRAY:
      return t->aux->wsize == wsize && t->size > 0 && size > 0 && t->subtypes[0] == subtypes[0];
    case STATIC: return t->size > 0 && size > 0 && t->subtypes[0] == subtypes[0];
    case EXT: return t->symbol == symbol;
    case ALIAS: return t->rsymbol == rsymbol;
    case LIST:
    case PTR: return false;
  }
  return false;
}

Type* Net::GetType(int symbol, int rsymbol, int size, Type** subtypes, Wire* wsize, TType ttype) {
  if (Indexable(ttype)) {
    Item* found = FirstMember(
        this, LK_TYPES, &ListIndex::bykey, TypeKey(symbol, rsymbol, size, subtypes, wsize, ttype),
        [&](Item* it) {
          Type* t = static_cast<Type*>(it);
          return it->itype == TYPE && TypeEqual(t, symbol, rsymbol, size, subtypes, wsize, ttype) &&
                 !(symbol && t->symbol && t->symbol != symbol);
        });
    if (Type* best = static_cast<Type*>(found)) {
      if (symbol && best->symbol != symbol) {
        best->symbol = symbol;
        if (ListIndex* x = BuiltIndex(this, LK_TYPES)) x->bysym[symbol].push_back(best);
      }
      return best;
    }
  }
  Type** copy = nullptr;
  if (size > 0) {
    copy = static_cast<Type**>(MemAlloc(sizeof(Type*) * size));
    for (int i = 0; i < size; i++) copy[i] = subtypes[i];
  }
  return PutType(symbol, rsymbol, size, copy, wsize, ttype);
}

static bool ValueEqual(const Cte* c, int kind, int bval, int ival, Floating rval) {
  switch (kind) {
    case INT: return c->ival == ival;
    case REAL: return c->rval == rval;
    case BOOL: return c->bval == bval;
  }
  return false;
}

Cte* Net::GetConst(int bval, int ival, Floating rval, Type* type) {
  if (!type || IsUndetermined(type) || type->ttype != STATIC) return nullptr;
  int kind = BaseKind(type);
  if (kind == BOOL || kind == INT || kind == REAL) {
    Item* found = FirstMember(
        this, LK_CONSTS, &ListIndex::bykey, ValueKey(kind, bval, ival, rval), [&](Item* it) {
          Cte* c = static_cast<Cte*>(it);
          return it->itype == CTE && c->isset == 1 && BaseKind(c->type) == kind &&
                 ValueEqual(c, kind, bval, ival, rval);
        });
    if (found) return static_cast<Cte*>(found);
  } else {
    // A base kind without values: an error as soon as a constant of that
    // kind is met.
    for (eList* e = consts->first; e; e = e->next) {
      Cte* c = static_cast<Cte*>(e->pval);
      if (c->isset == 1 && BaseKind(c->type) == kind)
        KorvalError(938, "GetConst", "Incorrect constant type");
    }
  }
  Cte* c = new Cte(this, bval, ival, rval, NetCounter++, type);
  AppendListed(this, consts, c);
  if (c->generator && !c->generator->type) c->generator->type = c->type;
  return c;
}

// The STATIC type over the scalar kind k in this net.
static Type* StaticOf(Net* n, TType k) {
  Type* base = n->GetType(0, 0, 0, nullptr, nullptr, k);
  return n->GetType(0, 0, 1, &base, nullptr, STATIC);
}

Cte* Net::GetBConst(int b) { return GetConst(b, 0, 0, StaticOf(this, BOOL)); }
Cte* Net::GetIConst(int i) { return GetConst(0, i, 0, StaticOf(this, INT)); }
Cte* Net::GetRConst(Floating r) { return GetConst(0, 0, r, StaticOf(this, REAL)); }

Cte* Net::GetExtConst(Cte* c) {
  if (c->symbol) {
    Item* found = FirstMember(this, LK_CONSTS, &ListIndex::bysym, c->symbol, [&](Item* it) {
      Cte* k = static_cast<Cte*>(it);
      return it->itype == CTE && k->isset == 0 && k->symbol == c->symbol && k->type &&
             !IsUndetermined(k->type) && k->type->Same(c->type, 1);
    });
    if (found) return static_cast<Cte*>(found);
  } else {
    for (eList* e = consts->first; e; e = e->next) {
      Cte* k = static_cast<Cte*>(e->pval);
      if (k->isset == 0 && k->symbol == 0 && k->type && !IsUndetermined(k->type) &&
          k->type->Same(c->type, 1))
        return k;
    }
  }
  Cte* n = new Cte(this, c->symbol, NetCounter++, GetLocalType(c->type), nullptr);
  AppendListed(this, consts, n);
  if (n->generator && !n->generator->type) n->generator->type = n->type;
  return n;
}

// ---- Look-ups --------------------------------------------------------------

Item* Net::GetItem(int sym) {
  if (sym == 0) return nullptr;
  auto named = [sym](Item* it) { return SymbolOf(it) == sym; };
  for (ListKind k : {LK_INPUTS, LK_OUTPUTS, LK_LOCALS})
    if (Item* it = FirstMember(this, k, &ListIndex::bysym, sym, named)) return it;
  for (Net* n = this; n; n = n->father)
    if (n->alive)
      if (Item* it = FirstMember(n, LK_CONSTS, &ListIndex::bysym, sym, named)) return it;
  for (Net* n = this; n; n = n->father)
    if (n->alive)
      if (Item* it = FirstMember(n, LK_TYPES, &ListIndex::bysym, sym, named)) return it;
  return nullptr;
}

static bool ParamsMatch(ItemList* mine, ItemList* given) {
  eList* a = mine->first;
  eList* b = given->first;
  for (; a && b; a = a->next, b = b->next) {
    Cte* x = static_cast<Cte*>(a->pval);
    Cte* y = static_cast<Cte*>(b->pval);
    switch (BaseKind(y->type)) {
      case BOOL:
        if (x->bval != y->bval) return false;
        break;
      case INT:
        if (x->ival != y->ival) return false;
        break;
      case REAL:
        if (x->rval != y->rval) return false;
        break;
      default: break;
    }
  }
  // Equal sets of values have the same length.
  return !a && !b;
}

Net* Net::GetNet(int sym, ItemList* params) {
  for (Net* n = this; n; n = n->father) {
    if (!n->alive) continue;
    Item* found = FirstMember(n, LK_SONS, &ListIndex::bysym, sym, [&](Item* it) {
      Net* s = static_cast<Net*>(it);
      return it->itype == NET && s->symbol == sym &&
             (!params || (s->naux->params && ParamsMatch(s->naux->params, params)));
    });
    if (found) return static_cast<Net*>(found);
  }
  return nullptr;
}

int Net::FindName(yaccnode* n) {
  if (n->ytype == YProp) return n->sons[0]->symbol;
  return n->symbol;
}

int Net::FindProp(yaccnode* n) {
  if (n->ytype == YProp) return n->sons[1]->symbol;
  return 0;
}

Var* Net::FindClock(int isinput, yaccnode* n) {
  if (!n) return oneclock || isinput || !oldclock ? nullptr : UndefClock();
  if (n->ytype == YBConst) return nullptr;
  // Only a variable can be a clock; any other name is refused as an
  // undeclared clock would be.
  Item* it = GetItem(n->symbol);
  if (!it || !it->IsVar())
    KorvalError(648, "Net::FindClock", "Please, always define a variable after its clock");
  return static_cast<Var*>(it);
}

Type* Net::FindType(yaccnode* n) {
  if (n->ytype == YIdent) return GetType(0, n->symbol, 0, nullptr, nullptr, ALIAS);
  return BuildType(0, n);
}

// ---- Net tree clean-up -----------------------------------------------------

void Net::TagUsed() {
  // Iterative walk of the call tree: every called net once.
  std::vector<Net*> todo{this};
  while (!todo.empty()) {
    Net* n = todo.back();
    todo.pop_back();
    if (n->MetaMarked()) continue;
    n->SetMetaMark();
    std::vector<Item*> cl = Snapshot<Item>(n->calls);
    for (auto it = cl.rbegin(); it != cl.rend(); ++it) {
      Net* callee = static_cast<Call*>(*it)->net;
      if (callee) todo.push_back(callee);
    }
  }
}

void Net::DelUnused() {
  for (Item* it : Snapshot<Item>(sons)) {
    Net* s = static_cast<Net*>(it);
    if (!s->alive) continue;
    if (s->MetaMarked())
      s->DelUnused();
    else
      s->Destroy();
  }
}

void CleanNets() {
  NewMetaMark();
  if (mainnet) mainnet->TagUsed();
  if (rootnet) rootnet->DelUnused();
}

// ---- Lists rebuilt by the unrolling ---------------------------------------------

void Net::AppendVar(Var* v) {
  if (ItemList* l = ListOfMode(this, v->mode)) AppendListed(this, l, v);
}

void Net::AppendAssert(Assert* a) { AppendListed(this, asserts, a); }
