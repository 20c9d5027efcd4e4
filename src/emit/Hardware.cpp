// The boolean hardware encoding (options -p and -h): the expanded main
// net of a boolean program becomes a synchronous circuit of gates and
// registers on one clock, ready for the netlist writers.
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AbstractTree_Type.h"
#include "Clock.h"
#include "EqName.h"
#include "Hardware.h"
#include "Net_ExtVar.h"
#include "Netlist.h"
#include "Options.h"
#include "ScopedMode.h"
#include "Tool_ExtVar.h"
#include "Walk.h"
#include "Writers.h"
#include "symbols.h"

Var* globalreset = nullptr;

namespace {

// A clock that names a variable: neither the base clock nor undetermined.
bool IsClockVar(const Var* c) { return c && !IsUndetermined(c); }

// The first operator driving w when it is of kind ytype, or null.
Op* DrivingOpOf(Wire* w, int ytype) {
  Op* op = FirstOpSrc(w);
  return op && op->ytype == ytype ? op : nullptr;
}

// Whether the value on w is known not to be a boolean: a name, a computed
// type or the operator that drives it says it is an integer, a real or
// some other non-boolean value.
bool KnownNonBool(Wire* w) {
  if (!w) return false;
  int k = BaseKind(w->type);
  if (k >= 0 && k != BOOL) return true;
  Iter ir;
  Ident* id = nullptr;
  w->IdfBegin(ir);
  while (w->IdentIdf(ir, id)) {
    int kind = BaseKind(id->type);
    if (kind >= 0 && kind != BOOL) return true;
  }
  Op* op = FirstOpSrc(w);
  if (!op) return false;
  switch (op->ytype) {
    case YUMinus:
    case YMul:
    case YDiv:
    case YMod:
    case YSum:
    case YMinus:
    case YInt:
    case YReel:
    case YSlash:
    case YPower:
    case YLength: return true;
    default: return false;
  }
}

// The first constant of a scalar boolean or integer type naming w.
Cte* ScalarConst(Wire* w) {
  Iter ir;
  Cte* c = nullptr;
  w->IdfBegin(ir);
  while (w->CteIdf(ir, c)) {
    int k = BaseKind(c->type);
    if (k == BOOL || k == INT) return c;
  }
  return nullptr;
}

// The clock of the operand of every current operator, read before any
// rewrite: merging a sampled wire into its source (when) takes its clock
// away from the currents that read it later in the walk.
std::unordered_map<Op*, Var*> currentclocks;

// One step of the iterative walk: a wire to visit, and once its driver is
// known, the operator whose inputs are walked before the rewrite.
struct Frame {
  Wire* w;
  Op* op;       // the operator driving w (null: none, or not handled)
  Op* walked;   // the operator whose inputs are walked (op, or a current under op)
  int next;     // next input of `walked` to visit
  int started;  // 0 until w is marked and its operator looked at
  Var* clock;   // the clock captured before the walk (current, pre of current)
};

}  // namespace

// ---- Building blocks ----------------------------------------------------------

// A new operator of the given kind reading a (and b) into a new wire; the
// new wire counts as visited.
static Wire* NewGate(Net* n, int ytype, Wire* a, Wire* b = nullptr) {
  int k = b ? 2 : 1;
  Wire** in = NewWireArray(k);
  in[0] = a;
  if (b) in[1] = b;
  Wire* o = new Wire(n);
  o->type = BoolType(n);
  o->ctypesize = 1;
  Wire** out = NewWireArray(1);
  out[0] = o;
  new Op(n, ytype, k, 1, in, out);
  o->SetMark(n);
  return o;
}

// The operator of kind ytype reading a (and b) drives w.
static void DriveBy(Net* n, Wire* w, int ytype, Wire* a, Wire* b = nullptr) {
  int k = b ? 2 : 1;
  Wire** in = NewWireArray(k);
  in[0] = a;
  if (b) in[1] = b;
  Wire** out = NewWireArray(1);
  out[0] = w;
  new Op(n, ytype, k, 1, in, out);
}

