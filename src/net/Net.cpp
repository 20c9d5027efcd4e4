// The items of the net model and the nets themselves: the constructors and
// teardowns of items, types, identifiers (variables, constants, asserts)
// and nets, the position wires of variables, and the marks. The editing
// primitives are in Gate.cpp and Wire.cpp, the declarations in Declare.cpp
// and the look-ups in NetIndex.cpp.
#include "Net_Var.h"

#include <vector>

#include "AbstractTree_Type.h"
#include "NetEdit.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "Tool_ExtVar.h"

// ---- Item ------------------------------------------------------------------

Item::Item(Net* fnet, IType itype) : itype(itype), alive(1), fnet(fnet) {}

// The number is the net's index in netstorage, given by the Net constructor; a null net answers 0.
uint32_t NumberOf(const Net* n) { return n ? n->netid : 0; }

// The kind is chosen from itype by hand, so itype must match the real class or the cast goes
// wrong. The Destroy methods below clear alive before anything else, so a second or nested Delete
// of the same item returns at once.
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

// An item counts as marked while its mark is not older than the net's counter, so NewMark clears
// the whole net without visiting it. With markval 4, SetMark stores 4; after NewMark makes it 5, 4
// >= 5 fails.
int Item::Marked(Net* n) const { return mark >= n->markval; }
void Item::SetMark(Net* n) { mark = n->markval; }
void Item::UnsetMark(Net* n) {
  if (mark > 0) mark = n->markval - 1;
}
int Item::AffMarked(Net* n) const { return affmark >= n->affmarkval; }
void Item::SetAffMark(Net* n) { affmark = n->affmarkval; }
void Item::UnsetAffMark(Net* n) { affmark = n->affmarkval - 1; }

// The mode is read only once itype says VAR, since the cast holds for no other kind.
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
  // The size wire lists the type among its identifiers, so Destroy has to take that entry off
  // again. The constructor does not put the type into the net's own list.
  if (wsize) wsize->idfs->Append(this);
}

void Type::Destroy() {
  if (!alive) return;
  alive = 0;
  // Name and description can be wiped before the type leaves its list: RemoveListed works by
  // stored cell or by pointer, and entries left in the hashed indexes fail InList and are passed
  // over.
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
  // The wire must be made before any other serial is drawn: it takes the number after the
  // identifier's own, and Var::Position relies on that when it computes serial + 2.
  generator = new Wire(fnet);
  generator->idfs->Append(this);
}

// The former generator is not touched, so its entry for this identifier stays until the caller
// removes it. A null wire leaves the identifier without a generator.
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
  // The number is drawn even if no position wire is made, so later serials are the same whether
  // position wires are on or off. A variable with serial 10 has its generator at 11 and holds 12.
  NextSerial();  // the position wire's, held (posheld)
  posheld = 1;
  if (positionwires) Position();
}

// The wire is made on first demand. The held number can be used once; with posheld cleared, a wire
// made later would draw a fresh serial.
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
  // Raised before the walk, so variables constructed from now on make their wire themselves and
  // the walk only has to serve those that already exist.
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
    // The pseudo variables are in none of the net's lists, so they need a visit of their own.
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
  // With pseudoserial 50 the counter restarts at 49: the input takes 50, 51 and 52, the output 53,
  // 54 and 55. These are the six numbers the Net constructor set aside.
  serialcounter = long(pseudoserial) - 1;
  pseudoserial = 0;
  pseudoin = new Var(this, INPUT, 0, 0, nullptr, 0, pseudotype);
  pseudoout = new Var(this, OUTPUT, 0, 0, nullptr, 0, pseudotype);
  serialcounter = saved;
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
    // The position wire goes only when no other identifier is left on it, recdel is set and
    // dontdestroy is not.
    if (recdel && !dontdestroy && p->idfs->Empty()) p->Delete();
  }
  if (fnet) {
    if (fnet->pseudoin == this) fnet->pseudoin = nullptr;
    if (fnet->pseudoout == this) fnet->pseudoout = nullptr;
  }
  if (HasVAux()) VAux()->reset = nullptr;
  IdentTeardown();
}

// This constructor does not raise isset; GetExtConst relies on that to tell constants known by
// name from those made for a value.
Cte::Cte(Net* fnet, int symbol, int printag, Type* type, yaccnode* def)
    : Ident(fnet, CTE, symbol, printag, type), rval(0) {
  SetDef(def);
  ival = 0;
  defined = 1;
}

Cte::Cte(Net* fnet, int bval, int ival, Floating rval, int printag, Type* type)
    : Ident(fnet, CTE, 0, printag, type), isset(1), defined(1), rval(0) {
  // One STATIC layer is unwrapped. For a STATIC over INT, base becomes INT and only ival is
  // stored; a null or undetermined type gives kind -1 and ends in the error.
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
  // Five more numbers complete the six held for the two pseudo variables, three for each.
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
      // Var::Destroy unlists a variable only if inlist is set, and from the lists of its fnet;
      // both are forced here so that the entry leaves this net's inputs.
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
  // Each son calls RemoveSon on this net as it goes, so this walk needs a copy too.
  for (Item* it : Snapshot<Item>(sons))
    if (it->alive) static_cast<Net*>(it)->Destroy();
  for (List* l : std::initializer_list<List*>{naux->params, inputs, outputs, locals, asserts,
                                              consts, naux->extconsts, types, naux->exttypes, calls,
                                              sons, otypes, itypes, naux->inorig, naux->outorig})
    ClearList(l);
  if (father) father->RemoveSon(this);
  // Every entry for the net is removed, so if both boxes are one wire, this call takes out both
  // entries and the next finds none.
  if (naux->bbox) RemoveEntries(naux->bbox->idfs, this);
  if (naux->bboy) RemoveEntries(naux->bboy->idfs, this);
  if (HasNAux()) NAux()->bbox = NAux()->bboy = nullptr;
  clock = StartClock();
  pragma = 0;
  markval = affmarkval = metamark = 0;
  DeleteNetIndex(index);
  index = nullptr;
}

int Net::NewMark() { return ++markval; }
int Net::NewAffMark() { return ++affmarkval; }
// Meta marks sit on nets and are compared with one counter common to all nets, so NewMetaMark
// unmarks the whole tree in one step.
int Net::MetaMarked() const { return metamark >= metamarkval; }
void Net::SetMetaMark() { metamark = metamarkval; }
void Net::UnsetMetaMark() { metamark = metamarkval - 1; }

int NewMetaMark() { return ++metamarkval; }
