// -g: reads an Idraw schematic and prints the nodes it shows as Lustre.
//
// -- drawing: dashed frames, solid outlines, lines, texts  ==>  one net per
//    frame (interface from the lines crossing the frame, gates from the
//    outlines and their labels, wires from the lines, joined by touching
//    and by the texts they cross), printed as Lustre equations.
//
// Needs nothing before it (no Lustre file is read); leaves `rootnet` set
// to a root holding the nets of the drawing. The steps:
//   1. read the shapes (GetFromFile);
//   2. Clean: line pieces that close an outline become one polygon;
//   3. bounding boxes; 4. ReClean: shapes drawn inside outlines go;
//   5. PSInterpretDecls: frames become nets with their interface;
//   6. per frame: its shapes become wires, gates and names, then Lustre.
// A drawing is outside input: every step is linear or near it on the
// number of shapes (a grid of cells answers the "what is near" questions)
// and ends with a result or a KorvalError, never a crash or a hang.
#include "Interpret.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "AbstractTree_Type.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "PrintLustre.h"
#include "Schematic_Class.h"
#include "ScopedMode.h"
#include "Tool_ExtVar.h"
#include "ZFile_Class.h"
#include "symbols.h"

using Shapes = std::vector<Schematic*>;

// ---- Operators ------------------------------------------------------------------

int Text::Operator(int& yt) const {
  static const struct {
    const char* text;
    int ytype;
  } kOps[] = {{"and", YAnd},  {"or", YOr},           {"not", YNot},     {"if", YCond},
              {"pre", YPre},  {"Current", YCurrent}, {"cur", YCurrent}, {"when", YWhen},
              {"->", YArrow}, {"[]", YSelect},       {"][", YDeSelect}};
  for (const auto& op : kOps)
    if (text == op.text) {
      yt = op.ytype;
      return 1;
    }
  return 0;
}

// ---- A grid of cells over the page --------------------------------------------------

namespace {
// Items (numbered from 0) registered under boxes; a query returns, in
// increasing order, the items whose box meets the box asked for. An item
// whose box covers many cells is kept aside and returned by every query.
class Grid {
 public:
  static constexpr int kCell = 64;
  static constexpr long long kMaxCells = 64;

  void Insert(int id, const Box& b) {
    long long x0 = Cell(b.left), x1 = Cell(b.right), y0 = Cell(b.bottom), y1 = Cell(b.top);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCells) {
      big.push_back(id);
      return;
    }
    for (long long x = x0; x <= x1; x++)
      for (long long y = y0; y <= y1; y++) cells[Key(x, y)].push_back(id);
  }

  // Ids near box b (a superset of those whose box meets b), sorted.
  void Query(const Box& b, std::vector<int>& out) {
    out.clear();
    stamp++;
    auto add = [&](int id) {
      if (static_cast<size_t>(id) >= seen.size()) seen.resize(id + 1, 0);
      if (seen[id] == stamp) return;
      seen[id] = stamp;
      out.push_back(id);
    };
    long long x0 = Cell(b.left), x1 = Cell(b.right), y0 = Cell(b.bottom), y1 = Cell(b.top);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > 4 * kMaxCells) {
      for (auto& c : cells)
        for (int id : c.second) add(id);
    } else {
      for (long long x = x0; x <= x1; x++)
        for (long long y = y0; y <= y1; y++) {
          auto it = cells.find(Key(x, y));
          if (it != cells.end())
            for (int id : it->second) add(id);
        }
    }
    for (int id : big) add(id);
    std::sort(out.begin(), out.end());
  }

 private:
  static long long Cell(long long v) { return v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell); }
  static long long Key(long long x, long long y) { return x * 1000003LL + y; }
  std::unordered_map<long long, std::vector<int>> cells;
  std::vector<int> big;
  std::vector<int> seen;
  int stamp = 0;
};

Box Enlarged(const Box& b, int d) {
  Box e;
  e.left = b.left - d;
  e.right = b.right + d;
  e.bottom = b.bottom - d;
  e.top = b.top + d;
  return e;
}

Box PointBox(const Point* p, int d) {
  Box b;
  b.left = p->abs - d;
  b.right = p->abs + d;
  b.bottom = p->ord - d;
  b.top = p->ord + d;
  return b;
}

