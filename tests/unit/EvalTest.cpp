// Static evaluation, type computation and element look-ups on small
// programs: wrap-around arithmetic, values of elements of structured
// wires, the cost of shared subexpressions, cycles, types of operators and
// calls, size limits, and the enumeration of elements.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "AbstractTree_Type.h"
#include "BuildNet.h"
#include "Fold.h"
#include "FrontEndFixture.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "Static.h"
#include "StaticEval.h"
#include "symbols.h"

namespace {

// Parses text, builds the nets and returns the net of node main; nets of other nodes in the same
// text are reached through the calls of main. The checks are EXPECT, not ASSERT, because ASSERT
// macros return without a value and cannot stand in a function that returns one.
Net* Main(const std::string& text) {
  verif = 0;
  EXPECT_NE(ParseText(text), nullptr);
  EXPECT_EQ(lexerrors, 0);
  BuildNet();
  return rootnet->GetNet(Symbol("main"), nullptr);
}

// The name must be that of a variable of n: a failed check is only recorded, and the cast is made
// all the same.
Var* VarOf(Net* n, const char* name) {
  Item* it = n->GetItem(Symbol(name));
  EXPECT_TRUE(it && it->IsVar()) << name;
  return static_cast<Var*>(it);
}

Wire* W(Net* n, const char* name) { return VarOf(n, name)->generator; }

// The first operator among the sources of w, or null when no operator drives it. A wire driven by
// a call needs CallSrc instead, as in ElementWiseCallHasTheShapeOfItsArgument.
Op* Driver(Wire* w) {
  Iter ir;
  Op* op = nullptr;
  w->SrcBegin(ir);
  return w->OpSrc(ir, op) ? op : nullptr;
}

// The type an operator gives its output, computed afresh.
Type* OpType(Net* n, const char* var) {
  Wire* w = W(n, var);
  Op* op = Driver(w);
  EXPECT_NE(op, nullptr) << var;
  return op ? n->OpCType(op, w) : nullptr;
}

// The length starts at -1, which no test here expects as a result.
int Length(Type* t) {
  int len = -1;
  EXPECT_TRUE(StaticArrayLength(t, len));
  return len;
}

// The path gives one index per dimension, outermost first; an empty path asks for the value of a
// scalar wire.
Cte* Value(Net* n, const char* var, std::vector<int> path) {
  return n->GetValue(W(n, var), path.data(), static_cast<int>(path.size()));
}

// ---- Arithmetic -------------------------------------------------------------

TEST(Eval, IntegerArithmeticWrapsAroundAt32Bits) {
  // Most rows overflow a signed int, which plain C++ operators leave undefined. 65536 * 65536 is
  // 2^32, whose low 32 bits are 0; the negation of INT_MIN is 2^31, which wraps back to INT_MIN.
  // In the last row 3^20 = 3486784401 has already wrapped, so the expected value is itself built
  // with the wrapping product.
  struct Case {
    int got, want;
  } cases[] = {
      {WrapNeg(INT_MIN), INT_MIN},
      {WrapAdd(INT_MAX, 1), INT_MIN},
      {WrapSub(INT_MIN, 1), INT_MAX},
      {WrapMul(65536, 65536), 0},
      {WrapMul(INT_MIN, -1), INT_MIN},
      {WrapDiv(INT_MIN, -1), INT_MIN},
      {WrapDiv(-7, 2), -3},  // toward zero
      {WrapMod(INT_MIN, -1), 0},
      {WrapMod(-7, 2), -1},  // sign of the dividend
      {WrapPow(2, 10), 1024},
      {WrapPow(2, 31), INT_MIN},
      {WrapPow(2, INT_MAX), 0},  // by squaring: no loop of 2^31 steps
      {WrapPow(1, INT_MAX), 1},
      {WrapPow(-1, INT_MAX), -1},
      {WrapPow(3, 0), 1},
      {WrapPow(0, 0), 1},
      {WrapPow(3, 21), WrapMul(WrapPow(3, 20), 3)},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++)
    EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

// ---- Values of elements -----------------------------------------------------

TEST(Eval, ElementDefinedFromAnotherElementOfTheSameArray) {
  // The equation of a reads a itself, yet element 3 needs only element 0: 1 + 10 = 11. Evaluation
  // has to follow single elements, since treating the array as a whole would find a cycle.
  Net* n = Main(
      "node main(i: int) returns (o: int); var a: int ^ 4;\n"
      "let a = [1, 2, 3, a[0] + 10]; o = a[1] + i; tel");
  Cte* c = Value(n, "a", {3});
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ival, 11);
  EXPECT_EQ(Value(n, "a", {1})->ival, 2);
}

TEST(Eval, ElementOfAConcatenationIsTakenFromTheRightOperand) {
  Net* n = Main(
      "node main(i: int) returns (o: int); var a: int ^ 3; b: int ^ 2; c: int ^ 5;\n"
      "let a = [1, 2, 3]; b = [4, 5]; c = a | b; o = i; tel");
  // The left operand a has 3 elements, so index 4 falls in b at 4 - 3 = 1, while index 2 is still
  // below 3 and is read from a.
  EXPECT_EQ(Value(n, "c", {4})->ival, 5);  // element 1 of b
  EXPECT_EQ(Value(n, "c", {2})->ival, 3);
}

TEST(Eval, SharedOperandsAreEvaluatedOnce) {
  // Each array is the sum of the previous one with itself: evaluated
  // element by element without remembering values, element 0 of a30
  // would take 2^30 evaluations.
  std::string text = "node main(i: int) returns (o: int); var";
  for (int k = 0; k <= 30; k++) text += (k ? ", a" : " a") + std::to_string(k);
  text += ": int ^ 1;\nlet a0 = [1];";
  // Writes " a1 = a0 + a0;" and so on up to a30. Element 0 doubles at each step from a0[0] = 1, so
  // that of a30 is 2^30, which still fits in an int.
  for (int k = 1; k <= 30; k++)
    text += " a" + std::to_string(k) + " = a" + std::to_string(k - 1) + " + a" +
            std::to_string(k - 1) + ";";
  text += " o = i; tel";
  Net* n = Main(text);
  Cte* c = Value(n, "a30", {0});
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ival, 1 << 30);
}

