// Net construction, phase 2: expression lists (tuples). CheckTupleSize
// gives the size of the list an item reaches; DestroyTuples removes the
// list operators, each element of a list then connected where it is used.
#include "BuildNet.h"

#include <vector>

#include "AbstractTree_ExtVar.h"
#include "BuildHelpers.h"
#include "Options.h"
#include "ScopedMode.h"
#include "Net_ExtVar.h"
#include "StaticEval.h"
#include "Tool_ExtVar.h"
#include "EqName.h"
#include "Walk.h"
#include "symbols.h"

// ---- Small helpers ---------------------------------------------------------

// The list operator that produces w, when the first operator driving w is
// a YRightList.
static Op* ListProducer(Wire* w) {
  Op* o = w ? FirstOpSrc(w) : nullptr;
  return o && o->ytype == YRightList ? o : nullptr;
}

// ---- Tuple sizes --------------------------------------------------------------

static const char kListMessage[] = "Incorrect Expression list in equation of %s in node %s";

[[noreturn]] static void ListError(const char* where, Gate* g) {
  EqError(790, where, kListMessage, g->outputs[0], g->fnet);
}

// The walk computes the same sizes and finds the same first error as a
// depth-first recursion through sources and operands would, with an
// explicit stack of frames: a wire goes through its source operators,
// then its source calls; an operator through the operands its kind
// looks at, in the order it looks at them. A visited item answers at
// once: a wire with its size so far, a gate with 1.
namespace {
struct TupleFrame {
  void* it;  // the Wire, Call or Op
  int kind;  // 0 wire (sources), 1 call (inputs), 2 operator (operands)
  int step;  // wire: 0 operators, 1 calls; gates: the next position to look at
  int a;     // operator: first size kept, or the running sum
  Iter ir;   // wire: the source being walked
};
}  // namespace

// The positions an operator of kind ytype looks at, in order; -1 ends.
static int TupleOperand(const Op* o, int step) {
  switch (o->ytype) {
    case YPre:
    case YCurrent: return step == 0 ? 0 : -1;
    case YWhen: return step == 0 ? 1 : step == 1 ? 0 : -1;
    case YAbsCoord:
    case YPreCoord: return -1;
    case YArrow:
    case YPipe: return step < 2 ? step : -1;
    case YCond:
    case YWith: return step < 3 ? step : -1;
    default: return step < o->inarity ? step : -1;
  }
}

// What an operator concludes from the size s of the operand it looked at
// in step `step` (errors as they come); its own size once it has seen
// everything (the size returned is then final).
static void TupleOperandSize(Op* o, TupleFrame& f, int step, int s) {
  switch (o->ytype) {
    case YPre:
    case YCurrent: f.a = s; return;
    case YWhen:
      if (step == 0 && s != 1) ListError("Op::CheckTupleSize", o);
      if (step == 1) f.a = s;
      return;
    case YArrow:
    case YPipe:
      if (step == 0)
        f.a = s;
      else if (f.a != s)
        ListError("Op::CheckTupleSize", o);
      else
        f.a = s;
      return;
    case YCond:
    case YWith:
      if (step == 0 && s != 1) ListError("Op:CheckTupleSize", o);
      if (step == 1) f.a = s;
      if (step == 2 && f.a != s) ListError("Op::CheckTupleSize", o);
      return;
    case YRightList: f.a += s; return;
    case YLeftList:
      f.a += s;
      if (f.a != o->outarity) ListError("Op::CheckTupleSize", o);
      return;
    default:
      if (s != 1) ListError("Op::CheckTupleSize", o);
      return;
  }
}

static int TupleResult(const Op* o, const TupleFrame& f) {
  switch (o->ytype) {
    case YPre:
    case YCurrent:
    case YWhen:
    case YArrow:
    case YPipe:
    case YCond:
    case YWith:
    case YRightList: return f.a;
    default: return 1;
  }
}

static bool TupleKnownKind(int ytype) {
  switch (ytype) {
    case YPre:
    case YCurrent:
    case YWhen:
    case YArrow:
    case YPipe:
    case YCond:
    case YWith:
    case YRightList:
    case YLeftList:
    case YAbsCoord:
    case YPreCoord:
    case YExtend:
    case YStruct:
    case YEnum:
    case YOnlyOne:
    case YSelect:
    case YPermut:
    case YNot:
    case YXor:
    case YOr:
    case YAnd:
    case YEqual:
    case YNEqual:
    case YLT:
    case YLTE:
    case YGT:
    case YGTE:
    case YUMinus:
    case YMul:
    case YDiv:
    case YMod:
    case YSum:
    case YMinus:
    case YDeStruct:
    case YDeSelect:
    case YRelCoord:
    case YInt:
    case YReel:
    case YSlash:
    case YPower:
    case YLength:
    case YImp:
    case YExactOne: return true;
    default: return false;
  }
}

