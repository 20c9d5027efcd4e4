// The net verifier: a net built from a program passes it; each fault
// planted in such a net, one at a time, is reported as an internal error
// naming the pass, the broken invariant and the objects.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AbstractTree_Type.h"
#include "BuildNet.h"
#include "FrontEndFixture.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "Verify.h"
#include "symbols.h"

namespace {

// A call with arguments, a call of a node without inputs (its pseudo
// slot), a pre, an assertion and a literal.
const char* const kProgram =
    "node g(a: int) returns (s: int); let s = a + 1; tel\n"
    "node c() returns (z: int); let z = 3; tel\n"
    "node main(x: int; k: bool) returns (y: int);\n"
    "var t, u: int;\n"
    "let t = g(x); u = c(); y = if k then t + u else 0 -> pre t; assert k; tel\n";

// Each test gets its own fixture, so SetUp parses kProgram and builds the nets afresh for it.
// Tests then reach into main_ and g_ through the helpers and damage the structures directly, which
// is why the helpers are public: the planting lambdas are not members.
class VerifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The option is a global that other tests set to 1, so it is set before the nets are built.
    verif = 0;
    // ASSERT, not EXPECT: a fatal failure in SetUp makes gtest skip the test body, so the tests
    // can use main_ and g_ without checking them for null.
    ASSERT_NE(ParseText(kProgram), nullptr);
    ASSERT_EQ(lexerrors, 0);
    BuildNet();
    main_ = rootnet->GetNet(Symbol("main"), nullptr);
    g_ = rootnet->GetNet(Symbol("g"), nullptr);
    ASSERT_TRUE(main_ && g_);
  }

 public:  // (the planting functions take the fixture)
  Var* VarOf(Net* n, const char* name) {
    Item* it = n->GetItem(Symbol(name));
    EXPECT_TRUE(it && it->IsVar()) << name;
    return static_cast<Var*>(it);
  }
  // A net made and deleted.
  Net* DeadNet() {
    // The pointer stays in use after Destroy: cases plant it where a live net belongs, and the
    // expected reports still print its number.
    Net* d = rootnet->PutNet(Symbol("gone"), 0, YNodeDecl, nullptr, nullptr, nullptr, 0);
    d->Destroy();
    return d;
  }
  // The gate driving the variable's wire.
  Gate* Driver(Net* n, const char* name) {
    std::vector<Gate*> s = VarOf(n, name)->generator->Sources();
    // The planted cases need one unambiguous gate. An empty list gives null, so a failed
    // expectation does not index past the end.
    EXPECT_EQ(s.size(), 1u) << name;
    return s.empty() ? nullptr : s[0];
  }

  Net* main_ = nullptr;
  Net* g_ = nullptr;
};

TEST_F(VerifyTest, NetsBuiltFromAProgramPass) {
  // The second argument says whether clocks must already be computed. Here the nets have only been
  // built, so it is false.
  VerifyNets("build nets", false);
  // With every pseudo variable and position wire made as well.
  GivePositionWires();
  VerifyNets("position wires", false);
  // Reaching this line is the result: a fault would have ended the process with exit code 1.
  SUCCEED();
}

