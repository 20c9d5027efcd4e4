/*
 * Checks the front end from program text to syntax tree, then the tables that give each node code
 * its name, label and C operator. ParseText returns the root, also kept in yaccroot, and counts
 * errors in lexerrors. A node reaches its parts through sons, and the members of a list follow
 * each other through brother. Most tests compare a printed form of the tree: S prints a node with
 * the rest of its list, One a single declaration.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "FrontEndFixture.h"
#include "Ops.h"
#include "Strings_ExtCte.h"

namespace {

// The right side of the single equation of a one-node program.
std::string Expr(const std::string& e) {
  yaccnode* root = ParseText("node n() returns (); let x = " + e + "; tel");
  EXPECT_EQ(lexerrors, 0) << e;
  // An empty text makes the caller's comparison fail with the expression in its message, where
  // walking a missing or partial tree could crash.
  if (!root || lexerrors) return "";
  // The path is file, node declaration, body (son 2, after header and local declarations), then
  // the right side as son 1 of the equation.
  return S(root->sons[0]->sons[2]->sons[1]);
}

TEST(Tree, AddListAndLeaves) {
  if (!symboltable) InitSymbols();
  yaccnode* a = Leaf(YIdent, "a");
  EXPECT_EQ(AddList(nullptr, a), a);
  yaccnode* list = a;
  for (int i = 0; i < 3; i++) list = AddList(list, Leaf(YIConst, std::to_string(i).c_str()));
  // Appending keeps the head, so a pointer to the first element stays good for the whole list.
  EXPECT_EQ(list, a);
  EXPECT_EQ(S(list), "{a 0 1 2}");
  // Appending a list to a list keeps both in order.
  yaccnode* b = AddList(Leaf(YIdent, "b"), Leaf(YIdent, "c"));
  // b already has c behind it, so the next append must find the end at c: d comes after c, not
  // after b.
  list = AddList(list, b);
  list = AddList(list, Leaf(YIdent, "d"));
  EXPECT_EQ(S(list), "{a 0 1 2 b c d}");

  EXPECT_STREQ(GetString(Leaf(YBConst, "1")->symbol), "true");
  EXPECT_STREQ(GetString(Leaf(YBConst, "0")->symbol), "false");
  EXPECT_DOUBLE_EQ(Leaf(YRConst, "2.5e1")->rvalue, 25.0);
  EXPECT_EQ(Leaf(YIConst, "4294967297")->ivalue, 1);  // read as "%d" does: modulo 2^32
}

TEST(Tree, KindNames) {
  EXPECT_STREQ(YACCTYPES[YLusFile], "YLusFile");
  EXPECT_STREQ(YACCTYPES[Coord], "Coord");
  EXPECT_STREQ(YACCTYPES[YImp], "YImp");
  // The array is indexed by node code. The fillers at 76 and 78 hold their places, since a lost
  // entry would shift the names behind it.
  EXPECT_STREQ(YACCTYPES[76], "??");
  EXPECT_STREQ(YACCTYPES[YExactOne], "YExactOne");
  EXPECT_STREQ(YACCTYPES[78], "!!");
}

TEST(Tree, GrammarExamples) {
  yaccnode* root = ParseText("node f(x: int) returns (y: int); let y = x; tel");
  ASSERT_NE(root, nullptr);
  // In the printed form "_" stands for an empty son, here the missing local declarations.
  EXPECT_EQ(S(root),
            "LusFile(NodeDecl(Header(f VarDef(x int) VarDef(y int)) _ Equation(LeftList(y) x)))");
  EXPECT_EQ(root, yaccroot);

  root = ParseText("");
  // An empty program is valid: it gives a file node without sons, not a null root.
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(S(root), "LusFile()");

  root = ParseText("node g() returns (); let (a, b) = f(c); tel");
  // Braces enclose a list of several brothers; a single element, such as c, is printed without
  // them.
  EXPECT_EQ(S(root->sons[0]->sons[2]), "Equation(LeftList({a b}) Call(f RightList(c)))");
}

// The trees pin down precedence and grouping. fby(a, n, b) has no node of its own: it unfolds into
// n pairs of Arrow and Pre, so n = 2 gives Arrow(0 Pre(Arrow(0 Pre(a)))). "not" binds tighter than
// "=" but looser than "+", and "when" tighter than "**". "->" and "-" group to the left, "=>" to
// the right; "mod", "%", "div" and "/" share one level, read from the left.
TEST(Tree, Expressions) {
  struct Case {
    const char* text;
    const char* tree;
  } cases[] = {
      {"fby(a, 2, 0)", "Arrow(0 Pre(Arrow(0 Pre(a))))"},
      {"fby(a, 1, b)", "Arrow(b Pre(a))"},
      {"fby(a, 4, b)", "Arrow(b Pre(Arrow(b Pre(Arrow(b Pre(Arrow(b Pre(a))))))))"},
      {"a.%2", "Select(a 2)"},
      {"not a = b", "Equal(Not(a) b)"},
      {"not a + b", "Not(Sum(a b))"},
      {"a + b when c", "Sum(a When(b c))"},
      {"pre a ^ 3", "Pre(Extend(a 3))"},
      {"- a ^ 3", "UMinus(Extend(a 3))"},
      {"a -> b -> c", "Arrow(Arrow(a b) c)"},
      {"a => b => c", "Imp(a Imp(b c))"},
      {"a | b -> c", "Pipe(a Arrow(b c))"},
      {"a or b xor c and d", "Or(a Xor(b And(c d)))"},
      {"a = b < c", "Equal(a LT(b c))"},
      {"a + b * c ** d", "Sum(a Mul(b Power(c d)))"},
      {"a ** b when c", "Power(a When(b c))"},
      {"a - b - c", "Minus(Minus(a b) c)"},
      {"a mod b % c div d / e", "Slash(Div(Mod(Mod(a b) c) d) e)"},
      {"if a then b else c + d", "Cond(a b Sum(c d))"},
      {"with a then b else c", "With(a b c)"},
      {"current int real length x", "Current(Int(Reel(Length(x))))"},
      {"a[1, 2 .. 5 step 2][i]", "Select(Select(a {1 Enum(2 5 2)}) i)"},
      {"a[0 .. n]", "Select(a Enum(0 n))"},
      {"a{1, 0}", "Permut(a {1 0})"},
      {"[a, b]", "Struct({a b})"},
      {"{a}", "Struct(a)"},
      {"(a, b, c)", "RightList({a b c})"},
      {"((a))", "a"},
      {"#(a, b)", "OnlyOne(RightList({a b}))"},
      {"&(a)", "ExactOne(RightList(a))"},
      {"f()", "Call(f)"},
      {"f(a, b)", "Call(f RightList({a b}))"},
      {"f(() when c)", "Call(f When(_ c))"},
      {"g(f(a))", "Call(g RightList(Call(f RightList(a))))"},
      {"true and false", "And(true false)"},
      {"1.5", "r1.500000"},
  };
  // Parentheses around one expression vanish, while several expressions become a RightList. Call
  // arguments get a RightList even when there is just one.
  for (const Case& c : cases) EXPECT_EQ(Expr(c.text), c.tree) << c.text;
}

TEST(Tree, Declarations) {
  yaccnode* root = ParseText(
      "const a, b: int; c: t; d = 1; e: int ^ 2 = [1, 2];\n"
      "type t; u, v; w = bool ^ 3 ^ 2; s = [int, {real, t}];\n"
      "unsafe function h(const a: int) returns (const y: int; z: bool) inside (1, 2);\n"
      "extern node k () returns ();\n"
      "bloc m --korval q \n(x: int when c; (y, z: bool; w: t) when true) returns (o: int);\n"
      "var l: int; let equa m[,] assert l; tel.\n");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(lexerrors, 0);
  yaccnode* d = root->sons[0];
  // A constant with a value becomes a CteDef without its declared type: "int ^ 2" of e is not in
  // the tree.
  EXPECT_EQ(One(d), "CteDecl({CteExt({a b} int) CteExt(c t) CteDef(d 1) CteDef(e Struct({1 2}))})");
  d = d->brother;
  EXPECT_EQ(One(d),
            "TypeDecl({TypeExt(t) TypeExt({u v}) TypeDef(w Extend(Extend(bool 3) 2)) "
            "TypeDef(s Struct({int Struct({real t})}))})");
  d = d->brother;
  // "unsafe" is stored as a property beside the name, and the pair after "inside" becomes the last
  // son.
  EXPECT_EQ(One(d),
            "FuncDecl(Prop(h ec:Unsafe) ConstVarDef(VarDef(a int)) "
            "{ConstVarDef(VarDef(y int)) VarDef(z bool)} Coord(1 2))");
  d = d->brother;
  // An extern node is a FuncDecl too; only the property ExternNode tells it from a function.
  EXPECT_EQ(One(d), "FuncDecl(Prop(k ec:ExternNode))");
  d = d->brother;
  // The rest of the --korval line is kept with the name. A clock after a parenthesized group
  // covers the whole group, and "equa m[,]" leaves nothing in the tree.
  EXPECT_EQ(One(d),
            "BlocDecl(Header(Prop(m  q) {ClockedVar(VarDef(x int) c) "
            "ClockedVar({VarDef({y z} bool) VarDef(w t)} true)} VarDef(o int)) "
            "VarDecl(VarDef(l int)) Assert(l))");
  EXPECT_EQ(d->brother, nullptr);
}

TEST(Tree, EquationForms) {
  yaccnode* root = ParseText(
      "node n() returns ();\n"
      "let () = f(); [a, b[1]] = x; (c.%1, d,) = y;\n"
      "p at (0, 1) from q; r[i] at with s then (1, 2) else (); t near (); tel");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(lexerrors, 0);
  // The trailing comma after d adds no element. A place with "from" becomes a RelPlace holding the
  // coordinates and the reference, one without it an AbsPlace, which is empty for "()".
  EXPECT_EQ(
      S(root->sons[0]->sons[2]),
      "{Equation(_ Call(f)) Equation(LeftList(Struct({a Select(b 1)})) x) "
      "Equation(LeftList({Select(c 1) d}) y) PlaceEquation(p RelPlace(Coord(0 1) q)) "
      "PlaceEquation(Select(r i) With(s AbsPlace(Coord(1 2)) AbsPlace())) PrePlaceEquation(t)}");
}

TEST(Tree, SyntaxErrors) {
  testing::internal::CaptureStderr();
  yaccnode* root = ParseText("node n() returns (); let a = b c = d; e = f; tel");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lexerrors, 1);
  EXPECT_EQ(err,
            " syntax error detected while reading `c` (token 32) line 1 in main file test.lus\n");
  ASSERT_NE(root, nullptr);
  // The parser resumes after the semicolon: the broken equation is dropped and e = f is kept.
  EXPECT_EQ(S(root->sons[0]->sons[2]), "Equation(LeftList(e) f)");

  testing::internal::CaptureStderr();
  root = ParseText("node n() returns (); let a = fby(b, 5, c); tel");
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lexerrors, 1);
  EXPECT_EQ(
      err,
      " Scade fby operator is only supported with depth 1 detected while reading `)` (token 59) "
      "line 1 in main file test.lus\n");
  // Depth 5 is refused, while depth 4 still unfolds in the Expressions test. The equation stays,
  // with its left side only.
  EXPECT_EQ(S(root->sons[0]->sons[2]), "Equation(LeftList(a))");
}

// The parser stack holds 1000 entries: long left-recursive chains are
// fine, deep right nesting is "memory exhausted".
TEST(Tree, StackGrowsWithTheNesting) {
  // Each "+ a" is reduced before the next one is read, so a long sum needs no deep stack.
  std::string sum = "a";
  for (int i = 0; i < 20000; i++) sum += " + a";
  ParseText("node n() returns (); let x = " + sum + "; tel");
  EXPECT_EQ(lexerrors, 0);

  // Far beyond the parser's first stack of 200 entries: the stack grows.
  const int kDepth = 100000;
  // An open parenthesis stays on the stack until its partner is read, so all 100000 are held at
  // once.
  yaccnode* root = ParseText("node n() returns (); let x = " + std::string(kDepth, '(') + "a" +
                             std::string(kDepth, ')') + "; tel");
  EXPECT_EQ(lexerrors, 0);
  ASSERT_NE(root, nullptr);
}

TEST(Tree, Dump) {
  ParseText("const c = 1;\nconst d: real;");
  std::FILE* f = std::tmpfile();
  YPrintTo(f, yaccroot);
  // A stream that was written must be repositioned before it is read; rewind does so and returns
  // to the first byte.
  std::rewind(f);
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, f)) out += buf;
  std::fclose(f);
  // Identities are creation numbers, counted over the whole run: the
  // first node of this tree is the identifier c.
  int c = static_cast<int>(YNodeNumber(yaccroot->sons[0]->sons[0]->sons[0]));
  // k counts nodes in creation order, sons before parents: 0 is c, 1 its value, 2 the CteDef and 3
  // the CteDecl; 4 to 7 do the same for d, and the file node comes last as 8.
  auto id = [&](int k) {
    char s[16];
    std::snprintf(s, sizeof s, "%08x", c + k);
    return std::string(s);
  };
  std::string dash(78, '-'), dot(78, '.'), eq(78, '=');
  std::string want =
      "\n|prof| Number |   Type   |Brother | Value or Sons\n" + eq + "\n" + "|   0|" + id(8) +
      "|File      |00000000|" + id(3) + "\n" + dash + "\n" + "|   1|" + id(3) + "|CteDecl   |" +
      id(7) + "|" + id(2) + "\n" + "|   2|" + id(2) + "|CteDef    |00000000|" + id(0) + " " +
      id(1) + "\n" + "|   3|" + id(0) + "|Ident     |00000000|c\n" + "|   3|" + id(1) +
      "|IConst    |00000000|00000001 \n" + dash + "\n" + "|   1|" + id(7) +
      "|CteDecl   |00000000|" + id(6) + "\n" + "|   2|" + id(6) + "|CteExt   |00000000|" + id(4) +
      "\n" + "|   3|" + id(4) + "|Ident     |00000000|d\n" + "|   3|" + id(5) +
      "|Ident     |00000000|real\n" + dot + "\n" + eq + "\n";
  EXPECT_EQ(out, want);
}

}  // namespace

// The views of the operator table keep the texts the printers, the
// drawing labels and the C generator expect, code by code.
TEST(OperatorTable, Columns) {
  const std::pair<int, const char*> labels[] = {
      {22, ".."},     {24, "Ass"},     {27, "()"},  {28, "#"},    {29, "[]"}, {30, "{}"},
      {31, "pre"},    {32, "cur"},     {33, "->"},  {34, "when"}, {35, "if"}, {36, "not"},
      {37, "xor"},    {38, "or"},      {39, "and"}, {40, "="},    {41, "<>"}, {42, "<"},
      {43, "<="},     {44, ">"},       {45, ">="},  {46, "-"},    {47, "*"},  {48, "div"},
      {49, "mod"},    {50, "+"},       {51, "-"},   {56, ")("},   {57, "]["}, {58, "]["},
      {62, "int"},    {63, "real"},    {64, "/"},   {65, "with"}, {67, "|"},  {68, "**"},
      {72, "length"}, {75, "implies"}, {76, "??"},  {77, "&"},    {78, "!!"}};
  int labelled = 0;
  for (const auto& [code, text] : labels) EXPECT_STREQ(OPSYMS[code], text) << code;
  // The loop before checks the listed codes; counting the non-empty labels shows that no other
  // code has one.
  for (int k = 0; k < kYaccTypes; k++) labelled += OPSYMS[k][0] != 0;
  EXPECT_EQ(labelled, static_cast<int>(sizeof labels / sizeof labels[0]));

  const std::pair<int, const char*> c[] = {
      {YNot, "!"},     {YXor, "^"},    {YOr, "|"},         {YAnd, "&"},   {YEqual, "=="},
      {YNEqual, "!="}, {YLT, "<"},     {YLTE, "<="},       {YGT, ">"},    {YGTE, ">="},
      {YUMinus, "-"},  {YMinus, "-"},  {YMul, "*"},        {YDiv, "/"},   {YMod, "%"},
      {YSum, "+"},     {YSlash, "/"},  {YOnlyOne, "#"},    {YCond, "if"}, {YWith, "with"},
      {YPipe, "|"},    {YPower, "**"}, {YLength, "length"}};
  for (const auto& [code, text] : c) EXPECT_STREQ(COPS[code], text) << code;
  // An operator without a C form has an empty text, not a null pointer.
  EXPECT_STREQ(COPS[YPre], "");

  // The blanks belong to the text, and the same operator is spelled differently in each output
  // language.
  EXPECT_STREQ(OpRow(YMod).lux, " % ");
  EXPECT_STREQ(OpRow(YMod).ec, " mod ");
  EXPECT_EQ(OpRow(YMod).token, LEX_MOD);
  // Operators of one character use that character as their token code.
  EXPECT_EQ(OpRow(YSum).token, '+');
  EXPECT_EQ(OpRow(YIdent).form, OPF_NONE);
  // A code outside the table gets a row without a form, like a node that is no operator, so
  // OpRow(-1) can be read without a check first.
  EXPECT_EQ(OpRow(-1).form, OPF_NONE);
}
