#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <vector>

#include "AbstractTree_Type.h"
#include "Options.h"
#include "Net_ExtVar.h"
#include "symbols.h"

namespace {

// Small nets built by hand: a root net and one node "n" under it.
class NetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!symboltable) InitSymbols();
    recdel = 1;
    root = new Net(nullptr, 0, nullptr, 0, 0, NODE, nullptr, nullptr, 0);
    rootnet = root;
    n = root->PutNet(Symbol("n"), 0, YNodeDecl, nullptr, nullptr, nullptr, 0);
    b = n->GetType(0, 0, 0, nullptr, nullptr, BOOL);
  }
  void TearDown() override { rootnet = nullptr; }

  Var* In(const char* s) { return n->PutInput(Symbol(s), nullptr, 0, b); }
  Var* Out(const char* s) { return n->PutOutput(Symbol(s), nullptr, 0, b); }
  Var* Loc(const char* s) { return n->PutLocal(Symbol(s), nullptr, 0, b); }
  // An operator of kind k reading ins and driving outs.
  Op* Gate(int k, std::vector<Wire*> ins, std::vector<Wire*> outs) {
    Wire** i = NewWireArray(static_cast<int>(ins.size()));
    Wire** o = NewWireArray(static_cast<int>(outs.size()));
    for (size_t x = 0; x < ins.size(); x++) i[x] = ins[x];
    for (size_t x = 0; x < outs.size(); x++) o[x] = outs[x];
    return new Op(n, k, static_cast<int>(ins.size()), static_cast<int>(outs.size()), i, o);
  }
  static std::vector<Item*> Items(const List* l) {
    std::vector<Item*> v;
    for (eList* e = l->first; e; e = e->next) v.push_back(static_cast<Item*>(e->pval));
    return v;
  }

  Net* root = nullptr;
  Net* n = nullptr;
  Type* b = nullptr;
};

// Runs f on a thread with a large stack, as the compiler does.
void OnBigStack(std::function<void()> f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size_t(1) << 30);
  pthread_t t;
  auto run = [](void* p) -> void* {
    (*static_cast<std::function<void()>*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&t, &attr, run, &f), 0);
  pthread_join(t, nullptr);
}

// ---- Data model ------------------------------------------------------------

