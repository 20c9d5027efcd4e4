// Net construction, phase 2: the expressions and equations of a node become
// operators and calls joined by wires. Expressions are built with explicit
// stacks, however deep they nest.
#include "BuildNet.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "AbstractTree_ExtVar.h"
#include "BuildHelpers.h"
#include "Options.h"
#include "Net_ExtVar.h"
#include "StaticEval.h"
#include "Strings_ExtCte.h"
#include "Tool_ExtVar.h"
#include "EqName.h"
#include "Walk.h"
#include "symbols.h"

// ---- Expressions ------------------------------------------------------------

// The global constants whose value expression is being copied into a net,
// innermost last; each is flagged `busy` meanwhile. Meeting one of them
// again is a loop through the constants' definitions (const a = a; used
// as a size in a node's signature, before the constants are sorted).
static std::vector<Cte*> copyingconsts;

static void CopyingConst(Cte* g, bool start) {
  constexpr int kCopying = 3;  // apart from the marks of DetectAliasLoops
  if (!start) {
    g->busy = 0;
    copyingconsts.pop_back();
    return;
  }
  if (g->busy == kCopying) {
    size_t k = copyingconsts.size();
    while (copyingconsts[k - 1] != g) k--;
    std::string text;
    for (size_t i = k - 1; i < copyingconsts.size(); i++)
      text += StrPrintf("%s --> ", GetString(copyingconsts[i]->symbol));
    text += StrPrintf("%s --> ", GetString(g->symbol));
    ErrPrintf("\nLoop :\n%s", text.c_str());
    KorvalError(375, "Net::DoWireSort", "Loop in const definitions");
  }
  g->busy = kCopying;
  copyingconsts.push_back(g);
}

// The wire of a name used in an expression (see BuildExp).
static Wire* BuildIdentExp(Net* n, int s, int place) {
  Item* it = n->GetItem(s);
  // A global constant still waiting for its definition cannot be copied
  // yet: in a node it is a forward reference of the node's own, like a
  // name not declared at all (a copy without value would leave the node
  // with a size or value that nothing defines).
  bool pending = it && it->itype == CTE && it->fnet != n && !static_cast<Cte*>(it)->defined;
  if (!it || pending) {
    if (!identdef) KorvalErrorS(12, "BuildExp", "Identifier not declared", s, n->symbol);
    // A forward reference: completed by the constant's definition, or
    // refused at the end of the declarations when it never comes.
    Cte* c = n->AddConst(s, StaticInt(n));
    c->defined = 0;
    return c->generator;
  }
  switch (it->itype) {
    case VAR: {
      Var* v = static_cast<Var*>(it);
      bool isstatic = v->type && !IsUndetermined(v->type) && v->type->ttype == STATIC;
      return place && !isstatic ? v->Position() : v->generator;
    }
    case CTE: {
      Cte* g = static_cast<Cte*>(it);
      if (g->fnet == n) return g->generator;
      // A constant of an enclosing net: this net gets its own copy, with
      // its own copy of the value expression.
      // An external constant used in a declaration (an array size) is
      // met before the names of the enclosing net's types are resolved:
      // the copy's type is then a placeholder of the same name, resolved
      // with this net's own.
      Type* lt = g->type && !IsUndetermined(g->type) && g->type->ttype == ALIAS
                     ? n->GetType(0, g->type->rsymbol, 0, nullptr, nullptr, ALIAS)
                     : n->GetLocalType(g->type);
      if (g->aux->cdef) {
        CopyingConst(g, true);
        Wire* w = n->BuildExp(g->aux->cdef, place);
        CopyingConst(g, false);
        Cte* c = n->PutConst(s, nullptr, lt, g->aux->cdef);
        if (g->external) c->external = 1;
        w->Absorb(c->generator);
        return w;
      }
      Cte* c = n->PutConst(s, nullptr, lt, nullptr);
      if (g->external) c->external = 1;
      return c->generator;
    }
    case TYPE:
      KorvalError(
          937, "BuildExp",
          StrPrintf("%s type used in an equation in node %s", GetString(s), GetString(n->symbol))
              .c_str());
    case NET:
    case ASSERT:
    case CALL:
    case OP: break;
  }
  KorvalError(9999, "BuildExp", "Unclassified error");
}

