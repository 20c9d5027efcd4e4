// -d, first half: the layout of the drawing, on a grid of 12-point units.
//
// Layout x grows from the output side towards the inputs and y grows
// downwards; the PostScript writer mirrors x so that inputs end up on the
// left of the page. Every net gets a frame 50 units wide holding its header
// text, its interface stubs, one shape per operator or call and the lines
// of its wires; frames are stacked downwards.
//
// Three passes run over the call tree, each net once (meta-marks), each
// wire and gate once per net (item marks):
//   Depth  grid columns a gate needs with its input subtree  (Gate::depth)
//   Width  grid rows a gate needs with its input subtree      (Gate::width)
//   Place  the grid place of every gate       (xloc, yloc, yinf, ysup, times)
// A wire with one use is laid out inside the tree of its user; a shared
// wire (or an output, or a local used several times) starts a tree of its
// own and its users see it as a label.
#include "DrawLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AbstractTree_Type.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "PrintLustre.h"
#include "ScopedMode.h"
#include "Strings_ExtCte.h"
#include "Tool_ExtVar.h"
#include "Walk.h"
#include "floating.h"
#include "symbols.h"

int firstwire = 0;

namespace {
int boundingbox = 0;  // largest grid column used so far
int boundingboy = 0;  // lowest grid row used so far in this drawing
}  // namespace

// ---- Wire and gate classification -------------------------------------------

bool IsArrayOp(const Op* op) {
  return op->ytype == YExtend || op->ytype == YSelect || op->ytype == YPermut;
}

// Named by a variable or a constant.
bool Named(const Wire* w) { return w && FirstIdent(w) != nullptr; }

// An array operator whose first input is named is drawn as a text label.
bool Hidden(const Op* op) { return IsArrayOp(op) && op->inarity > 0 && Named(op->inputs[0]); }

bool HiddenGate(const Gate* g) {
  if (!g->IsOp()) return false;
  const Op* op = static_cast<const Op*>(g);
  return op->ytype == YDeSelect || Hidden(op);
}

static bool HasSource(const Wire* w) { return FirstGateSrc(w) != nullptr; }

// Whether an operator among the sources of w satisfies p.
template <class P>
static bool AnyOpSource(const Wire* w, P p) {
  Iter ir;
  Op* op = nullptr;
  w->SrcBegin(ir);
  while (w->OpSrc(ir, op))
    if (p(op)) return true;
  return false;
}

bool DrivenBy(const Wire* w, int ytype) {
  return AnyOpSource(w, [ytype](const Op* op) { return op->ytype == ytype; });
}

bool DrivenByHidden(const Wire* w) { return AnyOpSource(w, Hidden); }

// The first source that is drawn as a shape (neither a YDeSelect nor a
// hidden array operator), or null.
Gate* DrawnSource(const Wire* w) {
  Iter ir;
  Gate* g = nullptr;
  w->SrcBegin(ir);
  while (w->GateSrc(ir, g))
    if (!HiddenGate(g)) return g;
  return nullptr;
}

static bool NamedByOutput(const Wire* w) {
  Iter ir;
  Var* v = nullptr;
  w->IdfBegin(ir);
  while (w->VarIdf(ir, v))
    if (v->mode == OUTPUT) return true;
  return false;
}

// -- Wire::OneDest: exactly one use: no gate destination for a wire that an
// output names, else exactly one gate destination.
bool OneDest(const Wire* w) {
  if (!w) return false;
  Iter ir;
  Gate* g = nullptr;
  int n = 0;
  w->DstBegin(ir);
  while (n < 2 && w->GateDst(ir, g)) n++;
  if (NamedByOutput(w)) return n == 0;
  return n == 1;
}

Gate* FirstDest(const Wire* w) {
  Iter ir;
  Gate* g = nullptr;
  w->DstBegin(ir);
  return w->GateDst(ir, g) ? g : nullptr;
}

// -- Gate::Height: 2 rows per pin, 4 for a laid-out array operator.
int Height(const Gate* g) {
  if (g->IsOp()) {
    const Op* op = static_cast<const Op*>(g);
    if (IsArrayOp(op) && !Hidden(op)) return 4;
  }
  return 2 * std::max(g->inarity, g->outarity);
}

// Pins laid out on the input side: 2 for an array operator (its first
// input and the index), else every input.
int LaidInputs(const Gate* g) {
  if (g->IsOp() && IsArrayOp(static_cast<const Op*>(g))) return std::min(2, g->inarity);
  return g->inarity;
}

static int Row(int a, int b) { return std::max(a, b); }

// ---- Depth and width passes -----------------------------------------------------

