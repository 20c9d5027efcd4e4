// The C generator on small nets built by hand: the shapes that only
// expanded nets reach (shared values without names, memories reading
// memories through shared wires, calls feeding memories).
#include <gtest/gtest.h>

#include <initializer_list>
#include <regex>
#include <string>

#include "AbstractTree_Type.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "OutputCapture.h"
#include "PrintLustre.h"
#include "Tool_ExtVar.h"
#include "Writers.h"
#include "symbols.h"

namespace {

class Simul : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSymbols();
    fullnames = 1;
    ec = aliname = model = expand = 0;
    ccode = 1;
    // The support files of the source tree, copied into the text.
    datadir[0] = 0;
    InitAff(80, "\n");
    NetCounter = 0;
    root_ = new Net(nullptr, 0, nullptr, 0, 0, NODE, nullptr, nullptr, 0);
    rootnet = root_;
    n_ = root_->PutNet(Symbol("main"), 0, YNodeDecl, nullptr, nullptr, nullptr, 0);
    mainnet = n_;
  }
  void TearDown() override {
    ccode = 0;
    datadir[0] = 0;
    rootnet = mainnet = nullptr;
  }
  // The -c text of the main net.
  std::string CText() {
    CCode(n_);
    std::string s = capture_.Take();
    InitAff(80, "\n");
    return s;
  }
  Type* Int(Net* n) { return n->GetType(0, 0, 0, nullptr, nullptr, INT); }
  Type* Bool(Net* n) { return n->GetType(0, 0, 0, nullptr, nullptr, BOOL); }
  Op* NewOp(int ytype, std::initializer_list<Wire*> ins, Wire* out = nullptr) {
    Wire** in = NewWireArray(static_cast<int>(ins.size()));
    int i = 0;
    for (Wire* w : ins) in[i++] = w;
    Wire** o = NewWireArray(1);
    o[0] = out ? out : new Wire(n_);
    return new Op(n_, ytype, static_cast<int>(ins.size()), 1, in, o);
  }
  // Position of the first match of re in text (npos when none).
  static size_t Find(const std::string& text, const std::string& re) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(re)) ? static_cast<size_t>(m.position(0))
                                                      : std::string::npos;
  }

  OutputCapture capture_;
  Net* root_ = nullptr;
  Net* n_ = nullptr;
};

// y = s * s with s = x + 1 shared and without name: s is computed once
// into a temporary, read twice.
TEST_F(Simul, SharedValueWithoutNameGoesIntoOneTemporary) {
  Var* x = n_->PutInput(Symbol("x"), nullptr, 0, Int(n_));
  Var* y = n_->PutOutput(Symbol("y"), nullptr, 0, Int(n_));
  Wire* s = NewOp(YSum, {x->generator, x->generator})->outputs[0];
  NewOp(YMul, {s, s}, y->generator);
  std::string t = CText();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(t, m, std::regex("(V[0-9]+_tmp) = korval_add\\(x, x\\);"))) << t;
  std::string tmp = m[1];
  EXPECT_NE(t.find("static int " + tmp + " = 0;"), std::string::npos) << t;
  size_t def = t.find(tmp + " = korval_add(x, x);");
  size_t use = t.find("(*y) = korval_mul(" + tmp + ", " + tmp + ");");
  ASSERT_NE(use, std::string::npos) << t;
  EXPECT_LT(def, use) << t;
}

// o1 = p + 1 and o2 = pre p with p = pre x shared and without name. The
// update order puts p's memory first; o2's memory must still take p's
// value of this cycle (x of the previous one), not the updated one: it
// goes through a temporary set before any update.
TEST_F(Simul, MemoryReadingAnUpdatedMemoryGoesThroughATemporary) {
  Var* x = n_->PutInput(Symbol("x"), nullptr, 0, Int(n_));
  Var* o1 = n_->PutOutput(Symbol("o1"), nullptr, 0, Int(n_));
  Var* o2 = n_->PutOutput(Symbol("o2"), nullptr, 0, Int(n_));
  Op* inner = NewOp(YPre, {x->generator});
  Wire* p = inner->outputs[0];
  NewOp(YSum, {p, n_->GetIConst(1)->generator}, o1->generator);
  Op* outer = NewOp(YPre, {p}, o2->generator);
  std::string t = CText();
  std::string vin = "V" + std::to_string(inner->aux->cname[0]) + "_pre";
  std::string vout = "V" + std::to_string(outer->aux->cname[0]) + "_pre";
  std::smatch m;
  ASSERT_TRUE(std::regex_search(t, m, std::regex("(V[0-9]+_tmp) = " + vin + ";"))) << t;
  std::string tmp = m[1];
  size_t save = static_cast<size_t>(m.position(0));
  size_t inner_update = t.find(vin + " = x;");
  size_t outer_update = t.find(vout + " = " + tmp + ";");
  ASSERT_NE(inner_update, std::string::npos) << t;
  ASSERT_NE(outer_update, std::string::npos) << t;
  EXPECT_LT(save, inner_update) << t;
}