Box SegmentBox(const Point* a, const Point* b) {
  Box x;
  x.left = std::min(a->abs, b->abs);
  x.right = std::max(a->abs, b->abs);
  x.bottom = std::min(a->ord, b->ord);
  x.top = std::max(a->ord, b->ord);
  return x;
}

bool IsWireShape(const Schematic* s) {
  return s->shape == BSPL || s->shape == LINE || s->shape == MLINE;
}

bool IsDashed(const Schematic* s) { return s->brush.pattern == kDashed; }

bool IsFrame(const Schematic* s) { return IsDashed(s) && (s->shape == RECT || s->shape == POLY); }
}  // namespace

// ---- Clean: outlines drawn in pieces ------------------------------------------------

namespace {
struct PathSearch {
  Shapes& all;
  Grid ends;  // first and last points of every shape
  std::vector<int> visited;
  int stamp = 0;
  std::vector<int> near;

  explicit PathSearch(Shapes& a) : all(a), visited(a.size(), 0) {
    for (size_t i = 0; i < all.size(); i++) {
      Schematic* s = all[i];
      if (!s->First()) continue;
      ends.Insert(static_cast<int>(i), PointBox(s->First(), 2));
      ends.Insert(static_cast<int>(i), PointBox(s->Last(), 2));
    }
  }

  // -- ClosedPath: a chain of shapes from pts back to ptd, other than scs
  // and the shapes already visited in this search; on success csl lists
  // the chain from the start.
  bool ClosedPath(int scs, const Point* pts, const Point* ptd, std::vector<int>& csl) {
    std::vector<int> cand;
    ends.Query(PointBox(pts, 2), cand);
    for (int i : cand) {
      Schematic* s = all[i];
      if (i == scs || s->killed || visited[i] == stamp || !s->First()) continue;
      const Point* F = s->First();
      const Point* L = s->Last();
      const Point* other = nullptr;
      if (F->CloseTo(pts))
        other = L;
      else if (L->CloseTo(pts))
        other = F;
      else
        continue;
      visited[i] = stamp;
      if (other->CloseTo(ptd) || ClosedPath(scs, other, ptd, csl)) {
        csl.insert(csl.begin(), i);
        return true;
      }
    }
    return false;
  }
};
}  // namespace

static void Clean(Shapes& fsl) {
  PathSearch search(fsl);
  Shapes made;
  size_t n = fsl.size();
  for (size_t k = 0; k < n; k++) {
    Schematic* s = fsl[k];
    if (s->killed || !IsWireShape(s) || !s->First()) continue;
    std::vector<int> chain;
    search.stamp++;
    search.visited[k] = search.stamp;
    if (!search.ClosedPath(static_cast<int>(k), s->First(), s->Last(), chain)) continue;
    Poly* p = new Poly;
    s->killed = 1;
    for (eList* e = s->points.first; e && e->next; e = e->next)
      p->Add(static_cast<Point*>(e->pval));
    Point end = *s->Last();
    for (int i : chain) {
      Schematic* piece = fsl[i];
      piece->killed = 1;
      std::vector<Point*> pts;
      for (eList* e = piece->points.first; e; e = e->next)
        pts.push_back(static_cast<Point*>(e->pval));
      if (!pts.front()->CloseTo(&end)) std::reverse(pts.begin(), pts.end());
      for (size_t j = 0; j + 1 < pts.size(); j++) p->Add(pts[j]);
      end = *pts.back();
    }
    p->brush = s->brush;
    made.push_back(p);
  }
  Shapes kept;
  for (Schematic* s : fsl)
    if (!s->killed) kept.push_back(s);
  for (Schematic* s : made) kept.push_back(s);
  fsl.swap(kept);
}

// -- ReClean: shapes drawn inside a gate outline (not texts: they name it).
static void ReClean(Shapes& fsl) {
  Grid boxes;
  for (size_t i = 0; i < fsl.size(); i++) boxes.Insert(static_cast<int>(i), fsl[i]->box);
  std::vector<int> cand;
  for (size_t k = 0; k < fsl.size(); k++) {
    Schematic* c = fsl[k];
    if (c->killed || IsDashed(c) || c->shape == TEXT) continue;
    if (c->shape != RECT && c->shape != POLY && c->shape != CBSPL) continue;
    boxes.Query(Enlarged(c->box, 3), cand);
    for (int i : cand) {
      Schematic* s = fsl[i];
      if (s == c || s->killed || s->shape == TEXT) continue;
      if (s->InsideEpsilon(c)) s->killed = 1;
    }
  }
  Shapes kept;
  for (Schematic* s : fsl)
    if (!s->killed) kept.push_back(s);
  fsl.swap(kept);
}

