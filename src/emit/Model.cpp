// The Model netlist writer (option -m): the main net, encoded as a boolean
// circuit with a reset input (-h), as a part of the Model hardware
// description language, with the two library cells it uses and an
// instantiation of the design with a clock, a reset and a first-instant
// signal.
#include <vector>

#include "AbstractTree_Type.h"
#include "Hardware.h"
#include "Net_ExtVar.h"
#include "Netlist.h"
#include "Options.h"
#include "PrintLustre.h"
#include "Tool_ExtVar.h"
#include "Walk.h"
#include "Writers.h"
#include "symbols.h"

namespace {

void CteModelPrint(Cte* c) {
  switch (BaseKind(c->type)) {
    case BOOL: Aff(c->bval ? "Vdd" : "Vss"); return;
    case INT: AffPrintf("%d", c->ival); return;
    default:
      KorvalErrorS(99, "Cte::ModelPrint", "constant is not bool", c->symbol,
                   c->fnet ? c->fnet->symbol : 0);
  }
}

void WireModelPrint(Wire* w);

void OpModelPrint(Op* op) {
  Wire** in = op->inputs;
  auto arg = [&](int i) { WireModelPrint(op->inarity > i ? in[i] : nullptr); };
  switch (op->ytype) {
    case YPre:
      Aff("__reg [__clock, ");
      arg(0);
      Aff("]");
      return;
    case YCond:
      Aff("__mux [");
      arg(0);
      Aff(", ");
      arg(1);
      Aff(", ");
      arg(2);
      Aff("]");
      return;
    case YNot:
      Aff("not [");
      arg(0);
      Aff("]");
      return;
    case YXor:
      Aff("xor [");
      arg(0);
      Aff(", ");
      arg(1);
      Aff("]");
      return;
    case YOr:
      Aff("or [");
      arg(0);
      Aff(", ");
      arg(1);
      Aff("]");
      return;
    case YAnd:
      Aff("and [");
      arg(0);
      Aff(", ");
      arg(1);
      Aff("]");
      return;
  }
  KorvalError(16, "OP::ModelPrint", "Unknown Operator");
}

void CallModelPrint(Call* cl) {
  Net* callee = cl->net;
  Aff(callee ? GetString(callee->symbol) : "");
  Aff(" ");
  if (callee && callee->naux->params && !callee->naux->params->Empty()) {
    Aff("(");
    const char* sep = "";
    for (eList* e = callee->naux->params->first; e; e = e->next) {
      AffPrintf("%s%d", sep, static_cast<Cte*>(e->pval)->ival);
      sep = ", ";
    }
    Aff(")");
  }
  Aff("[");
  for (int i = 0; i < cl->inarity; i++) {
    Wire* w = cl->inputs[i];
    // The outputs of one call feeding several inputs are written once.
    if (i > 0 && w && !HasVar(w)) {
      Call* src = FirstCallSrc(w);
      if (src && src == FirstCallSrc(cl->inputs[i - 1])) continue;
    }
    if (i > 0) Aff(", ");
    WireModelPrint(w);
  }
  Aff("]");
}

// An expression: the name of the wire, or (with forgetvar, or without
// name) the gate that drives it.
void WireModelPrint(Wire* w) {
  int forget = forgetvar;
  forgetvar = 0;
  if (!w) KorvalError(9999, "Wire::ModelPrint", "Unclassified error");
  Net* n = w->fnet;
  if (n && n->pseudoin && w == n->pseudoin->generator) {
    Aff("[]");
    return;
  }
  if (!forget) {
    // The wire's constant or input names it first (as on the left of its
    // equations), else its first variable.
    Item* d = DefiningIdent(w);
    if (d && d->itype == CTE) {
      CteModelPrint(static_cast<Cte*>(d));
      return;
    }
    if (d && d->itype == VAR) {
      Aff(GlobalName(static_cast<Var*>(d)));
      return;
    }
    if (d) KorvalError(738, "Wire::ModelPrint", "can't print this kind of ident !!!");
  }
  Iter ir;
  Gate* g = nullptr;
  w->SrcBegin(ir);
  if (!w->GateSrc(ir, g)) KorvalError(9999, "Wire::ModelPrint", "Unclassified error");
  if (g->IsCall())
    CallModelPrint(static_cast<Call*>(g));
  else
    OpModelPrint(static_cast<Op*>(g));
}

// The variable a wire defines on the left of an equation.
void WireModelPrintLeft(Wire* w) {
  Iter ir;
  Var* v = nullptr;
  if (!w) return;
  w->IdfBegin(ir);
  while (w->VarIdf(ir, v))
    if (v->mode != INPUT && v->generator == w) {
      Aff(GlobalName(v));
      return;
    }
}

void VarModelPrintEq(Net* n, Var* v, int& nl) {
  Wire* w = v->generator;
  if (!w) return;
  auto line = [&]() {
    if (nl) Aff("\n");
    nl = 1;
  };
  Item* d = DefiningIdent(w);
  if (d != v) {
    if (!d) return;
    line();
    if (d->itype == CTE)
      CteModelPrint(static_cast<Cte*>(d));
    else
      Aff(GlobalName(static_cast<Var*>(d)));
    Aff(" -> ");
    Aff(GlobalName(v));
    return;
  }
  std::vector<Gate*> gates;
  Iter ir;
  Gate* g = nullptr;
  w->SrcBegin(ir);
  while (w->GateSrc(ir, g)) gates.push_back(g);
  for (Gate* gt : gates) {
    if (gt->outarity < 2) {
      line();
      forgetvar = 1;
      WireModelPrint(w);
      Aff(" -> ");
      WireModelPrintLeft(w);
    } else if (!gt->AffMarked(n)) {
      gt->SetAffMark(n);
      line();
      forgetvar = 1;
      WireModelPrint(w);
      Aff(" -> ");
      for (int i = 0; i < gt->outarity; i++) {
        if (i) Aff(",");
        WireModelPrintLeft(gt->outputs[i]);
      }
    }
  }
}

template <class F>
void EachVar(ItemList* l, F f) {
  for (eList* e = l ? l->first : nullptr; e; e = e->next) f(static_cast<Var*>(e->pval));
}

// Names of a list, separated by ", ", each behind `lead` (", " after the
// first when lead is null).
void Names(ItemList* l, bool leading, Var* skip = nullptr) {
  bool first = !leading;
  EachVar(l, [&](Var* v) {
    if (v == skip) return;
    if (!first) Aff(", ");
    first = false;
    Aff(GlobalName(v));
  });
}

void ModelPrintHeader(Net* n) {
  AffPrintf("Part %s ", GetString(n->symbol));
  SetTab();
  Aff("[__clock");
  Names(n->inputs, true);
  Aff("]");
  EraseTab();
  Aff("-\n-> ");
  SetTab();
  Names(n->outputs, false);
  EraseTab();
  Aff("\n");
}

void ModelPrintDecls(Net* n) {
  if (!n->locals || n->locals->Empty()) return;
  Aff("\nSignal ");
  SetTab();
  Names(n->locals, false);
  EraseTab();
  Aff("\n");
}

void ModelPrintEqs(Net* n) {
  n->NewAffMark();
  Aff("\n  ");
  SetTab();
  int nl = 0;
  EachVar(n->outputs, [&](Var* v) { VarModelPrintEq(n, v, nl); });
  EachVar(n->locals, [&](Var* v) { VarModelPrintEq(n, v, nl); });
  EraseTab();
  Aff("\nEnd\n\n");
}

// The reset input of -h, when it is the first input.
Var* ResetInput(Net* n) {
  Var* first = n->inputs && n->inputs->first ? static_cast<Var*>(n->inputs->first->pval) : nullptr;
  return first && first == globalreset ? first : nullptr;
}

void ModelInstanciation(Net* n) {
  Aff("ExternalSignal ");
  SetTab();
  Aff("__reset, __clock");
  Names(n->inputs, true, ResetInput(n));
  Names(n->outputs, true);
  EraseTab();
  Aff("\nSignal __init\n\n  ");
  SetTab();
  Aff("__mux [Vss, Vss, Vss] -> --\n");
  Aff("or [__reset, __reg [__clock, __reset]] -> __init\n");
  AffPrintf("%s [__clock", GetString(n->symbol));
  Names(n->inputs, true);
  Aff("] -> ");
  Names(n->outputs, false);
  EraseTab();
  Aff("\nEndoffile\n\n");
}

}  // namespace

// -m: the main net as a Model netlist. Needs: the net encoded with -h
// (only pre, if, not, xor, or, and and calls). Long lines are continued
// with "-" while it writes; the plain line end is back afterwards.
void ModelPrint() {
  Net* n = mainnet;
  InitAff(80, "-\n");
  Aff("!####################   Model program produced by KORVAL   #####################\n\n");
  Aff("!# Library cells ###############################################################\n\n");
  Aff("Part __mux [i, t, e]-\n-> r\n\n ");
  Aff(" not [andnor(2,2) [i, t, not [i], e]] -> r\n");
  Aff("End\n\n");
  Aff("Part __reg  [c, d]-\n-> q\n\n");
  Aff(" bdff [c,d] -> q, --\n");
  Aff("End\n\n");
  Aff("!# Design description ##########################################################\n\n");
  ModelPrintHeader(n);
  ModelPrintDecls(n);
  ModelPrintEqs(n);
  Aff("!# Design instanciation ########################################################\n\n");
  ModelInstanciation(n);
  InitAff(80, "\n");
}
