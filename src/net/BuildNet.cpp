// Net construction: from the syntax tree to one net per node.
//
// Phase 1 (declarations): the root net gets the global types and
// constants and one son per node, bloc and function with its variables;
// type and constant definitions are then ordered, checked for cycles and
// their name placeholders resolved.
// Phase 2 (gates): every equation of every node becomes operators and
// calls joined by wires; calls are fitted to their callee, expression lists
// are removed, named constants disappear and the root keeps only the
// external types and constants.
//
// This file runs the phases; the declarations are built in BuildDecls.cpp,
// the gates in BuildExpr.cpp and the tuples removed in BuildTuples.cpp.
#include "BuildNet_Var.h"

#include "AbstractTree_ExtVar.h"
#include "BuildHelpers.h"
#include "Options.h"
#include "Net_ExtVar.h"
#include "StaticEval.h"
#include "Tool_ExtVar.h"
#include "EqName.h"
#include "Walk.h"
#include "symbols.h"

// ---- Per-net driver and the removal of named constants --------------------------

void Net::BuildGates() {
  if (this != rootnet && ntype != FUNC && ntype != EXTBLOC) {
    BuildEqs(def->sons[2]);
    DetachSon(def, 2);
    if (pdef) {
      BuildEqs(pdef->sons[2]);
      DetachSon(pdef, 2);
    }
    BuildBbox(def->sons[0]->sons[3]);
    BuildCallIOs();
    if (listops) DestroyTuplesInit();
  }
  // The tree of this node is read no more: only its constants, its types
  // and the nodes declared inside it are (they are kept).
  if (this != rootnet) {
    ReleaseTree(def);
    ReleaseTree(pdef);
  }
  for (Item* s : Snapshot<Item>(sons)) static_cast<Net*>(s)->BuildGates();
}

void Net::DestroyNamedConsts() {
  for (Item* it : Snapshot<Item>(consts)) {
    Cte* c = static_cast<Cte*>(it);
    if (!c->alive || !c->symbol) continue;
    if (!c->external) {
      c->Delete();
      continue;
    }
    Type* t = c->type;
    if (!t || IsUndetermined(t) || t->ttype != EXT)
      KorvalError(
          749, "Net::DestroyNamedConsts",
          StrPrintf("Incorrect type for external constant : %s", GetString(c->symbol)).c_str());
  }
}

void Net::RemoveAliases2() {
  DestroyNamedConsts();
  for (Item* s : Snapshot<Item>(sons)) static_cast<Net*>(s)->RemoveAliases2();
}

void Net::DestroyGlobals() {
  for (Item* it : Snapshot<Item>(types)) {
    Type* t = static_cast<Type*>(it);
    if (t->ttype == EXT || !t->alive) continue;
    t->fnet = nullptr;
    t->Delete();
  }
  DropTypes(this, [](Type* t) { return t->ttype != EXT; });
  if (!types->Empty()) {
    NAux()->exttypes = SetAside(types);
  }
  for (Item* it : Snapshot<Item>(consts)) {
    Cte* c = static_cast<Cte*>(it);
    if (!c->alive || !c->isset) continue;
    c->fnet = nullptr;
    c->Delete();
  }
  // (teardowns remove the deleted items from the list; any left over go too)
  Iter ir;
  Cte* c = nullptr;
  consts->Begin(ir);
  while (consts->Next(ir, c))
    if (!c->alive || c->isset) consts->Delete(ir);
  if (!consts->Empty()) {
    NAux()->extconsts = SetAside(consts);
  }
}

// ---- The driver ----------------------------------------------------------------

Net* BuildNet() {
  Net* root = new Net(nullptr, 0, yaccroot, 0, 0, NODE, nullptr, nullptr, 0);
  // Not a scoped switch: this sets the mode of the whole run. With -v
  // booleans and integers are told apart; otherwise they count as one type
  // (the passes that need otherwise switch it for their own extent).
  inteqbool = verif ? 0 : 1;
  rootnet = root;
  identdef = 1;
  root->BuildIdents(yaccroot);
  root->BuildPlacement(zaccroot);
  identdef = 0;
  root->RemoveAliases1();
  root->BuildGates();
  root->RemoveAliases2();
  root->DestroyGlobals();
  return root;
}