TEST_F(NetFixture, NewNetHasBoolTypePseudoVarsAndNextPrintag) {
  EXPECT_EQ(Items(n->types).size(), 1u);
  Type* bt = static_cast<Type*>(n->types->first->pval);
  EXPECT_EQ(bt->ttype, BOOL);
  // The pseudo variables are made when first asked for, with the numbers
  // kept for them when the net was made, after its BOOL type's.
  EXPECT_EQ(n->pseudoin, nullptr);
  Wire* before = new Wire(n);
  ASSERT_NE(n->PseudoIn(), nullptr);
  EXPECT_EQ(n->pseudoin->mode, INPUT);
  EXPECT_EQ(n->PseudoOut()->mode, OUTPUT);
  EXPECT_EQ(n->pseudoin->type, bt);
  EXPECT_EQ(n->pseudoin->serial, bt->serial + 1);
  EXPECT_EQ(n->pseudoin->generator->serial, bt->serial + 2);
  EXPECT_EQ(n->pseudoout->serial, bt->serial + 4);
  EXPECT_EQ(n->pseudoout->Position()->serial, bt->serial + 6);
  EXPECT_EQ(n->pseudoin->generator->idfs->first->pval, n->pseudoin);
  EXPECT_TRUE(n->inputs->Empty() && n->outputs->Empty());  // in no list
  EXPECT_GT(before->serial, bt->serial + 6);
  EXPECT_EQ((new Wire(n))->serial, before->serial + 1);  // the counter goes on from where it was
  // A net deleted before it needed them never makes them.
  Net* gone = root->PutNet(Symbol("gone"), 0, YNodeDecl, nullptr, nullptr, nullptr, 0);
  gone->Destroy();
  EXPECT_EQ(gone->PseudoIn(), nullptr);
  EXPECT_EQ(gone->PseudoOut(), nullptr);
  EXPECT_TRUE(n->inputs->Empty() && n->outputs->Empty() && n->locals->Empty());
  EXPECT_EQ(n->printag, root->printag + 1);
  Call* c = new Call(n, n, 0, 0, nullptr, nullptr);
  Net* m = root->PutNet(Symbol("m"), 0, YBlocDecl, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(m->printag, c->printag + 1);
  EXPECT_EQ(m->ntype, BLOC);
  EXPECT_EQ(m->depth, 1);
  EXPECT_TRUE(IsUndetermined(n->clock));
}

TEST_F(NetFixture, GateWithoutOperandsUsesPseudoWires) {
  Wire* pin = n->PseudoIn()->generator;
  Wire* w = new Wire(n);
  Op* k1 = Gate(YBConst, {}, {w});
  Op* k2 = Gate(YBConst, {}, {new Wire(n)});
  EXPECT_EQ(k1->inputs[0], pin);
  EXPECT_EQ(Items(pin->dsts), (std::vector<Item*>{k1, k2}));
  k1->Delete();
  EXPECT_EQ(Items(pin->dsts), (std::vector<Item*>{k2}));
  EXPECT_TRUE(pin->alive);
}

TEST_F(NetFixture, GateReadingOneWireTwiceIsListedTwice) {
  Var* a = In("a");
  Var* o = Out("o");
  Wire* w = a->generator;
  Op* g = Gate(YAnd, {w, w}, {o->generator});
  EXPECT_EQ(Items(w->dsts), (std::vector<Item*>{g, g}));
  w->RemoveDst(g, 0);
  EXPECT_EQ(Items(w->dsts), (std::vector<Item*>{g}));
  EXPECT_EQ(g->inel[1]->pval, g);
  EXPECT_TRUE(g->alive);
}

TEST_F(NetFixture, MarkEpochs) {
  Var* a = In("a");
  Wire* w = a->generator;
  n->NewMark();
  n->NewMark();
  a->UnsetMark(n);
  EXPECT_EQ(a->mark, 0);  // never marked: stays 0
  w->UnsetMark(n);
  EXPECT_EQ(w->mark, n->markval - 1);
  a->SetMark(n);
  EXPECT_TRUE(a->Marked(n));
  n->NewMark();
  EXPECT_FALSE(a->Marked(n));
  NewMetaMark();
  EXPECT_FALSE(n->MetaMarked());
  n->SetMetaMark();
  EXPECT_TRUE(n->MetaMarked());
}

TEST_F(NetFixture, KindTests) {
  Assert* as = n->PutAssert(new Wire(n));
  Cte* c = n->GetBConst(1);
  Var* l = Loc("l");
  EXPECT_FALSE(as->IsIdent());
  EXPECT_TRUE(c->IsIdent() && l->IsIdent() && l->IsLocal() && !l->IsInput());
}

// ---- Deletion cascade ----------------------------------------------------

TEST_F(NetFixture, LastReaderOfLocalTakesGateWireAndLocal) {
  // a -> not -> l -> and(l, a) -> o ; removing the reader of l.
  Var* a = In("a");
  Var* l = Loc("l");
  Var* o = Out("o");
  Op* nt = Gate(YNot, {a->generator}, {l->generator});
  Op* an = Gate(YAnd, {l->generator, a->generator}, {o->generator});
  Wire* lw = l->generator;
  lw->RemoveDst(an, 0);
  EXPECT_FALSE(nt->alive);
  EXPECT_FALSE(lw->alive);
  EXPECT_FALSE(l->alive);
  EXPECT_TRUE(n->locals->Empty());
  EXPECT_TRUE(an->alive);  // it still reads a
  EXPECT_TRUE(a->alive && a->generator && a->generator->alive);
}

TEST_F(NetFixture, NamesThatKeepAWire) {
  struct Case {
    const char* what;
    bool output;  // named by an output (else a constant)
  };
  for (Case c : {Case{"output keeps its wire without readers", true},
                 Case{"constant keeps its wire without drivers", false}}) {
    SCOPED_TRACE(c.what);
    Var* a = n->AddInput(Symbol("a"), nullptr, 0, b);
    Wire* w;
    Op* g;
    if (c.output) {
      Var* o = n->AddOutput(Symbol("o"), nullptr, 0, b);
      w = o->generator;
      g = Gate(YNot, {a->generator}, {w});
      Op* r = Gate(YNot, {w}, {new Wire(n)});
      w->RemoveDst(r, 0);
      EXPECT_TRUE(g->alive);
    } else {
      Cte* k = n->AddConst(Symbol("k"), b);
      w = k->generator;
      g = Gate(YNot, {a->generator}, {w});
      w->RemoveSrc(g, 0);
      EXPECT_TRUE(k->alive);
    }
    EXPECT_TRUE(w->alive);
  }
  // An input keeps its wire when its driver goes.
  Var* i = In("i");
  Op* g = Gate(YBConst, {}, {i->generator});
  i->generator->RemoveSrc(g, 0);
  EXPECT_TRUE(i->generator->alive);
  EXPECT_FALSE(g->alive);
}

TEST_F(NetFixture, WireTeardownLeavesInputsAndDeletesLocals) {
  Var* a = In("a");
  Var* l = Loc("l");
  Wire* aw = a->generator;
  Wire* lw = l->generator;
  Op* g = Gate(YNot, {aw}, {lw});
  aw->Delete();
  EXPECT_TRUE(a->alive);
  EXPECT_EQ(a->generator, nullptr);
  EXPECT_FALSE(g->alive);   // its only input went
  EXPECT_FALSE(lw->alive);  // then its only output's wire, named by a local only
  EXPECT_FALSE(l->alive);
  EXPECT_TRUE(n->locals->Empty());
  EXPECT_EQ(Items(n->inputs), (std::vector<Item*>{a}));
}

TEST_F(NetFixture, DeadGateTestSeesThroughDeSelect) {
  // g drives w, read only by a DeSelect whose output is a plain local.
  Var* a = In("a");
  Var* l = Loc("l");
  Wire* w = new Wire(n);
  Op* g = Gate(YNot, {a->generator}, {w});
  Op* ds = Gate(YDeSelect, {w}, {l->generator});
  EXPECT_TRUE(g->Flagada());
  Var* o = Out("o");
  Gate(YNot, {l->generator}, {o->generator});  // now l is read
  EXPECT_FALSE(g->Flagada());
  EXPECT_FALSE(ds->Flagada());
}

TEST_F(NetFixture, DeadChainGoesWithoutOverflow) {
  const int kLen = 100000;
  OnBigStack([&] {
    Var* a = In("a");
    Wire* w = a->generator;
    Op* first = nullptr;
    for (int i = 0; i < kLen; i++) {
      Wire* x = new Wire(n);
      Op* g = Gate(YNot, {w}, {x});
      if (!first) first = g;
      w = x;
    }
    Op* last = Gate(YNot, {w}, {new Wire(n)});
    // The end gate goes: its output wire, then the whole chain behind it.
    last->Delete();
    EXPECT_FALSE(first->alive);
    EXPECT_TRUE(a->alive);
  });
}

// ---- Absorb --------------------------------------------------------------

TEST_F(NetFixture, AbsorbMovesSourcesReadersAndNamesInOrder) {
  Var* x = Loc("x");
  Var* y = Loc("y");
  Cte* k = n->AddConst(Symbol("k"), b);
  Wire* keep = x->generator;
  Wire* w = new Wire(n);
  y->Define(w);
  k->Define(w);
  Op* src = Gate(YNot, {n->GetBConst(0)->generator}, {w});
  Op* r1 = Gate(YAnd, {keep, w}, {new Wire(n)});
  Op* r2 = Gate(YNot, {w}, {new Wire(n)});
  keep->Absorb(keep);  // nothing
  EXPECT_TRUE(keep->alive);
  keep->Absorb(w);
  EXPECT_FALSE(w->alive);
  EXPECT_EQ(src->outputs[0], keep);
  EXPECT_EQ(r1->inputs[0], keep);
  EXPECT_EQ(r1->inputs[1], keep);
  EXPECT_EQ(r2->inputs[0], keep);
  EXPECT_EQ(Items(keep->srcs), (std::vector<Item*>{src}));
  EXPECT_EQ(Items(keep->dsts), (std::vector<Item*>{r1, r1, r2}));
  // y's old generator entry is gone with w; the names of w follow in order.
  EXPECT_EQ(Items(keep->idfs), (std::vector<Item*>{x, y, k}));
  EXPECT_EQ(y->generator, keep);
  EXPECT_EQ(k->generator, keep);
  EXPECT_EQ(r1->inel[1]->pval, r1);
  // Removing one reader entry uses its own cell.
  keep->RemoveDst(r1, 1);
  EXPECT_EQ(Items(keep->dsts), (std::vector<Item*>{r1, r2}));
}

TEST_F(NetFixture, AbsorbRedirectsPseudoSlotAndBrothers) {
  Wire* w = new Wire(n);
  Wire* copy = new Wire(n);
  w->Aux()->brother = copy;
  copy->Aux()->brother = w;
  Op* sink = Gate(YAssert, {w}, {});  // no outputs: reads w, drives pseudoout
  Var* o = Out("o");
  o->generator->Absorb(w);
  EXPECT_EQ(copy->aux->brother, o->generator);
  EXPECT_EQ(o->generator->aux->brother, copy);
  EXPECT_EQ(sink->inputs[0], o->generator);
  Wire* po = n->PseudoOut()->generator;
  Wire* other = new Wire(n);
  other->Absorb(po);  // the pseudo output slot moves too
  EXPECT_EQ(sink->outputs[0], other);
}

// A gate with many operands, merged wire by wire: each slot and its cell
// follow the wire, the readers of the merged wire come gate by gate in the
// order of their first entry, slots in order; the same after the operands
// moved (ExpandInput) and when a wire read in many slots is deleted.
TEST_F(NetFixture, AbsorbAndDeleteOnWideGates) {
  const int kN = 40;
  Wire* u = new Wire(n);
  Wire* v = new Wire(n);
  std::vector<Wire*> ins;
  for (int i = 0; i < kN; i++) ins.push_back(i % 3 == 0 ? u : i % 3 == 1 ? v : new Wire(n));
  Op* wide = Gate(YStruct, ins, {Out("o")->generator});
  Op* small = Gate(YAnd, {v, u}, {new Wire(n)});
  Op* call =
      Gate(YLeftList, {v, u, v, u, v, u, v, u, v, u, v, u, v, u, v, u, v, u, v, u}, {new Wire(n)});
  auto consistent = [](Op* g, Wire* w) {
    int slots = 0;
    for (int k = 0; k < g->inarity; k++) {
      if (g->inputs[k] != w) continue;
      slots++;
      bool listed = false;
      for (eList* e = w->dsts->first; e; e = e->next) listed = listed || e == g->inel[k];
      if (!listed || g->inel[k]->pval != g) return -1;
    }
    return slots;
  };
  v->Absorb(u);  // v's readers: wide, small, call; then u's: wide, small, call
  Wire* keep = Loc("k")->generator;
  keep->Absorb(v);
  std::vector<Item*> want;
  for (Op* g : {wide, small, call})
    for (int k = 0; k < g->inarity; k++)
      if (g->inputs[k] == keep) want.push_back(g);
  EXPECT_EQ(Items(keep->dsts), want);
  EXPECT_EQ(consistent(wide, keep), 27);
  EXPECT_EQ(consistent(small, keep), 2);
  EXPECT_EQ(consistent(call, keep), 20);
  // Slots shifted by an expansion are still found.
  Wire* p0 = new Wire(n);
  Wire* p1 = new Wire(n);
  Wire* parts[] = {p0, p1};
  wide->ExpandInput(wide->inputs[2], parts, 2);
  Wire* again = Loc("m")->generator;
  again->Absorb(keep);
  EXPECT_EQ(consistent(wide, again), 27);
  EXPECT_EQ(consistent(call, again), 20);
  EXPECT_EQ(wide->inputs[2], p0);
  recdel = 0;
  again->Delete();
  recdel = 1;
  for (int k = 0; k < wide->inarity; k++) EXPECT_NE(wide->inputs[k], again);
  for (int k = 0; k < call->inarity; k++) EXPECT_EQ(call->inputs[k], nullptr);
}

// ---- Operand editing -------------------------------------------------------

TEST_F(NetFixture, ExpandInputInPlace) {
  Var* a = In("a");
  Var* c = In("c");
  Wire* w = new Wire(n);
  Wire* n0 = new Wire(n);
  Wire* n1 = new Wire(n);
  Op* g = Gate(YRightList, {w, a->generator, w}, {Out("o")->generator});
  Wire* parts[] = {n0, n1};
  g->ExpandInput(w, parts, 2);
  ASSERT_EQ(g->inarity, 5);
  std::vector<Wire*> got(g->inputs, g->inputs + 5);
  EXPECT_EQ(got, (std::vector<Wire*>{n0, n1, a->generator, n0, n1}));
  for (int i = 0; i < 5; i++) EXPECT_EQ(g->inel[i]->pval, g);
  EXPECT_FALSE(w->alive);  // no reader left
  EXPECT_EQ(Items(n0->dsts), (std::vector<Item*>{g, g}));
  (void)c;
}

TEST_F(NetFixture, ChangeInputsAndOutputs) {
  Var* a = In("a");
  Var* l = Loc("l");
  Var* o = Out("o");
  Op* feed = Gate(YNot, {a->generator}, {l->generator});
  Op* g = Gate(YAnd, {l->generator, l->generator}, {o->generator});
  // New operands: l loses its only reader, but a local wire with a driver
  // survives the checks without a gate.
  g->ChangeInputs(0, nullptr);
  EXPECT_EQ(g->inarity, 0);
  EXPECT_EQ(g->inputs[0], n->PseudoIn()->generator);
  EXPECT_TRUE(l->alive && feed->alive);
  EXPECT_TRUE(l->generator->dsts->Empty());
  EXPECT_EQ(recdel, 1);
  Wire* ins[] = {a->generator};
  g->ChangeInputs(1, ins);
  EXPECT_EQ(g->inputs[0], a->generator);
  EXPECT_EQ(Items(n->PseudoIn()->generator->dsts), std::vector<Item*>{});
  Var* p = Out("p");
  Wire* outs[] = {p->generator, o->generator};
  g->ChangeOutputs(2, outs);
  EXPECT_EQ(Items(p->generator->srcs), (std::vector<Item*>{g}));
  EXPECT_EQ(g->OutEl()[1]->pval, g);
  // ReplaceInput does not cascade on the old wire.
  Var* q = Loc("q");
  Op* qd = Gate(YNot, {a->generator}, {q->generator});
  Op* r = Gate(YNot, {q->generator}, {new Wire(n)});
  r->ReplaceInput(q->generator, a->generator, 0);
  EXPECT_TRUE(qd->alive && q->alive);
}

// A gate keeps the cells of its output slots behind those of its input
// slots: every change of the inputs carries them along, and each output
// slot still finds its own cell in its wire's drivers.
TEST_F(NetFixture, OutputCellsFollowChangesOfInputs) {
  Var* a = In("a");
  Var* c = In("c");
  Wire* o = Out("o")->generator;
  Wire* p = Out("p")->generator;
  Wire* w = new Wire(n);
  Op* g = Gate(YRightList, {a->generator}, {o, p});
  auto outputs_ok = [&] {
    for (int k = 0; k < 2; k++) {
      eList* e = g->OutEl()[k];
      if (!e || e->pval != g) return false;
      bool listed = false;
      for (eList* x = g->outputs[k]->srcs->first; x; x = x->next) listed = listed || x == e;
      if (!listed) return false;
    }
    return true;
  };
  ASSERT_TRUE(outputs_ok());
  Wire* three[] = {a->generator, w, c->generator};
  g->ChangeInputs(3, three);
  EXPECT_TRUE(outputs_ok());
  Wire* parts[] = {new Wire(n), new Wire(n), new Wire(n)};
  g->ExpandInput(w, parts, 3);
  ASSERT_EQ(g->inarity, 5);
  EXPECT_TRUE(outputs_ok());
  for (int i = 0; i < 5; i++) EXPECT_EQ(g->inel[i]->pval, g);
  g->ChangeInputs(0, nullptr);
  EXPECT_EQ(g->inputs[0], n->PseudoIn()->generator);
  EXPECT_TRUE(outputs_ok());
  // (the inputs' wires went with their last reader)
  Wire* x = new Wire(n);
  Wire* one[] = {x};
  g->ChangeInputs(1, one);
  Wire* q = new Wire(n);
  Wire* outs[] = {o, q, p};
  g->ChangeOutputs(3, outs);
  EXPECT_EQ(g->inel[0]->pval, g);
  EXPECT_EQ(Items(x->dsts), std::vector<Item*>{g});
  // Dropping the input slots of a call without inputs keeps the outputs.
  Wire* two[] = {x, new Wire(n)};
  g->ChangeInputs(2, two);
  g->ZeroArity(true);
  for (int k = 0; k < 3; k++) EXPECT_EQ(g->OutEl()[k]->pval, g) << k;
  // Each output leaves its own wire's drivers.
  recdel = 0;
  p->RemoveSrc(g, 2);
  recdel = 1;
  EXPECT_TRUE(p->srcs->Empty());
  EXPECT_EQ(Items(q->srcs), std::vector<Item*>{g});
}

// ---- Declarations and sharing --------------------------------------------

TEST_F(NetFixture, SharedLiteralsAndTypes) {
  EXPECT_EQ(n->GetBConst(1), n->GetBConst(1));
  EXPECT_NE(n->GetBConst(1), n->GetBConst(0));
  EXPECT_NE(n->GetBConst(1), root->GetBConst(1));
  EXPECT_EQ(n->GetIConst(7), n->GetIConst(7));
  EXPECT_EQ(n->GetRConst(-0.0), n->GetRConst(0.0));
  EXPECT_EQ(n->GetIConst(7)->generator->type->ttype, STATIC);
  Type* i = n->GetType(0, 0, 0, nullptr, nullptr, INT);
  Type* fa[] = {b, i};
  Type* s1 = n->GetType(0, 0, 2, fa, nullptr, STRUCT);
  EXPECT_EQ(n->GetType(0, 0, 2, fa, nullptr, STRUCT), s1);
  // Equal but distinct components make another type.
  Type* b2 = n->PutType(0, 0, 0, nullptr, nullptr, BOOL);
  Type* fb[] = {b2, i};
  EXPECT_NE(n->GetType(0, 0, 2, fb, nullptr, STRUCT), s1);
  // A name on an equal anonymous type names it; a differently named one is not reused.
  EXPECT_EQ(n->GetType(Symbol("pair"), 0, 2, fa, nullptr, STRUCT), s1);
  EXPECT_EQ(s1->symbol, Symbol("pair"));
  EXPECT_EQ(n->GetItem(Symbol("pair")), s1);
  Type* other = n->GetType(Symbol("couple"), 0, 2, fa, nullptr, STRUCT);
  EXPECT_NE(other, s1);
  EXPECT_EQ(n->GetType(0, 0, 2, fa, nullptr, STRUCT), s1);  // the first in list order
  EXPECT_EQ(n->GetType(Symbol("couple"), 0, 2, fa, nullptr, STRUCT), other);
}

TEST_F(NetFixture, LookUpOrder) {
  int s = Symbol("s");
  Cte* g = root->AddConst(s, b);
  EXPECT_EQ(n->GetItem(s), g);  // a global constant
  Type* t = n->GetType(s, 0, 0, nullptr, nullptr, EXT);
  EXPECT_EQ(n->GetItem(s), g);  // constants before types
  Var* l = Loc("s");
  EXPECT_EQ(n->GetItem(s), l);  // variables first
  EXPECT_EQ(root->GetItem(s), g);
  l->inlist = 1;
  l->Delete();
  EXPECT_EQ(n->GetItem(s), g);
  g->Delete();
  EXPECT_EQ(n->GetItem(s), t);
  EXPECT_EQ(n->GetItem(0), nullptr);
  EXPECT_EQ(root->GetNet(Symbol("n"), nullptr), n);
  EXPECT_EQ(n->GetNet(Symbol("n"), nullptr), n);  // a son of an ancestor
  ItemList ps;
  ps.Append(n->GetIConst(3));
  EXPECT_EQ(root->GetNet(Symbol("n"), &ps), nullptr);  // n has no params
  Net* inst = root->PutNet(Symbol("n"), 0, YNodeDecl, nullptr, nullptr, nullptr, 1);
  inst->NAux()->params = new ItemList;
  inst->naux->params->Append(inst->GetIConst(3));
  EXPECT_EQ(root->GetNet(Symbol("n"), &ps), inst);
}

TEST_F(NetFixture, PutConstCompletesForwardReference) {
  int k = Symbol("k");
  Cte* fwd = n->AddConst(k, b);
  fwd->defined = 0;
  Wire* w = new Wire(n);
  Cte* c = n->PutConst(k, w, b, nullptr);
  EXPECT_EQ(c, fwd);
  EXPECT_EQ(c->defined, 1);
  EXPECT_EXIT(n->PutConst(k, new Wire(n), b, nullptr), ::testing::ExitedWithCode(1),
              "KorvalError 15 in PutConst:\n Identifier declared twice");
}

TEST_F(NetFixture, DeclaredTwiceErrors) {
  In("x");
  EXPECT_EXIT(Loc("x"), ::testing::ExitedWithCode(1), "KorvalError 15 in PutLocal");
  EXPECT_EXIT(n->PutType(Symbol("x"), 0, 0, nullptr, nullptr, INT), ::testing::ExitedWithCode(1),
              "KorvalError 159 in PutType");
  EXPECT_EXIT(n->PutVar(Symbol("x"), TEMPO, nullptr, 0, b), ::testing::ExitedWithCode(1),
              "KorvalError 15 in Net::PutVar");
  // Generated variables may repeat a name; the first one is found.
  Var* l1 = n->AddLocal(Symbol("loc"), nullptr, 0, b);
  n->AddLocal(Symbol("loc"), nullptr, 0, b);
  EXPECT_EQ(n->GetItem(Symbol("loc")), l1);
}

// The look-up as a search of the lists in list order would give it.
Item* LinearGetItem(Net* n, int sym) {
  auto find = [sym](List* l, auto name) -> Item* {
    for (eList* e = l ? l->first : nullptr; e; e = e->next)
      if (name(static_cast<Item*>(e->pval)) == sym) return static_cast<Item*>(e->pval);
    return nullptr;
  };
  auto ident = [](Item* it) { return static_cast<Ident*>(it)->symbol; };
  auto type = [](Item* it) { return static_cast<Type*>(it)->symbol; };
  for (List* l : ItemLists{n->inputs, n->outputs, n->locals})
    if (Item* it = find(l, ident)) return it;
  for (Net* m = n; m; m = m->father)
    if (Item* it = find(m->consts, ident)) return it;
  for (Net* m = n; m; m = m->father)
    if (Item* it = find(m->types, type)) return it;
  return nullptr;
}

// Removes the first entry of it from l, as code outside the net module may.
void DropEntry(List* l, Item* it) {
  Iter ir;
  Item* x = nullptr;
  l->Begin(ir);
  while (l->Next(ir, x))
    if (x == it) {
      l->Delete(ir);
      return;
    }
}

TEST_F(NetFixture, LookUpsFollowListsEditedDirectly) {
  const char* names[] = {"s", "t", "u", "v"};
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    for (const char* nm : names) {
      int s = Symbol(nm);
      EXPECT_EQ(n->GetItem(s), LinearGetItem(n, s)) << nm;
    }
  };
  Var* l1 = Loc("s");
  Var* l2 = n->AddLocal(Symbol("s"), nullptr, 0, b);
  Var* l3 = n->AddLocal(Symbol("s"), nullptr, 0, b);
  Type* syn = root->PutType(Symbol("t"), 0, 1, nullptr, nullptr, PTR);
  Type* ext = n->GetType(Symbol("u"), 0, 0, nullptr, nullptr, EXT);
  Cte* k = root->AddConst(Symbol("v"), b);
  check("declared");
  EXPECT_EQ(n->GetItem(Symbol("t")), syn);

  DropEntry(n->locals, l1);  // a removal at the front
  check("first local removed");
  EXPECT_EQ(n->GetItem(Symbol("s")), l2);
  DropEntry(n->locals, l2);  // the cell goes back to the pool...
  Wire* w = new Wire(n);
  w->idfs->Append(l2);  // ...and may record l2 in another list
  w->idfs->Append(l1);
  check("cells reused");
  EXPECT_EQ(n->GetItem(Symbol("s")), l3);

  n->locals->Insert(l1);  // put back directly, at the front
  check("inserted at the front");
  n->locals->Append(l2);  // and at the end
  Var* l4 = n->AddLocal(Symbol("s"), nullptr, 0, b);
  DropEntry(n->locals, l1);
  check("appended at the end");
  EXPECT_EQ(n->GetItem(Symbol("s")), l3);
  DropEntry(n->locals, l3);
  EXPECT_EQ(n->GetItem(Symbol("s")), l2);
  l2->inlist = 1;
  l2->Delete();  // the teardown finds its entry
  EXPECT_EQ(Items(n->locals), std::vector<Item*>{l4});
  check("deleted");

  DropEntry(root->types, syn);  // a synonym dropped after use
  check("synonym dropped");
  EXPECT_EQ(n->GetItem(Symbol("t")), nullptr);

  {  // the cells moved to another list object behind the index's back
    ItemList* other = new ItemList;
    other->first = n->types->first;
    other->last = n->types->last;
    n->types->first = n->types->last = nullptr;
  }
  check("types moved away");
  EXPECT_NE(n->GetType(Symbol("u"), 0, 0, nullptr, nullptr, EXT), ext);
  EXPECT_NE(n->GetType(0, 0, 0, nullptr, nullptr, BOOL), b);

  root->consts->Clear();
  check("constants cleared");
  EXPECT_NE(root->GetIConst(1), nullptr);
  root->consts->Insert(k);
  check("constant back");
  EXPECT_EQ(n->GetItem(Symbol("v")), k);
}