// The two passes measure the subtree under every gate the same way; the
// rule gives the measure's field and arithmetic. Depth: the deepest input
// plus the inputs and 2. Width: the inputs' widths summed, at least the
// gate's height plus 1 (a when: twice its inputs plus 2). An array operator
// drawn as a box measures its first input plus 4; a hidden one and a named
// wire count as a leaf of kLeaf.
struct DepthRule {
  static constexpr int kLeaf = 1;
  static int& Field(Gate* g) { return g->Aux()->depth; }
  static void Add(int& m, int d) { m = std::max(m, d); }
  static int Finish(Gate* g) {
    g->Aux()->depth += g->inarity + 2;
    return g->outarity > 1 ? 0 : g->aux->depth;
  }
};

struct WidthRule {
  static constexpr int kLeaf = 2;
  static int& Field(Gate* g) { return g->Aux()->width; }
  static void Add(int& m, int d) { m += d; }
  static int Finish(Gate* g) {
    if (g->IsOp() && static_cast<Op*>(g)->ytype == YWhen) {
      g->Aux()->width = std::max(g->aux->width, 2 * g->inarity + 2);
      return g->aux->width;
    }
    g->Aux()->width = std::max(g->aux->width, Height(g) + 1);
    return g->outarity > 1 ? 0 : g->aux->width;
  }
};

template <class Rule>
static void Measure(Wire* w, int& lw);

template <class Rule>
static void Measure(Gate* g, int& lw) {
  lw = 0;
  if (g->Marked(g->fnet)) return;
  g->SetMark(g->fnet);
  if (g->IsOp()) {
    Op* op = static_cast<Op*>(g);
    if (IsArrayOp(op)) {
      if (Hidden(op)) {
        lw = Rule::kLeaf;
      } else {
        int d = 0;
        if (op->inarity > 0) Measure<Rule>(op->inputs[0], d);
        Rule::Field(op) = d + 4;
        lw = Rule::Field(op);
      }
      return;
    }
    if (op->ytype == YDeSelect) {
      int d = 0;
      if (op->inarity > 0) Measure<Rule>(op->inputs[0], d);
      lw = d;
      return;
    }
  }
  Rule::Field(g) = 0;
  for (int i = 0; i < g->inarity; i++) {
    int d = 0;
    Measure<Rule>(g->inputs[i], d);
    Rule::Add(Rule::Field(g), d);
  }
  lw = Rule::Finish(g);
}

template <class Rule>
static void Measure(Wire* w, int& lw) {
  if (!w) return;
  bool one = OneDest(w);
  if (Named(w) && (!HasSource(w) || !one)) lw = Rule::kLeaf;
  if ((!firstwire && !one) || w->Marked(w->fnet)) return;
  w->SetMark(w->fnet);
  firstwire = 0;
  Iter ir;
  Op* op = nullptr;
  w->SrcBegin(ir);
  while (w->OpSrc(ir, op)) Measure<Rule>(op, lw);
  Call* c = nullptr;
  w->SrcBegin(ir);
  while (w->CallSrc(ir, c)) Measure<Rule>(c, lw);
}

static void Depth(Wire* w, int& lw) { Measure<DepthRule>(w, lw); }
static void Width(Wire* w, int& lw) { Measure<WidthRule>(w, lw); }

// The roots of a net: its outputs, then the locals whose wire is not laid
// out inside the tree of a single user (shared, unused, or an array
// defined element by element).
bool RootLocal(const Var* v) {
  return v->generator && (!OneDest(v->generator) || DrivenBy(v->generator, YDeSelect));
}

// The two first passes share their walk.
template <void (*Pass)(Wire*, int&)>
static void WalkNet(Net* n, bool allLocalRoots) {
  if (n->MetaMarked()) return;
  n->SetMetaMark();
  n->NewMark();
  Iter ir;
  Var* v = nullptr;
  Begin(n->outputs, ir);
  while (Next(n->outputs, ir, v)) {
    firstwire = 1;
    int lw = 0;
    Pass(v->generator, lw);
  }
  Begin(n->locals, ir);
  while (Next(n->locals, ir, v)) {
    if (!v->generator) continue;
    if (allLocalRoots ? !RootLocal(v) : OneDest(v->generator)) continue;
    firstwire = 1;
    int lw = 0;
    Pass(v->generator, lw);
  }
  Call* c = nullptr;
  Begin(n->calls, ir);
  while (Next(n->calls, ir, c))
    if (c->net) WalkNet<Pass>(c->net, allLocalRoots);
}

// ---- Place pass ------------------------------------------------------------------