// The wires of the expressions of a list, in order.
static void BuildList(Net* n, yaccnode* list, int place, std::vector<Wire*>& out) {
  for (yaccnode* x = list; x; x = x->brother) out.push_back(n->BuildExp(x, place));
}

static Wire* OpOf(Net* n, int ytype, int nin, Wire* const* ins) {
  return MakeOp(n, ytype, nin, ins, 1, nullptr)->outputs[0];
}

static Wire* OpOf(Net* n, int ytype, const std::vector<Wire*>& ins) {
  return OpOf(n, ytype, static_cast<int>(ins.size()), ins.data());
}

// The two offsets of a placement; a missing one is 0.
static void CoordWires(Net* n, yaccnode* coord, std::vector<Wire*>& out) {
  for (int i = 0; i < 2; i++)
    out.push_back(coord ? n->BuildExp(coord->sons[i], 1) : n->GetIConst(0)->generator);
}

// The expression builder walks the tree with a stack of tasks instead of
// recursing, so that the depth of an expression (a sum of a million
// terms nests a million deep) is limited by memory only. Every expression
// node is visited in the order of a recursive walk: its operands are built
// one after the other, each leaving its wire on the value stack, and then
// the node's own step takes those wires and leaves its result in their
// place.
namespace {
enum ExpStep : int {
  kBuildExp,     // build expression e (null: the pseudo input)
  kCombine,      // e's operands are built: make its gate
  kIntConst,     // the wire of integer constant `base`
  kCombineLeaf,  // the same as kCombine, e's last operand (a leaf) built first
};

static_assert(kCombineLeaf < 4, "a task keeps its step in two bits");

// 8 bytes: the stack of tasks is as deep as the expression. The node is
// kept as its position in the tree's storage; a value stack of 2^29
// pending operands (gigabytes of tasks and values) is out of reach.
class ExpTask {
 public:
  ExpTask() = default;
  ExpTask(yaccnode* e, size_t base, int place, ExpStep step)
      : node_(TreeLinkOf(e)),
        word_(static_cast<uint32_t>(base) << 3 | uint32_t(place ? 4 : 0) |
              static_cast<uint32_t>(step)) {
    if (base >= kBaseLimit) OutOfMemory();
  }
  yaccnode* e() const { return TreeNodeAt(node_); }
  // kCombine, kCombineLeaf: e's first operand on the value stack;
  // kIntConst: the value.
  size_t base() const { return word_ >> 3; }
  int place() const { return (word_ >> 2) & 1; }
  ExpStep step() const { return static_cast<ExpStep>(word_ & 3); }

 private:
  static constexpr size_t kBaseLimit = size_t(1) << 29;
  uint32_t node_;
  uint32_t word_;
};

std::deque<ExpTask> exptasks;  // in chunks, never copied to grow
std::vector<Wire*> expvalues;
}  // namespace

// The operand of e built last, when e's kind has a fixed number of them:
// the only one of a unary operator, the second of a binary one, the third
// of a conditional; null for other kinds.
static yaccnode* LastOperand(yaccnode* e) {
  switch (e->ytype) {
    case YNot:
    case YUMinus:
    case YInt:
    case YReel:
    case YLength:
    case YPre:
    case YCurrent: return e->sons[0];
    case YExtend:
    case YArrow:
    case YWhen:
    case YXor:
    case YOr:
    case YAnd:
    case YEqual:
    case YNEqual:
    case YLT:
    case YLTE:
    case YGT:
    case YGTE:
    case YMul:
    case YDiv:
    case YMod:
    case YSum:
    case YMinus:
    case YSlash:
    case YPipe:
    case YPower:
    case YImp:
    case Coord: return e->sons[1];
    case YCond:
    case YWith: return e->sons[2];
    default: return nullptr;
  }
}

static bool IsLeafExp(const yaccnode* e) {
  return e &&
         (e->ytype == YIdent || e->ytype == YIConst || e->ytype == YRConst || e->ytype == YBConst);
}

// Queues the builds of the elements of list, in order.
static void QueueList(yaccnode* list, int place) {
  for (yaccnode* x = list; x; x = x->brother) exptasks.push_back({x, 0, place, kBuildExp});
}

