// -d, second half: the Idraw PostScript drawing of the main net and of the
// nets it calls, at the places the layout found.
//
// The shapes mirror the layout's x so that inputs end up on the left of
// the page. Each net's frame is dashed; its header and local declarations
// are the texts the layout made. The shapes are written after the prolog
// and before the conclusion copied from the support files.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "AbstractTree_Type.h"
#include "DataDir.h"
#include "DrawLayout.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "SchematicWriter.h"
#include "Strings_ExtCte.h"
#include "Tool_ExtVar.h"
#include "Walk.h"
#include "Writers.h"
#include "symbols.h"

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
  Write(&t);
}

static void WriteLine(int x1, int y1, int x2, int y2, int thickness) {
  Line l(x1, y1, x2, y2);
  l.brush.thickness = thickness;
  Write(&l);
}

static void WriteMLine(std::initializer_list<int> xy) {
  MLine m;
  m.brush.thickness = 1;
  for (auto it = xy.begin(); it != xy.end(); it += 2) m.Append(it[0], it[1]);
  Write(&m);
}

template <class S>
static void WritePoints(std::initializer_list<int> xy) {
  S s;
  for (auto it = xy.begin(); it != xy.end(); it += 2) s.Append(it[0], it[1]);
  Write(&s);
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
      Write(&r);
      break;
    }
    case YCurrent: {
      Circ c(X + 12, Y + 12, 12);
      Write(&c);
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
        Write(&m);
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
  Write(&frame);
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
  LayoutNets(nets);
  NewMetaMark();
  for (Net* s : nets) WritePSNet(s);
  WriteConc();
}

void Draw() { DrawNet(mainnet); }