// Enters an item: its answer when it was visited already (or needs no
// walk), else a new frame on the stack and -1.
static int TupleEnter(std::vector<TupleFrame>& stack, void* it, int kind) {
  if (kind == 0) {
    Wire* w = static_cast<Wire*>(it);
    if (w->Marked(w->fnet)) return w->ListSize();
    w->SetMark(w->fnet);
    w->SetListSize(1);
    stack.push_back({it, 0, 0, 0, Iter()});
    w->SrcBegin(stack.back().ir);
    return -1;
  }
  Gate* g = kind == 1 ? static_cast<Gate*>(static_cast<Call*>(it))
                      : static_cast<Gate*>(static_cast<Op*>(it));
  if (g->Marked(g->fnet)) return 1;
  g->SetMark(g->fnet);
  if (kind == 2) {
    int t = static_cast<Op*>(it)->ytype;
    if (t < YExtend || t > YExactOne || !TupleKnownKind(t))
      KorvalError(628, "Op::CheckTupleSize", "Unknown Operator");
  }
  stack.push_back({it, kind, 0, 0, Iter()});
  return -1;
}

// The size of the expression list reaching from item `start`.
static int CheckTupleSizeFrom(void* start, int kind) {
  std::vector<TupleFrame> stack;
  int result = TupleEnter(stack, start, kind);
  bool have = result >= 0;  // a size was just answered to the top frame
  while (!stack.empty()) {
    TupleFrame& f = stack.back();
    if (f.kind == 0) {
      Wire* w = static_cast<Wire*>(f.it);
      if (have) {
        w->SetListSize(result);
        if (f.step == 0 && !w->idfs->Empty() && result != 1)
          EqError(790, "Wire::CheckTupleSize", kListMessage, w, w->fnet);
        have = false;
      }
      Op* o = nullptr;
      Call* c = nullptr;
      void* next = nullptr;
      int nextkind = 0;
      if (f.step == 0) {
        if (w->OpSrc(f.ir, o)) {
          next = o;
          nextkind = 2;
        } else {
          f.step = 1;
          w->SrcBegin(f.ir);
        }
      }
      if (!next && f.step == 1 && w->CallSrc(f.ir, c)) {
        next = c;
        nextkind = 1;
      }
      if (!next) {
        result = w->ListSize();
        have = true;
        stack.pop_back();
        continue;
      }
      result = TupleEnter(stack, next, nextkind);
      have = result >= 0;
      continue;
    }
    if (f.kind == 1) {
      Call* c = static_cast<Call*>(f.it);
      if (have && result != 1) ListError("Call::CheckTupleSize", c);
      have = false;
      int n = c->inarity > 0 ? c->inarity : 1;
      while (f.step < n && !c->inputs[f.step]) f.step++;
      if (f.step >= n) {
        result = 1;
        have = true;
        stack.pop_back();
        continue;
      }
      Wire* in = c->inputs[f.step++];
      result = TupleEnter(stack, in, 0);
      have = result >= 0;
      continue;
    }
    Op* o = static_cast<Op*>(f.it);
    // The size of the operand looked at in step `step - 1`: null ones are 1.
    for (;;) {
      if (have) {
        TupleOperandSize(o, f, f.step - 1, result);
        have = false;
      }
      int i = TupleOperand(o, f.step);
      if (i < 0) break;
      f.step++;
      Wire* in = o->inputs[i];
      if (!in) {
        result = 1;
        have = true;
        continue;
      }
      result = TupleEnter(stack, in, 0);
      have = result >= 0;
      if (!have) break;
    }
    if (!have && stack.back().it != o) continue;  // an operand's frame is on top
    result = TupleResult(o, stack.back());
    have = true;
    stack.pop_back();
  }
  return result;
}

int Wire::CheckTupleSize() { return CheckTupleSizeFrom(this, 0); }

int Call::CheckTupleSize() { return CheckTupleSizeFrom(this, 1); }

int Op::CheckTupleSize() { return CheckTupleSizeFrom(this, 2); }

// ---- Removal of expression lists ----------------------------------------------

// k new wires of net n, marked as visited by the current walk.
static std::vector<Wire*> MarkedWires(Net* n, int k) {
  std::vector<Wire*> w(k);
  for (Wire*& x : w) {
    x = new Wire(n);
    x->SetMark(n);
  }
  return w;
}

// Deletes the given wires and gates with the deletion cascade suspended.
static void DeleteQuietly(std::initializer_list<Wire*> wires, std::initializer_list<Gate*> gates) {
  ScopedMode<int> keep(recdel, 0);
  for (Wire* w : wires)
    if (w && w->alive) w->Delete();
  for (Gate* g : gates)
    if (g && g->alive) g->Delete();
}

