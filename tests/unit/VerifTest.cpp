// The checks of -v on nets built from small programs: causality (the loop
// chain, loops through calls, long chains and long loops) and the
// definition checks.
#include <gtest/gtest.h>

#include <pthread.h>

#include <string>

#include "BuildNet.h"
#include "Deadlock.h"
#include "EqName.h"
#include "FrontEndFixture.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "Verif.h"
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

// The whole report of a loop along chain (names joined by " --> "), as a
// pattern of EXPECT_EXIT.
std::string LoopReport(const std::string& chain) {
  return "^\nCombinatorial loop :\n" + chain + "\n" + kDeadlock + "$";
}

TEST(Deadlock, LoopThroughTwoVariablesPrintsTheChain) {
  Net* n = Main(
      "node main(a: int) returns (x: int); var y: int;\n"
      "let x = y + a; y = x * 2; tel");
  EXPECT_EXIT(Deadlock(n), ::testing::ExitedWithCode(1),
              LoopReport(V(n, "x") + " --> " + V(n, "y") + " --> " + V(n, "x")));
}

TEST(Deadlock, OnlyTheLoopIsPrinted) {
  // o reads the loop of y and z and b feeds it; neither is on it.
  Net* n = Main(
      "node main(a: int) returns (o: int); var y, z, b: int;\n"
      "let o = y * 2; y = z + b; z = if a > 0 then y else 0; b = a + 1; tel");
  EXPECT_EXIT(Deadlock(n), ::testing::ExitedWithCode(1),
              LoopReport(V(n, "y") + " --> " + V(n, "z") + " --> " + V(n, "y")));
}

TEST(Deadlock, PreAndArrowBreakNothingButPre) {
  Net* n = Main(
      "node main(a: int) returns (x, y: int);\n"
      "let x = 0 -> pre x + a; y = a -> pre (y + x); tel");
  Deadlock(n);
  PlaceDeadlock(n);
  // The sort left nothing behind.
  EXPECT_EQ(static_cast<Var*>(n->GetItem(Symbol("x")))->aux->sorel, nullptr);
}

TEST(Deadlock, LoopThroughAnExternalNode) {
  Net* n = Main(
      "extern node f(a: int) returns (b: int);\n"
      "node main(a: int) returns (x: int); let x = f(x); tel");
  EXPECT_EXIT(Deadlock(n), ::testing::ExitedWithCode(1),
              LoopReport(V(n, "x") + " -->  ...  --> " + V(n, "x")));
}

TEST(Deadlock, CallOfANodeIsOneElementWhateverItsBody) {
  // g does not use b instantaneously, but the call is one element: a loop.
  Net* n = Main(
      "node g(a, b: int) returns (c: int); let c = a + pre b; tel\n"
      "node main(a: int) returns (x: int); let x = g(a, x); tel");
  EXPECT_EXIT(Deadlock(n), ::testing::ExitedWithCode(1),
              "Combinatorial loop :\n" + V(n, "x") + " -->  ...  --> ");
}

// Equations x0 = a, x1 = x0 + 1, ..., in a net of n + 1 variables;
// closed into a loop when loop is set (x0 = x{n-1} + a).
std::string Chain(int n, bool loop) {
  std::string t = "node main(a: int) returns (o: int); var";
  for (int i = 0; i < n; i++) t += (i ? ", x" : " x") + std::to_string(i);
  t += ": int;\nlet\n";
  t += loop ? "x0 = x" + std::to_string(n - 1) + " + a;\n" : "x0 = a;\n";
  for (int i = 1; i < n; i++)
    t += "x" + std::to_string(i) + " = x" + std::to_string(i - 1) + " + 1;\n";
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
  Deadlock(n);
  n = MainOnLargeStack(Chain(10000, true));
  EXPECT_EXIT(Deadlock(n), ::testing::ExitedWithCode(1),
              "Combinatorial loop :\n" + V(n, "o") + " --> " + V(n, "x9998") + " --> .* --> " +
                  V(n, "x0") + " --> " + V(n, "o") + "\n" + kDeadlock + "$");
}

