/*
 * Hands out wires so that a wire comes after those it was declared to depend on. AddDep records an
 * edge once and raises the successor's count; GetElem lowers the counts again as it pulls. A wire
 * made to depend on itself never becomes ready and stays counted in nbelem.
 */
#include "WTSort_Class.h"

#include "Tool_ExtVar.h"

WTSort::WTSort(Net* net) : nopred(new WSorelList), nbelem(0), net(net) {}

// Nodes still attached to elements stay attached.
WTSort::~WTSort() { delete nopred; }

void WTSort::AddElem(Wire* e) {
  if (e->sorel) KorvalError(729, "WTSort::AddElem", "Element already included");
  WSorel* s = new WSorel;
  s->element = e;
  s->prednb = 0;
  s->succs = new WSorelList;
  s->id = ++lastid;
  e->sorel = s;
  nbelem++;
  s->nocell = nopred->Insert(s);
}

void WTSort::AddDep(Wire* before, Wire* after) {
  if (!before->sorel) AddElem(before);
  if (!after->sorel) AddElem(after);
  WSorel* b = before->sorel;
  WSorel* a = after->sorel;
  uint64_t key = (static_cast<uint64_t>(b->id) << 32) ^ static_cast<uint64_t>(a->id);
  if (!deps.insert(key).second) return;
  b->succs->Append(a);
  // Only the first predecessor finds the node in the ready list; later ones just raise the count.
  if (a->prednb == 0 && a->nocell) {
    nopred->Remove(a->nocell);
    a->nocell = nullptr;
  }
  a->prednb++;
}

int WTSort::GetElem(Wire*& e) {
  e = nullptr;
  if (nbelem == 0 || nopred->Empty()) return 0;
  eList* front = nopred->first;
  WSorel* s = static_cast<WSorel*>(front->pval);
  nopred->Remove(front);
  s->nocell = nullptr;
  e = s->element;
  for (eList* c = s->succs->first; c; c = c->next) {
    WSorel* t = static_cast<WSorel*>(c->pval);
    if (--t->prednb == 0) t->nocell = nopred->Insert(t);
  }
  delete s->succs;
  e->sorel = nullptr;
  delete s;
  nbelem--;
  return 1;
}
