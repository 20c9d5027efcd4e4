// The BLIF writer (option -b): the main net, once encoded as a boolean
// circuit, as one model per net: registers as .latch lines, gates as
// .names tables, assertions as a don't-care network (.idc) and the
// placements as .place lines.
#include <string>
#include <vector>

#include "AbstractTree_Type.h"
#include "Net_ExtVar.h"
#include "Netlist.h"
#include "Options.h"
#include "PrintLustre.h"
#include "Tool_ExtVar.h"
#include "Writers.h"
#include "symbols.h"

namespace {

// The state of one section of a model: which constants its logic used.
struct BlifSection {
  Net* net;
  int assert;  // 1 inside the .idc section: constants get their own names
  bool usedtrue = false;
  bool usedfalse = false;
};

bool IsValueVar(const Var* v, const Wire* w) {
  return v->generator == w && v->mode != TEMPO && v != v->fnet->pseudoin && v != v->fnet->pseudoout;
}

// The variable whose name the wire takes: its input, else its first
// variable.
Var* NameVar(Wire* w) {
  Iter ir;
  Var* v = nullptr;
  Var* first = nullptr;
  w->IdfBegin(ir);
  while (w->VarIdf(ir, v)) {
    if (!IsValueVar(v, w)) continue;
    if (v->mode == INPUT) return v;
    if (!first) first = v;
  }
  return first;
}

bool ConstValue(const Cte* c) { return c->ival != 0 || c->rval != 0; }

// The one naming function of the writer: a constant is V0_true or V0_false
// (V0_idc_true, V0_idc_false in the .idc section), a named wire takes the
// name of its variable, any other wire "W" and its creation number.
std::string BlifName(Wire* w, int assert) {
  if (Cte* c = FirstCte(w)) {
    bool t = ConstValue(c);
    if (assert) return t ? "V0_idc_true" : "V0_idc_false";
    return t ? "V0_true" : "V0_false";
  }
  if (Var* v = NameVar(w)) return GlobalName(v);
  return "W" + std::to_string(w->serial);
}

void Line(const std::string& s) { Aff(s.c_str()); }

// The .names table of a gate (or the .latch of a register).
void PrintOp(BlifSection& sec, Op* op, Wire* out, int onlypre) {
  int a = sec.assert;
  std::string o = BlifName(out, a);
  switch (op->ytype) {
    case YPre:
      if (onlypre) Line(".latch " + BlifName(op->inputs[0], a) + " " + o + " 0\n");
      return;
    case YPreWhen:
      if (onlypre)
        Line(".latch Z" + o + " " + o + " 0\n");
      else
        Line(".names " + BlifName(op->inputs[1], a) + " " + BlifName(op->inputs[0], a) + " " + o +
             " Z" + o + "\n11- 1\n0-1 1\n");
      return;
  }
  if (onlypre) return;
  const char* cover = nullptr;
  switch (op->ytype) {
    case YNot: cover = "0 1\n"; break;
    case YAnd: cover = "11 1\n"; break;
    case YOr: cover = "00 0\n"; break;
    case YXor:
    case YNEqual: cover = "10 1\n01 1\n"; break;
    case YEqual: cover = "11 1\n00 1\n"; break;
    case YCond: cover = "11- 1\n0-1 1\n"; break;
    case YOnlyOne: break;
    default: KorvalError(562, "Op::BlifPrint", "Unknown operator");
  }
  std::string line = ".names ";
  for (int i = 0; i < op->inarity; i++) line += BlifName(op->inputs[i], a) + " ";
  line += o + "\n";
  Line(line);
  if (cover) {
    Line(cover);
    return;
  }
  // At most one of n inputs: the rows with a single 1, and the row of zeros.
  int n = op->inarity;
  for (int i = 0; i <= n; i++) {
    std::string row(static_cast<size_t>(n), '0');
    if (i < n) row[static_cast<size_t>(i)] = '1';
    Line(row + " 1\n");
  }
}

// The copy lines giving the wire's value to its further variables.
void PrintCopies(BlifSection& sec, Wire* w) {
  Var* own = FirstCte(w) ? nullptr : NameVar(w);
  std::string name;
  Iter ir;
  Var* v = nullptr;
  w->IdfBegin(ir);
  while (w->VarIdf(ir, v)) {
    if (v == own || v->mode == INPUT || !IsValueVar(v, w)) continue;
    if (name.empty()) name = BlifName(w, sec.assert);
    std::string vn = GlobalName(v);
    Line(".names " + name + " " + vn + "\n1 1\n");
  }
}

struct Frame {
  Wire* w;
  Op* op;
  int next;
};

// Writes the cone of root: the .latch lines (onlypre 1) or the .names
// lines with the copy lines (onlypre 0), inputs before the gates that
// read them, each wire once per mark epoch.
void PrintCone(BlifSection& sec, Wire* root, int onlypre) {
  Net* n = sec.net;
  std::vector<Frame> st;
  auto enter = [&](Wire* w) {
    if (!w || w->Marked(n)) return;
    w->SetMark(n);
    if (Cte* c = FirstCte(w)) (ConstValue(c) ? sec.usedtrue : sec.usedfalse) = true;
    Iter ir;
    Op* op = nullptr;
    w->SrcBegin(ir);
    if (!w->OpSrc(ir, op)) {
      Call* cl = nullptr;
      w->SrcBegin(ir);
      if (w->CallSrc(ir, cl)) KorvalError(794, "Wire::BlifPrint", ".subckt not implemented yet");
      op = nullptr;
    }
    st.push_back(Frame{w, op, 0});
  };
  enter(root);
  while (!st.empty()) {
    Frame& f = st.back();
    if (f.op && f.next < f.op->inarity) {
      Wire* in = f.op->inputs[f.next++];
      enter(in);
      continue;
    }
    Frame done = f;
    st.pop_back();
    if (done.op) PrintOp(sec, done.op, done.w, onlypre);
    if (!onlypre) PrintCopies(sec, done.w);
  }
}

void PrintConstants(BlifSection& sec) {
  if (sec.usedtrue) Aff(sec.assert ? ".names V0_idc_true\n1\n" : ".names V0_true\n1\n");
  if (sec.usedfalse) Aff(sec.assert ? ".names V0_idc_false\n0\n" : ".names V0_false\n0\n");
}

template <class F>
void EachVar(ItemList* l, F f) {
  for (eList* e = l ? l->first : nullptr; e; e = e->next) f(static_cast<Var*>(e->pval));
}

void PrintHeader(Net* n) {
  if (n == mainnet) Aff("# blif program generated by KORVAL\n");
  AffPrintf(".model %s\n", GetString(n->symbol));
  Aff(".inputs ");
  EachVar(n->inputs, [](Var* v) { AffPrintf("%s ", GlobalName(v)); });
  Aff("\n.outputs ");
  EachVar(n->outputs, [](Var* v) { AffPrintf("%s ", GlobalName(v)); });
  Aff("\n");
}

// The registers, then the logic, then the constants, from the outputs.
void PrintCommand(Net* n) {
  BlifSection sec{n, 0};
  n->NewMark();
  EachVar(n->outputs, [&](Var* v) { PrintCone(sec, v->generator, 1); });
  n->NewMark();
  EachVar(n->outputs, [&](Var* v) { PrintCone(sec, v->generator, 0); });
  PrintConstants(sec);
}

// The assertions as a don't-care network: DONT_CARE_ is 0 exactly when
// every assertion holds.
void PrintAssert(Net* n) {
  if (!n->asserts || n->asserts->Empty()) return;
  BlifSection sec{n, 1};
  Aff(".idc\n");
  n->NewMark();
  for (eList* e = n->asserts->first; e; e = e->next)
    PrintCone(sec, static_cast<Assert*>(e->pval)->generator, 1);
  n->NewMark();
  for (eList* e = n->asserts->first; e; e = e->next)
    PrintCone(sec, static_cast<Assert*>(e->pval)->generator, 0);
  PrintConstants(sec);
  std::string line = ".names ";
  std::string row;
  for (eList* e = n->asserts->first; e; e = e->next) {
    Wire* g = static_cast<Assert*>(e->pval)->generator;
    if (!g) continue;
    line += BlifName(g, 1) + " ";
    row += "1";
  }
  Line(line + "DONT_CARE_\n");
  Line(row + " 0\n");
}

void PrintPlacement(Net* n) {
  auto eval = [](Var* v) {
    if (v->vaux->position) PlaceVar(v, 0);
  };
  EachVar(n->outputs, eval);
  EachVar(n->locals, eval);
  EachVar(n->inputs, eval);
  auto place = [](Var* v) {
    if (v->vaux->isplaced)
      AffPrintf(".place %s %d %d\n", GlobalName(v), v->vaux->xpos, v->vaux->ypos);
  };
  EachVar(n->outputs, place);
  EachVar(n->inputs, place);
  EachVar(n->locals, place);
}

}  // namespace

// One model for n, then one for each net it calls (each once per
// meta-mark epoch). Needs: a net of boolean gates and registers (-h or -p).
static void BlifPrint(Net* n) {
  if (n->MetaMarked()) return;
  n->SetMetaMark();
  PrintHeader(n);
  PrintCommand(n);
  PrintAssert(n);
  PrintPlacement(n);
  Aff(".end\n");
  for (eList* e = n->calls->first; e; e = e->next) {
    Call* c = static_cast<Call*>(e->pval);
    if (c->net) BlifPrint(c->net);
  }
}

void BlifPrint() { BlifPrint(mainnet); }