// Queues the work of expression e (visited now): its step, then its
// operands, so that the operands run first, in order.
static void QueueExp(Net* n, yaccnode* e, int place) {
  size_t mark = exptasks.size();
  exptasks.push_back({e, expvalues.size(), place, kCombine});
  size_t first = exptasks.size();
  auto exp = [place](yaccnode* x) { exptasks.push_back({x, 0, place, kBuildExp}); };
  switch (e->ytype) {
    case YCall: {
      int s = e->sons[0]->symbol;
      if (!n->GetNet(s, nullptr))
        KorvalErrorS(12, "BuildExp", "Node identifier not declared", s, n->symbol);
      exp(e->sons[1]);
      break;
    }
    case YNot:
    case YUMinus:
    case YInt:
    case YReel:
    case YLength:
    case YPre:
    case YCurrent: exp(e->sons[0]); break;
    case YExtend:
    case YArrow:
    case YWhen:
    case YXor:
    case YOr:
    case YAnd:
    case YEqual:
    case YNEqual:
    case YLT:
    case YLTE:
    case YGT:
    case YGTE:
    case YMul:
    case YDiv:
    case YMod:
    case YSum:
    case YMinus:
    case YSlash:
    case YPipe:
    case YPower:
    case YImp:
    case Coord:
      exp(e->sons[0]);
      exp(e->sons[1]);
      break;
    case YCond:
    case YWith:
      for (int i = 0; i < 3; i++) exp(e->sons[i]);
      break;
    case YEnum:
      exp(e->sons[0]);
      exp(e->sons[1]);
      if (e->sons[2])
        exp(e->sons[2]);
      else
        exptasks.push_back({nullptr, 1, place, kIntConst});
      break;
    case YSelect:
    case YPermut:
      exp(e->sons[0]);
      QueueList(e->sons[1], place);
      break;
    case YStruct:
    case YRightList: QueueList(e->sons[0], place); break;
    case YOnlyOne:
    case YExactOne: QueueList(e->sons[0] ? e->sons[0]->sons[0] : nullptr, place); break;
    case YRelPlace:
      exp(e->sons[1]);
      for (int i = 0; i < 2; i++) {
        if (e->sons[0])
          exptasks.push_back({e->sons[0]->sons[i], 0, 1, kBuildExp});
        else
          exptasks.push_back({nullptr, 0, 1, kIntConst});
      }
      break;
    default:
      exptasks.resize(mark);
      ErrPrintf("%s", YaccTypeName(e->ytype));
      KorvalError(15, "BuildExp", "Incorrect expression");
  }
  // A last operand that is a leaf is built by e's own step, just before
  // the gate, where its task would have run: a sum of n terms then holds
  // n tasks, not 2n.
  if (IsLeafExp(LastOperand(e)) && exptasks.size() > first) {
    exptasks.pop_back();
    exptasks[mark] = {e, expvalues.size(), place, kCombineLeaf};
  }
  std::reverse(exptasks.begin() + static_cast<std::ptrdiff_t>(first), exptasks.end());
}

// The gate of expression e over the operand wires ins[0..nin-1]; its
// result wire: out when given (the wire of the variable that the
// equation defines, which the result would be merged into anyway), else a
// new one.
static Wire* CombineExp(Net* n, yaccnode* e, int nin, Wire* const* ins, Wire* out) {
  Wire* const* outs1 = out ? &out : nullptr;
  // The creation number of the wire not made is skipped, so that the
  // identities of everything made afterwards (and the names made from
  // them) stay the same.
  if (out && !(e->ytype == YRightList && nin == 1)) NextSerial();
  switch (e->ytype) {
    case YCall: {
      Net* callee = n->GetNet(e->sons[0]->symbol, nullptr);
      Wire** outs = NewWireArray(1);
      outs[0] = out ? out : new Wire(n);
      Call* c = new Call(n, callee, 1, 1, WireArray(1, ins), outs);
      n->calls->Append(c);
      c->suffix = ArenaText(StrPrintf("_C%d", callee->order++).c_str());
      return outs[0];
    }
    case YPre:
    case YCurrent: {
      Op* o = MakeOp(n, e->ytype, 1, ins, 1, outs1);
      std::string sfx =
          e->ytype == YPre ? StrPrintf("_C%d", n->porder++) : StrPrintf("%d", n->corder++);
      o->suffix = ArenaText(sfx.c_str());
      return o->outputs[0];
    }
    case YRightList:
      if (nin == 1) return ins[0];
      return MakeOp(n, YRightList, nin, ins, 1, outs1)->outputs[0];
    case Coord: return MakeOp(n, YAbsCoord, nin, ins, 1, outs1)->outputs[0];
    case YRelPlace: return MakeOp(n, YRelCoord, nin, ins, 1, outs1)->outputs[0];
    default: return MakeOp(n, e->ytype, nin, ins, 1, outs1)->outputs[0];
  }
}

