// Topological sort of Wires: the algorithm of TSort over Wire::sorel.
#ifndef KORVAL_WTSORT_CLASS_H
#define KORVAL_WTSORT_CLASS_H

#include "TSort_Class.h"

class WSorel : public SortNode<Wire, WSorelList> {};

class WTSort : public TopoSort<Wire, WSorel, WSorelList> {
 public:
  explicit WTSort(Net* net) : TopoSort(net, "WTSort::AddElem") {}
};

#endif