TEST(EvalDeathTest, ScalarDefinedFromItselfIsADeadlock) {
  Net* n = Main("node main(i: int) returns (o: int); var c: int; let c = c + 1; o = i; tel");
  // EXPECT_EXIT runs the call in a child process, so the exit on error does not end the test
  // program. It checks both the exit code and the text written to stderr, against a regular
  // expression.
  EXPECT_EXIT(Value(n, "c", {}), testing::ExitedWithCode(1),
              "KorvalError 739 in Net::GetValue:\n Deadlock found evaluating const expression, "
              "equation of c in node main");
}

TEST(EvalDeathTest, ElementDefinedFromItselfIsADeadlock) {
  Net* n = Main(
      "node main(i: int) returns (o: int); var a: int ^ 2;\n"
      "let a = [a[1], a[1] + 1]; o = i; tel");
  // Element 0 is not defined from itself but from element 1, which is. The cycle therefore does
  // not include the element asked for, and must be found one step further on.
  EXPECT_EXIT(Value(n, "a", {0}), testing::ExitedWithCode(1),
              "Deadlock found evaluating const expression");
}

TEST(EvalDeathTest, SegmentWithStepZeroIsRefused) {
  Net* n = Main("node main(x: int ^ 10) returns (o: int ^ 2); let o = x[1 .. 2 step 0]; tel");
  Op* sel = Driver(W(n, "o"));
  ASSERT_NE(sel, nullptr);
  // Left unset because the call is expected to end the child process before giving them values.
  int min, max, step;
  EXPECT_EXIT(n->EvalSegment(sel->inputs[1], min, max, step), testing::ExitedWithCode(1),
              "incorrect step for interval 1 .. 2 step 0, equation of o in node main");
}