// ---- Frames into nets -------------------------------------------------------------

static char* CopyText(const std::string& s) {
  char* c = static_cast<char*>(MemAlloc(s.size() + 1));
  std::memcpy(c, s.c_str(), s.size() + 1);
  return c;
}

static std::string FirstWord(const std::string& s, int skip) {
  char w[256];
  int pos = 0;
  for (int i = 0; i <= skip; i++)
    if (!strgetw(pos, s.c_str(), w, sizeof w)) return std::string();
  return w;
}

static std::string Where(const Schematic* s) {
  char buf[64];
  const Point* p = s->First();
  std::snprintf(buf, sizeof buf, "(%d, %d)", p ? p->abs : 0, p ? p->ord : 0);
  return buf;
}

// -- PSInterpretDecls: every frame becomes a net named by its "node" or
// "bloc" text, with the inputs and outputs of the lines crossing it.
static void PSInterpretDecls(Shapes& fsl, Shapes& snl, std::vector<Net*>& nl) {
  // The root net; the frames are set apart from the other shapes.
  rootnet = new Net(nullptr, 0, nullptr, 0, 0, NODE, nullptr, nullptr, 0);
  Shapes rest;
  for (Schematic* s : fsl) (IsFrame(s) ? snl : rest).push_back(s);
  fsl.swap(rest);
  // Names and local declarations.
  for (Schematic* f : snl) {
    Net* net = nullptr;
    for (Schematic* s : fsl) {
      if (s->killed || s->shape != TEXT || !s->Overlap(f)) continue;
      std::string word = FirstWord(static_cast<Text*>(s)->text, 0);
      if (word != "node" && word != "bloc") continue;
      std::string name = FirstWord(static_cast<Text*>(s)->text, 1);
      net = new Net(rootnet, 1, nullptr, Symbol(name.c_str()), 0, word == "node" ? NODE : BLOC,
                    nullptr, nullptr, 0);
      net->NAux()->header = CopyText(static_cast<Text*>(s)->text);
      s->killed = 1;
      break;
    }
    if (!net) KorvalError(893, "PSInterpretDecls", "Net without name");
    for (Schematic* s : fsl) {
      if (s->killed || s->shape != TEXT || !s->Overlap(f)) continue;
      if (FirstWord(static_cast<Text*>(s)->text, 0) != "var") continue;
      net->NAux()->locdecl = CopyText(static_cast<Text*>(s)->text);
      s->killed = 1;
    }
    nl.push_back(net);
  }
  Shapes alive;
  for (Schematic* s : fsl)
    if (!s->killed) alive.push_back(s);
  fsl.swap(alive);
  SchematicList texts;
  for (Schematic* s : fsl)
    if (s->shape == TEXT) texts.Append(s);
  // Interface lines.
  for (size_t k = 0; k < snl.size(); k++) {
    const Box& fb = snl[k]->box;
    for (Schematic* s : fsl) {
      if (s->shape != LINE && s->shape != MLINE) continue;
      const Point* a = s->First();
      const Point* z = s->Last();
      int in = a->InsideBox(fb.left, fb.bottom, fb.right, fb.top) +
               z->InsideBox(fb.left, fb.bottom, fb.right, fb.top);
      if (in != 1) continue;
      Text* t = s->AssociatedText(&texts);
      if (!t) {
        std::snprintf(errst, sizeof errst, "Interface line at %s without a name", Where(s).c_str());
        KorvalError(894, "PSInterpretDecls", errst);
      }
      int sym = Symbol(t->text.c_str());
      if (a->abs < fb.left || z->abs < fb.left)
        nl[k]->PutInput(sym, nullptr, 0, nullptr);
      else
        nl[k]->PutOutput(sym, nullptr, 0, nullptr);
    }
  }
}