// The wire of a leaf, or null when e has operands.
static Wire* LeafExp(Net* n, yaccnode* e, int place) {
  switch (e->ytype) {
    case YIdent: return BuildIdentExp(n, e->symbol, place);
    case YIConst: return n->GetIConst(e->ivalue)->generator;
    case YRConst: return n->GetRConst(e->rvalue)->generator;
    case YBConst: return n->GetBConst(std::strcmp(GetString(e->symbol), "true") == 0)->generator;
    default: return nullptr;
  }
}

Wire* Net::BuildExp(yaccnode* e, int place, Wire* out) {
  // A constant's definition copied into a node builds its expression from
  // inside this loop: each call works above the tasks and values of the
  // calls it is nested in, and leaves them as it found them.
  size_t start = exptasks.size();
  exptasks.push_back({e, 0, place, kBuildExp});
  while (exptasks.size() > start) {
    ExpTask t = exptasks.back();
    exptasks.pop_back();
    if (t.step() == kIntConst) {
      expvalues.push_back(GetIConst(static_cast<int>(t.base()))->generator);
    } else if (t.step() == kCombine || t.step() == kCombineLeaf) {
      if (t.step() == kCombineLeaf)
        expvalues.push_back(LeafExp(this, LastOperand(t.e()), t.place()));
      int nin = static_cast<int>(expvalues.size() - t.base());
      // The last step is the gate of the whole expression.
      Wire* w = CombineExp(this, t.e(), nin, expvalues.data() + t.base(),
                           exptasks.size() == start ? out : nullptr);
      expvalues.resize(t.base());
      expvalues.push_back(w);
    } else if (!t.e()) {
      expvalues.push_back(PseudoIn()->generator);
    } else if (t.e()->ytype == YAbsPlace) {
      exptasks.push_back({t.e()->sons[0], 0, t.place(), kBuildExp});
    } else if (Wire* w = LeafExp(this, t.e(), t.place())) {
      expvalues.push_back(w);
    } else {
      QueueExp(this, t.e(), t.place());
    }
  }
  Wire* w = expvalues.back();
  expvalues.pop_back();
  return w;
}

// ---- Equations --------------------------------------------------------------

// The wire that a left-side element defines when it names a variable
// (its position wire for a placement); null for anything else, errors
// included, which BuildLeftExp reports.
static Wire* LeftVarWire(Net* n, yaccnode* x, int place) {
  if (x->ytype != YIdent) return nullptr;
  Item* it = n->GetItem(x->symbol);
  if (!it || !it->IsVar()) return nullptr;
  Var* v = static_cast<Var*>(it);
  return place ? v->Position() : v->generator;
}

// Left sides nested in left sides are handled from a stack, in the order
// of a recursive walk (each element completely before the next one).
void Net::BuildLeftExp(yaccnode* top, Wire* topw, int place) {
  std::vector<std::pair<yaccnode*, Wire*>> todo{{top, topw}};
  std::vector<Wire*> outs;
  std::vector<yaccnode*> rest;
  while (!todo.empty()) {
    yaccnode* left = todo.back().first;
    Wire* w = todo.back().second;
    todo.pop_back();
    if (!left) {
      PseudoOut()->generator->Absorb(w);
      continue;
    }
    switch (left->ytype) {
      case YIdent: {
        Item* it = GetItem(left->symbol);
        if (!it) KorvalErrorS(12, "BuildEq", "Identifier not declared", left->symbol, symbol);
        if (!it->IsVar())
          KorvalError(13, "BuildEq", "Only variables can be defined by an equation");
        Var* v = static_cast<Var*>(it);
        (place ? v->Position() : v->generator)->Absorb(w);
        continue;
      }
      case YLeftList:
      case YStruct: {
        yaccnode* first = left->sons[0];
        if (left->ytype == YLeftList && first && !first->brother) {
          todo.push_back({first, w});
          continue;
        }
        // An element that names a variable gets the variable's wire as its
        // output directly (the same net as a new wire merged into it,
        // without searching the operator's outputs once per element); the
        // others get a new wire, defined in order by their own left side.
        outs.clear();
        rest.clear();
        for (yaccnode* x = first; x; x = x->brother) {
          Wire* v = LeftVarWire(this, x, place);
          outs.push_back(v ? v : new Wire(this));
          rest.push_back(v ? nullptr : x);
        }
        Wire* in[1] = {w};
        int n = static_cast<int>(outs.size());
        MakeOp(this, left->ytype == YLeftList ? YLeftList : YDeStruct, 1, in, n, outs.data());
        for (int i = n - 1; i >= 0; i--)
          if (rest[i]) todo.push_back({rest[i], outs[i]});
        continue;
      }
      case YSelect: {
        std::vector<Wire*> ins{w};
        BuildList(this, left->sons[1], place, ins);
        todo.push_back({left->sons[0], OpOf(this, YDeSelect, ins)});
        continue;
      }
      default: break;
    }
    ErrPrintf("%s", YaccTypeName(left->ytype));
    KorvalError(20, "BuildLeftExp", "Wrong LHS in equation");
  }
}

