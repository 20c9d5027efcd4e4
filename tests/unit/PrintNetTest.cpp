// The Lustre printer and the net dumps on small nets built by hand: the
// parts that only expanded nets reach (clocks of operators, instantiated
// nets, name options) and the walk of the dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "AbstractTree_Type.h"
#include "Options.h"
#include "Net_ExtVar.h"
#include "OutputCapture.h"
#include "PrintLustre.h"
#include "PrintDump.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

namespace {

class PrintNet : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSymbols();
    fullnames = 1;
    ec = aliname = outputsbyaddress = model = 0;
    InitAff(80, "\n");
    NetCounter = 0;  // the root's print tag is 0, as in a run
    root_ = new Net(nullptr, 0, nullptr, 0, 0, NODE, nullptr, nullptr, 0);
    rootnet = root_;
  }
  void TearDown() override {
    fullnames = 1;
    ec = aliname = outputsbyaddress = model = 0;
    rootnet = nullptr;
  }
  // Everything written since the last call.
  std::string Text() {
    std::string s = capture_.Take();
    InitAff(80, "\n");
    return s;
  }
  Type* Int(Net* n) { return n->GetType(0, 0, 0, nullptr, nullptr, INT); }
  Type* Bool(Net* n) { return n->GetType(0, 0, 0, nullptr, nullptr, BOOL); }
  // A new operator of net n on the given operands; returns its output.
  Op* NewOp(Net* n, int ytype, std::initializer_list<Wire*> ins, Wire* out = nullptr) {
    Wire** in = NewWireArray(static_cast<int>(ins.size()));
    int i = 0;
    for (Wire* w : ins) in[i++] = w;
    Wire** o = NewWireArray(1);
    o[0] = out ? out : new Wire(n);
    return new Op(n, ytype, static_cast<int>(ins.size()), 1, in, o);
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) n++;
    return n;
  }

  OutputCapture capture_;
  Net* root_ = nullptr;
};

TEST_F(PrintNet, GlobalNameFollowsTheNamingOptions) {
  Net* n = root_->PutNet(Symbol("f"), 0, YNodeDecl, nullptr, nullptr, nullptr, 0);
  Var* in = n->PutInput(Symbol("a"), nullptr, 0, Int(n));
  Var* out = n->PutOutput(Symbol("b"), nullptr, 0, Int(n));
  Var* loc = n->PutLocal(Symbol("c"), nullptr, 0, Int(n));
  loc->printag = 7;
  char pre[] = "P_";
  loc->SetPrefix(pre);
  struct Case {
    int fullname, aliname, byaddress, model;
    Var* v;
    const char* expected;
  } cases[] = {
      {0, 1, 1, 1, loc, "c"},     // plain names win over everything
      {1, 1, 0, 0, loc, "P_c"},   // -A: the expansion prefix
      {1, 1, 0, 0, in, "a"},      // -A without prefix: the name alone
      {1, 0, 1, 0, out, "*b"},    // an output of a C function
      {1, 0, 1, 0, in, "a"},      //
      {1, 0, 0, 0, loc, "V7_c"},  // locals carry their print tag
      {1, 0, 0, 1, loc, "v7_c"},  // lower case for the Model netlist
      {1, 0, 0, 0, out, "b"},     // inputs and outputs keep their names
  };
  for (const Case& c : cases) {
    fullnames = c.fullname;
    aliname = c.aliname;
    outputsbyaddress = c.byaddress;
    model = c.model;
    EXPECT_STREQ(GlobalName(c.v), c.expected)
        << "fullname " << c.fullname << " aliname " << c.aliname << " by address " << c.byaddress
        << " model " << c.model;
  }
}