// Replaces old (which drives w) by an operator of kind ytype.
static void ReplaceBy(Net* n, Op* old, Wire* w, int ytype, Wire* a, Wire* b = nullptr) {
  DriveBy(n, w, ytype, a, b);
  old->Delete();
}

// Gives w a name: a new boolean local "loc" when no variable names it.
static void NameWire(Net* n, Wire* w) {
  if (!w || HasVar(w)) return;
  Var* l = n->AddLocal(Symbol("loc"), nullptr, 0, BoolType(n));
  w->Absorb(l->generator);
}

// The wire of a variable, made when it has none.
static Wire* Generator(Net* n, Var* v) {
  if (!v->generator) v->Define(new Wire(n));
  return v->generator;
}

// The enable of clock vr on the base clock: true for the base clock, the
// clock's own wire when it runs on the base clock, else the conjunction
// with the enable of its own clock, made once per clock.
static Wire* HardClock(Net* n, Var* vr) {
  if (!vr) return n->GetBConst(1)->generator;
  if (!IsClockVar(vr->vaux->clock)) return Generator(n, vr);
  if (vr->vaux->clockwire && vr->vaux->clockwire->alive) return vr->vaux->clockwire;
  Wire* own = Generator(n, vr);
  vr->VAux()->clockwire = NewGate(n, YAnd, own, HardClock(n, vr->vaux->clock));
  return vr->vaux->clockwire;
}

// ---- The rewrites, once the inputs are walked ---------------------------------

// w = a when c  ==>  w merged into a (the clock lives on in the enables of
// the registers that read it). Nothing upstream is deleted.
static Wire* RewriteWhen(Op* op, Wire* w) {
  Wire* a = op->inputs[0];
  if (!a) return w;
  a->Absorb(w);
  {
    ScopedMode<int> keep(recdel, 0);
    op->Delete();
  }
  return a;
}

// A comparison of two booleans (false < true) as gates.
static void RewriteCompare(Net* n, Op* op, Wire* w) {
  Wire* a = op->inputs[0];
  Wire* b = op->inputs[1];
  switch (op->ytype) {
    case YEqual:
      ReplaceBy(n, op, w, YOr, NewGate(n, YAnd, a, b), NewGate(n, YNot, NewGate(n, YOr, a, b)));
      return;
    case YNEqual:
      ReplaceBy(n, op, w, YOr, NewGate(n, YAnd, NewGate(n, YNot, a), b),
                NewGate(n, YAnd, a, NewGate(n, YNot, b)));
      return;
    case YLT: ReplaceBy(n, op, w, YAnd, NewGate(n, YNot, a), b); return;
    case YGT: ReplaceBy(n, op, w, YAnd, a, NewGate(n, YNot, b)); return;
    case YLTE: ReplaceBy(n, op, w, YOr, NewGate(n, YNot, a), b); return;
    case YGTE: ReplaceBy(n, op, w, YOr, a, NewGate(n, YNot, b)); return;
    case YImp: ReplaceBy(n, op, w, YOr, NewGate(n, YNot, a), b); return;
  }
  KORVAL_INTERNAL("RewriteCompare: not a comparison");
}

// w = current a, a on clock c  ==>  w = E and a or not E and P, P = pre w.
static void RewriteCurrent(Net* n, Op* op, Wire* w, Var* c) {
  Wire* a = op->inputs[0];
  Wire* e = HardClock(n, c);
  Wire* ne = NewGate(n, YNot, e);
  Wire* p = new Wire(n);
  p->type = BoolType(n);
  p->SetMark(n);
  NameWire(n, p);
  DriveBy(n, p, YPre, w);
  ReplaceBy(n, op, w, YOr, NewGate(n, YAnd, e, a), NewGate(n, YAnd, ne, p));
  NameWire(n, w);
}