// y = if c then pre f(x) else x: the call feeds a memory, whose operand is
// needed in every cycle, so the call is not guarded by c; z = if c then x
// else g(x): the call runs only when the else branch is taken.
TEST_F(Simul, CallGuardStopsAtAMemory) {
  auto func = [&](const char* name) {
    Net* f = root_->PutNet(Symbol(name), 0, YFuncDecl, nullptr, nullptr, nullptr, 0);
    f->PutInput(Symbol("a"), nullptr, 0, Int(f));
    f->PutOutput(Symbol("b"), nullptr, 0, Int(f));
    return f;
  };
  Var* c = n_->PutInput(Symbol("c"), nullptr, 0, Bool(n_));
  Var* x = n_->PutInput(Symbol("x"), nullptr, 0, Int(n_));
  Var* y = n_->PutOutput(Symbol("y"), nullptr, 0, Int(n_));
  Var* z = n_->PutOutput(Symbol("z"), nullptr, 0, Int(n_));
  auto call = [&](Net* f) {
    Wire** in = NewWireArray(1);
    in[0] = x->generator;
    Wire** out = NewWireArray(1);
    out[0] = new Wire(n_);
    Call* k = new Call(n_, f, 1, 1, in, out);
    n_->calls->Append(k);
    return out[0];
  };
  Wire* mem = NewOp(YPre, {call(func("f"))})->outputs[0];
  NewOp(YCond, {c->generator, mem, x->generator}, y->generator);
  NewOp(YCond, {c->generator, x->generator, call(func("g"))}, z->generator);
  std::string t = CText();
  ASSERT_NE(t.find("f (V"), std::string::npos) << t;
  EXPECT_NE(Find(t, "if \\(not c\\)\n +\\{\n +V[0-9]+_call = x;\n +g \\("), std::string::npos) << t;
  EXPECT_EQ(Find(t, "if \\(c\\)\n +\\{"), std::string::npos) << t;
  EXPECT_NE(Find(t, "V[0-9]+_pre = V[0-9]+_call;"), std::string::npos) << t;
}

// With -c, a clock that is an output is reached through its pointer, and
// its first-instant flag is a plain static of the function, cleared only
// in the cycles where the clock is true.
TEST_F(Simul, ClockOutputOfAFunctionThroughItsPointer) {
  expand = 1;  // a clocked net, as the expansion leaves it
  Var* x = n_->PutInput(Symbol("x"), nullptr, 0, Int(n_));
  Var* c = n_->PutOutput(Symbol("c"), nullptr, 0, Bool(n_));
  Var* y = n_->PutOutput(Symbol("y"), c, 0, Int(n_));
  NewOp(YGT, {x->generator, n_->GetIConst(0)->generator}, c->generator);
  Op* when = NewOp(YWhen, {x->generator, c->generator});
  when->clock = c;
  Op* pre = NewOp(YPre, {y->generator});
  pre->clock = c;
  Op* arrow = NewOp(YArrow, {when->outputs[0], pre->outputs[0]}, y->generator);
  arrow->clock = c;
  std::string t = CText();
  EXPECT_NE(t.find("static bool c_init = true;"), std::string::npos) << t;
  EXPECT_NE(t.find("if ((*c) == true) then\n     (*y) = Tst(c_init, x, V"), std::string::npos) << t;
  EXPECT_NE(t.find("if ((*c) == true) then\n     c_init = false;"), std::string::npos) << t;
  EXPECT_EQ(t.find("*c_init"), std::string::npos) << t;
}

}  // namespace
