/*
 * Runs the two dependency sorts, TSort over net items and WTSort over wires. Elements enter
 * through AddElem or AddDep, and GetElem delivers those that wait for nothing, last in first out.
 * Elements on a cycle or behind one stay inside, counted in nbelem. The sort's record hangs on the
 * item itself, in aux->sorel, so a sort stopped on a cycle leaves marks that block a later
 * AddElem.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AbstractTree_Type.h"
#include "Net_ExtVar.h"
#include "TSort_Class.h"
#include "WTSort_Class.h"
#include "symbols.h"

namespace {

class Sort : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!symboltable) InitSymbols();
    net = new Net(nullptr, 0, nullptr, 0, 0, NODE, nullptr, nullptr, 0);
    for (int i = 0; i < 4; i++) it[i] = net->AddConst(0, nullptr);
  }
  std::vector<Item*> Drain(TSort& s) {
    std::vector<Item*> out;
    Item* e = nullptr;
    while (s.GetElem(e)) out.push_back(e);
    // The failing call also clears e, which would otherwise still hold the last element.
    EXPECT_EQ(e, nullptr);
    return out;
  }
  Net* net = nullptr;
  Item* it[4] = {};
};

TEST_F(Sort, ReadySetIsAStack) {
  TSort s(net);
  for (Item* x : it) s.AddElem(x);
  EXPECT_EQ(Drain(s), (std::vector<Item*>{it[3], it[2], it[1], it[0]}));
  EXPECT_EQ(s.nbelem, 0);
  EXPECT_EQ(it[0]->aux->sorel, nullptr);
}

TEST_F(Sort, ReleasedSuccessorsGoToTheFront) {
  // 0 before 1, 2 and 3; 1 before 3. Pulling 0 releases 1 then 2: 2 first.
  TSort s(net);
  s.AddDep(it[0], it[1]);
  s.AddDep(it[0], it[2]);
  s.AddDep(it[0], it[3]);
  s.AddDep(it[1], it[3]);
  s.AddDep(it[0], it[1]);  // again: nothing
  // The pair 0, 1 was added twice but counts as one predecessor.
  EXPECT_EQ(it[1]->aux->sorel->prednb, 1);
  EXPECT_EQ(Drain(s), (std::vector<Item*>{it[0], it[2], it[1], it[3]}));
}

TEST_F(Sort, CyclesKeepTheirNodes) {
  {
    TSort s(net);
    s.AddDep(it[0], it[0]);
    EXPECT_EQ(Drain(s), std::vector<Item*>{});
    EXPECT_EQ(s.nbelem, 1);
    EXPECT_NE(it[0]->aux->sorel, nullptr);
  }
  TSort s(net);
  s.AddDep(it[1], it[2]);
  s.AddDep(it[2], it[1]);
  // Item 3 is not on the cycle but waits for 2, so it stays too.
  s.AddDep(it[2], it[3]);
  EXPECT_EQ(Drain(s), std::vector<Item*>{});
  EXPECT_EQ(s.nbelem, 3);
  for (int i = 1; i < 4; i++) EXPECT_NE(it[i]->aux->sorel, nullptr);
  // Left over from a sort stopped on a cycle: adding again is error 729.
  EXPECT_EXIT(TSort(net).AddElem(it[1]), ::testing::ExitedWithCode(1),
              "KorvalError 729 in TSort::AddElem");
}

TEST_F(Sort, WiresSortTheSameWay) {
  WTSort s(net);
  Wire* w[3] = {new Wire(net), new Wire(net), new Wire(net)};
  s.AddElem(w[0]);
  s.AddDep(w[2], w[1]);
  std::vector<Wire*> out;
  Wire* e = nullptr;
  while (s.GetElem(e)) out.push_back(e);
  // w[2] entered after w[0] and leaves first; that releases w[1], which goes in front of w[0].
  EXPECT_EQ(out, (std::vector<Wire*>{w[2], w[1], w[0]}));
  EXPECT_EXIT(
      {
        WTSort t(net);
        t.AddElem(w[0]);
        t.AddElem(w[0]);
      },
      ::testing::ExitedWithCode(1), "KorvalError 729 in WTSort::AddElem");
}

}  // namespace