// -h: w = pre a on clock c  ==>  w = PRE(E and a or not E and w).
static void RewritePreReset(Net* n, Op* op, Wire* w) {
  if (!IsClockVar(op->clock)) return;
  Wire* a = op->inputs[0];
  Wire* e = HardClock(n, op->clock);
  Wire* ne = NewGate(n, YNot, e);
  Wire* x = NewGate(n, YOr, NewGate(n, YAnd, e, a), NewGate(n, YAnd, ne, w));
  ReplaceBy(n, op, w, YPre, x);
  NameWire(n, w);
}

// -p: w = pre a on clock c  ==>  w = register of a enabled by E.
static void RewritePreEnable(Net* n, Op* op, Wire* w) {
  if (IsClockVar(op->clock)) {
    Wire* a = op->inputs[0];
    ReplaceBy(n, op, w, YPreWhen, a, HardClock(n, op->clock));
  }
  NameWire(n, w);
}

// -p: w = pre (current y), y on clock c  ==>  w = register of y enabled by
// E; the current goes when nothing else reads it.
static void RewritePreCurrent(Net* n, Op* op, Op* cur, Wire* w, Var* c) {
  Wire* y = cur->inputs[0];
  Wire* a = op->inputs[0];
  DriveBy(n, w, YPreWhen, y, HardClock(n, c));
  a->RemoveDst(op, 0);
  NameWire(n, w);
}

// -h: the first-instant signal of clock c: __init on the base clock, else
// the local "init_on_c", true from the reset to the end of c's first tick.
static Wire* FirstInstant(Net* n, Var* c) {
  Wire* r = globalreset->generator;
  if (!IsClockVar(c)) return r;
  if (c->vaux->reset && c->vaux->reset->alive && c->vaux->reset->generator)
    return c->vaux->reset->generator;
  std::snprintf(printbuf, sizeof printbuf, "init_on_%s", GetString(c->symbol));
  Var* l = n->AddLocal(Symbol(printbuf), nullptr, 0, BoolType(n));
  c->VAux()->reset = l;
  Wire* lw = l->generator;
  lw->type = BoolType(n);
  lw->SetMark(n);
  Wire* z = new Wire(n);
  z->type = BoolType(n);
  z->SetMark(n);
  Wire* y = NewGate(n, YAnd, NewGate(n, YNot, r), z);
  DriveBy(n, lw, YOr, r, y);
  Wire* p = NewGate(n, YAnd, NewGate(n, YNot, HardClock(n, c)), lw);
  DriveBy(n, z, YPre, p);
  return lw;
}

// -h: w = a -> b  ==>  w = I and a or not I and b.
static void RewriteArrowReset(Net* n, Op* op, Wire* w) {
  Wire* a = op->inputs[0];
  Wire* b = op->inputs[1];
  Wire* i = FirstInstant(n, op->clock);
  ReplaceBy(n, op, w, YOr, NewGate(n, YAnd, i, a), NewGate(n, YAnd, NewGate(n, YNot, i), b));
}

// -p: w = a -> b  ==>  w = not F and a or F and b, with F a register of
// true (enabled by the clock) that is false until the first tick.
static void RewriteArrowEnable(Net* n, Op* op, Wire* w) {
  Wire* a = op->inputs[0];
  Wire* b = op->inputs[1];
  Wire* t = n->GetBConst(1)->generator;
  Wire* f = new Wire(n);
  f->type = BoolType(n);
  f->SetMark(n);
  NameWire(n, f);
  if (IsClockVar(op->clock))
    DriveBy(n, f, YPreWhen, t, HardClock(n, op->clock));
  else
    DriveBy(n, f, YPre, t);
  ReplaceBy(n, op, w, YOr, NewGate(n, YAnd, NewGate(n, YNot, f), a), NewGate(n, YAnd, f, b));
}

// ---- The walk -------------------------------------------------------------------