// ---- One node ------------------------------------------------------------------------

namespace {
// The wires of a node: one per wire shape at first; merging forwards a
// wire to the one that absorbed it.
struct NodeWires {
  Shapes shapes;
  std::vector<Wire*> wires;
  std::unordered_map<Wire*, Wire*> forward;

  Wire* Current(int i) {
    Wire* w = wires[i];
    while (true) {
      auto it = forward.find(w);
      if (it == forward.end()) break;
      w = it->second;
    }
    wires[i] = w;
    return w;
  }
  // to absorbs w.
  void Merge(Wire* to, Wire* w) {
    if (to == w) return;
    to->Absorb(w);
    forward[w] = to;
  }
};

struct Pin {
  long long key;
  int order;
  Wire* wire;
};
}  // namespace

// Arity of the operators the drawings show: inputs (-1: at least 2), outputs.
static void OperatorArity(int yt, int& in, int& out) {
  out = 1;
  switch (yt) {
    case YAnd:
    case YOr:
    case YWhen:
    case YArrow: in = 2; return;
    case YNot:
    case YPre:
    case YCurrent: in = 1; return;
    case YCond: in = 3; return;
    default: in = -1; return;
  }
}

static Wire** WireArray(const std::vector<Pin>& pins) {
  Wire** a = NewWireArray(std::max<int>(1, static_cast<int>(pins.size())));
  for (size_t i = 0; i < pins.size(); i++) a[i] = pins[i].wire;
  return a;
}

// -- PSInterpretGates: every outline becomes an operator or a call, with
// the wires that touch it as pins (inputs enter from the left, outputs
// leave to the right; higher on the page first).
static void PSInterpretGates(Net* nt, Shapes& sgtl, Shapes& sidl, NodeWires& nw) {
  Grid ends;
  for (size_t i = 0; i < nw.shapes.size(); i++) {
    Schematic* s = nw.shapes[i];
    eList* f = s->points.first;
    if (!f || !f->next) continue;
    ends.Insert(static_cast<int>(i),
                SegmentBox(static_cast<Point*>(f->pval), static_cast<Point*>(f->next->pval)));
    eList* z = s->points.last;
    ends.Insert(static_cast<int>(i),
                SegmentBox(static_cast<Point*>(z->prev->pval), static_cast<Point*>(z->pval)));
  }
  Grid names;
  for (size_t i = 0; i < sidl.size(); i++) names.Insert(static_cast<int>(i), sidl[i]->box);
  std::vector<int> cand;
  for (Schematic* g : sgtl) {
    // 1. Pins.
    std::vector<Pin> ins, outs;
    int order = 0;
    ends.Query(Enlarged(g->box, 3), cand);
    for (int i : cand) {
      int m1, m2;
      long long h1, h2;
      if (!nw.shapes[i]->GateIO(g, m1, h1, m2, h2)) continue;
      Wire* w = nw.Current(i);
      if (m1 >= 0) (m1 == 1 ? ins : outs).push_back({h1, order++, w});
      if (m2 >= 0) (m2 == 1 ? ins : outs).push_back({h2, order++, w});
    }
    // Higher first; among equal keys, the pin found last first.
    auto byKey = [](const Pin& a, const Pin& b) {
      return a.key != b.key ? a.key > b.key : a.order > b.order;
    };
    std::sort(ins.begin(), ins.end(), byKey);
    std::sort(outs.begin(), outs.end(), byKey);
    // 2. Name.
    names.Query(g->box, cand);
    int found = -1;
    for (int i : cand) {
      if (sidl[i]->killed || !sidl[i]->Inside(g)) continue;
      if (found >= 0) KorvalError(985, "PSInterpretGates", "Gate with two names");
      found = i;
    }
    if (found < 0) KorvalError(876, "PSInterpretGates", "Gate with no name");
    Text* label = static_cast<Text*>(sidl[found]);
    label->killed = 1;
    // 3. The gate.
    int nin = static_cast<int>(ins.size()), nout = static_cast<int>(outs.size());
    int yt = 0;
    if (label->Operator(yt)) {
      int want, wantout;
      OperatorArity(yt, want, wantout);
      if ((want >= 0 ? nin != want : nin < 2) || nout != wantout) {
        std::snprintf(errst, sizeof errst, "Gate %.40s at %s with %d inputs and %d outputs",
                      label->text.c_str(), Where(g).c_str(), nin, nout);
        KorvalError(877, "PSInterpretGates", errst);
      }
      new Op(nt, yt, nin, nout, WireArray(ins), WireArray(outs));
    } else {
      // A name that is no node of the drawing is called all the same: a
      // placeholder node of that name stands for it.
      int sym = Symbol(label->text.c_str());
      Net* callee = rootnet->GetNet(sym, nullptr);
      if (!callee) callee = new Net(rootnet, 1, nullptr, sym, 0, NODE, nullptr, nullptr, 0);
      new Call(nt, callee, nin, nout, WireArray(ins), WireArray(outs));
    }
  }
}

