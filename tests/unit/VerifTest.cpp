// The checks of -v on nets built from small programs: causality (the loop
// chain, loops through calls, long chains and long loops) and the
// definition checks.
#include <gtest/gtest.h>

#include <pthread.h>

#include <string>

#include "BuildNet.h"
#include "EqName.h"
#include "FrontEndFixture.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "symbols.h"

namespace {

Net* Main(const std::string& text) {
  verif = 1;
  EXPECT_NE(ParseText(text), nullptr);
  EXPECT_EQ(lexerrors, 0);
  BuildNet();
  return rootnet->GetNet(Symbol("main"), nullptr);
}

// The name the loop report gives the variable name of net n.
std::string V(Net* n, const char* name) {
  Item* it = n->GetItem(Symbol(name));
  EXPECT_TRUE(it && it->IsVar()) << name;
  Var* v = static_cast<Var*>(it);
  return StrPrintf("V%d_%s", v->printag, name);
}

const char* kDeadlock = "\nKorvalError 636 in Net::DeadlockNotify:\n Deadlock detected \n";

TEST(Deadlock, LoopThroughTwoVariablesPrintsTheChain) {
  Net* n = Main("node main(a: int) returns (x: int); var y: int;\n"
                "let x = y + a; y = x * 2; tel");
  std::string chain = V(n, "x") + " --> " + V(n, "y") + " --> " + V(n, "x") + "\n";
  EXPECT_EXIT(n->Deadlock(), ::testing::ExitedWithCode(1),
              "^\nCombinatorial loop :\n" + chain + kDeadlock + "$");
}

TEST(Deadlock, OnlyTheLoopIsPrinted) {
  // o reads the loop of y and z and b feeds it; neither is on it.
  Net* n = Main("node main(a: int) returns (o: int); var y, z, b: int;\n"
                "let o = y * 2; y = z + b; z = if a > 0 then y else 0; b = a + 1; tel");
  std::string chain = V(n, "y") + " --> " + V(n, "z") + " --> " + V(n, "y") + "\n";
  EXPECT_EXIT(n->Deadlock(), ::testing::ExitedWithCode(1),
              "^\nCombinatorial loop :\n" + chain + kDeadlock + "$");
}

TEST(Deadlock, PreAndArrowBreakNothingButPre) {
  Net* n = Main("node main(a: int) returns (x, y: int);\n"
                "let x = 0 -> pre x + a; y = a -> pre (y + x); tel");
  n->Deadlock();
  n->PlaceDeadlock();
  // The sort left nothing behind.
  EXPECT_EQ(static_cast<Var*>(n->GetItem(Symbol("x")))->sorel, nullptr);
}

TEST(Deadlock, LoopThroughAnExternalNode) {
  Net* n = Main("extern node f(a: int) returns (b: int);\n"
                "node main(a: int) returns (x: int); let x = f(x); tel");
  EXPECT_EXIT(n->Deadlock(), ::testing::ExitedWithCode(1),
              "^\nCombinatorial loop :\n" + V(n, "x") + " -->  ...  --> " + V(n, "x") + "\n" +
                  kDeadlock + "$");
}

TEST(Deadlock, CallOfANodeIsOneElementWhateverItsBody) {
  // g does not use b instantaneously, but the call is one element: a loop.
  Net* n = Main("node g(a, b: int) returns (c: int); let c = a + pre b; tel\n"
                "node main(a: int) returns (x: int); let x = g(a, x); tel");
  EXPECT_EXIT(n->Deadlock(), ::testing::ExitedWithCode(1), "Combinatorial loop :\n" +
                                                               V(n, "x") + " -->  ...  --> ");
}

// Equations x0 = a, x1 = x0 + 1, ..., in a net of n + 1 variables;
// closed into a loop when loop is set (x0 = x{n-1} + a).
std::string Chain(int n, bool loop) {
  std::string t = "node main(a: int) returns (o: int); var";
  for (int i = 0; i < n; i++) t += (i ? ", x" : " x") + std::to_string(i);
  t += ": int;\nlet\n";
  t += loop ? "x0 = x" + std::to_string(n - 1) + " + a;\n" : "x0 = a;\n";
  for (int i = 1; i < n; i++) t += "x" + std::to_string(i) + " = x" + std::to_string(i - 1) + " + 1;\n";
  t += "o = x" + std::to_string(n - 1) + ";\ntel\n";  // o names the wire of the last one
  return t;
}

// Builds the net of text on a thread with a large stack, as the compiler
// does (net construction recurses along the chain).
Net* MainOnLargeStack(const std::string& text) {
  struct Job {
    const std::string* text;
    Net* net;
  } job{&text, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size_t(1) << 30);
  pthread_t t;
  auto run = [](void* p) -> void* {
    Job* j = static_cast<Job*>(p);
    j->net = Main(*j->text);
    return nullptr;
  };
  EXPECT_EQ(pthread_create(&t, &attr, run, &job), 0);
  pthread_join(t, nullptr);
  return job.net;
}

TEST(Deadlock, LongChainAndLongLoopNeedNoDeepStack) {
  // The checks run here on the test's own thread, with an ordinary stack.
  Net* n = MainOnLargeStack(Chain(100000, false));
  n->Deadlock();
  n = MainOnLargeStack(Chain(10000, true));
  EXPECT_EXIT(n->Deadlock(), ::testing::ExitedWithCode(1),
              "Combinatorial loop :\n" + V(n, "o") + " --> " + V(n, "x9998") + " --> .* --> " +
                  V(n, "x0") + " --> " + V(n, "o") + "\n" + kDeadlock + "$");
}

TEST(Deadlock, PositionDefinedFromItself) {
  Net* n = Main("node main(a: int) returns (x: int); var y: int;\n"
                "let x = a; y = a; x at (0, 1) from y; y at (1, 0) from x; tel");
  EXPECT_EXIT(n->PlaceDeadlock(), ::testing::ExitedWithCode(1), "Combinatorial loop :\n");
}

}  // namespace
