/*
 * Checks the linked list and its cursor by building short integer lists, editing them through an
 * Iter and comparing what remains. Make builds a list in the order given, and Walk reads it back
 * with a cursor of its own, so the one under test stays where it was. A walk starts with Begin or
 * End and steps with Next or Previous until they return 0. The cursor's current cell and its
 * direction, sens, together decide where an insertion or a deletion takes effect.
 */
#include <gtest/gtest.h>

#include <vector>

#include "List_Class.h"

namespace {

// Lists of small integers make the walks easy to read.
std::vector<int> Walk(const IntList& l) {
  std::vector<int> out;
  Iter ir;
  int v;
  l.Begin(ir);
  while (l.Next(ir, v)) out.push_back(v);
  return out;
}

IntList* Make(std::initializer_list<int> xs) {
  IntList* l = new IntList;
  for (int x : xs) l->Append(x);
  return l;
}

TEST(List, EmptyListWalksAsEmpty) {
  IntList l;
  Iter ir;
  EXPECT_EQ(l.Begin(ir), 0);
  ItemList items;
  // Starts as a non-null value to show that a failed Next clears it.
  Item* v = reinterpret_cast<Item*>(1);
  EXPECT_EQ(items.Next(ir, v), 0);
  EXPECT_EQ(v, nullptr);
  // An absent list walks as an empty one.
  const List* none = nullptr;
  // Free functions take the list as an argument, because calling a method through a null pointer
  // is undefined.
  EXPECT_EQ(Begin(none, ir), 0);
  EXPECT_EQ(Next(none, ir, v), 0);
}

TEST(List, ZeroIsAnElementLikeAnyOther) {
  IntList* l = Make({0});
  Iter ir;
  int v = 7;
  l->Begin(ir);
  // The return value tells whether there was an element. A loop testing v instead would stop at a
  // stored 0.
  EXPECT_EQ(l->Next(ir, v), 1);
  EXPECT_EQ(v, 0);
}

TEST(List, DeleteWhileWalkingForwardVisitsEachOnce) {
  IntList* l = Make({1, 2, 3, 4});
  std::vector<int> seen;
  Iter ir;
  int v;
  l->Begin(ir);
  while (l->Next(ir, v)) {
    seen.push_back(v);
    // Removes the element just returned without losing the place: after 1 is deleted, the
    // following Next gives 2.
    EXPECT_EQ(l->Delete(ir), 1);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(l->Empty());
  // last must be reset along with first, or a later Append could link onto a removed cell.
  EXPECT_EQ(l->last, nullptr);
}

TEST(List, DeleteWhileWalkingBackwardVisitsEachOnce) {
  IntList* l = Make({1, 2, 3, 4});
  std::vector<int> seen;
  Iter ir;
  int v;
  l->End(ir);
  // The mirror case: once 4 is deleted, Previous goes on to 3.
  while (l->Previous(ir, v)) {
    seen.push_back(v);
    l->Delete(ir);
  }
  EXPECT_EQ(seen, (std::vector<int>{4, 3, 2, 1}));
  EXPECT_TRUE(l->Empty());
}

TEST(List, DeleteSomeKeepsTheRestInOrder) {
  IntList* l = Make({1, 2, 3, 4, 5, 6});
  Iter ir;
  int v;
  l->Begin(ir);
  while (l->Next(ir, v))
    if (v % 2 == 0) l->Delete(ir);
  EXPECT_EQ(Walk(*l), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(l->Delete(ir), 0);  // ran off the end: nothing current
}

TEST(List, PreviousAfterRunningOffTheEndReturnsLast) {
  IntList* l = Make({1, 2});
  Iter ir;
  int v;
  l->Begin(ir);
  while (l->Next(ir, v)) {
  }
  // Running off the end leaves the cursor behind the last cell, so one step back gives 2 and not
  // 1.
  EXPECT_EQ(l->Previous(ir, v), 1);
  EXPECT_EQ(v, 2);
}

TEST(List, IncludeOnCursorStates) {
  struct Case {
    const char* what;
    std::initializer_list<int> start;
    RdMode sens;
    bool after;
    std::vector<int> result;
    RdMode sens_after;
  };
  const Case cases[] = {
      {"after, fresh cursor of empty list", {}, BEGIN, true, {9}, NEXT},
      {"after, cursor before the first", {1, 2}, BEGIN, true, {9, 1, 2}, NEXT},
      {"after, PREVIOUS before the first", {1, 2}, PREVIOUS, true, {9, 1, 2}, PREVIOUS},
      {"after, END cursor", {1, 2}, END, true, {1, 2, 9}, PREVIOUS},
      {"after, NEXT past the last", {1, 2}, NEXT, true, {1, 2, 9}, NEXT},
      {"before, END cursor", {1, 2}, END, false, {1, 2, 9}, PREVIOUS},
      {"before, BEGIN cursor", {1, 2}, BEGIN, false, {9, 1, 2}, NEXT},
  };
  for (const Case& c : cases) {
    IntList* l = Make(c.start);
    Iter ir;
    // Only sens is set, so no cell is current and sens alone tells where the cursor stands: BEGIN
    // and PREVIOUS mean the front, END and NEXT the back. Thus 9 put after {1, 2} gives 9 1 2 with
    // PREVIOUS but 1 2 9 with NEXT. Inserting turns BEGIN into NEXT and END into PREVIOUS.
    ir.sens = c.sens;
    if (c.after)
      l->IncludeAfter(ir, 9);
    else
      l->IncludeBefore(ir, 9);
    EXPECT_EQ(Walk(*l), c.result) << c.what;
    EXPECT_EQ(ir.sens, c.sens_after) << c.what;
    ASSERT_NE(ir.cur, nullptr) << c.what;
    EXPECT_EQ(IntList::ToInt(ir.cur->pval), 9) << c.what;
  }
  // On the fresh cursor of an empty list the new element is already
  // current: the next Next finds nothing more.
  IntList l;
  Iter ir;
  int v;
  l.IncludeAfter(ir, 5);
  EXPECT_EQ(l.Next(ir, v), 0);
}

TEST(List, IncludeAroundCurrentCell) {
  IntList* l = Make({1, 2, 3});
  Iter ir;
  int v;
  l->Begin(ir);
  l->Next(ir, v);  // 1
  l->Next(ir, v);  // 2
  // The new 7 becomes the current element, so the next step gives 3 and does not visit 7.
  l->IncludeAfter(ir, 7);
  EXPECT_EQ(l->Next(ir, v), 1);
  EXPECT_EQ(v, 3);
  l->IncludeBefore(ir, 8);
  EXPECT_EQ(Walk(*l), (std::vector<int>{1, 2, 7, 8, 3}));
}

TEST(List, FastWalkAndFastDelete) {
  IntList* l = Make({1, 2, 3});
  Iter ir;
  int v;
  l->FastBegin(ir);
  while (l->FastNext(ir, v))
    if (v != 2) l->FastDelete(ir);
  EXPECT_EQ(Walk(*l), (std::vector<int>{2}));
}

TEST(List, ConsMovesAllCells) {
  IntList* a = Make({1, 2});
  IntList* b = Make({3});
  IntList* empty = Make({});
  a->Cons(empty);
  EXPECT_EQ(Walk(*a), (std::vector<int>{1, 2}));
  a->Cons(b);
  EXPECT_EQ(Walk(*a), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(b->Empty());
  // An empty receiver has no last cell to link to and must take over both ends.
  empty->Cons(a);
  EXPECT_EQ(Walk(*empty), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(a->Empty());
}

TEST(List, CopySharesElements) {
  IntList* a = Make({4, 5});
  IntList* b = a->Copy();
  // The copy has cells of its own, so clearing a leaves b whole.
  a->Clear();
  EXPECT_EQ(Walk(*b), (std::vector<int>{4, 5}));
  EXPECT_TRUE(a->Empty());
}

TEST(List, LongListIsDestroyedWithoutRecursion) {
  IntList* l = new IntList;
  for (int i = 0; i < 1000000; i++) l->Append(i);
  // A destructor that called itself for each cell would need a million nested calls and could
  // exhaust the stack.
  delete l;
}

}  // namespace
