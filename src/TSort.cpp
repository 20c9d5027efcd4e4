/*
 * Orders items by counting the predecessors not yet pulled. AddElem makes a node ready, AddDep
 * withdraws it at its first predecessor, and GetElem releases the successors whose count falls to
 * zero. The item's sorel field is the only link to its node, so an item can be in one sort at a
 * time.
 */
#include "TSort_Class.h"

#include "Tool_ExtVar.h"

TSort::TSort(Net* net) : nopred(new SorelList), nbelem(0), net(net) {}

// Nodes still attached to elements stay attached.
TSort::~TSort() { delete nopred; }

void TSort::AddElem(Item* e) {
  if (e->sorel) KorvalError(729, "TSort::AddElem", "Element already included");
  Sorel* s = new Sorel;
  s->element = e;
  s->prednb = 0;
  s->succs = new SorelList;
  s->id = ++lastid;
  e->sorel = s;
  nbelem++;
  s->nocell = nopred->Insert(s);
}

void TSort::AddDep(Item* before, Item* after) {
  if (!before->sorel) AddElem(before);
  if (!after->sorel) AddElem(after);
  Sorel* b = before->sorel;
  Sorel* a = after->sorel;
  // Ids 1 and 2 give 0x100000002, distinct from the reverse pair; a repeated pair changes nothing.
  uint64_t key = (static_cast<uint64_t>(b->id) << 32) ^ static_cast<uint64_t>(a->id);
  if (!deps.insert(key).second) return;
  b->succs->Append(a);
  if (a->prednb == 0 && a->nocell) {
    nopred->Remove(a->nocell);
    a->nocell = nullptr;
  }
  a->prednb++;
}

int TSort::GetElem(Item*& e) {
  e = nullptr;
  if (nbelem == 0 || nopred->Empty()) return 0;
  eList* front = nopred->first;
  Sorel* s = static_cast<Sorel*>(front->pval);
  nopred->Remove(front);
  s->nocell = nullptr;
  e = s->element;
  for (eList* c = s->succs->first; c; c = c->next) {
    Sorel* t = static_cast<Sorel*>(c->pval);
    if (--t->prednb == 0) t->nocell = nopred->Insert(t);
  }
  delete s->succs;
  e->sorel = nullptr;
  delete s;
  nbelem--;
  return 1;
}