TEST(Eval, SegmentOfOneElementWithStepZeroKeepsItsDimension) {
  // With equal bounds a step of 0 is accepted, unlike in 1 .. 2 step 0 above. The step handed back
  // must differ from 0; its exact value is left open.
  Net* n = Main("node main(x: int ^ 10) returns (o: int ^ 1); let o = x[3 .. 3 step 0]; tel");
  Op* sel = Driver(W(n, "o"));
  int min = 0, max = 0, step = 0;
  ASSERT_TRUE(n->EvalSegment(sel->inputs[1], min, max, step));
  EXPECT_EQ(min, 3);
  EXPECT_EQ(max, 3);
  EXPECT_NE(step, 0);
}

TEST(Eval, WithOptionPBooleanOperatorsWithOneConstantStay) {
  Net* n = Main("node main(x: bool) returns (o: bool); let o = x or true; tel");
  // The option is a global, set around the pass alone and put back to 0 so that later tests in the
  // same process run without it. The expression x or true has the value true whatever x is, but
  // under the option its YOr must remain.
  pam = 1;
  EvalStaticExprInit(n);
  pam = 0;
  Op* op = Driver(W(n, "o"));
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->ytype, YOr);
}

// ---- Types ------------------------------------------------------------------

TEST(CType, StructureLiterals) {
  Net* n = Main(
      "node main(i, j, k: int; b: bool) returns (o: int);\n"
      "var same: int ^ 3; mixed: [int, bool]; one: int ^ 1;\n"
      "let same = [i, j, k]; mixed = [i, b]; one = [i]; o = i; tel");
  // Elements of one type make an array, here of length 3, and elements of different types make a
  // structure. A literal with a single element is an array of length 1, not a scalar or a
  // structure.
  Type* same = OpType(n, "same");
  ASSERT_EQ(same->ttype, ARRAY);
  EXPECT_EQ(same->subtypes[0]->ttype, INT);
  EXPECT_EQ(Length(same), 3);
  Type* mixed = OpType(n, "mixed");
  ASSERT_EQ(mixed->ttype, STRUCT);
  EXPECT_EQ(mixed->size, 2);
  EXPECT_EQ(mixed->subtypes[1]->ttype, BOOL);
  Type* one = OpType(n, "one");
  ASSERT_EQ(one->ttype, ARRAY);
  EXPECT_EQ(Length(one), 1);
}

TEST(CType, ConcatenationsAndSelections) {
  Net* n = Main(
      "node main(a: int ^ 2; b: int ^ 3; c: bool ^ 1; x: int ^ 10) returns (o: int);\n"
      "var ab: int ^ 5; ac: [int, int, bool]; s: int ^ 2; r: int ^ 4; e: int;\n"
      "let ab = a | b; ac = a | c; s = x[1 .. 4 step 2]; r = x[4 .. 1]; e = x[9]; o = e; tel");
  Type* ab = OpType(n, "ab");
  ASSERT_EQ(ab->ttype, ARRAY);
  EXPECT_EQ(Length(ab), 5);
  // The operands have different element types, int and bool, so the result cannot be an array: it
  // is a structure with one field per element, 2 + 1 = 3.
  Type* ac = OpType(n, "ac");
  ASSERT_EQ(ac->ttype, STRUCT);
  ASSERT_EQ(ac->size, 3);
  EXPECT_EQ(ac->subtypes[0]->ttype, INT);
  EXPECT_EQ(ac->subtypes[2]->ttype, BOOL);
  // The selection alone (the bound check refuses a step that does not
  // reach the upper bound).
  Op* s = Driver(W(n, "s"));
  EXPECT_EQ(Length(n->SelectCType(s->inputs, s->inarity, VarOf(n, "x")->type, 1)),
            2);  // |4 - 1| / 2 + 1
  // Bounds given in descending order select elements 4, 3, 2 and 1, hence length 4. A single
  // index, as in x[9], drops the dimension and gives the element type.
  EXPECT_EQ(Length(OpType(n, "r")), 4);
  EXPECT_EQ(OpType(n, "e")->ttype, INT);
}

