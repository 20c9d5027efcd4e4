// The look-ups of a net: the membership of items in its lists, the hashed
// indexes of those lists (NetIndex), shared types and constants found by
// description and by value, and items and nets found by name.
//
// Look-ups go through hashed indexes whose answers are checked against the
// items themselves, so they give what a search of the lists in list order
// would give; an item is removed from its net's list through the cell
// stored when it was put there.
#include "Net_Class.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>

#include "AbstractTree_Type.h"
#include "NetEdit.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

// ---- Helpers ---------------------------------------------------------------

// List objects of wires and nets live in the arena like their owners.
static ItemList* NewItemList() { return new ItemList; }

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

void DeleteNetIndex(NetIndex* x) { delete x; }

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
void AppendListed(Net* n, List* l, Item* it) {
  if (!EndsRegistered(l)) Reread(n, l);
  Register(it, l, l->Append(it));
  ListKind k = KindOf(n, l);
  if (ListIndex* x = BuiltIndex(n, k)) AddToIndex(*x, k, it);
}

// Removes it from l: through its stored cell when it is registered there,
// else the first entry equal to it.
void RemoveListed(List* l, Item* it) {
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
