// -d: the main net and the nets it calls as an Idraw PostScript drawing.
//
// Layout works on a grid of 12-point units. Layout x grows from the output
// side towards the inputs and y grows downwards; the shapes mirror x so
// that inputs end up on the left of the page. Every net gets a dashed frame
// 50 units wide holding its header text, its interface stubs, one shape per
// operator or call and the lines of its wires; frames are stacked
// downwards.
//
// Four passes run over the call tree, each net once (meta-marks), each
// wire and gate once per net (item marks):
//   Depth  grid columns a gate needs with its input subtree  (Gate::depth)
//   Width  grid rows a gate needs with its input subtree      (Gate::width)
//   Place  the grid place of every gate       (xloc, yloc, yinf, ysup, times)
//   WritePS  the shapes, at the places found
// A wire with one use is laid out inside the tree of its user; a shared
// wire (or an output, or a local used several times) starts a tree of its
// own and its users see it as a label.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "AbstractTree_Type.h"
#include "DataDir.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "Schematic_Class.h"
#include "Strings_ExtCte.h"
#include "Tool_ExtVar.h"
#include "Walk.h"
#include "Writers.h"
#include "floating.h"
#include "symbols.h"

namespace {
int boundingbox = 0;  // largest grid column used so far
int boundingboy = 0;  // lowest grid row used so far in this drawing
int firstwire = 0;    // 1 while the wire being laid out is a root
}  // namespace

// ---- Wire and gate classification -------------------------------------------

static bool IsArrayOp(const Op* op) {
  return op->ytype == YExtend || op->ytype == YSelect || op->ytype == YPermut;
}

// Named by a variable or a constant.
static bool Named(const Wire* w) { return w && FirstIdent(w) != nullptr; }

// An array operator whose first input is named is drawn as a text label.
static bool Hidden(const Op* op) {
  return IsArrayOp(op) && op->inarity > 0 && Named(op->inputs[0]);
}