TEST(Deadlock, LoopThroughAnUnnamedValueReadTwice) {
  // The result of g2 is read by the pattern for a and for q: the loop
  // through q must be seen although a met the value first.
  Net* n = Main(
      "extern node g2(a: int^2) returns (b: int^2);\n"
      "node main(u: int) returns (a, q: int); let [a, q] = g2([u, q]); tel");
  EXPECT_EXIT(Deadlock(n), ::testing::ExitedWithCode(1),
              LoopReport(V(n, "q") + " -->  ...  --> " + V(n, "q")));
  // The same through an operator (its result is the unnamed value).
  n = Main("node main(u: int) returns (a, q: int); let [a, q] = [u, q] + [1, 1]; tel");
  EXPECT_EXIT(Deadlock(n), ::testing::ExitedWithCode(1),
              LoopReport(V(n, "q") + " --> " + V(n, "q")));
  // Without the loop: the check passes and leaves no sort node behind.
  n = Main(
      "extern node g2(a: int^2) returns (b: int^2);\n"
      "node main(u: int) returns (a, q: int); let [a, q] = g2([u, 0 -> pre q]); tel");
  Deadlock(n);
  EXPECT_EQ(static_cast<Var*>(n->GetItem(Symbol("q")))->aux->sorel, nullptr);
}

TEST(Deadlock, LoopThroughTheClockOfACallWithoutArguments) {
  Net* n = Main(
      "extern node tick() returns (t: bool);\n"
      "node main(u: bool) returns (c: bool; k: bool when c);\n"
      "let k = tick(() when c); c = u and current(k); tel");
  EXPECT_EXIT(Deadlock(n), ::testing::ExitedWithCode(1),
              LoopReport(V(n, "c") + " --> " + V(n, "k") + " -->  ...  --> " + V(n, "k")));
}

TEST(Deadlock, LoopThroughCallsOnlyWithNoNamedWire) {
  // x = f(g(x)), then x's name is taken off its wire: the loop is f and g
  // alone, entered from y = h(...) which reads the same unnamed wire.
  Net* n = Main(
      "extern node f(a: int) returns (b: int);\n"
      "extern node g(a: int) returns (b: int);\n"
      "extern node h(a: int) returns (b: int);\n"
      "node main(u: int) returns (y: int); var x: int;\n"
      "let y = h(x); x = f(g(x)); tel");
  Var* x = static_cast<Var*>(n->GetItem(Symbol("x")));
  x->generator->RemoveIdf(x);
  EXPECT_EXIT(Deadlock(n), ::testing::ExitedWithCode(1), LoopReport("g_C0 --> f_C0 --> g_C0"));
}

TEST(Deadlock, PositionDefinedFromItself) {
  Net* n = Main(
      "node main(a: int) returns (x: int); var y: int;\n"
      "let x = a; y = a; x at (0, 1) from y; y at (1, 0) from x; tel");
  EXPECT_EXIT(PlaceDeadlock(n), ::testing::ExitedWithCode(1), "Combinatorial loop :\n");
}

}  // namespace

