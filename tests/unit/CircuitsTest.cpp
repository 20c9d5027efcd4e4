// Unused-logic removal on nets whose gates lost an output, and the
// hardware encoding's walk on long chains.
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>

#include "BuildNet.h"
#include "FrontEndFixture.h"
#include "Hardware.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "Unused.h"
#include "symbols.h"

namespace {

Net* Build(const std::string& text) {
  verif = 0;
  EXPECT_NE(ParseText(text), nullptr);
  EXPECT_EQ(lexerrors, 0);
  Net* r = BuildNet();
  mainnet = rootnet->GetNet(Symbol("main"), nullptr);
  return r;
}

Var* VarOf(Net* n, const char* name) {
  Item* it = n->GetItem(Symbol(name));
  EXPECT_TRUE(it && it->IsVar()) << name;
  return static_cast<Var*>(it);
}

// Runs f on a thread with the given stack size.
void OnStack(size_t bytes, std::function<void()> f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, bytes);
  pthread_t th;
  auto body = [](void* p) -> void* {
    (*static_cast<std::function<void()>*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&th, &attr, body, &f), 0);
  pthread_join(th, nullptr);
  pthread_attr_destroy(&attr);
}

Call* FirstCall(Net* n) { return static_cast<Call*>(n->calls->first->pval); }

TEST(Unused, FreedOutputsOfACallGetLocalsNamedUnused) {
  Build(
      "node f(a: bool) returns (b: bool; c: int; d: bool); let b = a; c = 1; d = not a; tel\n"
      "node main(a: bool) returns (x: bool); var p, r: bool; q: int;\n"
      "let (p, q, r) = f(a); x = p; tel\n");
  Net* m = mainnet;
  Call* cl = FirstCall(m);
  // The second and third outputs lose their wires (as when an earlier pass
  // deleted what read them).
  int saved = recdel;
  recdel = 0;
  VarOf(m, "q")->generator->RemoveSrc(cl, 1);
  VarOf(m, "r")->generator->RemoveSrc(cl, 2);
  recdel = saved;
  ASSERT_EQ(cl->outputs[1], nullptr);
  NewMetaMark();
  OptimizeLogicInit(m);
  // q and r, no longer produced by the call nor read, are gone; each freed
  // output has a local "unused" of the callee's output type.
  EXPECT_EQ(m->GetItem(Symbol("q")), nullptr);
  EXPECT_EQ(m->GetItem(Symbol("r")), nullptr);
  int n = 0;
  for (eList* e = m->locals->first; e; e = e->next) {
    Var* v = static_cast<Var*>(e->pval);
    if (v->symbol != Symbol("unused")) continue;
    n++;
    Iter ir;
    Gate* g = nullptr;
    v->generator->SrcBegin(ir);
    ASSERT_TRUE(v->generator->GateSrc(ir, g));
    EXPECT_EQ(g, cl);
    EXPECT_EQ(v->type->ttype, v->generator == cl->outputs[1] ? INT : BOOL);
  }
  EXPECT_EQ(n, 2);
  EXPECT_NE(cl->outputs[1], nullptr);
  EXPECT_NE(cl->outputs[2], nullptr);
  EXPECT_NE(cl->outputs[1], cl->outputs[2]);
}

TEST(HardNet, LongChainNeedsNoDeepStack) {
  // x0 = a; x(k+1) = false -> pre xk: 100 000 equations, walked without
  // recursion.
  std::string text = "node main(a: bool) returns (y: bool); var ";
  const int n = 100000;
  for (int k = 0; k < n; k++) text += (k ? ", x" : "x") + std::to_string(k);
  text += ": bool; let x0 = a;\n";
  for (int k = 1; k < n; k++)
    text += "x" + std::to_string(k) + " = false -> pre x" + std::to_string(k - 1) + ";\n";
  text += "y = x" + std::to_string(n - 1) + "; tel\n";
  // Net construction runs with the compiler's large stack, the encoding
  // with a small one.
  OnStack(size_t(1) << 30, [&] { Build(text); });
  OnStack(size_t(2) << 20, [] {
    NewMetaMark();
    HardNetInit(mainnet, 1);
  });
  // Every arrow is gone: the registers alone remain.
  Wire* w = VarOf(mainnet, "y")->generator;
  for (int k = 0; k < 5; k++) {
    Iter ir;
    Op* op = nullptr;
    w->SrcBegin(ir);
    ASSERT_TRUE(w->OpSrc(ir, op));
    EXPECT_EQ(op->ytype, YPre);
    w = op->inputs[0];
  }
}

}  // namespace