// Whether the inputs of a comparison are booleans (or not known otherwise).
static bool BooleanOperands(Op* op) {
  for (int i = 0; i < op->inarity; i++)
    if (KnownNonBool(op->inputs[i])) return false;
  return op->inarity == 2;
}

// -p, "k -> pre y" with k a constant: 0 when the arrow can go (false ->
// pre y: the register already starts at false), 1 when the register can
// hold not y instead (true -> pre y), -1 for the general case. Negating
// the register changes the value on its wire, so that is done only when
// the arrow is its one reader and nothing names it.
static int ArrowOfPre(Op* op) {
  Wire* a = op->inputs[0];
  Wire* b = op->inputs[1];
  if (!a || !b) return -1;
  Cte* k = ScalarConst(a);
  Op* q = DrivingOpOf(b, YPre);
  if (!k || !q || !q->inputs[0]) return -1;
  int value = BaseKind(k->type) == BOOL ? k->bval : k->ival;
  if (value == 0) return 0;
  if (value != 1) return -1;
  Iter ir;
  Item* id = nullptr;
  b->IdfBegin(ir);
  if (b->NextIdf(ir, id)) return -1;
  eList* d = b->dsts->first;
  if (!d || d->next || d->pval != op) return -1;
  return 1;
}

// The clock of the operand of a current operator (null: none known).
static Var* OperandClock(Op* cur) {
  auto it = currentclocks.find(cur);
  Var* c = it != currentclocks.end() ? it->second
           : cur->inputs[0]          ? cur->inputs[0]->clock
                                     : nullptr;
  return IsClockVar(c) ? c : nullptr;
}

// Records the operand clock of every current operator of the net.
static void NoteCurrentClocks(Net* n, const std::vector<Wire*>& roots) {
  currentclocks.clear();
  WalkCones(n, roots, [](Wire* w) {
    Iter ir;
    Op* op = nullptr;
    w->SrcBegin(ir);
    while (w->OpSrc(ir, op))
      if (op->ytype == YCurrent && op->inputs[0]) currentclocks[op] = op->inputs[0]->clock;
  });
}