// Long lists are looked up through their hashed index: names repeated
// many times, removed from the front, from the middle and put back.
TEST_F(NetFixture, LongListsWithRepeatedNames) {
  const char* names[] = {"a", "b", "c", "d", "e"};
  std::vector<Var*> vars;
  for (int round = 0; round < 8; round++)
    for (const char* nm : names) vars.push_back(n->AddLocal(Symbol(nm), nullptr, 0, b));
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    for (const char* nm : names)
      EXPECT_EQ(n->GetItem(Symbol(nm)), LinearGetItem(n, Symbol(nm))) << nm;
  };
  EXPECT_EQ(n->GetItem(Symbol("zz")), nullptr);  // a search past the start builds the index
  check("declared");
  EXPECT_EQ(n->GetItem(Symbol("a")), vars[0]);
  for (int round = 0; round < 2; round++) {  // the first two a deleted
    vars[round * 5]->inlist = 1;
    vars[round * 5]->Delete();
  }
  check("first names deleted");
  check("first names deleted, asked again");
  EXPECT_EQ(n->GetItem(Symbol("a")), vars[10]);
  DropEntry(n->locals, vars[10]);  // and the third one dropped directly
  check("first names removed");
  EXPECT_EQ(n->GetItem(Symbol("a")), vars[15]);
  vars[16]->inlist = 1;
  vars[16]->Delete();  // a b from the middle
  check("deleted from the middle");
  n->locals->Insert(vars[10]);  // an a put back at the front
  check("put back");
  EXPECT_EQ(n->GetItem(Symbol("a")), vars[10]);
  Var* late = n->AddLocal(Symbol("e"), nullptr, 0, b);
  for (int round = 0; round < 8; round++)
    DropEntry(n->locals, vars[round * 5 + 4]);  // every other e
  check("all but the last e removed");
  EXPECT_EQ(n->GetItem(Symbol("e")), late);

  // The members set aside in another list object (as the unrolling does),
  // new ones declared, and the old ones brought back.
  ItemList* aside = n->SetAside(n->locals);
  check("set aside");
  EXPECT_EQ(n->GetItem(Symbol("b")), nullptr);
  Var* fresh = n->AddLocal(Symbol("b"), nullptr, 0, b);
  check("declared after setting aside");
  EXPECT_EQ(n->GetItem(Symbol("b")), fresh);
  Net::RemoveItem(aside, vars[1]);
  ItemList* later = n->SetAside(n->locals);
  n->MoveMembers(aside, n->locals);
  check("brought back");
  EXPECT_EQ(n->GetItem(Symbol("b")), vars[6]);
  EXPECT_EQ(Items(later), std::vector<Item*>{fresh});
}