static void Place(Wire* w, int x, int xd, int y, int& yi, int& ys);
static void Place(Gate* g, int x, int xd, int y, int& yi, int& ys);

// -- Wire::RevPlace: a further output of a gate with several outputs. Its
// one-use chain is followed downstream to the wire that starts its tree.
static void RevPlace(Wire* w, int x, int xd, int y, int& yi, int& ys) {
  yi = ys = y;
  // A chain of one-use wires could close on itself in a program with a
  // combinational loop; it is followed at most once around.
  long steps = 0;
  while (w) {
    if (w->Marked(w->fnet)) {
      Gate* g = FirstDest(w);
      ys = g ? y + g->aux->width + 1 : y + 2;
      return;
    }
    Gate* g = OneDest(w) ? FirstDest(w) : nullptr;
    if (!g) break;
    if (g->IsOp() && static_cast<Op*>(g)->ytype == YDeSelect) {
      Place(g, 17, 0, y, yi, ys);
      return;
    }
    if (g->outarity < 1 || !g->outputs[0] || ++steps > 1000000) return;
    w = g->outputs[0];
    (void)x;
    (void)xd;
  }
  if (!w) return;
  firstwire = 1;
  Place(w, 17, 0, y, yi, ys);
  boundingboy = std::max(boundingboy, ys);
}

static void Place(Gate* g, int x, int xd, int y, int& yi, int& ys) {
  Net* n = g->fnet;
  // 1. A gate reached again: one label row.
  if (g->Marked(n)) {
    yi = y;
    ys = y + 2;
    return;
  }
  // 2. Kinds with a layout of their own.
  int inar = g->inarity;
  bool when = false;
  if (g->IsOp()) {
    Op* op = static_cast<Op*>(g);
    if (IsArrayOp(op)) {
      if (Hidden(op)) {
        yi = y;
        ys = y + 2;
        return;
      }
      inar = std::min(2, op->inarity);
    } else if (op->ytype == YDeSelect) {
      if (op->inarity > 0) {
        Place(op->inputs[0], x, xd, y, yi, ys);
      } else {
        yi = ys = y;
      }
      op->Aux()->yloc = yi;
      return;
    }
    when = op->ytype == YWhen;
  }
  int outs = g->outarity;
  // 3. The column: the largest offered by the consumers of its outputs.
  g->Aux()->times += 1;
  if (outs <= 1)
    g->Aux()->xloc = x;
  else
    g->Aux()->xloc = std::max(g->aux->xloc, x + xd);
  // 4. First visit: the further outputs start their own trees here.
  if (g->aux->times == 1) {
    g->Aux()->yinf = y;
    if (outs > 1) {
      ys = y;
      for (int k = g->IsCall() ? 0 : 1; k < outs; k++) {
        if (!g->outputs[k]) continue;
        RevPlace(g->outputs[k], x, g->aux->depth, ys, yi, ys);
      }
    }
  }
  // 5. Every output has reached the gate: place the inputs.
  if (g->aux->times >= std::max(outs, 1) && !g->Marked(n)) {
    g->SetMark(n);
    if (outs > 1) g->Aux()->xloc += outs;
    int xf = g->aux->xloc + inar + 2;
    if (inar > 0) {
      Place(g->inputs[0], xf, g->aux->depth, g->aux->yinf, yi, ys);
      g->Aux()->yinf = yi;
      for (int i = 1; i < inar; i++) {
        int scratch = 0;
        Place(g->inputs[i], xf, g->aux->depth, ys, scratch, ys);
      }
    } else {
      yi = ys = g->aux->yinf;
    }
    yi = g->aux->yinf;
    if (when) {
      ys = Row(ys, yi + 2 * inar + 2);
      g->Aux()->ysup = ys;
      g->Aux()->yloc = (g->aux->yinf + g->aux->ysup - 2 * inar - 2) / 2;
    } else {
      ys = Row(Row(ys, yi + 2 * inar + 1), yi + 2 * outs + 1);
      g->Aux()->ysup = ys;
      g->Aux()->yloc = (g->aux->yinf + g->aux->ysup - 2 * std::max(inar, outs) - 1) / 2;
    }
    boundingboy = std::max(boundingboy, ys);
  }
  // 6. On the way out.
  yi = y;
  if (outs > 1) ys = y + 2;
  boundingbox = std::max(boundingbox, g->aux->xloc + inar + 2);
}