TEST(CType, ComparisonsAndConversionsKeepTheShape) {
  Net* n = Main(
      "node main(a, b: real ^ 3; s: [real, real]) returns (o: bool ^ 3; t: [int, int]);\n"
      "let o = a < b; t = int(s); tel");
  Type* o = OpType(n, "o");
  ASSERT_EQ(o->ttype, ARRAY);
  EXPECT_EQ(o->subtypes[0]->ttype, BOOL);
  EXPECT_EQ(Length(o), 3);
  Type* t = OpType(n, "t");
  ASSERT_EQ(t->ttype, STRUCT);
  EXPECT_EQ(t->subtypes[0]->ttype, INT);
  EXPECT_EQ(t->subtypes[1]->ttype, INT);
}

TEST(CType, StaticOperandsGiveAStaticResult) {
  Net* n = Main("node main(i: int) returns (o: int); let o = i + (2 < 3); tel");
  Op* sum = Driver(W(n, "o"));
  ASSERT_NE(sum, nullptr);
  // Only the right operand, 2 < 3, is typed. Both its operands are constants, so its type is
  // wrapped in STATIC, with the plain bool type as the only subtype looked at.
  Type* lt = n->CType(sum->inputs[1], nullptr);
  ASSERT_EQ(lt->ttype, STATIC);
  EXPECT_EQ(lt->subtypes[0]->ttype, BOOL);
}

TEST(CType, ElementWiseCallHasTheShapeOfItsArgument) {
  Net* n = Main(
      "node N(x: int) returns (y: bool); let y = x > 0; tel\n"
      "node main(a: int ^ 4) returns (o: bool ^ 4); let o = N(a); tel");
  Iter ir;
  Call* cl = nullptr;
  Wire* o = W(n, "o");
  o->SrcBegin(ir);
  ASSERT_TRUE(o->CallSrc(ir, cl));
  // Resets the shape kept in the call, so that CallCType has to work it out again from the
  // argument: N maps int to bool, and applied to int ^ 4 it gives bool ^ 4.
  cl->polym = UnknownType();
  Type* t = n->CallCType(cl, o);
  ASSERT_EQ(t->ttype, ARRAY);
  EXPECT_EQ(t->subtypes[0]->ttype, BOOL);
  EXPECT_EQ(Length(t), 4);
  ASSERT_EQ(cl->polym->ttype, ARRAY);
  EXPECT_EQ(cl->polym->subtypes[0], nullptr);  // one hole per application
}

TEST(CType, SizesCountScalars) {
  Net* n = Main("node main(a: [int ^ 3, bool]; b: int ^ 0) returns (o: int); let o = 1; tel");
  // The array counts 3 and the bool 1, so 4. An array of length 0 counts nothing. A null type and
  // the unknown type are told apart: the first counts as one scalar, the second as none.
  EXPECT_EQ(n->CTypeSize(VarOf(n, "a")->type), 4);
  EXPECT_EQ(n->CTypeSize(VarOf(n, "b")->type), 0);
  EXPECT_EQ(n->CTypeSize(nullptr), 1);
  EXPECT_EQ(n->CTypeSize(UnknownType()), 0);
}