TEST_F(VerifyTest, PlantedFaultsAreReported) {
  struct Case {
    const char* name;
    std::function<void(VerifyTest&)> plant;
    // Object numbers are matched as #[0-9]+, so a case does not depend on how many objects were
    // made before it.
    const char* report;  // a regular expression for the message
  };
  const Case cases[] = {
      {"source entry missing",
       [](VerifyTest& t) {
         // In g, s = a + 1, so the driver of s is the YSum operator. Its cell goes from the wire's
         // source list and from OutEl, while outputs[0] still holds the wire: only one side of the
         // link is left.
         Gate* sum = t.Driver(t.g_, "s");
         sum->outputs[0]->srcs->Remove(sum->OutEl()[0]);
         sum->OutEl()[0] = nullptr;
       },
       "links: operator #[0-9]+ YSum output slot 0 holds wire #[0-9]+ \\(s\\) but .* does not "
       "list it as a source"},
      {"destination entry without a slot",
       [](VerifyTest& t) { t.VarOf(t.g_, "s")->generator->dsts->Append(t.Driver(t.g_, "s")); },
       "links: wire #[0-9]+ \\(s\\) lists operator #[0-9]+ YSum as a destination but no input "
       "slot"},
      {"input slot on another wire",
       [](VerifyTest& t) { t.Driver(t.g_, "s")->inputs[0] = t.VarOf(t.g_, "s")->generator; },
       "links: operator #[0-9]+ YSum input slot 0 holds wire #[0-9]+ \\(s\\) but"},
      {"generator does not list its ident",
       [](VerifyTest& t) {
         Var* v = t.VarOf(t.main_, "t");
         // Only the wire's side is cut; v->generator still points to the wire.
         Net::RemoveItem(v->generator->idfs, v);
       },
       "names: the generator wire #[0-9]+ of variable #[0-9]+ t does not list it"},
      {"a name that does not refer to its wire",
       [](VerifyTest& t) { t.VarOf(t.main_, "t")->generator->idfs->Append(t.VarOf(t.main_, "x")); },
       "names: wire #[0-9]+ \\(t\\) lists variable #[0-9]+ x among its names, which does not"},
      {"dead wire still referenced",
       [](VerifyTest& t) { t.VarOf(t.main_, "t")->generator->alive = 0; },
       "dead wire reachable: .* refers to dead wire #[0-9]+ \\(t\\)"},
      {"dead variable in a list", [](VerifyTest& t) { t.VarOf(t.main_, "x")->alive = 0; },
       "dead item reachable: the inputs list of net #[0-9]+ main holds dead variable #[0-9]+ x"},
      {"dead net called",
       [](VerifyTest& t) { static_cast<Call*>(t.Driver(t.main_, "t"))->net = t.DeadNet(); },
       "dead item reachable: call #[0-9]+ calls dead net #[0-9]+"},
      {"wrong owner", [](VerifyTest& t) { t.VarOf(t.main_, "u")->fnet = t.g_; },
       "owner: variable #[0-9]+ u is in the locals list of net #[0-9]+ main but belongs to "
       "another net"},
      {"wire without an owner",
       [](VerifyTest& t) { t.VarOf(t.main_, "u")->generator->fnet = nullptr; },
       "owner: live wire #[0-9]+ \\(u\\) belongs to no live net \\(it has none\\)"},
      {"wire of a deleted net",
       [](VerifyTest& t) { t.VarOf(t.main_, "u")->generator->fnet = t.DeadNet(); },
       "owner: live wire #[0-9]+ \\(u\\) belongs to no live net \\(net #[0-9]+ is deleted\\)"},
      {"local missing from its list",
       [](VerifyTest& t) { Net::RemoveItem(t.main_->locals, t.VarOf(t.main_, "u")); },
       "lists: variable #[0-9]+ u is not in the locals list of its net #[0-9]+ main"},
      {"list cell of another item",
       [](VerifyTest& t) { t.VarOf(t.main_, "u")->listcell = t.VarOf(t.main_, "t")->listcell; },
       "list cell: variable #[0-9]+ u records a cell of a list that does not hold it there"},
      {"list with a cycle",
       [](VerifyTest& t) { t.main_->locals->last->next = t.main_->locals->first; },
       "list cell shared: a cell of the locals list of net #[0-9]+ main comes twice in it"},
      {"son of another father", [](VerifyTest& t) { t.g_->father = t.main_; },
       "net tree: net #[0-9]+ lists son net #[0-9]+ g whose father is another net"},
      {"pseudo slot off the pseudo wire",
       [](VerifyTest& t) {
         Wire** out = NewWireArray(1);
         out[0] = new Wire(t.main_);
         Op* op = new Op(t.main_, YPre, 0, 1, nullptr, out);
         Wire* w = t.VarOf(t.main_, "x")->generator;
         // The operator moves to the wire of x with its links kept consistent, so only the pseudo
         // slot rule is broken. The order matters: the old cell is removed while inputs[0] and
         // inel[0] still lead to it, then both are overwritten.
         op->inputs[0]->dsts->Remove(op->inel[0]);
         op->inel[0] = w->dsts->Append(op);
         op->inputs[0] = w;
       },
       "links: operator #[0-9]+ YPre has no inputs but its pseudo slot holds wire #[0-9]+ "
       "\\(x\\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The statement runs in a child process, so the damage dies with it and the next case starts
    // from the intact nets of SetUp.
    EXPECT_EXIT(
        {
          c.plant(*this);
          VerifyNets("planted", false);
        },
        ::testing::ExitedWithCode(1),
        std::string("Internal error in .*Verify.cpp:[0-9]+:\n net verifier, after planted: ") +
            c.report);
  }
}

// Clocks and types are required only once the passes that compute them
// have run; the switch off costs nothing and checks nothing.
TEST_F(VerifyTest, ClocksAreRequiredOnceSettledAndTheSwitchOffChecksNothing) {
  mainnet = main_;
  // The nets are the ones that pass with false; asking for clocks before any pass has computed
  // them must fail.
  EXPECT_EXIT(VerifyNets("early", true), ::testing::ExitedWithCode(1),
              "after early: clocks: .* has no clock computed");
  verifynets = 0;
  // The same fault is reported in the table above. With the switch off, VerifyAfter must simply
  // return, since a report would end the test process.
  VarOf(main_, "t")->generator->alive = 0;
  VerifyAfter("expansion");
  // This fault is planted in the test process itself, not in a child, so it is undone by hand.
  VarOf(main_, "t")->generator->alive = 1;
  mainnet = nullptr;
}

}  // namespace