static bool HiddenGate(const Gate* g) {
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

static bool DrivenBy(const Wire* w, int ytype) {
  return AnyOpSource(w, [ytype](const Op* op) { return op->ytype == ytype; });
}

static bool DrivenByHidden(const Wire* w) { return AnyOpSource(w, Hidden); }

// The first source that is drawn as a shape (neither a YDeSelect nor a
// hidden array operator), or null.
static Gate* DrawnSource(const Wire* w) {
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
static bool OneDest(const Wire* w) {
  if (!w) return false;
  Iter ir;
  Gate* g = nullptr;
  int n = 0;
  w->DstBegin(ir);
  while (n < 2 && w->GateDst(ir, g)) n++;
  if (NamedByOutput(w)) return n == 0;
  return n == 1;
}

static Gate* FirstDest(const Wire* w) {
  Iter ir;
  Gate* g = nullptr;
  w->DstBegin(ir);
  return w->GateDst(ir, g) ? g : nullptr;
}

// -- Gate::Height: 2 rows per pin, 4 for a laid-out array operator.
static int Height(const Gate* g) {
  if (g->IsOp()) {
    const Op* op = static_cast<const Op*>(g);
    if (IsArrayOp(op) && !Hidden(op)) return 4;
  }
  return 2 * std::max(g->inarity, g->outarity);
}

// Pins laid out on the input side: 2 for an array operator (its first
// input and the index), else every input.
static int LaidInputs(const Gate* g) {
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
static bool RootLocal(const Var* v) {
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
static int PSTextHeight(const char* s) {
  if (!s || !*s) return 0;
  int n = 1;
  for (; *s; s++)
    if (*s == '\n') n++;
  return n;
}

// The label of a variable: its global name (the plain name for inputs and
// outputs), so that two inlined locals of the same name stay apart.
static std::string LabelName(Var* v) {
  if (v->mode == LOCAL) return v->GlobalName();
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

static std::string IdentText(Ident* id) {
  if (id->IsCte()) return ConstText(static_cast<Cte*>(id));
  return LabelName(static_cast<Var*>(id));
}

// The text of a named wire: its first identifier.
static std::string WireName(const Wire* w) {
  Ident* id = FirstIdent(w);
  return id ? IdentText(id) : std::string();
}

static void ComposeText(Wire* w, std::string& s);

// -- Op::ArrayText: the label of an array operator, or of the element a
// YDeSelect defines.
static void ArrayText(Op* op, std::string& s) {
  auto indexes = [&](int from) {
    for (int i = from; i < op->inarity; i++) {
      if (i > from) s += ",";
      ComposeText(op->inputs[i], s);
    }
  };
  switch (op->ytype) {
    case YExtend:
      s += WireName(op->inputs[0]);
      s += "^";
      if (op->inarity > 1) ComposeText(op->inputs[1], s);
      return;
    case YSelect:
    case YPermut:
      s += WireName(op->inputs[0]);
      s += op->ytype == YSelect ? "[" : "{";
      indexes(1);
      s += op->ytype == YSelect ? "]" : "}";
      return;
    case YDeSelect:
      if (op->outarity > 0 && op->outputs[0]) s += WireName(op->outputs[0]);
      s += "[";
      indexes(1);
      s += "]";
      return;
    default: return;
  }
}

// -- Wire::ComposeText: a name, or a small arithmetic expression written
// out (PostScript parentheses escaped).
static void ComposeText(Wire* w, std::string& s) {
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
  std::string decl = v->GlobalName();
  decl += PSType(v->type);
  StringAff(t, decl.c_str());
  if (known && clk) {
    std::string suffix = "\\) when ";
    suffix += clk->GlobalName();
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
  if (fullname) {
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
  int saved = fullname;
  fullname = 0;
  WritePSHeader(n, t);
  fullname = saved;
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

// ---- Connection points ---------------------------------------------------------

// -- Op::DeltaYOut
static int DeltaYOut(const Gate* g) {
  if (!g->IsOp()) return 0;
  int yt = static_cast<const Op*>(g)->ytype;
  return yt == YArrow ? 12 : yt == YCond ? 9 : 0;
}

// -- Op::DeltaYIn
static int DeltaYIn(const Gate* g, const Wire* w) {
  if (!g->IsOp() || static_cast<const Op*>(g)->ytype != YWhen) return 0;
  return g->inarity > 1 && g->inputs[1] == w ? 9 : 12;
}

// An output with one use, by a gate drawn in its place.
static bool RoutedOutput(const Wire* w) {
  if (!w || !OneDest(w)) return false;
  Gate* d = FirstDest(w);
  if (!d) return false;
  if (d->IsOp()) {
    const Op* op = static_cast<const Op*>(d);
    if (op->ytype == YDeSelect) return false;
    if (IsArrayOp(op) && op->outarity > 0 && !Named(op->outputs[0])) return false;
  }
  return true;
}

// The one-output gate drawn in place that drives an input with one use.
static Gate* RoutedInput(const Wire* w) {
  if (!w || !OneDest(w)) return nullptr;
  Gate* s = FirstGateSrc(w);
  if (!s || s->outarity != 1 || HiddenGate(s)) return nullptr;
  return s;
}

// The pins of one side of a gate: where each wire stands, and for each pin
// the nearest routed pin before it and after it (-1: none). Small gates
// are scanned each time; wide ones are scanned once and remembered.
namespace {
struct PinSide {
  std::unordered_map<const Wire*, int> position;
  std::vector<int> before, after;
};
}  // namespace

static void ScanPins(Wire** ws, int n, bool (*routed)(const Wire*), PinSide& p) {
  p.before.assign(n, -1);
  p.after.assign(n, -1);
  for (int i = 0, last = -1; i < n; i++) {
    p.before[i] = last;
    if (routed(ws[i])) last = i;
  }
  for (int i = n - 1, next = -1; i >= 0; i--) {
    p.after[i] = next;
    if (routed(ws[i])) next = i;
  }
  for (int i = n - 1; i >= 0; i--) p.position[ws[i]] = i;
}

static bool IsRoutedInput(const Wire* w) { return RoutedInput(w) != nullptr; }

constexpr int kWidePins = 16;

// Pin k of w on the side ws (n pins) of g, with the nearest routed pins r
// before and after it.
static void FindPin(const Gate* g, Wire** ws, int n, const Wire* w, bool inputs, int& k,
                    int& before, int& after) {
  bool (*routed)(const Wire*) = inputs ? IsRoutedInput : RoutedOutput;
  if (n > kWidePins) {
    static std::unordered_map<const Gate*, PinSide> sides[2];
    auto it = sides[inputs].find(g);
    if (it == sides[inputs].end()) {
      it = sides[inputs].emplace(g, PinSide()).first;
      ScanPins(ws, n, routed, it->second);
    }
    auto pos = it->second.position.find(w);
    k = pos == it->second.position.end() ? 0 : pos->second;
    before = it->second.before[k];
    after = it->second.after[k];
    return;
  }
  k = 0;
  for (int i = 0; i < n; i++)
    if (ws[i] == w) {
      k = i;
      break;
    }
  before = after = -1;
  for (int i = k - 1; i >= 0 && before < 0; i--)
    if (routed(ws[i])) before = i;
  for (int i = k + 1; i < n && after < 0; i++)
    if (routed(ws[i])) after = i;
}

// -- Gate::OutputOrd: where wire w leaves gate g (x1, y1), its output
// number (x2) and the row of its routing channel (y2), in points.
static void OutputOrd(Gate* g, Wire* w, int& x1, int& y1, int& x2, int& y2) {
  int n = std::max(g->outarity, 1);
  int k, before, after;
  FindPin(g, g->outputs, g->outarity, w, false, k, before, after);
  int h = Height(g);
  x1 = g->aux->xloc * 12;
  y1 = k * 12 * h / n + h * 12 / (2 * n) + g->aux->yloc * 12 + DeltaYOut(g);
  x2 = k;
  y2 = y1;
  if (g->outarity < 2) return;
  int r = before >= 0 ? before : after;
  if (r < 0) return;
  if (r < k)
    y2 = (g->aux->yinf + 2 * k + h - 2 * r - 2) * 12 + 12;
  else
    y2 = (g->aux->yinf + 2 * k - 2 * r) * 12 + 12;
}

// -- Gate::InputOrd: where wire w enters gate g, its input number and the
// row of its routing channel.
static void InputOrd(Gate* g, Wire* w, int& x1, int& y1, int& x2, int& y2) {
  int laid = LaidInputs(g);
  int n = std::max(laid, 1);
  int k, before, after;
  FindPin(g, g->inputs, laid, w, true, k, before, after);
  int h = Height(g);
  x1 = g->aux->xloc * 12 + 24;
  y1 = k * 12 * h / n + h * 12 / (2 * n) + g->aux->yloc * 12 + DeltaYIn(g, w);
  x2 = k;
  y2 = y1;
  // For a laid-out array operator, only the inputs before w count.
  if (g->IsOp() && IsArrayOp(static_cast<Op*>(g))) after = -1;
  int r = before >= 0 ? before : after;
  if (r < 0) return;
  Gate* s = RoutedInput(g->inputs[r]);
  if (r < k)
    y2 = (2 * k + s->aux->ysup - 2 * r - 3) * 12 + 12;
  else
    y2 = (s->aux->yinf + 2 * k - 2 * r) * 12 + 12;
}

// ---- Shapes ------------------------------------------------------------------------

static void WriteText(Font f, const std::string& s, int x, int y) {
  Text t(f, s.c_str(), x, y);
  t.Write();
}

static void WriteLine(int x1, int y1, int x2, int y2, int thickness) {
  Line l(x1, y1, x2, y2);
  l.brush.thickness = thickness;
  l.Write();
}

static void WriteMLine(std::initializer_list<int> xy) {
  MLine m;
  m.brush.thickness = 1;
  for (auto it = xy.begin(); it != xy.end(); it += 2) m.Append(it[0], it[1]);
  m.Write();
}

template <class S>
static void WritePoints(std::initializer_list<int> xy) {
  S s;
  for (auto it = xy.begin(); it != xy.end(); it += 2) s.Append(it[0], it[1]);
  s.Write();
}

static void WritePS(Wire* w, Item* itd);

// -- Op::WritePS: the outline of the operator, its label, then its inputs.
static void WritePS(Op* op) {
  Net* n = op->fnet;
  if (op->Marked(n)) return;
  op->SetMark(n);
  int X = op->aux->xloc * 12, Y = op->aux->yloc * 12;
  int k = LaidInputs(op);
  int H = 24 * k;
  const char* sym = OPSYMS[op->ytype];
  int len = static_cast<int>(std::strlen(sym));
  int lx = 2 * len + X + 14, ly = Y + 12 * k - 6;
  switch (op->ytype) {
    case YPre: {
      Rect r(X, Y, X + 24, Y + H);
      r.Write();
      break;
    }
    case YCurrent: {
      Circ c(X + 12, Y + 12, 12);
      c.Write();
      break;
    }
    case YArrow:
      WritePoints<Poly>(
          {X + 24, Y + H, X + 6, Y + H, X, Y + H - 6, X, Y + 30, X + 6, Y + 24, X + 24, Y + 24});
      WriteLine(X + 15, Y + 24, X + 15, Y + 12, 2);
      WriteLine(X + 15, Y + 12, X + 24, Y + 12, 2);
      ly = Y + 30;
      break;
    case YWhen:
      WritePoints<Poly>({X + 12, Y + 9, X + 24, Y + 9, X + 24, Y + 39, X + 12, Y + 39, X, Y + 24});
      WriteLine(X + 18, Y + 39, X + 18, Y + 45, 2);
      WriteLine(X + 18, Y + 45, X + 24, Y + 45, 2);
      ly = Y + 18;
      break;
    case YCond:
      WritePoints<Poly>({X, Y + 24, X + 24, Y + 18, X + 24, Y + H, X, Y + H - 6});
      WriteLine(X + 12, Y + 21, X + 12, Y + 12, 2);
      WriteLine(X + 12, Y + 12, X + 24, Y + 12, 2);
      ly = Y + 42;
      break;
    case YNot:
      WritePoints<Poly>({X, Y + 12, X + 24, Y, X + 24, Y + H});
      lx = X + 22;
      ly = Y + 12 * k - 5;
      break;
    case YOr:
      WritePoints<BSpl>({X + 24, Y, X, Y, X, Y + H, X + 24, Y + H});
      WritePoints<BSpl>({X + 24, Y, X + 18, Y, X + 18, Y + H, X + 24, Y + H});
      WriteLine(X + 24, Y + 12, X + 19, Y + 12, 2);
      WriteLine(X + 24, Y + H - 12, X + 19, Y + H - 12, 2);
      lx = X + 15;
      break;
    case YAnd:
      WritePoints<BSpl>({X + 24, Y, X, Y, X, Y + H, X + 24, Y + H});
      {
        MLine m;
        m.Append(X + 24, Y);
        m.Append(X + 24, Y + H);
        m.Write();
      }
      lx = X + 21;
      break;
    default:
      WritePoints<Poly>({X + 6, Y, X + 18, Y, X + 24, Y + 6, X + 24, Y + H - 6, X + 18, Y + H,
                         X + 6, Y + H, X, Y + H - 6, X, Y + 6});
      break;
  }
  WriteText(Courier8, sym, lx, ly);
  for (int i = 0; i < k; i++) WritePS(op->inputs[i], op);
}

// -- Call::WritePS: an octagon labelled with the callee's name in pieces of
// four characters, then its inputs.
static void WritePS(Call* c) {
  Net* n = c->fnet;
  if (c->Marked(n)) return;
  c->SetMark(n);
  int X = c->aux->xloc * 12, Y = c->aux->yloc * 12;
  int h = Height(c);
  WritePoints<Poly>({X + 6, Y, X + 18, Y, X + 24, Y + 6, X + 24, Y + 12 * h - 6, X + 18, Y + 12 * h,
                     X + 6, Y + 12 * h, X, Y + 12 * h - 6, X, Y + 6});
  std::string name = c->net ? GetString(c->net->symbol) : "";
  int L = static_cast<int>(name.size());
  int size = std::max(0, std::min(h - 1, (L - 1) / 4));
  for (int p = 0; p < size; p++)
    WriteText(Courier8, name.substr(4 * p, 4), 2 * 4 + X + 14,
              (c->aux->yloc + p) * 12 + 6 * h - 6 * size - 6);
  std::string rest = name.substr(std::min<size_t>(name.size(), 4 * static_cast<size_t>(size)));
  WriteText(Courier8, rest, X + 2 * static_cast<int>(rest.size()) + 14, Y + 6 * h + 6 * size - 6);
  for (int i = 0; i < c->inarity; i++) WritePS(c->inputs[i], c);
}

// ---- Connections ------------------------------------------------------------------

static int Inar(const Gate* g) { return LaidInputs(g); }

// -- WritePSConnectGateGate: from output of gtl to input of gtr.
static void WritePSConnectGateGate(Wire* w, Gate* gtl, Gate* gtr) {
  int xa, ya, xb, yb, xc, yc, xd, yd;
  InputOrd(gtr, w, xa, ya, xb, yb);
  OutputOrd(gtl, w, xc, yc, xd, yd);
  int n = Inar(gtr);
  int xbp = ya < yc ? (n + gtr->aux->xloc - xb) * 12 + 18 : (gtr->aux->xloc + xb) * 12 + 30;
  int xdp =
      yc < ya ? (xd + gtl->aux->xloc - gtl->outarity) * 12 + 6 : (gtl->aux->xloc - xd) * 12 - 6;
  if (gtl->outarity <= 1) yb = yc;
  WriteMLine({xa, ya, xbp, ya, xbp, yb, xdp, yb, xdp, yc, xc, yc});
  Iter ir;
  Var* v = nullptr;
  w->IdfBegin(ir);
  while (w->VarIdf(ir, v))
    if (v->mode == LOCAL) {
      WriteText(Courier10, LabelName(v), xdp, yd);
      break;
    }
}

// -- WritePSConnectTextGate: a label s feeding an input of gt.
static void WritePSConnectTextGate(Wire* w, Gate* gt, const std::string& s) {
  int xa, ya, xb, yb;
  InputOrd(gt, w, xa, ya, xb, yb);
  int n = Inar(gt);
  int xbp = ya < yb ? (n + gt->aux->xloc - xb) * 12 + 18 : (gt->aux->xloc + xb) * 12 + 30;
  WriteMLine({xa, ya, xbp, ya, xbp, yb, 12 * n + xa, yb});
  int len = static_cast<int>(s.size());
  WriteText(Courier10, s, 12 * n + 5 * len + xa + 2, yb - 6);
}

// -- WritePSConnectGateText: the output of gt going to the label s.
static void WritePSConnectGateText(Wire* w, Gate* gt, const std::string& s) {
  int xa, ya, xb, yb;
  OutputOrd(gt, w, xa, ya, xb, yb);
  int xbp = ya < yb ? (xb + gt->aux->xloc - gt->outarity) * 12 + 6 : (gt->aux->xloc - xb) * 12 - 6;
  WriteText(Courier10, s, 180, yb - 6);
  WriteMLine({182, yb, xbp, yb, xbp, ya, xa, ya});
}

// -- WritePSConnectTextText: label sl copied to label sd, at row y.
static void WritePSConnectTextText(const std::string& sl, const std::string& sd, int y) {
  int Y = 12 * y;
  WriteText(Courier10, sd, 180, Y - 6);
  WriteText(Courier10, sl, 5 * static_cast<int>(sl.size()) + 216, Y - 6);
  WriteLine(182, Y, 214, Y, 1);
}

// The text a label of w shows to its user: the array text of a hidden
// array operator driving it, else the wire's own text.
static std::string LabelOf(Wire* w) {
  std::string s;
  Iter ir;
  Op* op = nullptr;
  w->SrcBegin(ir);
  while (w->OpSrc(ir, op))
    if (Hidden(op)) {
      ArrayText(op, s);
      return s;
    }
  ComposeText(w, s);
  return s;
}

// The name of another identifier of w than the variable v.
static std::string OtherName(Wire* w, Item* v) {
  Iter ir;
  Ident* id = nullptr;
  w->IdfBegin(ir);
  while (w->IdentIdf(ir, id))
    if (id != v) return IdentText(id);
  return std::string();
}

// -- Wire::WritePSConnect: the line from w's source to its user itd (a
// gate, an output or root local, or a YDeSelect).
static void WritePSConnect(Wire* w, Item* itd) {
  Op* desel =
      itd->IsOp() && static_cast<Op*>(itd)->ytype == YDeSelect ? static_cast<Op*>(itd) : nullptr;
  if (itd->IsVar() || desel) {
    std::string sd;
    int row;
    if (desel) {
      ArrayText(desel, sd);
      row = desel->aux->yloc;
    } else {
      sd = LabelName(static_cast<Var*>(itd));
      row = itd->aux->yloc;
    }
    Gate* src = DrawnSource(w);
    if (src) {
      WritePSConnectGateText(w, src, sd);
    } else {
      std::string sl = desel ? LabelOf(w) : OtherName(w, itd);
      WritePSConnectTextText(sl, sd, row);
    }
    return;
  }
  if (!itd->IsGate()) return;
  Gate* gr = static_cast<Gate*>(itd);
  Gate* src = FirstGateSrc(w);
  if (src && OneDest(w) && !DrivenBy(w, YDeSelect) && !DrivenByHidden(w)) {
    WritePSConnectGateGate(w, src, gr);
    return;
  }
  WritePSConnectTextGate(w, gr, LabelOf(w));
}

// -- Wire::WritePS: the connection to the user itd, then, for a wire with
// one use (or a root), the gates that drive it.
static void WritePS(Wire* w, Item* itd) {
  if (!w) return;
  WritePSConnect(w, itd);
  if (!firstwire && !OneDest(w)) return;
  firstwire = 0;
  Op* user = itd->IsOp() ? static_cast<Op*>(itd) : nullptr;
  bool indexOfArray = user && IsArrayOp(user) && user->inarity > 0 && user->inputs[0] != w;
  Iter ir;
  Op* op = nullptr;
  w->SrcBegin(ir);
  while (w->OpSrc(ir, op)) {
    if (op->ytype == YDeSelect) {
      // Transparent: the element value is drawn up to the element's label.
      if (op->Marked(op->fnet)) continue;
      op->SetMark(op->fnet);
      if (op->inarity > 0) WritePS(op->inputs[0], op);
    } else if (Hidden(op) || indexOfArray) {
      continue;
    } else {
      WritePS(op);
    }
  }
  Call* c = nullptr;
  w->SrcBegin(ir);
  while (w->CallSrc(ir, c)) WritePS(c);
}

// -- Net::WritePSIO: the stubs of the inputs (left) and outputs (right).
static void WritePSIO(Net* n) {
  int h0 = (PSTextHeight(n->naux->header) + PSTextHeight(n->naux->locdecl)) * 15 + 24;
  int h = h0;
  Iter ir;
  Var* v = nullptr;
  Begin(n->inputs, ir);
  while (Next(n->inputs, ir, v)) {
    WriteLine(n->naux->xmax * 12 - 6, n->naux->ymin * 12 + h, n->naux->xmax * 12 + 6,
              n->naux->ymin * 12 + h, 1);
    WriteText(Courier10, GetString(v->symbol), n->naux->xmax * 12 - 8, n->naux->ymin * 12 + h - 6);
    h += 24;
  }
  h = h0;
  Begin(n->outputs, ir);
  while (Next(n->outputs, ir, v)) {
    const char* name = GetString(v->symbol);
    WriteLine(n->naux->xmin * 12 - 6, n->naux->ymin * 12 + h, n->naux->xmin * 12 + 6,
              n->naux->ymin * 12 + h, 1);
    WriteText(Courier10, name, n->naux->xmin * 12 + 5 * static_cast<int>(std::strlen(name)) + 8,
              n->naux->ymin * 12 + h - 6);
    h += 24;
  }
}

// -- Net::WritePS: the frame, its texts and stubs, the trees of its roots,
// then the called nets.
static void WritePSNet(Net* n) {
  if (n->MetaMarked()) return;
  n->SetMetaMark();
  Rect frame(n->naux->xmin * 12, n->naux->ymin * 12, n->naux->xmax * 12, n->naux->ymax * 12);
  frame.brush.pattern = kDashed;
  frame.Write();
  WriteText(CourierBold12, n->naux->header ? n->naux->header : "", n->naux->xmax * 12 - 12,
            n->naux->ymin * 12 + 12);
  if (n->naux->locdecl)
    WriteText(CourierBold12, n->naux->locdecl, n->naux->xmax * 12 - 12,
              n->naux->ymin * 12 + 15 * PSTextHeight(n->naux->header) + 12);
  WritePSIO(n);
  n->NewMark();
  Iter ir;
  Var* v = nullptr;
  Begin(n->outputs, ir);
  while (Next(n->outputs, ir, v)) {
    firstwire = 1;
    WritePS(v->generator, v);
  }
  Begin(n->locals, ir);
  while (Next(n->locals, ir, v)) {
    if (!RootLocal(v)) continue;
    firstwire = 1;
    WritePS(v->generator, v);
  }
  Call* c = nullptr;
  Begin(n->calls, ir);
  while (Next(n->calls, ir, c))
    if (c->net) WritePSNet(c->net);
}

// ---- Support files ------------------------------------------------------------------

// Copies the support file name of the data directory to the output,
// byte for byte.
static void CopySupportFile(const char* name, const char* where) {
  std::string path = DataDir() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    std::snprintf(errst, sizeof errst, "Unable to open %s", name);
    KorvalError(947, where, errst);
  }
  // Pending text of the writer goes out first.
  char buf[1 << 14];
  size_t k;
  while ((k = std::fread(buf, 1, sizeof buf, f)) > 0) std::fwrite(buf, 1, k, outfile);
  std::fclose(f);
}

static void WriteProlog() { CopySupportFile("Prolog.ps", "WriteProlog"); }
static void WriteInit() { CopySupportFile("Init.ps", "WriteInit"); }
static void WriteConc() { CopySupportFile("Conc.ps", "WriteConc"); }

// -- Net::Draw: the whole drawing of net n (on the root net: of every node).
static void DrawNet(Net* n) {
  boundingboy = 0;
  WriteProlog();
  WriteInit();
  std::vector<Net*> nets;
  if (!n->father) {
    Iter ir;
    Net* s = nullptr;
    Begin(n->sons, ir);
    while (Next(n->sons, ir, s)) nets.push_back(s);
  } else {
    nets.push_back(n);
  }
  NewMetaMark();
  for (Net* s : nets) WalkNet<Depth>(s, false);
  NewMetaMark();
  for (Net* s : nets) WalkNet<Width>(s, false);
  NewMetaMark();
  for (Net* s : nets) PlaceNet(s);
  NewMetaMark();
  for (Net* s : nets) WritePSNet(s);
  WriteConc();
}

void Draw() { DrawNet(mainnet); }