// -- PSInterpretNameWires: a text crossed by a wire names it; texts that
// are no declared name become locals.
static void PSInterpretNameWires(Net* nt, Shapes& sidl, NodeWires& nw) {
  Grid texts;
  for (size_t i = 0; i < sidl.size(); i++)
    if (!sidl[i]->killed) texts.Insert(static_cast<int>(i), Enlarged(sidl[i]->box, 8));
  std::vector<int> cand, near;
  for (size_t k = 0; k < nw.shapes.size(); k++) {
    Schematic* W = nw.shapes[k];
    // The texts near any segment of W, in list order.
    near.clear();
    for (eList* e = W->points.first; e && e->next; e = e->next) {
      texts.Query(SegmentBox(static_cast<Point*>(e->pval), static_cast<Point*>(e->next->pval)),
                  cand);
      near.insert(near.end(), cand.begin(), cand.end());
    }
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    for (int i : near) {
      Text* t = static_cast<Text*>(sidl[i]);
      bool cut = false;
      for (eList* e = W->points.first; e && e->next && !cut; e = e->next) {
        Point* a = static_cast<Point*>(e->pval);
        Point* b = static_cast<Point*>(e->next->pval);
        Line seg(a->abs, a->ord, b->abs, b->ord);
        cut = seg.Cut(t);
      }
      if (!cut) continue;
      int sym = Symbol(t->text.c_str());
      Item* it = nt->GetItem(sym);
      Var* v = it && it->IsVar() && it->fnet == nt ? static_cast<Var*>(it)
                                                   : nt->PutLocal(sym, nullptr, 0, nullptr);
      nw.Merge(v->generator, nw.Current(static_cast<int>(k)));
    }
  }
}

// -- PSInterpretConnectWires: a wire whose end touches another wire joins it.
static void PSInterpretConnectWires(NodeWires& nw) {
  struct Seg {
    int shape;
    Line* line;
  };
  std::vector<Seg> segs;
  Grid grid;
  for (size_t k = 0; k < nw.shapes.size(); k++) {
    Schematic* V = nw.shapes[k];
    for (eList* e = V->points.first; e && e->next; e = e->next) {
      Point* a = static_cast<Point*>(e->pval);
      Point* b = static_cast<Point*>(e->next->pval);
      Line* l = new Line(a->abs, a->ord, b->abs, b->ord);
      l->DefineBoundingBox();
      grid.Insert(static_cast<int>(segs.size()), Enlarged(l->box, 3));
      segs.push_back({static_cast<int>(k), l});
    }
  }
  std::vector<int> cand;
  auto link = [&](size_t k, const Point* a, const Point* b) {
    Line S(a->abs, a->ord, b->abs, b->ord);
    Box q = SegmentBox(a, b);
    grid.Query(q, cand);
    for (int i : cand) {
      if (segs[i].shape == static_cast<int>(k)) continue;
      if (!S.Linked(segs[i].line)) continue;
      nw.Merge(nw.Current(segs[i].shape), nw.Current(static_cast<int>(k)));
      return;
    }
  };
  for (size_t k = 0; k < nw.shapes.size(); k++) {
    Schematic* W = nw.shapes[k];
    eList* f = W->points.first;
    if (!f || !f->next) continue;
    link(k, static_cast<Point*>(f->pval), static_cast<Point*>(f->next->pval));
    if (W->nbpoints > 2) {
      eList* z = W->points.last;
      link(k, static_cast<Point*>(z->prev->pval), static_cast<Point*>(z->pval));
    }
  }
}

