// Editing helpers shared by the files of the net model (Net.cpp, Gate.cpp,
// Wire.cpp, NetIndex.cpp, Declare.cpp): slot counts, list surgery and the
// registered appends and removals of the indexed lists of a net. Not for
// use outside src/net.
#ifndef KORVAL_NET_NETEDIT_H
#define KORVAL_NET_NETEDIT_H

#include "Net_Class.h"

// A gate always has at least one slot on each side (the pseudo slot).
inline int InSlots(const Gate* g) { return g->inarity > 0 ? g->inarity : 1; }
inline int OutSlots(const Gate* g) { return g->outarity > 0 ? g->outarity : 1; }

// Moves the cells of l into a fresh list, leaving l empty.
inline void TakeCells(List* l, List& into) {
  into.first = l->first;
  into.last = l->last;
  l->first = l->last = nullptr;
}

inline int AllInputsNull(const Gate* g) {
  for (int i = 0; i < InSlots(g); i++)
    if (g->inputs[i]) return 0;
  return 1;
}

inline int AllOutputsNull(const Gate* g) {
  for (int i = 0; i < OutSlots(g); i++)
    if (g->outputs[i]) return 0;
  return 1;
}

inline ItemList* ListOfMode(Net* n, IOL mode) {
  switch (mode) {
    case INPUT: return n->inputs;
    case OUTPUT: return n->outputs;
    case LOCAL: return n->locals;
    case TEMPO: return nullptr;
  }
  return nullptr;
}

inline void RemoveEntries(List* l, void* p) {
  for (eList* e = l->first; e;) {
    eList* n = e->next;
    if (e->pval == p) l->Remove(e);
    e = n;
  }
}

// Notes that cell e of a gate with `slots` slots on one side stands for its
// slot k (Wire.cpp).
void NoteSlot(int slots, const eList* e, int k);

// Puts it at the end of net n's list l, registered for the indexes of n;
// takes it out of l through the cell registered for it (NetIndex.cpp).
void AppendListed(Net* n, List* l, Item* it);
void RemoveListed(List* l, Item* it);

// Frees the look-up indexes of a net (NetIndex.cpp, where they are defined).
void DeleteNetIndex(NetIndex* x);

#endif
