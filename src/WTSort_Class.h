// Incremental topological sort of Wires (Kahn's algorithm, the ready set
// used as a stack). Declare elements and dependencies (a before b), then
// pull elements one at a time; when elements remain but none can be
// pulled, those still holding a sort node are on a cycle or behind one.
#ifndef KORVAL_WTSORT_CLASS_H
#define KORVAL_WTSORT_CLASS_H

#include <cstdint>
#include <unordered_set>

#include "List_Class.h"
#include "Net_Class.h"

// The sort node of one element.
class WSorel {
 public:
  Wire* element;     // the element; its sorel field points back here
  int prednb;        // predecessors not yet pulled
  WSorelList* succs;  // elements that must come after this one, each once
  // Implementation: the cell in the ready list, and a number naming the
  // node in the duplicate-dependency set.
  eList* nocell = nullptr;
  long id = 0;
};

class WTSort {
 public:
  WSorelList* nopred;  // ready nodes; the front is pulled next
  int nbelem;         // elements still in the sort
  Net* net;           // the net the sort is about

  explicit WTSort(Net* net);
  ~WTSort();
  WTSort(const WTSort&) = delete;
  WTSort& operator=(const WTSort&) = delete;

  // Error 729 when e already has a sort node.
  void AddElem(Wire* e);
  // before must come before after; elements without a node are added.
  void AddDep(Wire* before, Wire* after);
  // Pulls the next ready element; 0 (and e null) when none is ready.
  int GetElem(Wire*& e);

 private:
  long lastid = 0;
  // Dependencies recorded so far, as pairs of node numbers.
  std::unordered_set<uint64_t> deps;
};

#endif