// A loop of nameless wires cannot be written as equations (the printer
// would follow it for ever): it is refused. Depth-first over the wires,
// from each wire to the inputs of the gates driving it, with an explicit
// stack.
static void CheckNamelessLoops(Net* nt, NodeWires& nw) {
  std::unordered_map<Wire*, int> state;  // 1 on the current path, 2 done
  struct Frame {
    Wire* wire;
    std::vector<Wire*> ins;
    size_t next;
  };
  std::vector<Frame> stack;
  auto nameless = [](Wire* w) { return w && w->alive && w->idfs->Empty(); };
  auto push = [&](Wire* w) {
    state[w] = 1;
    Frame f{w, {}, 0};
    for (eList* e = w->srcs->first; e; e = e->next) {
      Gate* g = static_cast<Gate*>(e->pval);
      for (int i = 0; i < g->inarity; i++) f.ins.push_back(g->inputs[i]);
    }
    stack.push_back(std::move(f));
  };
  for (size_t k = 0; k < nw.shapes.size(); k++) {
    Wire* root = nw.Current(static_cast<int>(k));
    if (!nameless(root) || state.count(root)) continue;
    push(root);
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.next >= f.ins.size()) {
        state[f.wire] = 2;
        stack.pop_back();
        continue;
      }
      Wire* in = f.ins[f.next++];
      if (!nameless(in)) continue;
      auto it = state.find(in);
      if (it == state.end()) {
        push(in);
      } else if (it->second == 1) {
        std::snprintf(errst, sizeof errst, "Loop of wires without a name in node %.100s",
                      GetString(nt->symbol));
        KorvalError(878, "PSInterpretPrintNode", errst);
      }
    }
  }
}

// -- PSInterpretPrintNode: the drawing's own header and declarations, then
// the equations.
static void PSInterpretPrintNode(Net* nt, NodeWires& nw) {
  CheckNamelessLoops(nt, nw);
  nt->NewAffMark();
  ScopedMode<int> plain(fullnames, 0);
  if (nt->naux->header) Aff(nt->naux->header);
  Aff("\n");
  if (nt->naux->locdecl) {
    Aff(nt->naux->locdecl);
    Aff("\n");
  }
  LuxPrintEqs(nt);
}

// -- PSInterpretNode: the shapes of one frame into the net nt, printed.
static void PSInterpretNode(Net* nt, Shapes& sl) {
  // Sort: names, gates, wires.
  Shapes sidl, sgtl;
  NodeWires nw;
  for (Schematic* s : sl) {
    switch (s->shape) {
      case TEXT: sidl.push_back(s); break;
      case RECT:
      case POLY:
      case CBSPL:
      case CIRC:
      case ELLI: sgtl.push_back(s); break;
      case BSPL:
      case LINE:
      case MLINE: nw.shapes.push_back(s); break;
    }
  }
  // InitWires.
  for (size_t i = 0; i < nw.shapes.size(); i++) nw.wires.push_back(new Wire(nt));
  PSInterpretGates(nt, sgtl, sidl, nw);
  Shapes names;
  for (Schematic* s : sidl)
    if (!s->killed) names.push_back(s);
  PSInterpretNameWires(nt, names, nw);
  PSInterpretConnectWires(nw);
  PSInterpretPrintNode(nt, nw);
}

void PSInterpret(const char* name) {
  // Read the shapes.
  SchematicList list;
  GetFromFile(name, &list);
  Shapes all;
  Iter ir;
  Schematic* s = nullptr;
  list.Begin(ir);
  while (list.Next(ir, s)) all.push_back(s);
  // Outlines closed, bounding boxes, shapes inside outlines dropped.
  Clean(all);
  for (Schematic* x : all) x->DefineBoundingBox();
  ReClean(all);
  // Frames become nets.
  Shapes frames;
  std::vector<Net*> nets;
  PSInterpretDecls(all, frames, nets);
  // GraphicNode: the shapes of each frame, taken in frame order.
  for (size_t k = 0; k < frames.size(); k++) {
    Shapes node, rest;
    for (Schematic* x : all) (x->Overlap(frames[k]) ? node : rest).push_back(x);
    all.swap(rest);
    PSInterpretNode(nets[k], node);
  }
}