static void Place(Wire* w, int x, int xd, int y, int& yi, int& ys) {
  yi = ys = y;
  if (!w) return;
  bool one = OneDest(w);
  if (!firstwire) {
    if (DrivenBy(w, YDeSelect)) {
      ys = y + 2;
      return;
    }
    if (Named(w) && (!HasSource(w) || !one)) ys = y + 2;
  }
  if ((!firstwire && !one) || w->Marked(w->fnet)) return;
  w->SetMark(w->fnet);
  if (firstwire && !HasSource(w)) ys = y + 1;
  firstwire = 0;
  Iter ir;
  Op* op = nullptr;
  w->SrcBegin(ir);
  while (w->OpSrc(ir, op)) {
    if (op->ytype == YDeSelect) {
      Place(op, x, xd, boundingboy + 1, yi, ys);
      boundingboy = std::max(boundingboy, ys);
    } else {
      Place(op, x, xd, ys, yi, ys);
    }
  }
  Call* c = nullptr;
  w->SrcBegin(ir);
  while (w->CallSrc(ir, c)) Place(c, x, xd, ys, yi, ys);
}

// ---- Texts -----------------------------------------------------------------------

// Lines of a text: 0 when empty, else one more than its newlines.
int PSTextHeight(const char* s) {
  if (!s || !*s) return 0;
  int n = 1;
  for (; *s; s++)
    if (*s == '\n') n++;
  return n;
}

// The label of a variable: its global name (the plain name for inputs and
// outputs), so that two inlined locals of the same name stay apart.
std::string LabelName(Var* v) {
  if (v->mode == LOCAL) return GlobalName(v);
  return GetString(v->symbol);
}

static std::string ConstText(Cte* c) {
  Type* t = c->type && !IsUndetermined(c->type) ? c->type : nullptr;
  if (t && t->ttype == STATIC && t->size > 0) t = t->subtypes[0];
  int kind = t && !IsUndetermined(t) ? t->ttype : -1;
  char buf[64];
  switch (kind) {
    case BOOL: return c->bval ? "true" : "false";
    case REAL: return floating2ascii(c->rval);
    case INT: std::snprintf(buf, sizeof buf, "%d", c->ival); return buf;
    default: break;
  }
  if (c->symbol) return GetString(c->symbol);
  std::snprintf(buf, sizeof buf, "%d", c->ival);
  return buf;
}

std::string IdentText(Ident* id) {
  if (id->IsCte()) return ConstText(static_cast<Cte*>(id));
  return LabelName(static_cast<Var*>(id));
}

// The text of a named wire: its first identifier.
std::string WireName(const Wire* w) {
  Ident* id = FirstIdent(w);
  return id ? IdentText(id) : std::string();
}

// -- Wire::ComposeText: a name, or a small arithmetic expression written
// out (PostScript parentheses escaped).
void ComposeText(Wire* w, std::string& s) {
  if (!w) return;
  if (Ident* id = FirstIdent(w)) {
    s += IdentText(id);
    return;
  }
  Iter ir;
  Op* op = nullptr;
  w->SrcBegin(ir);
  if (!w->OpSrc(ir, op)) return;
  switch (op->ytype) {
    case YMul:
    case YDiv:
    case YSum:
    case YMinus:
    case YSlash:
      if (op->inarity < 2) return;
      s += "\\(";
      ComposeText(op->inputs[0], s);
      s += OPSYMS[op->ytype];
      ComposeText(op->inputs[1], s);
      s += "\\)";
      return;
    case YUMinus:
      if (op->inarity < 1) return;
      s += "\\(-";
      ComposeText(op->inputs[0], s);
      s += "\\)";
      return;
    case YEnum:
      if (op->inarity < 2) return;
      ComposeText(op->inputs[0], s);
      s += "..";
      ComposeText(op->inputs[1], s);
      return;
    default: return;
  }
}

// -- Type::WritePSType
static const char* PSType(const Type* t) {
  return t && !IsUndetermined(t) && t->ttype == BOOL ? ":bool" : ":int";
}

// One declaration of a header or of the local declarations.
static void WritePSDecl(std::string& t, Var* v) {
  Var* clk = v->vaux->clock;
  bool known = !IsUndetermined(clk);
  bool paren = known && (clcks || clk);
  if (paren) StringAff(t, "\\(");
  if (v->type && !IsUndetermined(v->type) && v->type->ttype == STATIC) StringAff(t, "const ");
  std::string decl = GlobalName(v);
  decl += PSType(v->type);
  StringAff(t, decl.c_str());
  if (known && clk) {
    std::string suffix = "\\) when ";
    suffix += GlobalName(clk);
    StringAff(t, suffix.c_str());
  } else if (known && clcks) {
    StringAff(t, "\\) when true");
  }
}