void Net::BuildAssertExp(yaccnode* e) { PutAssert(BuildExp(e, 0)); }

// The wire of the variable that an equation of a single name defines, else
// null: the gate of the right side drives it directly instead of a new wire
// that would be merged into it. (A name that is not a variable is left to
// BuildLeftExp, after the right side, for the order of the errors.)
static Wire* DefinedWire(Net* n, yaccnode* left) {
  // (a left side of one element is a list of one name)
  if (left && left->ytype == YLeftList && left->sons[0] && !left->sons[0]->brother)
    left = left->sons[0];
  if (!left || left->ytype != YIdent) return nullptr;
  Item* it = n->GetItem(left->symbol);
  return it && it->IsVar() ? static_cast<Var*>(it)->generator : nullptr;
}

// Each equation's part of the tree is given back as soon as it is built,
// so that a node of many equations builds its net in the storage of its
// own tree; the caller detaches the list afterwards.
void Net::BuildEqs(yaccnode* list) {
  for (yaccnode *q = list, *next = nullptr; q; q = next) {
    next = q->brother;
    switch (q->ytype) {
      case YEquation:
        BuildLeftExp(q->sons[0], BuildExp(q->sons[1], 0, DefinedWire(this, q->sons[0])), 0);
        break;
      case YAssert: BuildAssertExp(q->sons[0]); break;
      case YPlaceEquation: BuildLeftExp(q->sons[0], BuildExp(q->sons[1], 1), 1); break;
      case YPrePlaceEquation: {
        std::vector<Wire*> ins;
        CoordWires(this, q->sons[1], ins);
        BuildLeftExp(q->sons[0], OpOf(this, YPreCoord, ins), 1);
        break;
      }
      default: break;
    }
    ReleaseTree(q);
  }
  Iter ir;
  Call* c = nullptr;
  calls->Begin(ir);
  while (calls->Next(ir, c)) c->net->order = 0;
}

void Net::BuildBbox(yaccnode* coord) {
  if (!coord) return;
  NAux()->bbox = BuildExp(coord->sons[0], 0);
  NAux()->bboy = BuildExp(coord->sons[1], 0);
  naux->bbox->idfs->Append(this);
  naux->bboy->idfs->Append(this);
}

void Net::BuildCallIOs() {
  for (Item* it : Snapshot<Item>(calls)) {
    Call* c = static_cast<Call*>(it);
    Net* d = c->net;
    int n = d->outputs->Length();
    if (n > 1) {
      std::vector<Wire*> w(n);
      for (Wire*& x : w) x = new Wire(this);
      MakeOp(this, YRightList, n, w.data(), c->outarity, c->outputs);
      c->ChangeOutputs(n, WireArray(n, w.data()));
    } else if (n == 0) {
      c->ZeroArity(false);
    }
    int m = d->inputs->Length();
    if (m > 1) {
      std::vector<Wire*> w(m);
      for (Wire*& x : w) x = new Wire(this);
      MakeOp(this, YLeftList, c->inarity, c->inputs, m, w.data());
      c->ChangeInputs(m, WireArray(m, w.data()));
    } else if (m == 0) {
      c->ZeroArity(true);
    }
  }
}