// ---- Net teardown and clean-up ----------------------------------------------

TEST_F(NetFixture, NetTeardownDeletesSonsButNotCalls) {
  Net* sub = n->PutNet(Symbol("sub"), 0, YNodeDecl, nullptr, nullptr, nullptr, 0);
  for (int i = 0; i < 3; i++) In(i == 0 ? "a" : i == 1 ? "b" : "c");
  Var* o = Out("o");
  Var* l = Loc("l");
  Wire** ins = NewWireArray(1);
  ins[0] = l->generator;
  Call* c = new Call(n, sub, 1, 0, ins, nullptr);
  n->calls->Append(c);
  (void)o;
  std::vector<Item*> vars = Items(n->inputs);
  n->Destroy();
  EXPECT_FALSE(sub->alive);
  for (Item* v : vars) EXPECT_FALSE(v->alive);
  EXPECT_TRUE(n->inputs->Empty() && n->locals->Empty() && n->outputs->Empty());
  EXPECT_TRUE(root->sons->Empty());
  EXPECT_EQ(c->itype, CALL);  // still readable
}

TEST_F(NetFixture, CleanNetsKeepsMainAndWhatItCalls) {
  Net* used = root->PutNet(Symbol("used"), 0, YNodeDecl, nullptr, nullptr, nullptr, 0);
  Net* deep = root->PutNet(Symbol("deep"), 0, YNodeDecl, nullptr, nullptr, nullptr, 0);
  Net* unused = root->PutNet(Symbol("unused"), 0, YNodeDecl, nullptr, nullptr, nullptr, 0);
  n->calls->Append(new Call(n, used, 0, 0, nullptr, nullptr));
  used->calls->Append(new Call(used, deep, 0, 0, nullptr, nullptr));
  unused->calls->Append(new Call(unused, n, 0, 0, nullptr, nullptr));
  mainnet = n;
  CleanNets();
  mainnet = nullptr;
  EXPECT_TRUE(n->alive && used->alive && deep->alive);
  EXPECT_FALSE(unused->alive);
  EXPECT_EQ(Items(root->sons), (std::vector<Item*>{n, used, deep}));
}

}  // namespace