namespace {

// Definitions: the warning for a variable never defined nor read, and the
// errors, each on a small node (a: input, o: output, l: local).
struct DefCase {
  const char* decls;  // after "node main(a: int) returns "
  const char* eqs;
  const char* message;  // expected on standard error; "" for none
  int exit;             // -1: the check returns
};

const DefCase kDefCases[] = {
    {"(o: int); var l: int;", "o = a;",
     "Warning 875 in Var::DefinedOnce : No definition for l in node main", -1},
    {"(o: int); var l: int;", "o = l + 1;",
     "KorvalError 875 in Var::DefinedOnce:\n No definition for l in node main", 1},
    {"(o: int);", "o = a + 1; o = a;",
     "KorvalError 875 in Var::DefinedOnce:\n Two definitions for o in node main", 1},
    {"(o: int^2);", "o[0] = a; o[1] = a + 1;", "", -1},
    {"(o: int^2);", "o[0] = a;", "No definitions for o_1 in node main", 1},
    {"(o: int^2);", "o[0] = a; o[1] = a; o[0] = a + 1;", "Two definitions for o_0 in node main", 1},
    {"(o: int^2);", "o = [a, a]; o[1] = a;", "Two definitions for o in node main", 1},
    {"(o: int^2^3);", "o[0 .. 2 step 2] = [[a, a], [a, a]];",
     "No definitions for o_1_0 in node main", 1},
    {"(o: int^2^3);", "o[2 .. 0 step 2] = [[a, a], [a, a]]; o[1] = [a, a];", "", -1},
    {"(o: int);", "o = a + 1; o at (0, 0); o at (1, 1);",
     "Warning 875 in Var::PlaceDefinedOnce : Placement : two definitions for o in node main", -1},
    {"(o: int^2);", "o = [a, a]; o[0] at (0, 0); o[0 .. 1] at (1, 1);",
     "Warning 875 in Var::PlaceDefinedOnce : Floorplan: Two definitions for o_0 in node main", -1},
    {"(o: int);", "o = a + 1; a = 1;",
     "KorvalError 875 in Var::NotDefined:\n one definition for a in node main", 1},
};

TEST(DefinedOnce, TableOfCases) {
  for (const DefCase& c : kDefCases) {
    Net* n = Main(std::string("node main(a: int) returns ") + c.decls + "\nlet " + c.eqs + " tel");
    if (c.exit < 0) {
      testing::internal::CaptureStderr();
      DefinedOnce(n);
      std::string err = testing::internal::GetCapturedStderr();
      EXPECT_NE(err.find(c.message), std::string::npos) << c.eqs << "\n" << err;
      if (!*c.message) {
        EXPECT_EQ(err, "") << c.eqs;
      }
    } else {
      EXPECT_EXIT(DefinedOnce(n), ::testing::ExitedWithCode(c.exit), c.message) << c.eqs;
    }
  }
}

}  // namespace