TEST(CTypeDeathTest, SizesThatCannotBeAllocated) {
  // For b neither dimension is large alone; the product 4096 * 4097 = 16781312 is what exceeds
  // 2^24 = 16777216. The size of c is just one above that power.
  Net* n = Main(
      "node main(i: int) returns (o: int); var a: int ^ (-3); b: int ^ 4096 ^ 4097;\n"
      "c: bool ^ 16777217; let a = i ^ (-3); b = i ^ 4096 ^ 4097; c = true ^ 16777217; o = i; tel");
  EXPECT_EXIT(n->CheckedCTypeSize(VarOf(n, "a")->type, W(n, "a"), 0), testing::ExitedWithCode(1),
              "Negative array size : -3, equation of a in node main");
  EXPECT_EXIT(n->CheckedCTypeSize(VarOf(n, "b")->type, W(n, "b"), 0), testing::ExitedWithCode(1),
              "Array too large");
  EXPECT_EXIT(n->CheckedCTypeSize(VarOf(n, "c")->type, W(n, "c"), 0), testing::ExitedWithCode(1),
              "Array too large");
}

TEST(CTypeDeathTest, SelectionsOutOfBounds) {
  Net* n = Main(
      "node main(x: int ^ 4) returns (a, b: int; c: int ^ 3);\n"
      "let a = x[3]; b = x[4]; c = x[0 .. 5 step 2]; tel");
  Op* ok = Driver(W(n, "a"));
  // Index 3 is the last of 4 elements and must be accepted. The call is made directly, so a
  // refusal would end the test program itself.
  n->OutOfBounds(ok->inputs, ok->inarity, VarOf(n, "x")->type, ok->inputs[0], W(n, "a"), 1);
  Op* bad = Driver(W(n, "b"));
  EXPECT_EXIT(
      n->OutOfBounds(bad->inputs, bad->inarity, VarOf(n, "x")->type, bad->inputs[0], W(n, "b"), 1),
      testing::ExitedWithCode(1),
      "Incorrect bound : 4 \\(4 elements array\\) , equation of b in node main");
  // Elements 0, 2 and 4 would be selected, but the last index of x is 3. The parentheses in the
  // expected text are escaped because it is a regular expression.
  Op* step = Driver(W(n, "c"));
  EXPECT_EXIT(n->OutOfBounds(step->inputs, step->inarity, VarOf(n, "x")->type, step->inputs[0],
                             W(n, "c"), 1),
              testing::ExitedWithCode(1), "Incorrect interval : 0 .. 5 \\(4 elements array\\)");
}

// ---- Elements ---------------------------------------------------------------

TEST(Elements, FindElementLooksThroughLiteralsOnly) {
  Net* n = Main(
      "node main(p, q, r: int; x: int ^ 3) returns (o: int);\n"
      "let o = [p, q, r][1] + x[0]; tel");
  Op* sum = Driver(W(n, "o"));
  Op* sel = Driver(sum->inputs[0]);
  ASSERT_NE(sel, nullptr);
  int one[] = {1};
  // An unnamed literal is looked through.
  EXPECT_EQ(n->FindElement(sel->inputs[0], one, 1), W(n, "q"));
  // A named wire gets an explicit selection.
  Wire* x1 = n->FindElement(W(n, "x"), one, 1);
  // The element of a named wire comes back as the output of a newly made YSelect, whose first
  // input is the array and whose second is a constant wire holding the index.
  Op* made = Driver(x1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ytype, YSelect);
  EXPECT_EQ(made->inputs[0], W(n, "x"));
  EXPECT_EQ(n->GetValue(made->inputs[1], nullptr, 0)->ival, 1);
}

