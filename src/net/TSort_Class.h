// Incremental topological sort (Kahn's algorithm, the ready set used as a
// stack). Declare elements and dependencies (a before b), then pull
// elements one at a time; when elements remain but none can be pulled,
// those still holding a sort node are on a cycle or behind one.
//
// `TSort` sorts Items and `WTSort` (WTSort_Class.h) sorts Wires; both are
// the one algorithm below over the element's `sorel` field.
#ifndef KORVAL_TSORT_CLASS_H
#define KORVAL_TSORT_CLASS_H

#include <cstdint>
#include <unordered_set>

#include "List_Class.h"
#include "Net_Class.h"
#include "Tool_ExtVar.h"

// The sort node of one element.
template <class Elem, class NodeList>
struct SortNode {
  Elem* element;    // the element; its sorel field points back here
  int prednb;       // predecessors not yet pulled
  NodeList* succs;  // elements that must come after this one, each once
  // Implementation: the cell in the ready list, and a number naming the
  // node in the duplicate-dependency set.
  eList* nocell = nullptr;
  long id = 0;
};

template <class Elem, class Node, class NodeList>
class TopoSort {
 public:
  NodeList* nopred;  // ready nodes; the front is pulled next
  int nbelem = 0;    // elements still in the sort
  Net* net;          // the net the sort is about

  TopoSort(Net* net, const char* where) : nopred(new NodeList), net(net), where(where) {}
  // Nodes still attached to elements stay attached.
  ~TopoSort() { delete nopred; }
  TopoSort(const TopoSort&) = delete;
  TopoSort& operator=(const TopoSort&) = delete;

  // Error 729 when e already has a sort node.
  void AddElem(Elem* e) {
    if (e->aux->sorel) KorvalError(729, where, "Element already included");
    Node* s = new Node;
    s->element = e;
    s->prednb = 0;
    s->succs = new NodeList;
    s->id = ++lastid;
    e->Aux()->sorel = s;
    nbelem++;
    s->nocell = nopred->Insert(s);
  }

  // before must come before after; elements without a node are added.
  void AddDep(Elem* before, Elem* after) {
    if (!before->aux->sorel) AddElem(before);
    if (!after->aux->sorel) AddElem(after);
    Node* b = before->aux->sorel;
    Node* a = after->aux->sorel;
    uint64_t key = (static_cast<uint64_t>(b->id) << 32) ^ static_cast<uint64_t>(a->id);
    if (!deps.insert(key).second) return;
    b->succs->Append(a);
    if (a->prednb == 0 && a->nocell) {
      nopred->Remove(a->nocell);
      a->nocell = nullptr;
    }
    a->prednb++;
  }

  // Pulls the next ready element; 0 (and e null) when none is ready.
  int GetElem(Elem*& e) {
    e = nullptr;
    if (nbelem == 0 || nopred->Empty()) return 0;
    eList* front = nopred->first;
    Node* s = static_cast<Node*>(front->pval);
    nopred->Remove(front);
    s->nocell = nullptr;
    e = s->element;
    for (eList* c = s->succs->first; c; c = c->next) {
      Node* t = static_cast<Node*>(c->pval);
      if (--t->prednb == 0) t->nocell = nopred->Insert(t);
    }
    delete s->succs;
    if (e->HasAux()) e->Aux()->sorel = nullptr;
    delete s;
    nbelem--;
    return 1;
  }

 private:
  const char* where;  // the place named by error 729
  long lastid = 0;
  // Dependencies recorded so far, as pairs of node numbers.
  std::unordered_set<uint64_t> deps;
};

class Sorel : public SortNode<Item, SorelList> {};

class TSort : public TopoSort<Item, Sorel, SorelList> {
 public:
  explicit TSort(Net* net) : TopoSort(net, "TSort::AddElem") {}
};

#endif