// Rewrites the cone of root into gates and registers, after the inputs of
// each operator (an explicit stack: no recursion per wire). Wires already
// marked in n's current epoch are done.
static void HardNet(Net* n, Wire* root, int xilinx) {
  std::vector<Frame> st;
  st.push_back(Frame{root, nullptr, nullptr, 0, 0, nullptr});
  while (!st.empty()) {
    Frame& f = st.back();
    if (!f.started) {
      Wire* w = f.w;
      if (!w || !w->alive || w->Marked(n)) {
        st.pop_back();
        continue;
      }
      w->SetMark(n);
      f.started = 1;
      Op* op = FirstOpSrc(w);
      if (op) {
        switch (op->ytype) {
          case YCond:
          case YNot:
          case YXor:
          case YOr:
          case YAnd:
          case YOnlyOne:
          case YWhen: f.op = f.walked = op; break;
          case YEqual:
          case YNEqual:
          case YLT:
          case YLTE:
          case YGT:
          case YGTE:
          case YImp:
            if (BooleanOperands(op)) f.op = f.walked = op;
            break;
          case YCurrent:
            f.op = f.walked = op;
            f.clock = OperandClock(op);
            break;
          case YPre: {
            f.op = f.walked = op;
            Op* cur = xilinx ? DrivingOpOf(op->inputs[0], YCurrent) : nullptr;
            if (cur && OperandClock(cur)) {
              // pre (current y): y's own inputs are walked.
              f.walked = cur;
              f.clock = OperandClock(cur);
            }
            break;
          }
          case YArrow: {
            f.op = f.walked = op;
            if (!xilinx) break;
            int shape = ArrowOfPre(op);
            if (shape == 0) {
              // false -> pre y: the register alone.
              Wire* b = op->inputs[1];
              b->Absorb(w);
              {
                ScopedMode<int> keep(recdel, 0);
                op->Delete();
              }
              b->UnsetMark(n);
              f = Frame{b, nullptr, nullptr, 0, 0, nullptr};
              continue;
            }
            if (shape == 1) {
              // true -> pre y: w = not (pre (not y)).
              Wire* b = op->inputs[1];
              Op* q = DrivingOpOf(b, YPre);
              Wire* y = q->inputs[0];
              q->ReplaceInput(y, NewGate(n, YNot, y), 0);
              ReplaceBy(n, op, w, YNot, b);
              w->UnsetMark(n);
              f = Frame{w, nullptr, nullptr, 0, 0, nullptr};
              st.push_back(Frame{y, nullptr, nullptr, 0, 0, nullptr});
              continue;
            }
            break;
          }
          default: break;
        }
      }
    }
    // Walk the inputs, one frame at a time.
    if (f.walked && f.walked->alive && f.next < f.walked->inarity) {
      Wire* in = f.walked->inputs[f.next++];
      st.push_back(Frame{in, nullptr, nullptr, 0, 0, nullptr});
      continue;
    }
    // Rewrite.
    Wire* w = f.w;
    Op* op = f.op;
    Var* clock = f.clock;
    Op* walked = f.walked;
    st.pop_back();
    if (op && op->alive) {
      switch (op->ytype) {
        case YWhen: w = RewriteWhen(op, w); break;
        case YEqual:
        case YNEqual:
        case YLT:
        case YLTE:
        case YGT:
        case YGTE:
        case YImp: RewriteCompare(n, op, w); break;
        case YCurrent: RewriteCurrent(n, op, w, clock); break;
        case YPre:
          if (walked != op)
            RewritePreCurrent(n, op, walked, w, clock);
          else if (xilinx)
            RewritePreEnable(n, op, w);
          else
            RewritePreReset(n, op, w);
          break;
        case YArrow:
          if (xilinx)
            RewriteArrowEnable(n, op, w);
          else
            RewriteArrowReset(n, op, w);
          break;
        default: break;
      }
    }
    // The inputs of the calls that drive the wire.
    if (w && w->alive) {
      std::vector<Wire*> ins;
      Iter ir;
      Call* cl = nullptr;
      w->SrcBegin(ir);
      while (w->CallSrc(ir, cl))
        for (int i = 0; i < cl->inarity; i++) ins.push_back(cl->inputs[i]);
      for (size_t i = ins.size(); i-- > 0;)
        st.push_back(Frame{ins[i], nullptr, nullptr, 0, 0, nullptr});
    }
  }
}

// "int" or "real" for a scalar of that kind, else null.
static const char* NumericName(const Type* t) {
  if (t->ttype == INT) return "int";
  if (t->ttype == REAL) return "real";
  return nullptr;
}

// "int" or "real" when a scalar of t is an integer or a real, else null.
// Types share their members: each is looked at once.
static const char* NumericScalar(Type* t) {
  // Most values are scalars (every one once the expansion has unrolled).
  if (t && !IsUndetermined(t) && (t->size == 0 || !t->subtypes)) return NumericName(t);
  std::vector<Type*> todo{t};
  std::unordered_set<Type*> seen;
  while (!todo.empty()) {
    Type* u = todo.back();
    todo.pop_back();
    if (!u || IsUndetermined(u) || !seen.insert(u).second) continue;
    if (const char* name = NumericName(u)) return name;
    for (int i = 0; i < u->size && u->subtypes; i++) todo.push_back(u->subtypes[i]);
  }
  return nullptr;
}

