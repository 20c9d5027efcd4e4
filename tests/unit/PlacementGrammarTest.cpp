#include <gtest/gtest.h>

#include <string>

#include "FrontEndFixture.h"
#include "Strings_ExtCte.h"
// Both generated parser headers in one file: their symbols must not clash.
#include "lustre.tab.h"
#include "lustre_plac.tab.h"

namespace {

// Parses a placement file held in memory; the error count stays in lexerrors.
yaccnode* ParsePlacement(const std::string& text) {
  OpenText(text);
  zaccroot = nullptr;
  zzparse();
  CloseText();
  return zaccroot;
}

// The tree of a placement expression, used as the first coordinate.
std::string Expr(const std::string& e) {
  yaccnode* root = ParsePlacement("node n let x at (" + e + ", 0); tel");
  EXPECT_EQ(lexerrors, 0) << e;
  if (!root || lexerrors) return "";
  return S(root->sons[0]->sons[2]->sons[1]->sons[0]->sons[0]);
}

TEST(PlacementGrammar, EmptyFile) {
  EXPECT_EQ(S(ParsePlacement("")), "LuxFile()");
  EXPECT_EQ(lexerrors, 0);
  EXPECT_EQ(S(ParsePlacement("  -- only a comment\n")), "LuxFile()");
}

TEST(PlacementGrammar, Declarations) {
  struct Case {
    const char* text;
    const char* tree;
  };
  const Case cases[] = {
      {"node f let x at (1, 2); y near (3, 4); tel",
       "LuxFile(NodeDecl(Header(f) _ {PlaceEquation(x AbsPlace(Coord(1 2))) "
       "PrePlaceEquation(y Coord(3 4))}))"},
      // Terminators after the name and after "tel"; an empty body.
      {"node f; let tel; bloc g. let x at (0, 0); tel, node h, let tel.",
       "LuxFile({NodeDecl(Header(f)) BlocDecl(Header(g) _ PlaceEquation(x AbsPlace(Coord(0 0)))) "
       "NodeDecl(Header(h))})"},
      {"node f let x at (0, 1) from y; tel",
       "LuxFile(NodeDecl(Header(f) _ PlaceEquation(x RelPlace(Coord(0 1) y))))"},
      {"node f let a[i .. j step 2] at (i, 0); tel",
       "LuxFile(NodeDecl(Header(f) _ PlaceEquation(Select(a Enum(i j 2)) AbsPlace(Coord(i 0)))))"},
      // Ranges in coordinates, several indexes, a reference with selections.
      {"node f let a[1, k .. 3] at (0 .. 2, i * 2) from b[i][1]; tel",
       "LuxFile(NodeDecl(Header(f) _ PlaceEquation(Select(a {1 Enum(k 3)}) "
       "RelPlace(Coord(Enum(0 2) Mul(i 2)) Select(Select(b i) 1)))))"},
      // Static choices nest in both branches.
      {"node f let x at with c then (1, 2) else with d then (0, 0) from y else (3, 4); tel",
       "LuxFile(NodeDecl(Header(f) _ PlaceEquation(x With(c AbsPlace(Coord(1 2)) "
       "With(d RelPlace(Coord(0 0) y) AbsPlace(Coord(3 4)))))))"},
      // Bracketed left sides, with a trailing comma and nested.
      {"node f let [a, b[1],] at (0, 0); [[a], c] near (1, 1); tel",
       "LuxFile(NodeDecl(Header(f) _ {PlaceEquation(Struct({a Select(b 1)}) AbsPlace(Coord(0 0))) "
       "PrePlaceEquation(Struct({Struct(a) c}) Coord(1 1))}))"},
      {"node f let x at (0, 0) from [a, b]; tel",
       "LuxFile(NodeDecl(Header(f) _ PlaceEquation(x RelPlace(Coord(0 0) Struct({a b})))))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S(ParsePlacement(c.text)), c.tree) << c.text;
    EXPECT_EQ(lexerrors, 0) << c.text;
  }
}

TEST(PlacementGrammar, Expressions) {
  struct Case {
    const char* expr;
    const char* tree;
  };
  const Case cases[] = {
      // Comparisons bind loosest, below "|".
      {"a | b = c", "Equal(Pipe(a b) c)"},
      {"a <> b | c", "NEqual(a Pipe(b c))"},
      {"a < b or c", "LT(a Or(b c))"},
      {"a | b | c", "Pipe(Pipe(a b) c)"},
      // "xor", "=>" and "or" share one level and group to the left.
      {"a xor b => c or d", "Or(Imp(Xor(a b) c) d)"},
      {"a => b => c", "Imp(Imp(a b) c)"},
      {"a or b and c", "Or(a And(b c))"},
      {"not a and b", "And(Not(a) b)"},
      {"not a + b", "Not(Sum(a b))"},
      {"a - b - c", "Minus(Minus(a b) c)"},
      {"a + b * c ** d", "Sum(a Mul(b Power(c d)))"},
      {"a mod b % c div d / e * f", "Mul(Slash(Div(Mod(Mod(a b) c) d) e) f)"},
      {"a ** b ** c", "Power(Power(a b) c)"},
      {"- a ** 2", "Power(UMinus(a) 2)"},
      {"- a ^ 2", "UMinus(Extend(a 2))"},
      {"int a + real b - length c", "Minus(Sum(Int(a) Reel(b)) Length(c))"},
      {"a ^ b ^ c", "Extend(Extend(a b) c)"},
      {"a[1]{2, 3}[i .. j]", "Select(Permut(Select(a 1) {2 3}) Enum(i j))"},
      {"a{b}", "Permut(a b)"},
      {"if c then a else b + 1", "Cond(c a Sum(b 1))"},
      {"with c then a else if d then 1 else 2", "With(c a Cond(d 1 2))"},
      {"#(a, b, c)", "OnlyOne(RightList({a b c}))"},
      {"(a, b)", "RightList({a b})"},
      {"((a))", "a"},
      {"[a, b]", "Struct({a b})"},
      {"[a]", "Struct(a)"},
      {"true or false", "Or(true false)"},
      {"1.5", "r1.500000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expr(c.expr), c.tree) << c.expr;
}

TEST(PlacementGrammar, SyntaxErrors) {
  struct Case {
    const char* text;
    int errors;
  };
  const Case cases[] = {
      // Comparisons do not chain: one error, and the body goes on at ";".
      {"node f let x at (a = b = c, 0); y at (0, 0); tel", 1},
      {"node f let x at (a < b >= c, 0); tel", 1},
      // Lustre-only forms.
      {"node f let x at (pre a, 0); tel", 1},
      {"node f let x at (a -> b, 0); tel", 1},
      {"node f let x at (g(a), 0); tel", 1},
      {"node f let x.%1 at (0, 0); tel", 1},
      {"node f let x at (#(a), 0); tel", 1},
      {"node f let x = 1; tel", 1},
      {"node f(x: int) let tel", 1},
      // A placement is a coordinate pair.
      {"node f let x at (); tel", 1},
      {"node f let x near (0, 0) from y; tel", 1},
      // A missing ";" costs one error; the next equation is read.
      {"node f let x at (0, 0) y at (1, 1); z at (2, 2); tel", 1},
      {"const n = 1;", 1},
  };
  for (const Case& c : cases) {
    ParsePlacement(c.text);
    EXPECT_EQ(lexerrors, c.errors) << c.text;
  }
  // Recovery at ";" keeps the equations around the faulty one.
  yaccnode* root = ParsePlacement("node f let x at (a = b = c, 0); y at (0, 0); tel");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(S(root), "LuxFile(NodeDecl(Header(f) _ PlaceEquation(y AbsPlace(Coord(0 0)))))");
}

// The placement file is read at level 0 under its own file number, as the
// driver registers it: its nodes carry that number and its syntax errors
// name it.
TEST(PlacementGrammar, FileNumber) {
  OpenText("node f let x at (0, 0) y at (1, 1); tel");
  int plc = LuxFile("dir/places.plc");
  if (!plc) plc = LuxFileNumber("places.plc");  // registered by an earlier run of this test
  ASSERT_GT(plc, 1);
  lexmainfile = lexluxfile = plc;
  testing::internal::CaptureStderr();
  zzparse();
  std::string err = testing::internal::GetCapturedStderr();
  CloseText();
  EXPECT_EQ(err,
            " syntax error detected while reading `y` (token 32) line 1 in main file places.plc\n");
  ASSERT_NE(zaccroot, nullptr);
  EXPECT_EQ(zaccroot->file, plc);
  EXPECT_EQ(zaccroot->sons[0]->sons[0]->sons[0]->file, plc);
}

TEST(PlacementGrammar, StackGrowsWithTheNesting) {
  // Nesting far beyond the parser's first stack: the stack grows.
  const int kDepth = 100000;
  std::string deep =
      "node f let x at (" + std::string(kDepth, '(') + "a" + std::string(kDepth, ')') + ", 0); tel";
  ParsePlacement(deep);
  EXPECT_EQ(lexerrors, 0);
}

}  // namespace
