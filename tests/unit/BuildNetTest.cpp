// Net construction on small programs: the shape of the nets built from
// equations, tuple removal, call numbering, copies of global constants,
// and the equation names used in messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AbstractTree_Type.h"
#include "BuildNet.h"
#include "FrontEndFixture.h"
#include "Options.h"
#include "Net_ExtVar.h"
#include "symbols.h"

namespace {

Net* Build(const std::string& text) {
  verif = 0;
  EXPECT_NE(ParseText(text), nullptr);
  EXPECT_EQ(lexerrors, 0);
  return BuildNet();
}

Net* NodeOf(const char* name) { return rootnet->GetNet(Symbol(name), nullptr); }

Var* VarOf(Net* n, const char* name) {
  Item* it = n->GetItem(Symbol(name));
  EXPECT_TRUE(it && it->IsVar()) << name;
  return static_cast<Var*>(it);
}

std::vector<Gate*> Sources(Wire* w) { return w->Sources(); }

// The kind of the single operator driving the variable's wire (-1 when
// the wire is not driven by exactly one operator).
int DriverKind(Net* n, const char* var) {
  std::vector<Gate*> s = Sources(VarOf(n, var)->generator);
  if (s.size() != 1 || !s[0]->IsOp()) return -1;
  return static_cast<Op*>(s[0])->ytype;
}

TEST(BuildNet, SingleEquationMergesTheExpressionIntoTheVariable) {
  Net* m = Build("node main(x: int) returns (y: int); let y = x + 1; tel");
  Wire* y = VarOf(NodeOf("main"), "y")->generator;
  std::vector<Gate*> s = Sources(y);
  ASSERT_EQ(s.size(), 1u);
  Op* sum = static_cast<Op*>(s[0]);
  EXPECT_EQ(sum->ytype, YSum);
  EXPECT_EQ(sum->inputs[0], VarOf(NodeOf("main"), "x")->generator);
  (void)m;
}

TEST(BuildNet, ListsOnBothSidesLeaveNoListOperator) {
  Build(
      "node main(x: int; k: bool) returns (a, b, c, d: int);\n"
      "let (a, b) = (x + 1, x * 2);\n"
      "    (c, d) = if k then pre (a, b) else (b, a); tel");
  Net* n = NodeOf("main");
  EXPECT_EQ(DriverKind(n, "a"), YSum);
  EXPECT_EQ(DriverKind(n, "b"), YMul);
  // The conditional over lists becomes one conditional per element, both
  // reading the same condition, each over its own pre.
  for (const char* v : {"c", "d"}) {
    ASSERT_EQ(DriverKind(n, v), YCond) << v;
    Op* cond = static_cast<Op*>(Sources(VarOf(n, v)->generator)[0]);
    EXPECT_EQ(cond->inputs[0], VarOf(n, "k")->generator);
    ASSERT_EQ(Sources(cond->inputs[1]).size(), 1u);
    EXPECT_EQ(static_cast<Op*>(Sources(cond->inputs[1])[0])->ytype, YPre);
  }
}

TEST(BuildNet, CallsDriveOneWirePerOutputAndAreNumberedPerNode) {
  Build(
      "node g(a, b: int) returns (s, t: int); let s = a + b; t = a - b; tel\n"
      "node main(x: int) returns (u, v, w, z: int);\n"
      "let (u, v) = g(x, 1); (w, z) = g(u, v); tel\n"
      "node other(x: int) returns (u, v: int); let (u, v) = g(x, x); tel");
  Net* n = NodeOf("main");
  std::vector<std::string> suffixes;
  Iter ir;
  Call* c = nullptr;
  n->calls->Begin(ir);
  while (n->calls->Next(ir, c)) {
    suffixes.push_back(c->suffix);
    EXPECT_EQ(c->outarity, 2);
    EXPECT_EQ(c->inarity, 2);
  }
  EXPECT_EQ(suffixes, (std::vector<std::string>{"_C0", "_C1"}));
  // The first call drives u and v directly.
  std::vector<Gate*> su = Sources(VarOf(n, "u")->generator);
  ASSERT_EQ(su.size(), 1u);
  EXPECT_TRUE(su[0]->IsCall());
  EXPECT_EQ(Sources(VarOf(n, "v")->generator), su);
  Net* o = NodeOf("other");
  o->calls->Begin(ir);
  ASSERT_TRUE(o->calls->Next(ir, c));
  EXPECT_STREQ(c->suffix, "_C0");
}

TEST(BuildNet, GlobalConstantsAreCopiedIntoEachNode) {
  Build(
      "const K = 2 + 3;\n"
      "node f(x: int) returns (y: int); let y = x + K; tel\n"
      "node main(x: int) returns (y: int); let y = x * K; tel");
  Net* f = NodeOf("f");
  Net* m = NodeOf("main");
  Wire* kf = static_cast<Op*>(Sources(VarOf(f, "y")->generator)[0])->inputs[1];
  Wire* km = static_cast<Op*>(Sources(VarOf(m, "y")->generator)[0])->inputs[1];
  // Each node computes its own copy of the value expression.
  EXPECT_NE(kf, km);
  EXPECT_EQ(kf->fnet, f);
  EXPECT_EQ(km->fnet, m);
  ASSERT_EQ(Sources(kf).size(), 1u);
  EXPECT_EQ(static_cast<Op*>(Sources(kf)[0])->ytype, YSum);
  // The root keeps no named or literal constant.
  EXPECT_TRUE(rootnet->consts->Empty());
  EXPECT_EQ(rootnet->naux->extconsts, nullptr);
}

TEST(BuildNet, ForwardConstantInArraySizeIsCompleted) {
  Build("type T = int ^ N; const N = 4;\nnode main(x: int) returns (y: T); let y = x ^ N; tel");
  Type* t = VarOf(NodeOf("main"), "y")->type;
  ASSERT_EQ(t->ttype, ARRAY);
  Cte* v = NodeOf("main")->GetValue(t->aux->wsize, nullptr, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->ival, 4);
}

TEST(BuildNet, TypeSynonymsResolveToTheNamedType) {
  Build(
      "type A = int ^ 3; type B = A; type C = [B, bool];\n"
      "node main(x: C) returns (y: B); let y = x[0]; tel");
  Net* n = NodeOf("main");
  Type* y = VarOf(n, "y")->type;
  Type* x = VarOf(n, "x")->type;
  ASSERT_EQ(y->ttype, ARRAY);
  EXPECT_EQ(y->fnet, n);
  ASSERT_EQ(x->ttype, STRUCT);
  EXPECT_EQ(x->subtypes[0], y);  // one array type, shared within the node
  EXPECT_EQ(x->subtypes[1]->ttype, BOOL);
}

TEST(BuildNet, ListPartThatIsAnEarlierLeftVariable) {
  // y takes x, which has just been merged into a: both end on a's wire.
  Build("node main(a: int) returns (x, y: int); let (x, y) = (a, x); tel");
  Net* n = NodeOf("main");
  Wire* a = VarOf(n, "a")->generator;
  for (const char* v : {"x", "y"}) {
    Wire* g = VarOf(n, v)->generator;
    EXPECT_TRUE(g->alive) << v;
    EXPECT_EQ(g, a) << v;
  }
}

TEST(BuildNet, ResolvedTypeIsFoundAgainByItsComponents) {
  // v's structure is built over a placeholder and resolved in place; a
  // later look-up of the same structure finds it, the first of the list.
  Build(
      "type T = int;\n"
      "node main(x: int) returns (y: int); var v: [T, bool]; w: [int, bool]; let y = x; tel");
  Net* n = NodeOf("main");
  Type* v = VarOf(n, "v")->type;
  ASSERT_EQ(v->ttype, STRUCT);
  Type* sub[2] = {v->subtypes[0], v->subtypes[1]};
  EXPECT_EQ(sub[0]->ttype, INT);
  EXPECT_EQ(n->GetType(0, 0, 2, sub, nullptr, STRUCT), v);
}

TEST(BuildNet, SynonymOfArrayWithExternalSizeIsUnknown) {
  // The size cannot be evaluated: the synonym and the type itself both
  // give the unknown type.
  Build(
      "const N: int; type V = int ^ N; type W = V;\n"
      "node main(v: W; w: V) returns (o: int); let o = v[0] + w[0]; tel");
  Net* n = NodeOf("main");
  EXPECT_TRUE(IsUndetermined(VarOf(n, "v")->type));
  EXPECT_TRUE(IsUndetermined(VarOf(n, "w")->type));
}

// ---- Equation names -------------------------------------------------------

TEST(WhichEq, NamesTheVariableDownstream) {
  Build(
      "node main(x: int) returns (y: int; a: int ^ 8);\n"
      "var l: int;\n"
      "let l = x; y = x + 1;\n"
      "    a[2] = x - 5; a[0 .. 6 step 2] = [1, 2, 3, 4]; a[1] = x * 3; tel");
  Net* n = NodeOf("main");
  EXPECT_STREQ(VarOf(n, "l")->generator->WhichEq(), "l");
  // x's own wire is read first by the equation of l, which names x's
  // wire too; the expression x + 1 of y names y.
  Op* sum = static_cast<Op*>(Sources(VarOf(n, "y")->generator)[0]);
  EXPECT_STREQ(sum->inputs[0]->WhichEq(), "l");
  EXPECT_STREQ(sum->outputs[0]->WhichEq(), "y");
  // The operands of element definitions name the element.
  std::vector<std::string> found;
  for (Gate* g : Sources(VarOf(n, "a")->generator)) {
    Op* d = static_cast<Op*>(g);
    ASSERT_EQ(d->ytype, YDeSelect);
    found.push_back(d->inputs[0]->WhichEq());
  }
  EXPECT_EQ(found, (std::vector<std::string>{"a[2]", "a[0..6 step 2]", "a[1]"}));
  // A wire nobody reads or names.
  Wire* lone = new Wire(n);
  EXPECT_STREQ(lone->WhichEq(), "");
}

TEST(WhichEq, InputWireReadByAnOperatorNamesTheResult) {
  Build("node main(x: int) returns (y: int); let y = x * 2; tel");
  Net* n = NodeOf("main");
  EXPECT_STREQ(VarOf(n, "x")->generator->WhichEq(), "y");
}

}  // namespace