TEST(Elements, EnumerationOfASelectionAndOfAWholeType) {
  Net* n = Main("node main(x: int ^ 5; s: [int ^ 3, int ^ 2]) returns (o: int); let o = 1; tel");
  // A descending walk from 4 to 0 by -2. The step matters only when advancing, so FirstElement
  // gets null for it here. The current path is kept in tc between calls, and the loop tests at its
  // end because FirstElement has already set a valid element.
  int tmin[] = {4}, tmax[] = {0}, tstep[] = {-2};
  std::vector<int> tc;
  std::vector<int> seen;
  n->FirstElement(VarOf(n, "x")->type, tmin, tmax, nullptr, 1, tc);
  do seen.push_back(tc[0]);
  while (n->NextElement(VarOf(n, "x")->type, tmin, tmax, tstep, 1, tc));
  EXPECT_EQ(seen, (std::vector<int>{4, 2, 0}));

  std::vector<std::vector<int>> all;
  // With null bounds and a count of 0 the whole type is walked, down to its scalars, the last
  // index moving fastest. The vector tc still holds the end of the former walk, and FirstElement
  // starts it afresh with paths of two indices.
  n->FirstElement(VarOf(n, "s")->type, nullptr, nullptr, nullptr, 0, tc);
  do all.push_back(tc);
  while (n->NextElement(VarOf(n, "s")->type, nullptr, nullptr, nullptr, 0, tc));
  EXPECT_EQ(all, (std::vector<std::vector<int>>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}));
  int path[] = {1, 0};
  // The scalars of field 0 take positions 0 to 2, so path (1, 0) is at 3, its rank in the
  // enumeration above.
  EXPECT_EQ(n->SelectLocation(VarOf(n, "s")->type, path, 2), 3);
  int name[] = {0, 2};
  EXPECT_EQ(n->ComposeName(Symbol("x"), name, 2), "x_0_2");
}

TEST(Elements, FindElementThroughExtendAndConcatenation) {
  Net* n = Main(
      "node main(x: int ^ 3; p, q, r, s: int) returns (y, z: int);\n"
      "let y = (x ^ 4)[1, 2]; z = ([p, q] | [r, s])[3]; tel");
  // Element (1, 2) of x ^ 4 is element 2 of x: a new selection x[2].
  Op* sel = Driver(W(n, "y"));
  ASSERT_NE(sel, nullptr);
  int path[] = {1, 2};
  // Index 1 only says which of the four equal copies of x is meant, so it is dropped and index 2
  // alone remains.
  Op* made = Driver(n->FindElement(sel->inputs[0], path, 2));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ytype, YSelect);
  EXPECT_EQ(made->inputs[0], W(n, "x"));
  EXPECT_EQ(n->GetValue(made->inputs[1], nullptr, 0)->ival, 2);
  // Element 3 of a | b, a of length 2, is element 1 of b: s.
  Op* sel2 = Driver(W(n, "z"));
  ASSERT_NE(sel2, nullptr);
  int three[] = {3};
  EXPECT_EQ(n->FindElement(sel2->inputs[0], three, 1), W(n, "s"));
}

// A sweep over the calls that puts every pending call off again stops with
// an error naming them, at once. No source program reaches it: a call
// receives a value for every input of its node (the construction refuses
// shorter lists), and a call that gives every input finds a known type or
// takes its shape from its equation. Here the call is cut to one argument
// and the type of the node's first input is not known yet.
TEST(StaticInputs, SweepThatDefersEveryCallIsAnError) {
  Net* n = Main(
      "node f(u, v: int) returns (y: int); let y = u + v; tel\n"
      "node main(a, b: int) returns (y, z: int); let y = f(a, b); z = f(b, a); tel");
  for (eList* e = n->calls->first; e; e = e->next) {
    Call* c = static_cast<Call*>(e->pval);
    // Replaces the two arguments by an array holding only the first one. Both calls are to f, so
    // the second turn of the loop sets the type of the same input of f again.
    Wire** one = NewWireArray(1);
    one[0] = c->inputs[0];
    c->ChangeInputs(1, one);
    static_cast<Var*>(c->net->inputs->first->pval)->type = UnknownType();
  }
  // The calls are named by node and suffix, in order. The anchors ^ and $ make the pattern cover
  // the whole of stderr, so any other message before or after this one fails the test.
  EXPECT_EXIT(EvalStaticInputs(n), testing::ExitedWithCode(1),
              "^\nKorvalError 928 in Net::EvalStaticInputs:\n static values cannot be computed for "
              "the calls "
              "f_C0, f_C1 in node main \n$");
}

}  // namespace