namespace {

// Type checking: one small program per error, and programs that pass.
struct TypeCase {
  const char* program;
  const char* message;  // expected on standard error; null: the check passes
};

const TypeCase kTypeCases[] = {
    // The operands agree: the name of the result disagrees with its value.
    {"node main(a: int) returns (x: real); let x = a + 1; tel",
     "KorvalError 797 in Wire::TypeChecking:\n Invalid type combination in equation of x in node "
     "main \n"},
    {"node main(a: int) returns (x: int); let x = 1.5; tel",
     "KorvalError 797 in Wire::TypeChecking:\n Invalid type combination in equation of x in node "
     "main \n"},
    {"node main(a: int^4) returns (x: int); let x = a[3]; tel", nullptr},
    {"node main(a: int^4) returns (x: int); let x = a[4]; tel",
     "KorvalError 897 in Net::OutOfBounds:\n Incorrect bound : 4 \\(4 elements array\\) , equation "
     "of x in node main \n"},
    {"node main(a: int^6) returns (x: int^3); let x = a[0 .. 5 step 2]; tel",
     "KorvalError 897 in Net::OutOfBounds:\n incorrect step for interval 0 .. 5 step 2, equation "
     "of x in node main \n"},
    {"node main(a: int^6) returns (x: int^3); let x = a[4 .. 0 step 2]; tel", nullptr},
    {"node f(const n: int; x: int) returns (y: int); let y = x + n; tel\n"
     "node main(a: int) returns (y: int); let y = f(a, a); tel",
     "KorvalError 795 in Call::TypeChecking:\n Incorrect const parameter, 0th input of call f_C0 "
     "in node main \n"},
    {"node f(x: bool) returns (y: bool); let y = not x; tel\n"
     "node main(a: int) returns (y: bool); let y = f(a); tel",
     "KorvalError 796 in Call::TypeChecking:\n Incorrect Input Type, 0th input of call f _C0 in "
     "node main \n"},
    {"node main(a: int; b: bool) returns (x: int); let x = if a then a else a; tel",
     "KorvalError 797 in Op::TypeChecking:\n Invalid type combination, equation of x in node main "
     "\n"},
    {"node main(c: bool; p, q: [int, int]) returns (r: [int, int]); let r = if c then p else q; "
     "tel",
     nullptr},
    {"node main(c: [bool, bool]; p, q: [int, int]) returns (r: [int, int]);\n"
     "let r = if c then p else q; tel",
     nullptr},
    {"node main(c: [bool, bool]; p, q: int) returns (r: int); let r = if c then p else q; tel",
     "KorvalError 797 in Op::TypeChecking:\n Invalid type combination, equation of r in node main "
     "\n"},
    // The literal 1 stands for true where a boolean is needed.
    {"node main(a: int; b: bool) returns (x: int; y: bool);\n"
     "let x = if 1 then a + 1 else a; y = (b = 1) and 0; tel",
     nullptr},
    {"node main(a: bool) returns (o: bool); let o = 1; o = a and a; tel",
     "KorvalError 875 in Net::IntToBool:\n Two definitions for o in node main \n"},
};

TEST(TypeChecking, TableOfCases) {
  for (const TypeCase& c : kTypeCases) {
    Net* n = Main(c.program);
    if (!c.message) {
      TypeCheckingInit(n);
      DefinedOnce(n);
    } else {
      EXPECT_EXIT(TypeCheckingInit(n), ::testing::ExitedWithCode(1),
                  std::string("^\n") + c.message + "$")
          << c.program;
    }
  }
}

}  // namespace

namespace {

// The operator of kind ytype reading wire w, or null.
Op* Reader(Wire* w, int ytype) {
  for (eList* e = w->dsts->first; e; e = e->next) {
    Item* g = static_cast<Item*>(e->pval);
    if (g->IsOp() && static_cast<Op*>(g)->ytype == ytype) return static_cast<Op*>(g);
  }
  return nullptr;
}

TEST(IntToBool, LiteralsReadAsBooleansOnlyWhereABooleanIsNeeded) {
  const char* program =
      "node main(a: int; b: bool) returns (x: int; y, z: bool);\n"
      "let x = if 1 then a + 1 else a; y = (b = 1) and 0; z = 1; tel";
  Net* n = Main(program);
  onetrue = 0;
  TypeCheckingInit(n);
  Wire* t = n->GetBConst(1)->generator;
  Wire* f = n->GetBConst(0)->generator;
  Wire* one = n->GetIConst(1)->generator;
  EXPECT_NE(Reader(t, YCond), nullptr);   // the condition
  EXPECT_NE(Reader(one, YSum), nullptr);  // the addition keeps the integer
  EXPECT_EQ(Reader(one, YCond), nullptr);
  EXPECT_NE(Reader(t, YEqual), nullptr);  // compared with a boolean
  EXPECT_NE(Reader(f, YAnd), nullptr);
  // The boolean output defined by the literal names the wire of true.
  EXPECT_EQ(static_cast<Var*>(n->GetItem(Symbol("z")))->generator, t);
  DefinedOnce(n);

  // Without the identification, the same program is a type error: the
  // wire of the literal, read first as the condition, is named z.
  n = Main(program);
  onetrue = 1;
  EXPECT_EXIT(TypeCheckingInit(n), ::testing::ExitedWithCode(1),
              "KorvalError 797 in Wire::TypeChecking:\n Invalid type combination in equation of z "
              "in node main");
  onetrue = 0;
}

}  // namespace
