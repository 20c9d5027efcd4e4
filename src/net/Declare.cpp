// Declarations in a net: sons, types, variables, asserts and constants put
// into (or added to) its lists, the removal of sons and calls, the removal
// of the nets that the main node does not use, and the lists rebuilt by the
// unrolling.
#include "Net_Class.h"

#include <vector>

#include "AbstractTree_Type.h"
#include "NetEdit.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

// ---- Declarations ------------------------------------------------------------

static void DeclaredTwice(Net* n, int code, const char* where, int symbol) {
  // GetItem can return an item that belongs to another net. Only one whose fnet is n counts as a
  // clash, so a name from elsewhere may be declared again here.
  Item* it = n->GetItem(symbol);
  if (it && it->fnet == n)
    KorvalErrorS(code, where, "Identifier declared twice", symbol, n->symbol);
}

// Turns the parser's declaration kind into the net's own kind and builds the new net as a child of
// this one, one level deeper. The method itself neither checks the symbol for duplicates nor
// appends to sons.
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

// A zero symbol stands for an unnamed type. It skips the duplicate check, so a net can hold
// several of them.
Type* Net::PutType(int symbol, int rsymbol, int size, Type** subtypes, Wire* wsize, TType ttype) {
  if (symbol) DeclaredTwice(this, 159, "PutType", symbol);
  Type* t = new Type(this, symbol, rsymbol, size, subtypes, wsize, ttype);
  AppendListed(this, types, t);
  return t;
}

// Creates a variable and puts it into the list of its mode.
static Var* NewVar(Net* n, int symbol, IOL mode, Var* clock, int pragma, Type* type) {
  // The number drawn from NetCounter comes from the same sequence that asserts and constants use,
  // so it differs between them too.
  Var* v = new Var(n, mode, symbol, NetCounter++, clock, pragma, type);
  // A mode without a list yields null here. The variable is still created and returned, but stands
  // in no list.
  if (ItemList* l = ListOfMode(n, mode)) {
    AppendListed(n, l, v);
  }
  return v;
}

// The Put variants look the symbol up before the variable is created, so the lookup cannot meet
// the new variable itself.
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
// The Add variants make no duplicate check, so keeping names distinct is up to the caller.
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
    // A constant that is entered but not yet defined is completed in place, so pointers already
    // held to it stay good. Anything else with this name in the net is an error, and c is still
    // null then, so the lines below rely on the error call not returning.
    if (it->itype == CTE && static_cast<Cte*>(it)->defined != 1)
      c = static_cast<Cte*>(it);
    else
      KorvalErrorS(15, "PutConst", "Identifier declared twice", symbol, this->symbol);
  } else {
    c = new Cte(this, symbol, NetCounter++, type, def);
    AppendListed(this, consts, c);
  }
  c->symbol = symbol;
  // Without a generator, w is not attached to the constant.
  if (c->generator) c->generator->Absorb(w);
  c->type = type;
  c->SetDef(def);
  // From here on, a second PutConst of this symbol in the same net is reported as a duplicate.
  c->defined = 1;
  return c;
}

// Enters a constant without value or definition, and without looking for the symbol first.
// PutConst may fill it in later as long as defined is not 1.
Cte* Net::AddConst(int symbol, Type* type) {
  Cte* c = new Cte(this, symbol, NetCounter++, type, nullptr);
  AppendListed(this, consts, c);
  return c;
}

void Net::RemoveSon(Net* son) {
  // listof tells which list the son is linked in, so it is unlinked only when that list is sons.
  // RemoveEntries runs in both cases.
  if (son->listof == sons) RemoveListed(sons, son);
  RemoveEntries(sons, son);
}

void Net::RemoveCall(Call* call) {
  if (call->listof == calls) RemoveListed(calls, call);
  RemoveEntries(calls, call);
}

// ---- Net tree clean-up -----------------------------------------------------

void Net::TagUsed() {
  // Iterative walk of the call tree: every called net once.
  std::vector<Net*> todo{this};
  while (!todo.empty()) {
    Net* n = todo.back();
    todo.pop_back();
    // The mark is tested when a net is taken off the stack, not when it is pushed. A net called
    // from two places may be stacked twice, but the second time ends here, as does a cycle of
    // calls.
    if (n->MetaMarked()) continue;
    n->SetMetaMark();
    std::vector<Item*> cl = Snapshot<Item>(n->calls);
    // Pushed in reverse so that callees are visited in call order: for calls A, B the stack
    // receives B, then A, and A comes off first.
    for (auto it = cl.rbegin(); it != cl.rend(); ++it) {
      // A destroyed call has a null net.
      Net* callee = static_cast<Call*>(*it)->net;
      if (callee) todo.push_back(callee);
    }
  }
}

void Net::DelUnused() {
  // Destroy may change sons during the loop, hence the snapshot. The alive test then skips sons
  // that died after it was taken.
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
  // The marks must be renewed before TagUsed, because DelUnused reads a mark as "reached from
  // mainnet". It tests sons only, so rootnet itself is not a candidate for removal.
  NewMetaMark();
  if (mainnet) mainnet->TagUsed();
  if (rootnet) rootnet->DelUnused();
}

// ---- Lists rebuilt by the unrolling ---------------------------------------------

void Net::AppendVar(Var* v) {
  // Unlike NewVar, this lists a variable that exists already, choosing the list by the variable's
  // own mode.
  if (ItemList* l = ListOfMode(this, v->mode)) AppendListed(this, l, v);
}

void Net::AppendAssert(Assert* a) { AppendListed(this, asserts, a); }
