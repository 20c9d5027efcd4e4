// Doubly linked lists of untyped pointers walked with an external cursor.
//
// Every collection of the system is a `List`. A cursor (`Iter`) moves
// forwards and backwards, and elements may be inserted or deleted at the
// cursor while walking. The typed lists are thin views that only change the
// declared element type; they add no data.
#ifndef KORVAL_LIST_CLASS_H
#define KORVAL_LIST_CLASS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "MEMORY.h"

class Item;
class Wire;
class Net;
class Point;
class Schematic;
class Sorel;
class WSorel;

// Where a cursor without a current cell stands: BEGIN and PREVIOUS mean
// before the first element, NEXT and END after the last.
enum RdMode { BEGIN = 0, NEXT = 1, PREVIOUS = 2, END = 3 };

class eList;

// A link to a cell: its position in the range of addresses that holds
// every cell (0 for none). It reads and is assigned as an `eList*`.
class CellLink {
 public:
  CellLink() = default;
  CellLink(eList* c) { *this = c; }  // NOLINT: used as a pointer
  inline operator eList*() const;
  eList* operator->() const { return *this; }
  inline CellLink& operator=(eList* c);

 private:
  uint32_t link_ = 0;
};

// A cell (16 bytes). Cells come from a pool of their own, one reserved
// range of addresses, and are recycled when a list gives them back.
class eList {
 public:
  void* pval;
  CellLink next;
  CellLink prev;

  static void* operator new(size_t size);
  static void operator delete(void* p);
};

// The start of the cells' range (cell 0 is never handed out).
extern eList* cellbase;

inline CellLink::operator eList*() const { return link_ ? cellbase + link_ : nullptr; }
inline CellLink& CellLink::operator=(eList* c) {
  link_ = c ? static_cast<uint32_t>(c - cellbase) : 0;
  return *this;
}

class Iter {
 public:
  eList* cur = nullptr;
  RdMode sens = BEGIN;
};

// Lists themselves come from the arena like the objects they collect;
// their cells are recycled when the list is cleared or deleted.
class List : public ArenaObject {
 public:
  CellLink first;
  CellLink last;

  List() = default;
  List(const List&) = delete;
  List& operator=(const List&) = delete;
  ~List() { Clear(); }

  int Empty() const { return first == nullptr; }

  // Cursor walks. The null-list forms of the walks live in the free
  // functions below (an absent list walks as an empty one).
  int Begin(Iter& ir) const;
  int End(Iter& ir) const;
  int NextV(Iter& ir, void*& v) const;
  int PreviousV(Iter& ir, void*& v) const;
  int FastBegin(Iter& ir) const;
  int FastNextV(Iter& ir, void*& v) const;

  template <class T>
  int Next(Iter& ir, T*& v) const {
    void* p = v;
    int r = NextV(ir, p);
    v = static_cast<T*>(p);
    return r;
  }
  template <class T>
  int Previous(Iter& ir, T*& v) const {
    void* p = v;
    int r = PreviousV(ir, p);
    v = static_cast<T*>(p);
    return r;
  }
  template <class T>
  int FastNext(Iter& ir, T*& v) const {
    void* p = v;
    int r = FastNextV(ir, p);
    v = static_cast<T*>(p);
    return r;
  }

  // Edits.
  eList* Insert(void* v);
  eList* Append(void* v);
  void IncludeAfter(Iter& ir, void* v);
  void IncludeBefore(Iter& ir, void* v);
  int Replace(Iter& ir, void* v);
  int Delete(Iter& ir);
  void FastDelete(Iter& ir);
  void Remove(eList* e);
  void Cons(List* l);
  void Clear();
  // Number of elements (linear).
  int Length() const;

 protected:
  void CopyInto(List* l) const;
};

// The walks on a possibly absent list.
inline int Begin(const List* l, Iter& ir) {
  ir.cur = nullptr;
  ir.sens = BEGIN;
  return l ? !l->Empty() : 0;
}
template <class T>
inline int Next(const List* l, Iter& ir, T*& v) {
  return l ? l->Next(ir, v) : 0;
}

#define KORVAL_TYPED_LIST(NAME) \
  class NAME : public List {    \
   public:                      \
    NAME* Copy() const {        \
      NAME* l = new NAME;       \
      CopyInto(l);              \
      return l;                 \
    }                           \
  };

KORVAL_TYPED_LIST(ItemList)
KORVAL_TYPED_LIST(WireList)
KORVAL_TYPED_LIST(NetList)
KORVAL_TYPED_LIST(PointList)
KORVAL_TYPED_LIST(SorelList)
KORVAL_TYPED_LIST(WSorelList)

class SchematicList : public List {
 public:
  SchematicList* Copy() const {
    SchematicList* l = new SchematicList;
    CopyInto(l);
    return l;
  }
  void Print();  // defined with the drawing reader
};

// Integers stored in the pointer slot.
class IntList : public List {
 public:
  static void* ToPtr(int i) { return reinterpret_cast<void*>(static_cast<intptr_t>(i)); }
  static int ToInt(void* p) { return static_cast<int>(reinterpret_cast<intptr_t>(p)); }

  eList* Insert(int i) { return List::Insert(ToPtr(i)); }
  eList* Append(int i) { return List::Append(ToPtr(i)); }
  void IncludeAfter(Iter& ir, int i) { List::IncludeAfter(ir, ToPtr(i)); }
  void IncludeBefore(Iter& ir, int i) { List::IncludeBefore(ir, ToPtr(i)); }
  int Next(Iter& ir, int& v) const {
    void* p = nullptr;
    int r = NextV(ir, p);
    v = ToInt(p);
    return r;
  }
  int Previous(Iter& ir, int& v) const {
    void* p = nullptr;
    int r = PreviousV(ir, p);
    v = ToInt(p);
    return r;
  }
  int FastNext(Iter& ir, int& v) const {
    void* p = nullptr;
    int r = FastNextV(ir, p);
    v = ToInt(p);
    return r;
  }
  IntList* Copy() const {
    IntList* l = new IntList;
    CopyInto(l);
    return l;
  }
};

// The elements of a possibly absent list, copied in order, so that a walk
// over them survives the deletions it makes.
template <class T>
std::vector<T*> Snapshot(const List* l) {
  std::vector<T*> v;
  if (l)
    for (eList* e = l->first; e; e = e->next) v.push_back(static_cast<T*>(e->pval));
  return v;
}

#endif
