#include "List_Class.h"

#include <cstdlib>
#include <new>

#include "MEMORY.h"

#ifdef KORVAL_ASAN
#include <sanitizer/lsan_interface.h>
#endif

// Cells are cut in address order from one reserved range of addresses,
// made usable (in large pages) as it fills, and recycled through a free
// list, so that building and destroying long lists costs no call to the
// system allocator per element. Their positions in the range fit 32 bits.
namespace {
constexpr size_t kCellsMax = (size_t(1) << 32) * sizeof(eList);  // every 32-bit position
constexpr size_t kCellsCommit = size_t(4) << 20;
AddressRange cellrange;
eList* free_cells = nullptr;
size_t cells_used = 1;  // cells handed out, cell 0 included (never used)
}  // namespace

eList* cellbase = nullptr;

void* eList::operator new(size_t) {
  if (free_cells) {
    eList* c = free_cells;
    free_cells = c->next;
    return c;
  }
  if (!cellbase) {
    cellrange.Reserve(kCellsMax, kCellsCommit);
    cellbase = reinterpret_cast<eList*>(cellrange.base);
  }
  size_t bytes = (cells_used + 1) * sizeof(eList);
  if (bytes > cellrange.committed) {
    [[maybe_unused]] size_t from = cellrange.committed;
    cellrange.CommitUpTo(bytes, kCellsCommit);
#ifdef KORVAL_ASAN
    // The leak checker reads the cells for the pointers they hold.
    __lsan_register_root_region(cellrange.base + from, cellrange.committed - from);
#endif
  }
  return cellbase + cells_used++;
}

void eList::operator delete(void* p) {
  eList* c = static_cast<eList*>(p);
  c->next = free_cells;
  free_cells = c;
}

static eList* NewCell(void* v) {
  eList* c = new eList;
  c->pval = v;
  c->next = nullptr;
  c->prev = nullptr;
  return c;
}

int List::Begin(Iter& ir) const {
  ir.cur = nullptr;
  ir.sens = BEGIN;
  return first != nullptr;
}

int List::End(Iter& ir) const {
  ir.cur = nullptr;
  ir.sens = END;
  return first != nullptr;
}

int List::NextV(Iter& ir, void*& v) const {
  if (ir.cur)
    ir.cur = ir.cur->next;
  else if (ir.sens == BEGIN || ir.sens == PREVIOUS)
    ir.cur = first;
  ir.sens = NEXT;
  if (ir.cur) {
    v = ir.cur->pval;
    return 1;
  }
  v = nullptr;
  return 0;
}

int List::PreviousV(Iter& ir, void*& v) const {
  if (ir.cur)
    ir.cur = ir.cur->prev;
  else if (ir.sens == NEXT || ir.sens == END)
    ir.cur = last;
  ir.sens = PREVIOUS;
  if (ir.cur) {
    v = ir.cur->pval;
    return 1;
  }
  v = nullptr;
  return 0;
}

int List::FastBegin(Iter& ir) const {
  ir.cur = first;
  return first != nullptr;
}

int List::FastNextV(Iter& ir, void*& v) const {
  if (!ir.cur) {
    v = nullptr;
    return 0;
  }
  v = ir.cur->pval;
  ir.cur = ir.cur->next;
  return 1;
}

eList* List::Insert(void* v) {
  eList* c = NewCell(v);
  c->next = first;
  if (first)
    first->prev = c;
  else
    last = c;
  first = c;
  return c;
}

eList* List::Append(void* v) {
  eList* c = NewCell(v);
  c->prev = last;
  if (last)
    last->next = c;
  else
    first = c;
  last = c;
  return c;
}

// Without a current cell, both inclusions put the element at the end the
// cursor stands at, and make it current.
static void IncludeAtEnd(List* l, Iter& ir, void* v) {
  if (ir.sens == NEXT || ir.sens == END) {
    ir.cur = l->Append(v);
    if (ir.sens == END) ir.sens = PREVIOUS;
  } else {
    ir.cur = l->Insert(v);
    if (ir.sens == BEGIN) ir.sens = NEXT;
  }
}

void List::IncludeAfter(Iter& ir, void* v) {
  if (!ir.cur) {
    IncludeAtEnd(this, ir, v);
    return;
  }
  eList* c = NewCell(v);
  c->prev = ir.cur;
  c->next = ir.cur->next;
  if (c->next)
    c->next->prev = c;
  else
    last = c;
  ir.cur->next = c;
  ir.cur = c;
  ir.sens = NEXT;
}

void List::IncludeBefore(Iter& ir, void* v) {
  if (!ir.cur) {
    IncludeAtEnd(this, ir, v);
    return;
  }
  eList* c = NewCell(v);
  c->next = ir.cur;
  c->prev = ir.cur->prev;
  if (c->prev)
    c->prev->next = c;
  else
    first = c;
  ir.cur->prev = c;
  ir.cur = c;
  ir.sens = PREVIOUS;
}

int List::Replace(Iter& ir, void* v) {
  if (!ir.cur) return 0;
  ir.cur->pval = v;
  return 1;
}

// Unlinks a cell and gives it back.
void List::Remove(eList* e) {
  if (e->prev)
    e->prev->next = e->next;
  else
    first = e->next;
  if (e->next)
    e->next->prev = e->prev;
  else
    last = e->prev;
  delete e;
}

int List::Delete(Iter& ir) {
  eList* c = ir.cur;
  if (!c) return 0;
  if (ir.sens == NEXT) {
    ir.cur = c->prev;
    ir.sens = PREVIOUS;
  } else if (ir.sens == PREVIOUS) {
    ir.cur = c->next;
    ir.sens = NEXT;
  } else {
    ir.cur = nullptr;
  }
  Remove(c);
  return 1;
}

void List::FastDelete(Iter& ir) {
  eList* c = ir.cur ? ir.cur->prev : last;
  if (c) Remove(c);
}

void List::Cons(List* l) {
  if (!l || l == this || !l->first) return;
  if (last) {
    last->next = l->first;
    l->first->prev = last;
  } else {
    first = l->first;
  }
  last = l->last;
  l->first = l->last = nullptr;
}

void List::Clear() {
  eList* c = first;
  while (c) {
    eList* n = c->next;
    delete c;
    c = n;
  }
  first = last = nullptr;
}

int List::Length() const {
  int n = 0;
  for (eList* c = first; c; c = c->next) n++;
  return n;
}

void List::CopyInto(List* l) const {
  for (eList* c = first; c; c = c->next) l->Append(c->pval);
}
