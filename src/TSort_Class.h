// Incremental topological sort of Items (Kahn's algorithm, the ready set
// used as a stack). Declare elements and dependencies (a before b), then
// pull elements one at a time; when elements remain but none can be
// pulled, those still holding a sort node are on a cycle or behind one.
#ifndef KORVAL_TSORT_CLASS_H
#define KORVAL_TSORT_CLASS_H

#include <cstdint>
#include <unordered_set>

#include "List_Class.h"
#include "Net_Class.h"

// The sort node of one element.
class Sorel {
 public:
  Item* element;     // the element; its sorel field points back here
  int prednb;        // predecessors not yet pulled
  SorelList* succs;  // elements that must come after this one, each once
  // Implementation: the cell in the ready list, and a number naming the
  // node in the duplicate-dependency set.
  eList* nocell = nullptr;
  long id = 0;
};

class TSort {
 public:
  SorelList* nopred;  // ready nodes; the front is pulled next
  int nbelem;         // elements still in the sort
  Net* net;           // the net the sort is about

  explicit TSort(Net* net);
  ~TSort();
  TSort(const TSort&) = delete;
  TSort& operator=(const TSort&) = delete;

  // Error 729 when e already has a sort node.
  void AddElem(Item* e);
  // before must come before after; elements without a node are added.
  void AddDep(Item* before, Item* after);
  // Pulls the next ready element; 0 (and e null) when none is ready.
  int GetElem(Item*& e);

 private:
  long lastid = 0;
  // Dependencies recorded so far, as pairs of node numbers.
  std::unordered_set<uint64_t> deps;
};

#endif