// Deletes a list operator that has no reader left, with its output wire
// (cascade suspended). A list read elsewhere too (a list constant used
// twice) stays for its other readers, which rewrite it in their turn.
static void DeleteUnreadList(Op* r) {
  if (r && r->alive && r->outputs[0] && r->outputs[0]->dsts->Empty())
    DeleteQuietly({r->outputs[0]}, {r});
}

// The list R producing operand in0 of o, and, for a binary use, the list
// R2 producing operand in1; lists that do not match are refused here
// rather than read past their ends.
static Op* MatchingList(Op* o, Op* r1, int in1) {
  Op* r2 = ListProducer(o->inputs[in1]);
  if (!r2 || r2->inarity != r1->inarity) ListError("Op::CheckTupleSize", o);
  return r2;
}

// Rewrites one operator o among the drivers of w (DestroyTuples, step 3).
// New list operators that drive w are queued; stop is set when w has been
// merged into another wire.
static void DestroyTuplesOp(Net* n, Wire* w, Op* o, std::vector<Op*>& queue, bool& stop) {
  switch (o->ytype) {
    case YPre:
    case YCurrent:
    case YWhen:
    case YArrow:
    case YPipe:
    case YCond:
    case YWith: {
      // An operator over lists becomes a list of operators:
      //   pre (a, b)  ==>  (pre a, pre b)
      bool cond = o->ytype == YCond || o->ytype == YWith;
      bool binary = o->ytype == YArrow || o->ytype == YPipe;
      int first = cond ? 1 : 0;
      Op* r1 = ListProducer(o->inputs[first]);
      if (!r1) {
        if (binary && ListProducer(o->inputs[1])) ListError("Op::CheckTupleSize", o);
        if (cond && ListProducer(o->inputs[2])) ListError("Op::CheckTupleSize", o);
        return;
      }
      Op* r2 = binary || cond ? MatchingList(o, r1, first + 1) : nullptr;
      int k = r1->inarity;
      Wire* out = o->outputs[0];
      std::vector<Wire*> nw = MarkedWires(n, k);
      Wire* outs[1] = {out};
      out->SetMark(n);
      queue.push_back(MakeOp(n, YRightList, k, nw.data(), 1, outs));
      for (int i = 0; i < k; i++) {
        std::vector<Wire*> ins;
        if (cond)
          ins = {o->inputs[0], r1->inputs[i], r2->inputs[i]};
        else if (binary)
          ins = {r1->inputs[i], r2->inputs[i]};
        else {
          ins.push_back(r1->inputs[i]);
          for (int j = 1; j < o->inarity; j++) ins.push_back(o->inputs[j]);
        }
        Wire* res[1] = {nw[i]};
        Op* e = MakeOp(n, o->ytype, static_cast<int>(ins.size()), ins.data(), 1, res);
        if (o->ytype == YPre) e->suffix = ArenaText(StrPrintf("_C%d", n->porder++).c_str());
        if (o->ytype == YCurrent) e->suffix = ArenaText(StrPrintf("%d", n->corder++).c_str());
      }
      DeleteQuietly({}, {o});
      DeleteUnreadList(r1);
      DeleteUnreadList(r2);
      return;
    }
    case YStruct:
    case YRightList: {
      // Lists inside a structure or a list are flattened, all in one
      // rewiring of the operator's inputs:
      //   ((a, b), c)  ==>  (a, b, c)
      // The lists left without readers go with their output wires.
      std::vector<Wire*> flat;
      std::vector<Op*> lists;
      for (int i = 0; i < o->inarity; i++) {
        Op* r = ListProducer(o->inputs[i]);
        if (!r) {
          flat.push_back(o->inputs[i]);
          continue;
        }
        lists.push_back(r);
        flat.insert(flat.end(), r->inputs, r->inputs + r->inarity);
      }
      if (lists.empty()) return;
      // A list holding the operator that reads it, as in x = (1, [x], x)
      // whose structure takes the parts of the list it is part of, has no
      // size: flattening it would make the operator read its own output.
      for (Wire* x : flat)
        if (x == o->outputs[0]) ListError("Op::CheckTupleSize", o);
      int k = static_cast<int>(flat.size());
      o->ChangeInputs(k, WireArray(k, flat.data()));
      for (Op* r : lists)
        if (r->alive && r->outputs[0]->dsts->Empty()) r->Delete();
      return;
    }
    case YLeftList: {
      // A list on the left takes the parts of the list on the right:
      //   (x, y) = (a, b)  ==>  x = a; y = b
      // The counts are checked before anything changes. The left list is
      // then unhooked (cascade suspended), so that each absorption touches
      // only the wires concerned, and the parts are read from the right
      // list as the absorptions go: a part may be a wire absorbed by an
      // earlier one, as in (x, y) = (a, x).
      int total = 0;
      for (int i = 0; i < o->inarity; i++) {
        Op* r = ListProducer(o->inputs[i]);
        total += r ? r->inarity : (o->inputs[i] ? 1 : 0);
      }
      if (total != o->outarity) ListError("Op::CheckTupleSize", o);
      std::vector<Wire*> outs(o->outputs, o->outputs + o->outarity);
      std::vector<Wire*> ins(o->inputs, o->inputs + o->inarity);
      std::vector<Op*> lists;
      for (Wire* x : ins) lists.push_back(ListProducer(x));
      DeleteQuietly({}, {o});
      int next = 0;
      auto take = [&](Wire* src) {
        Wire* target = outs[next++];
        if (target == w) stop = true;
        src->Absorb(target);
        src->SetMark(n);
      };
      for (size_t i = 0; i < ins.size(); i++) {
        Op* r = lists[i];
        if (r) {
          for (int j = 0; j < r->inarity; j++) take(r->inputs[j]);
          if (r->outputs[0] && r->outputs[0]->dsts->Empty()) DeleteQuietly({}, {r});
        } else if (ins[i]) {
          take(ins[i]);
        }
      }
      return;
    }
    default: return;
  }
}