// A node g made inside another net f (as instantiation does) prints as
// N<tag of f>_g, both in its header and in calls; an operator on a known
// clock names that clock; a local clock prints with its full name.
TEST_F(PrintNet, ExpandedNetsNameTheirClocksAndInstances) {
  Net* f = root_->PutNet(Symbol("f"), 0, YNodeDecl, nullptr, nullptr, nullptr, 0);
  Net* g = f->PutNet(Symbol("g"), 0, YNodeDecl, nullptr, nullptr, nullptr, 0);
  Var* gx = g->PutInput(Symbol("x"), nullptr, 0, Int(g));
  Var* gy = g->PutOutput(Symbol("y"), nullptr, 0, Int(g));
  gy->generator->Absorb(NewOp(g, YPre, {gx->generator})->outputs[0]);

  Var* x = f->PutInput(Symbol("x"), nullptr, 0, Int(f));
  Var* y = f->PutOutput(Symbol("y"), nullptr, 0, Int(f));
  Var* c = f->PutLocal(Symbol("c"), nullptr, 0, Bool(f));
  Var* z = f->PutLocal(Symbol("z"), c, 0, Int(f));
  c->printag = 4;
  z->printag = 5;
  Op* when = NewOp(f, YWhen, {x->generator, c->generator}, z->generator);
  when->clock = c;
  NewOp(f, YNot, {c->generator}, c->generator);  // c = not c, enough for a clock
  Wire** in = NewWireArray(1);
  in[0] = NewOp(f, YPreWhen, {x->generator, c->generator})->outputs[0];
  Wire** out = NewWireArray(1);
  out[0] = y->generator;
  Call* call = new Call(f, g, 1, 1, in, out);
  f->calls->Append(call);

  NewMetaMark();
  LuxPrint(f);
  std::string tag = std::to_string(f->printag);
  EXPECT_EQ(Text(),
            "node f\n"
            "  (x: int)\n"
            "returns\n"
            "  (y: int);\n"
            "\n"
            "var\n"
            "  V4_c: bool;\n"
            "  (V5_z: int) when V4_c;\n"
            "\n"
            "let\n"
            "  y = N" +
                tag +
                "_g ((pre (x when V4_c)));\n"
                "  V4_c = (not V4_c);\n"
                "  V5_z = ((x) when V4_c);\n"
                "tel\n"
                "\n"
                "node N" +
                tag +
                "_g\n"
                "  (x: int)\n"
                "returns\n"
                "  (y: int);\n"
                "\n"
                "let\n"
                "  y = (pre x);\n"
                "tel\n"
                "\n");

  // Without full names the instance keeps its own name.
  fullnames = 0;
  ec = 1;
  NewMetaMark();
  LuxPrint(f);
  std::string text = Text();
  EXPECT_LT(text.find("node g\n"), text.find("node f\n")) << text;  // callees first under -E
  EXPECT_NE(text.find("y = g ((pre (x when c)));"), std::string::npos) << text;
}

// Placement equations come after the value equations: "at" for absolute
// and relative places, "near" for a preferred place.
TEST_F(PrintNet, PlacementEquations) {
  Net* f = root_->PutNet(Symbol("f"), 0, YNodeDecl, nullptr, nullptr, nullptr, 0);
  Var* x = f->PutInput(Symbol("x"), nullptr, 0, Int(f));
  Var* y = f->PutOutput(Symbol("y"), nullptr, 0, Int(f));
  y->generator->Absorb(NewOp(f, YPre, {x->generator})->outputs[0]);
  Wire* one = f->GetIConst(1)->generator;
  Wire* two = f->GetIConst(2)->generator;
  NewOp(f, YAbsCoord, {one, two}, x->Position());
  NewOp(f, YRelCoord, {x->Position(), two, one}, y->Position());
  Var* z = f->PutLocal(Symbol("z"), nullptr, 0, Int(f));
  z->printag = 9;
  z->generator->Absorb(NewOp(f, YNot, {x->generator})->outputs[0]);
  NewOp(f, YPreCoord, {two, two}, z->Position());

  NewMetaMark();
  LuxPrint(f);
  std::string text = Text();
  std::string body = text.substr(text.find("let\n"));
  EXPECT_EQ(body,
            "let\n"
            "  y = (pre x);\n"
            "  V9_z = (not x);\n"
            "  x at (1, 2);\n"
            "  y at (2, 1) from x;\n"
            "  V9_z near (2, 2);\n"
            "tel\n"
            "\n")
      << text;
}

// The dump walks the graph from the names of the net, each wire and gate
// once; a constant's wire does not lead to its readers.
TEST_F(PrintNet, DumpWalksFromNamesAndStopsAtConstants) {
  Net* f = root_->PutNet(Symbol("f"), 0, YNodeDecl, nullptr, nullptr, nullptr, 0);
  Var* x = f->PutInput(Symbol("x"), nullptr, 0, Int(f));
  Var* y = f->PutOutput(Symbol("y"), nullptr, 0, Int(f));
  Cte* one = f->GetIConst(1);
  y->generator->Absorb(NewOp(f, YSum, {x->generator, one->generator})->outputs[0]);
  // Read only by the constant's wire: no walk reaches it.
  NewOp(f, YUMinus, {one->generator});
  // Read only by the input's wire: the walk finds it through x.
  NewOp(f, YNot, {x->generator});

  NewMetaMark();
  FullDataPrintInit(f);
  std::string first = Text();
  EXPECT_EQ(Count(first, " Op YSum "), 1) << first;
  EXPECT_EQ(Count(first, " Op YNot "), 1) << first;
  EXPECT_EQ(Count(first, " Op YUMinus "), 0) << first;
  EXPECT_NE(first.find(" Cte  1 T="), std::string::npos) << first;
  EXPECT_NE(first.find("Net f Node\n"), std::string::npos) << first;
  for (const char* none :
       {"      no Param\n", "      no Assert\n", "      no Call\n", "      no Net\n"})
    EXPECT_EQ(Count(first, none), 1) << none << first;
  EXPECT_EQ(Count(first, "      no Const\n"), 0) << first;
  EXPECT_EQ(Count(first, "      no Type\n"), 0) << first;  // every net has its BOOL type

  // Once per meta mark...
  FullDataPrintInit(f);
  EXPECT_EQ(Text(), "");
  // ...but every direct dump prints the net again, with the same identities.
  FullDataPrint(f);
  EXPECT_EQ(Text(), first);
}

}  // namespace