static void WritePSParams(std::string& t, ItemList* vars) {
  Iter ir;
  Var* v = nullptr;
  int n = 0;
  Begin(vars, ir);
  while (Next(vars, ir, v)) {
    StringAff(t, n++ ? "; " : "\\(");
    WritePSDecl(t, v);
  }
  StringAff(t, n ? "\\)" : "\\(\\)");
}

// -- Net::WritePSHeader: "node name\n  \(inputs\)\nreturns\n  \(outputs\);"
static void WritePSHeader(Net* n, std::string& t) {
  t.clear();
  if (!n->father) return;
  switch (n->ntype) {
    case BLOC:
    case EXTBLOC: StringAff(t, "bloc "); break;
    case FUNC: StringAff(t, "function "); break;
    case NODE: StringAff(t, "node "); break;
  }
  std::string name;
  if (fullnames) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "N%d_", n->father->printag);
    name = tag;
  }
  name += GetString(n->symbol);
  StringAff(t, name.c_str());
  StringAff(t, "\n  ");
  SetTab();
  WritePSParams(t, n->inputs);
  EraseTab();
  StringAff(t, "\nreturns\n  ");
  SetTab();
  WritePSParams(t, n->outputs);
  if (n->naux->bbox) {
    std::string box = "\nin \\(";
    ComposeText(n->naux->bbox, box);
    box += ",";
    ComposeText(n->naux->bboy, box);
    box += "\\)";
    StringAff(t, box.c_str());
  }
  StringAff(t, ";");
  EraseTab();
}

// -- Net::WritePSLocalDecls: "var\n  decl; decl;"
static void WritePSLocalDecls(Net* n, std::string& t) {
  t.clear();
  if (!n->locals || n->locals->Empty()) return;
  StringAff(t, "var\n  ");
  SetTab();
  Iter ir;
  Var* v = nullptr;
  int k = 0;
  Begin(n->locals, ir);
  while (Next(n->locals, ir, v)) {
    if (k++) StringAff(t, "; ");
    WritePSDecl(t, v);
  }
  StringAff(t, ";");
  EraseTab();
}

static char* CopyText(const std::string& s) {
  char* c = static_cast<char*>(MemAlloc(s.size() + 1));
  std::memcpy(c, s.c_str(), s.size() + 1);
  return c;
}

static void PlaceNet(Net* n) {
  if (n->MetaMarked()) return;
  n->SetMetaMark();
  // 1. The texts of the header and of the local declarations, as long as
  // they need to be.
  std::string t;
  {
    ScopedMode<int> plain(fullnames, 0);
    WritePSHeader(n, t);
  }
  n->NAux()->header = CopyText(t);
  n->NAux()->locdecl = nullptr;
  WritePSLocalDecls(n, t);
  if (!t.empty()) n->NAux()->locdecl = CopyText(t);
  // 2-3. The frame starts one row below the previous one; the texts take
  // 15 points a line.
  n->NAux()->xmin = 1;
  boundingboy += 1;
  n->NAux()->ymin = boundingboy;
  boundingboy =
      (PSTextHeight(n->naux->header) + PSTextHeight(n->naux->locdecl)) * 15 / 12 + boundingboy + 2;
  // 4-5. The trees of the outputs, then of the root locals.
  n->NewMark();
  Iter ir;
  Var* v = nullptr;
  Begin(n->outputs, ir);
  while (Next(n->outputs, ir, v)) {
    firstwire = 1;
    int yi = 0, ys = 0;
    Place(v->generator, 17, 0, boundingboy + 1, yi, ys);
    v->Aux()->yloc = yi;
    boundingboy = std::max(boundingboy, ys);
  }
  Begin(n->locals, ir);
  while (Next(n->locals, ir, v)) {
    if (!RootLocal(v)) continue;
    firstwire = 1;
    int yi = 0, ys = 0;
    Place(v->generator, 17, 0, boundingboy + 1, yi, ys);
    v->Aux()->yloc = yi;
    boundingboy = std::max(boundingboy, ys);
  }
  // 6. The frame, then the frames of the called nets below it.
  n->NAux()->xmax = 50;
  n->NAux()->ymax = boundingboy;
  Call* c = nullptr;
  Begin(n->calls, ir);
  while (Next(n->calls, ir, c))
    if (c->net) PlaceNet(c->net);
}

// ---- Entry point -----------------------------------------------------------------

// The three passes in order, each over every net from the first.
void LayoutNets(const std::vector<Net*>& nets) {
  boundingboy = 0;
  NewMetaMark();
  for (Net* s : nets) WalkNet<Depth>(s, false);
  NewMetaMark();
  for (Net* s : nets) WalkNet<Width>(s, false);
  NewMetaMark();
  for (Net* s : nets) PlaceNet(s);
}
