// Constant folding: every operator whose operands are constants is
// replaced by the constant of its result, and `or`, `and`, `xor` with one
// constant operand are simplified.
//   -- x = 2 ** 10 + i  ==>  x = 1024 + i
// Needs: a built net (types are computed on demand). Guarantees: after one
// pass no foldable operator is left, since operands are folded before
// their operator.
#include <unordered_map>
#include <utility>
#include <vector>

#include "AbstractTree_Type.h"
#include "Fold.h"
#include "Net_Class.h"
#include "Net_ExtVar.h"
#include "StaticEval.h"
#include "Strings_ExtCte.h"
#include "Tool_ExtVar.h"

namespace {
// How folding treats the sources of a kind.
enum class Fold {
  AllInputs,   // fold every input, nothing evaluated
  FirstInput,  // evaluate the indexes from 1 on, fold input 0
  Nothing,     // leave alone
  Evaluate,    // fold the operands, then evaluate the operator (ends the scan)
  Strange      // not known to folding
};
}  // namespace

static Fold FoldOf(Item* s) {
  if (s->IsCall()) return Fold::AllInputs;
  switch (static_cast<Op*>(s)->ytype) {
    case YExtend:
    case YSelect:
    case YPermut:
    case YDeSelect: return Fold::FirstInput;
    case YStruct:
    case YEnum:
    case YPre:
    case YCurrent:
    case YArrow:
    case YPreWhen:
    case YAbsCoord:
    case YRelCoord:
    case YInt:
    case YReel:
    case YPreCoord:
    case YDeStruct:
    case YPipe:
    case YRightList:
    case YLeftList:  // left by a call of the wrong arity, refused after the walks
    // A static conditional is resolved by the expansion; -r alone only
    // folds its operands.
    case YWith: return Fold::AllInputs;
    case YOnlyOne:
    case YExactOne: return Fold::Nothing;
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
    case YPower:
    case YImp:
    case YCond:
    case YNot:
    case YUMinus:
    case YLength: return Fold::Evaluate;
  }
  return Fold::Strange;
}

// The sources of w that folding treats: up to the first evaluated one.
static std::vector<Gate*> Treated(Wire* w) {
  std::vector<Gate*> out;
  Iter ir;
  Gate* g = nullptr;
  w->SrcBegin(ir);
  while (w->GateSrc(ir, g)) {
    out.push_back(g);
    Fold f = FoldOf(g);
    if (f == Fold::Evaluate) break;
    if (f == Fold::Strange) {
      int k = static_cast<Op*>(g)->ytype;
      std::snprintf(errst, sizeof errst, "Strange Operator : %s",
                    k >= 0 && k < kYaccTypes ? YACCTYPES[k] : "?????");
      KorvalError(879, "Net::EvalStaticExpr", errst);
    }
  }
  return out;
}

// The folding of one net: the answers of the wires already folded.
namespace {
struct Folder {
  Net* n;
  std::unordered_map<Wire*, Cte*> answers;

  // The constant a folded wire stands for.
  Cte* Answer(Wire* w) {
    if (!w) return nullptr;
    auto a = answers.find(w);
    if (a != answers.end() && a->second) return a->second;
    Iter ir;
    Cte* c = nullptr;
    w->IdfBegin(ir);
    while (w->CteIdf(ir, c))
      if (c->isset) return c;
    return nullptr;
  }

  // The operands of g that folding visits.
  static void Operands(Gate* g, std::vector<Wire*>& out) {
    Fold f = FoldOf(g);
    if (f == Fold::Nothing || f == Fold::Strange) return;
    int upto = f == Fold::FirstInput ? 1 : g->inarity;
    for (int i = 0; i < upto && i < g->inarity; i++)
      if (g->inputs[i]) out.push_back(g->inputs[i]);
  }

  // The scan of w's sources once their operands are folded.
  Cte* Finish(Wire* w) {
    Cte* result = nullptr;
    for (Gate* g : Treated(w)) {
      if (!g->alive) continue;
      Fold f = FoldOf(g);
      if (f == Fold::FirstInput) {
        Op* op = static_cast<Op*>(g);
        if (op->ytype != YExtend)
          for (int i = 1; i < op->inarity; i++)
            if (op->inputs[i]) n->GetValue(op->inputs[i], nullptr, 0);
        if (op->ytype != YExtend && op->ytype != YDeSelect && op->alive && op->inarity > 0) {
          Type* t = n->CType(op->inputs[0], nullptr);
          if (!t || IsUndetermined(t) || Type::AtomicType(t))
            result = n->GetValue(op->inputs[0], nullptr, 0);
        }
        continue;
      }
      if (f != Fold::Evaluate) continue;
      Op* op = static_cast<Op*>(g);
      Wire* out = w;
      switch (op->ytype) {
        case YCond:
          return op->inarity < 3
                     ? nullptr
                     : n->EvalTernaryOp(op, Answer(op->inputs[0]), Answer(op->inputs[1]),
                                        Answer(op->inputs[2]), out, 0);
        case YNot:
        case YUMinus:
        case YLength:
          return op->inarity < 1 ? nullptr : n->EvalUnaryOp(op, Answer(op->inputs[0]), out, 0);
        default:
          return op->inarity < 2
                     ? nullptr
                     : n->EvalBinaryOp(op, Answer(op->inputs[0]), Answer(op->inputs[1]), out, 0);
      }
    }
    return result;
  }

  // Folds the cone of w, operands first. The walk keeps its own stack: a
  // cone may be a chain of equations as long as the net.
  Cte* Run(Wire* root) {
    if (!root) return nullptr;
    std::vector<std::pair<Wire*, bool>> stack{{root, false}};
    while (!stack.empty()) {
      auto [w, after] = stack.back();
      stack.pop_back();
      if (after) {
        if (w->alive) answers[w] = Finish(w);
        continue;
      }
      if (w->Marked(n)) continue;
      w->SetMark(n);
      stack.push_back({w, true});
      std::vector<Wire*> ins;
      for (Gate* g : Treated(w)) Operands(g, ins);
      for (auto i = ins.rbegin(); i != ins.rend(); ++i)
        if (!(*i)->Marked(n)) stack.push_back({*i, false});
    }
    return Answer(root);
  }
};
}  // namespace

void EvalStaticExprInit(Net* n) {
  n->NewMark();
  Folder f{n, {}};
  auto idents = [&](ItemList* l) {
    std::vector<Wire*> ws;
    for (eList* e = l ? l->first : nullptr; e; e = e->next)
      ws.push_back(static_cast<Ident*>(e->pval)->generator);
    for (Wire* w : ws) f.Run(w);
  };
  idents(n->consts);
  {
    std::vector<Wire*> ws;
    for (eList* e = n->types ? n->types->first : nullptr; e; e = e->next)
      ws.push_back(static_cast<Type*>(e->pval)->aux->wsize);
    for (Wire* w : ws) f.Run(w);
  }
  idents(n->outputs);
  if (n->PseudoOut()) f.Run(n->PseudoOut()->generator);
  idents(n->asserts);
  idents(n->locals);
  for (ItemList* l : ItemLists{n->outputs, n->inputs, n->locals}) {
    std::vector<Wire*> ws;
    for (eList* e = l ? l->first : nullptr; e; e = e->next) {
      Var* v = static_cast<Var*>(e->pval);
      if (v->vaux->position && !v->vaux->position->srcs->Empty()) ws.push_back(v->vaux->position);
    }
    for (Wire* w : ws) f.Run(w);
  }
}