// The encodings know only booleans: they would write every integer as one
// bit (any constant but 0 as true) and read arithmetic as logic. A
// program with an integer or real value in the cones of its outputs,
// assertions and locals, or in its inputs, is refused (error 563), naming
// the first such equation met, or the input that nothing reads.
static void RefuseNonBoolean(Net* n) {
  std::vector<Wire*> roots;
  for (ItemList* l : ItemLists{n->outputs, n->asserts, n->locals, n->inputs})
    for (eList* e = l->first; e; e = e->next)
      roots.push_back(static_cast<Ident*>(e->pval)->generator);
  if (n->PseudoOut()) roots.push_back(n->PseudoOut()->generator);
  const char* node = GetString(n->symbol);
  n->NewMark();
  ForEachInCone(
      n, roots, false,
      [n, node](Wire* w) {
        const char* kind = NumericScalar(n->CType(w, nullptr));
        if (!kind) return;
        std::string eq = w->WhichEq();
        Var* input = nullptr;
        Iter ir;
        w->IdfBegin(ir);
        std::string text =
            !eq.empty() || !w->InputIdf(ir, input)
                ? StrPrintf(
                      "Value of type %s in equation of %s in node %s: the hardware "
                      "encodings take only booleans",
                      kind, eq.c_str(), node)
                : StrPrintf(
                      "Input %s of type %s in node %s: the hardware encodings take only "
                      "booleans",
                      GetString(input->symbol), kind, node);
        KorvalError(563, "Net::HardNetInit", text.c_str());
      },
      [](Gate*) {});
}

// -p (xilinx = 1) and -h (xilinx = 0) on n: every operator becomes
// a gate or a register on the base clock.
//   w = a when c      ==>  a                      (clocks become enables)
//   w = current a     ==>  E and a or not E and pre w
//   w = pre a on c    ==>  register of a enabled by E (-p), or
//                          pre (E and a or not E and w) (-h)
//   w = a -> b        ==>  first-instant register (-p) or reset input (-h)
//   comparisons       ==>  their boolean truth tables
// Needs: the expanded net with its clocks, checked. Guarantees: every
// wire and gate on the base clock; registers named; under -h the first
// input is "__init"; a value that is no boolean refused (563).
void HardNetInit(Net* n, int xilinx) {
  RefuseNonBoolean(n);
  // The clocks of every variable.
  if (oldclock)
    ClockInit(n);
  else
    NewClockInit(n);
  // -h: the reset input.
  if (!xilinx) {
    Var* v = new Var(n, INPUT, Symbol("__init"), NetCounter++, nullptr, 0, BoolType(n));
    v->generator->type = BoolType(n);
    n->inputs->Insert(v);
    n->IndexItem(v);
    globalreset = v;
  }
  // The rewrite, from every output, the pseudo-output, the assertions and the locals.
  std::vector<Var*> vars;
  for (eList* e = n->outputs->first; e; e = e->next) vars.push_back(static_cast<Var*>(e->pval));
  std::vector<Assert*> asrts;
  for (eList* e = n->asserts->first; e; e = e->next) asrts.push_back(static_cast<Assert*>(e->pval));
  std::vector<Var*> locs;
  for (eList* e = n->locals->first; e; e = e->next) locs.push_back(static_cast<Var*>(e->pval));
  std::vector<Wire*> roots;
  for (Var* v : vars) roots.push_back(v->generator);
  if (n->PseudoOut()) roots.push_back(n->PseudoOut()->generator);
  for (Assert* a : asrts) roots.push_back(a->generator);
  for (Var* v : locs) roots.push_back(v->generator);
  NoteCurrentClocks(n, roots);
  n->NewMark();
  // A wire may be merged into another one on the way: each root is read
  // when its turn comes.
  for (Var* v : vars)
    if (v->alive && v->generator) HardNet(n, v->generator, xilinx);
  if (n->PseudoOut() && n->PseudoOut()->generator) HardNet(n, n->PseudoOut()->generator, xilinx);
  for (Assert* a : asrts)
    if (a->alive && a->generator) HardNet(n, a->generator, xilinx);
  for (Var* v : locs)
    if (v->alive && v->generator) HardNet(n, v->generator, xilinx);
  // Everything on the base clock.
  ResetClock(n, nullptr);
  currentclocks.clear();
}

void HardNetInit(int pam) { HardNetInit(mainnet, pam); }