// The walk goes from each root wire to the operands first (a wire is
// rewritten after every wire its drivers read), with an explicit stack:
// a frame per wire being walked, the drivers of all walked wires in one
// shared array (each frame owns a slice of it, as found when the frame
// opened), so that the depth of an expression costs no call depth and no
// heap array per wire.
void Net::DestroyTuples(Wire* root) {
  struct Frame {
    Wire* w;
    size_t first;  // the frame's drivers: gates[first .. end)
    size_t next;   // the driver being walked (or the next one)
    size_t end;
    int input;     // next operand of gates[next] to walk; -1 before it starts
    bool visited;  // some driver was walked
  };
  static std::vector<Frame> frames;
  static std::vector<Gate*> gates;
  static std::vector<Op*> queue;
  auto open = [this](Wire* w) {
    w->SetMark(this);
    size_t first = gates.size();
    for (eList* e = w->srcs->first; e; e = e->next) gates.push_back(static_cast<Gate*>(e->pval));
    frames.push_back({w, first, first, gates.size(), -1, false});
  };
  if (!root || root->Marked(this)) return;
  open(root);
  while (!frames.empty()) {
    Frame& f = frames.back();
    if (f.next < f.end) {
      Gate* g = gates[f.next];
      if (f.input < 0) {
        if (!g->alive || g->busy) {
          f.next++;
          continue;
        }
        g->busy = 1;
        f.visited = true;
        f.input = 0;
      }
      if (f.input >= g->inarity) {
        f.next++;
        f.input = -1;
        continue;
      }
      int i = f.input++;
      Wire* x = g->alive ? g->inputs[i] : nullptr;
      if (x && !x->Marked(this)) open(x);  // f is not used after this
      continue;
    }
    Wire* w = f.w;
    bool visited = f.visited;
    gates.resize(f.first);
    frames.pop_back();
    if (!visited) continue;
    // The operators that drive w, after its operands.
    queue.clear();
    Iter ir;
    Op* o = nullptr;
    w->SrcBegin(ir);
    while (w->OpSrc(ir, o)) queue.push_back(o);
    bool stop = false;
    for (size_t i = 0; i < queue.size() && !stop && w->alive; i++) {
      Op* op = queue[i];
      if (!op->alive) continue;
      op->busy = 0;
      DestroyTuplesOp(this, w, op, queue, stop);
    }
  }
}

void Net::DestroyTuplesInit() {
  std::vector<Wire*> roots;
  auto gens = [&roots](ItemList* l) {
    for (Item* it : Snapshot<Item>(l)) roots.push_back(static_cast<Ident*>(it)->generator);
  };
  auto positions = [&roots](ItemList* l) {
    for (Item* it : Snapshot<Item>(l)) roots.push_back(static_cast<Var*>(it)->vaux->position);
  };
  if (verif) {
    NewMark();
    gens(outputs);
    roots.push_back(PseudoOut()->generator);
    gens(locals);
    gens(asserts);
    positions(outputs);
    positions(locals);
    for (Wire* w : roots)
      if (w) w->CheckTupleSize();
    Wire::ForgetListSizes();
    roots.clear();
  }
  NewMark();
  roots.push_back(PseudoOut()->generator);
  gens(outputs);
  gens(locals);
  gens(asserts);
  positions(outputs);
  positions(locals);
  for (Wire* w : roots)
    if (w && w->alive) DestroyTuples(w);
}
