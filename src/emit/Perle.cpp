// The Perle netlist writer (options -0, -9 and -1): the main net, once
// encoded as a boolean circuit with registers and enables (-p), as Lisp
// functions of cells placed where the placement file puts them.
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AbstractTree_Type.h"
#include "Clock.h"
#include "EqName.h"
#include "Expand.h"
#include "Net_ExtVar.h"
#include "Netlist.h"
#include "Options.h"
#include "ScopedMode.h"
#include "PrintLustre.h"
#include "Tool_ExtVar.h"
#include "Walk.h"
#include "Writers.h"
#include "symbols.h"

// ---- Placement expressions ------------------------------------------------------

// The integer carried by a coordinate wire.
static bool CoordValue(Wire* w, int& v) {
  if (!w) return false;
  Iter ir;
  Cte* c = nullptr;
  w->IdfBegin(ir);
  while (w->CteIdf(ir, c))
    if (c->isset && BaseKind(c->type) == INT) {
      v = c->ival;
      return true;
    }
  Cte* k = w->fnet ? w->fnet->GetValue(w, nullptr, 0) : nullptr;
  if (k && k->isset && BaseKind(k->type) == INT) {
    v = k->ival;
    return true;
  }
  return false;
}

// The variable a position wire belongs to (the first one naming it).
static Var* PositionOwner(Wire* w) {
  Iter ir;
  Var* v = nullptr;
  w->IdfBegin(ir);
  while (w->VarIdf(ir, v))
    if (v->vaux->position == w) return v;
  w->IdfBegin(ir);
  return w->VarIdf(ir, v) ? v : nullptr;
}

static std::string PositionText(Wire* w) {
  Var* v = PositionOwner(w);
  return v ? StrPrintf("V%d_%s", v->printag, GetString(v->symbol)) : std::string("?");
}

// Relative placements are followed to their base one step at a time. A
// chain that comes back on itself places nothing anywhere: it is printed,
// from the position evaluated to the first one met twice, and ends the run.
void Prl0Position(Wire* pos, int prepl, int& x, int& y, int& ok) {
  x = y = ok = 0;
  int dx = 0, dy = 0;
  std::vector<Wire*> chain;
  std::unordered_set<Wire*> seen;
  for (Wire* w = pos; w;) {
    if (!seen.insert(w).second) {
      ErrPrintf("\nCombinatorial loop :\n");
      for (Wire* c : chain) ErrPrintf("%s --> ", PositionText(c).c_str());
      ErrPrintf("%s\n", PositionText(w).c_str());
      KorvalError(636, "Wire::Prl0Position", "Deadlock detected");
    }
    chain.push_back(w);
    Op* op = FirstOpSrc(w);
    if (!op) return;
    int a = 0, b = 0;
    if (op->ytype == YRelCoord && op->inarity >= 3) {
      if (!CoordValue(op->inputs[1], a) || !CoordValue(op->inputs[2], b)) return;
      dx += a;
      dy += b;
      w = op->inputs[0];
      continue;
    }
    if ((op->ytype == YPreCoord && prepl == 1) || (op->ytype == YAbsCoord && prepl == 0)) {
      if (op->inarity < 2 || !CoordValue(op->inputs[0], a) || !CoordValue(op->inputs[1], b)) return;
      x = a + dx;
      y = b + dy;
      ok = 1;
    }
    return;
  }
}

// ---- The Perle netlist ----------------------------------------------------------
//
// One Lisp function per node: its parameters (inputs, outputs and the
// board's name, clock and origin), its internal nets, and one cell per
// variable, placed where the placement file (completed along the paths of
// the circuit) puts it.

static int fplace = 0;    // placement coordinates are written
static int oneisone = 0;  // integer constants are written as numbers (integer call arguments)

namespace {

template <class F>
void EachVar(ItemList* l, F f) {
  for (eList* e = l ? l->first : nullptr; e; e = e->next) f(static_cast<Var*>(e->pval));
}

std::vector<Var*> VarsOf(ItemList* l) {
  std::vector<Var*> vs;
  EachVar(l, [&](Var* v) { vs.push_back(v); });
  return vs;
}

// Names a Lisp reader takes as its constants (true and the empty list),
// whatever case it reads in.
bool LispConstantName(const char* s) {
  std::string l;
  for (; *s; s++) l += static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
  return l == "t" || l == "nil";
}

// Every name of the netlist's variables, and the new names of those a Lisp
// reader would take as a constant: the name followed by "_" until it is
// free.
std::unordered_set<std::string> prlnames;
std::unordered_map<Var*, std::string> prlrenamed;

void CollectPrlNames(Net* n) {
  prlnames.clear();
  prlrenamed.clear();
  auto note = [](Var* v) { prlnames.insert(GlobalName(v)); };
  EachVar(n->inputs, note);
  EachVar(n->outputs, note);
  EachVar(n->locals, note);
}

// The one spelling of a variable in the netlist.
const char* PrlName(Var* v) {
  const char* g = GlobalName(v);
  if (!LispConstantName(g)) return g;
  auto it = prlrenamed.find(v);
  if (it != prlrenamed.end()) return it->second.c_str();
  std::string s = g;
  do s += "_";
  while (prlnames.count(s));
  prlnames.insert(s);
  return (prlrenamed[v] = s).c_str();
}

// Text between the delimiters q (the delimiter and backslashes escaped),
// with no line broken inside it.
void AffDelimited(const char* s, char q) {
  std::string t(1, q);
  for (; *s; s++) {
    if (*s == q || *s == '\\') t += '\\';
    t += *s;
  }
  t += q;
  ScopedMode<int> keep(wrapline, 0);
  Aff(t.c_str());
}

// A Lisp string.
void AffLispString(const char* s) { AffDelimited(s, '"'); }

// A word of the command line written where Lisp reads a symbol: as it
// stands when it is made of plain symbol characters, else between bars,
// so that it reads as one symbol.
void AffLispSymbol(const char* s) {
  bool plain = true;
  for (const char* p = s; *p && plain; p++)
    plain = std::isalnum(static_cast<unsigned char>(*p)) || std::strchr("_-+*/<>=!?$%&~^.", *p);
  if (plain)
    Aff(s);
  else
    AffDelimited(s, '|');
}

// The name of a net: "N<tag>_name" below a father with a print tag.
void AffPrlNetName(Net* n) {
  if (n->father && n->father->printag)
    AffPrintf("N%d_%s", n->father->printag, GetString(n->symbol));
  else
    Aff(GetString(n->symbol));
}

bool PlacedOrPre(const Var* v) { return v->vaux->isplaced || v->vaux->ispreplaced; }

// The variables whose value wire is w, pseudo variables left out.
std::vector<Var*> ValueVars(Wire* w) {
  std::vector<Var*> vs;
  Net* n = w->fnet;
  Iter ir;
  Var* v = nullptr;
  w->IdfBegin(ir);
  while (w->VarIdf(ir, v))
    if (v->generator == w && !(n && (v == n->pseudoin || v == n->pseudoout))) vs.push_back(v);
  return vs;
}

Var* FirstVar(Wire* w) {
  std::vector<Var*> vs = ValueVars(w);
  return vs.empty() ? nullptr : vs.front();
}

bool HasSource(Wire* w) { return w && !w->srcs->Empty(); }

// Evaluates the placement of v: absolute (or relative to one), else a
// pre-placement.
void EvalPlacement(Var* v) {
  if (!HasSource(v->vaux->position)) return;
  PlaceVar(v, 0);
  if (!v->vaux->isplaced) PlaceVar(v, 1);
}

// Step 1: every variable met from the roots evaluates its placement.
void Prl0PrintInit(Net* n) {
  std::vector<Wire*> roots;
  EachVar(n->outputs, [&](Var* v) { roots.push_back(v->generator); });
  if (n->PseudoOut()) roots.push_back(n->PseudoOut()->generator);
  EachVar(n->locals, [&](Var* v) { roots.push_back(v->generator); });
  EachVar(n->inputs, [&](Var* v) { roots.push_back(v->generator); });
  if (n->PseudoIn()) roots.push_back(n->PseudoIn()->generator);
  WalkCones(n, roots, [](Wire* w) {
    Iter ir;
    Var* v = nullptr;
    w->IdfBegin(ir);
    while (w->VarIdf(ir, v))
      if (v->generator == w) EvalPlacement(v);
  });
}

// Every variable of w without a placement of its own takes pos (its
// position wire is merged into pos), unless pos is placed relative to it.
void GivePosition(Wire* w, Wire* pos, int& place) {
  for (Var* v : ValueVars(w)) {
    Wire* old = v->vaux->position;
    if (HasSource(old)) continue;
    if (old && PlacedRelativeTo(pos, old)) continue;
    std::vector<Var*> owners;
    if (old) {
      Iter ir;
      Var* u = nullptr;
      old->IdfBegin(ir);
      while (old->VarIdf(ir, u))
        if (u->vaux->position == old) owners.push_back(u);
      pos->Absorb(old);
    } else {
      pos->idfs->Append(v);
      owners.push_back(v);
    }
    for (Var* u : owners) {
      u->VAux()->position = pos;
      // Read at once, so that the rest of this pass passes it on.
      if (!u->vaux->isplaced) PlaceVar(u, 1);
    }
    place = 1;
  }
}

// The position w gives on: that of its last placed or pre-placed variable.
Wire* OwnPosition(Wire* w) {
  Wire* p = nullptr;
  for (Var* v : ValueVars(w))
    if (PlacedOrPre(v)) p = v->vaux->position;
  return p;
}

struct PlaceFrame {
  Wire* w;
  Wire* pos;     // w's position so far (null: none)
  eList* src;    // the next driving gate
  int next;      // its next input
  Wire* result;  // what the last input walked gave back
};

// One walk of the completion from root, which carries pos (null: none):
// an unplaced variable takes the position of the placed cell that reads
// it, or else of the placed cell it reads.
void FullPlaceFrom(Net* n, Wire* root, Wire* pos, int& place) {
  std::vector<PlaceFrame> st;
  Wire* back = nullptr;  // the position the finished frame gives its caller
  auto enter = [&](Wire* w, Wire* incoming) -> bool {
    if (!w || !w->alive) {
      back = nullptr;
      return false;
    }
    if (w->Marked(n)) {
      Var* f = FirstVar(w);
      back = f && PlacedOrPre(f) ? f->vaux->position : nullptr;
      return false;
    }
    w->SetMark(n);
    Wire* p = OwnPosition(w);
    if (!p) p = incoming;
    if (p) GivePosition(w, p, place);
    st.push_back(PlaceFrame{w, p, w->srcs->first, 0, nullptr});
    return true;
  };
  enter(root, pos);
  while (!st.empty()) {
    PlaceFrame& f = st.back();
    // What came back from the last input.
    if (f.result) {
      if (!f.pos) {
        f.pos = f.result;
        GivePosition(f.w, f.pos, place);
      }
      f.result = nullptr;
    }
    Gate* g = f.src ? static_cast<Gate*>(f.src->pval) : nullptr;
    if (g && f.next >= g->inarity) {
      f.src = f.src->next;
      f.next = 0;
      continue;
    }
    if (g) {
      Wire* in = g->inputs[f.next++];
      Wire* p = f.pos;
      if (!enter(in, p)) f.result = back;
      continue;
    }
    back = f.pos;
    st.pop_back();
    if (!st.empty()) st.back().result = back;
  }
}

// Step 2: positions spread along the circuit until nothing changes.
void Prl0FullPlace(Net* n) {
  for (int place = 1; place;) {
    place = 0;
    n->NewMark();
    auto root = [&](Var* v) {
      if (v->generator)
        FullPlaceFrom(n, v->generator, PlacedOrPre(v) ? v->vaux->position : nullptr, place);
    };
    EachVar(n->outputs, root);
    if (n->PseudoOut()) root(n->PseudoOut());
    EachVar(n->locals, root);
    auto reeval = [](Var* v) {
      if (v->generator && !v->vaux->isplaced && HasSource(v->vaux->position)) PlaceVar(v, 1);
    };
    EachVar(n->outputs, reeval);
    EachVar(n->locals, reeval);
    EachVar(n->inputs, reeval);
  }
}

// Step 3: a local that only renames another variable or a constant goes
// (its placement, if any, to the first other variable of its wire). A
// local alone on its wire stays, even on a constant.
void Prl0SuppressUseless(Net* n) {
  for (Var* l : VarsOf(n->locals)) {
    Wire* w = l->generator;
    if (!l->alive || !w) continue;
    std::vector<Var*> vs = ValueVars(w);
    Var* o = nullptr;
    for (Var* v : vs)
      if (v != l) {
        o = v;
        break;
      }
    if (!o) continue;
    if (l->vaux->isplaced) {
      o->VAux()->isplaced = 1;
      o->VAux()->xpos = l->vaux->xpos;
      o->VAux()->ypos = l->vaux->ypos;
    }
    ScopedMode<int> keep(recdel, 0);
    Net::RemoveItem(n->locals, l);
    l->inlist = 0;
    ChangeClock(n, l, o);
    l->Delete();
  }
}

char* NewPrefix(const std::string& text) {
  char* t = static_cast<char*>(MemAlloc(text.size() + 1));
  std::memcpy(t, text.c_str(), text.size() + 1);
  return t;
}

// A boolean local named by the wire w.
Var* NameBy(Net* n, Wire* w, const char* name, Var* clock, const std::string& prefix) {
  Var* l = n->AddLocal(Symbol(name), clock, 0, BoolType(n));
  w->Absorb(l->generator);
  l->SetPrefix(NewPrefix(prefix));
  return l;
}

// Step 4: every register gets a name, its cell's output.
void Prl0AddPreVars(Net* n) {
  std::vector<Wire*> roots;
  EachVar(n->outputs, [&](Var* v) { roots.push_back(v->generator); });
  if (n->PseudoOut()) roots.push_back(n->PseudoOut()->generator);
  EachVar(n->locals, [&](Var* v) { roots.push_back(v->generator); });
  WalkCones(n, roots, [n](Wire* w) {
    Gate* g = FirstGateSrc(w);
    if (!g || !g->IsOp()) return;
    int k = static_cast<Op*>(g)->ytype;
    if ((k == YPre || k == YPreWhen) && !FirstVar(w))
      NameBy(n, w, "pre", g->clock,
             StrPrintf("%s__pre%s__", g->aux->prefix ? g->aux->prefix : "",
                       g->suffix ? g->suffix : ""));
  });
}

Var* FormalOutput(Call* c, int i) {
  if (!c->net) return nullptr;
  eList* e = c->net->outputs->first;
  for (; e && i > 0; i--) e = e->next;
  return e ? static_cast<Var*>(e->pval) : nullptr;
}

bool IsBoolVar(Var* v) { return v && BaseKind(v->type) == BOOL; }
bool IsIntVar(Var* v) { return v && BaseKind(v->type) == INT; }

// Formal variables in the order of the call's slots.
std::vector<Var*> Formals(ItemList* l) { return VarsOf(l); }

// Step 5: every result of a call, and every constant it reads as a
// boolean, gets a name.
void Prl0AddCallVars(Net* n) {
  for (eList* e = n->calls->first; e; e = e->next) {
    Call* c = static_cast<Call*>(e->pval);
    std::string prefix =
        StrPrintf("%s%s%s__", c->aux->prefix ? c->aux->prefix : "",
                  c->net ? GetString(c->net->symbol) : "", c->suffix ? c->suffix : "");
    for (int i = 0; i < c->outarity; i++) {
      Wire* w = c->outputs[i];
      if (w && !HasVar(w)) NameBy(n, w, StrPrintf("call_O%d", i).c_str(), c->clock, prefix);
    }
    std::vector<Var*> formals = c->net ? Formals(c->net->inputs) : std::vector<Var*>();
    for (int i = 0; i < c->inarity; i++) {
      Wire* w = c->inputs[i];
      Var* f = i < static_cast<int>(formals.size()) ? formals[static_cast<size_t>(i)] : nullptr;
      if (w && FirstCte(w) && IsBoolVar(f))
        NameBy(n, w, StrPrintf("call_I%d", i).c_str(), c->clock, prefix);
    }
  }
}

void PrintHeader(Net* n) {
  Aff("(de ");
  if (perle1) Aff("local_");
  AffPrlNetName(n);
  Aff("\n  ");
  SetTab();
  bool any = false;
  auto param = [&](Var* v) {
    Aff(any ? " " : "(");
    Aff(PrlName(v));
    any = true;
  };
  EachVar(n->inputs, param);
  EachVar(n->outputs, param);
  Aff(any ? " " : "(");
  Aff("__name __clk __x __y)");
  Aff("\n");
}

void PrintNets(Net* n, int& cr) {
  cr = 0;
  EachVar(n->locals, [&](Var* v) {
    if (BaseKind(v->type) != BOOL) return;
    if (!cr) {
      Aff("(let (");
      Aff("\n  ");
      SetTab();
      cr = 1;
    } else {
      Aff("\n");
    }
    Aff("(");
    Aff(PrlName(v));
    Aff(" (net (catenate __name ");
    AffLispString(PrlName(v));
    Aff(")))");
  });
  if (cr) {
    EraseTab();
    Aff("\n");
    Aff(")");
  }
}

// The placement suffix of a cell.
void AffPlace(Var* v) {
  if (PlacedOrPre(v))
    AffPrintf(" %d %d)", v->vaux->xpos, v->vaux->ypos);
  else
    Aff(" __x __y)");
}

void AffConst(Cte* c) {
  switch (BaseKind(c->type)) {
    case BOOL: Aff(c->bval ? "(UN)" : "(ZERO)"); return;
    case INT:
      if (oneisone)
        AffPrintf("%d", c->ival);
      else
        Aff(c->ival == 1 ? "(UN)" : "(ZERO)");
      return;
    default:
      if (c->external) {
        Aff("'");
        Aff(GetString(c->symbol));
      } else {
        Aff(c->rval == 1 ? "(UN)" : "(ZERO)");
      }
  }
}

const char* CellHead(int ytype) {
  switch (ytype) {
    case YAnd: return "(ET";
    case YOr: return "(OU";
    case YXor: return "(OUEX";
    case YNot: return "(NON";
    case YCond: return "(SI";
  }
  return nullptr;
}

void WireCells(Wire* w, int ignore);

void OpCells(Op* op) {
  const char* head = CellHead(op->ytype);
  if (!head) KorvalError(562, "Op::Prl0PrintCells", "Unknown operator");
  Aff(head);
  for (int i = 0; i < op->inarity; i++) {
    Aff(" ");
    WireCells(op->inputs[i], 0);
  }
  Aff(")");
}

// An expression: the wire's constant or name, else (and always with
// ignore) the operator driving it; a register stands for its data input.
void WireCells(Wire* w, int ignore) {
  if (!w) KORVAL_INTERNAL("Wire::Prl0PrintCells: missing operand");
  if (!ignore) {
    Item* d = DefiningIdent(w);
    if (d && d->itype == CTE) {
      AffConst(static_cast<Cte*>(d));
      return;
    }
    if (d && d->itype == VAR) {
      Aff(PrlName(static_cast<Var*>(d)));
      return;
    }
  }
  Gate* g = FirstGateSrc(w);
  if (!g) {
    Aff("()");
    return;
  }
  if (g->IsCall()) KorvalError(905, "Wire::Prl0PrintCells", "Not implemented yet");
  Op* op = static_cast<Op*>(g);
  if (op->ytype == YPre || op->ytype == YPreWhen) {
    if (ignore)
      WireCells(op->inputs[0], 0);
    else
      AffPrintf("V%ld_pre", long(op->serial));
    return;
  }
  OpCells(op);
}

// The coordinates of a boolean call argument or result.
void AffCallPlace(Var* v) {
  if (v && PlacedOrPre(v))
    AffPrintf(" %d %d", v->vaux->xpos, v->vaux->ypos);
  else
    Aff(" () ()");
}

void CallCells(Net* n, Call* c) {
  Var* first = c->outarity > 0 && c->outputs[0] ? FirstVar(c->outputs[0]) : nullptr;
  if (first) {
    if (first->Marked(n)) return;
    first->SetMark(n);
  }
  Net* callee = c->net;
  Aff("\n(");
  if (callee) AffPrlNetName(callee);
  for (eList* e = callee && callee->naux->params ? callee->naux->params->first : nullptr; e;
       e = e->next)
    AffPrintf(" %d", static_cast<Cte*>(e->pval)->ival);
  std::vector<Var*> formals = callee ? Formals(callee->inputs) : std::vector<Var*>();
  for (int i = 0; i < c->inarity; i++) {
    Var* f = i < static_cast<int>(formals.size()) ? formals[static_cast<size_t>(i)] : nullptr;
    Wire* w = c->inputs[i];
    Var* named = w ? FirstVar(w) : nullptr;
    Aff(" ");
    int saved = oneisone;
    if (IsIntVar(f)) oneisone = 1;
    if (w && named && FirstCte(w) && IsBoolVar(f))
      Aff(PrlName(named));
    else
      WireCells(w, 0);
    oneisone = saved;
    if (IsBoolVar(f)) AffCallPlace(named);
  }
  for (int i = 0; i < c->outarity; i++) {
    Var* v = c->outputs[i] ? FirstVar(c->outputs[i]) : nullptr;
    Aff(" ");
    Aff(v ? PrlName(v) : "()");
    if (IsBoolVar(FormalOutput(c, i))) AffCallPlace(v);
  }
  Aff(" (catenate __name ");
  std::string id =
      aliname ? StrPrintf("%s%s%s", c->aux->prefix ? c->aux->prefix : "",
                          callee ? GetString(callee->symbol) : "", c->suffix ? c->suffix : "")
              : StrPrintf("V%d_%s", c->printag, callee ? GetString(callee->symbol) : "");
  AffLispString(id.c_str());
  Aff(") __clk");
  Aff(" __x __y)");
}

// The cell of v: a copy of the constant or variable its wire is written
// for, the operator or register driving it, or the call.
void VarCells(Net* n, Var* v) {
  Wire* w = v->generator;
  if (v == n->pseudoout) {
    if (!w) return;
    std::vector<Call*> calls;
    Iter ir;
    Call* c = nullptr;
    w->SrcBegin(ir);
    while (w->CallSrc(ir, c)) calls.push_back(c);
    for (Call* cl : calls) {
      v->UnsetMark(n);
      CallCells(n, cl);
    }
    return;
  }
  if (!w) return;
  Item* d = DefiningIdent(w);
  if (d && d != v) {
    v->SetMark(n);
    if (d->itype == CTE) {
      Aff(v->vaux->isplaced ? "\n(place " : "\n(pre-place ");
      Aff("(function ");
      Aff(PrlName(v));
      Aff(" ");
      AffConst(static_cast<Cte*>(d));
      Aff(")");
      AffPlace(v);
    } else {
      Aff("\n(function ");
      Aff(PrlName(v));
      Aff(" ");
      Aff(PrlName(static_cast<Var*>(d)));
      Aff(")");
    }
    return;
  }
  Gate* g = FirstGateSrc(w);
  if (!g) return;
  if (g->IsCall()) {
    CallCells(n, static_cast<Call*>(g));
    return;
  }
  Op* op = static_cast<Op*>(g);
  v->SetMark(n);
  Aff(v->vaux->isplaced ? "\n(place " : "\n(pre-place ");
  Aff(op->ytype == YPre       ? "(register "
      : op->ytype == YPreWhen ? "(special-register "
                              : "(function ");
  Aff(PrlName(v));
  Aff(" ");
  WireCells(w, 1);
  if (op->ytype == YPre) Aff(" __clk");
  if (op->ytype == YPreWhen) {
    Aff(" __clk ");
    WireCells(op->inarity > 1 ? op->inputs[1] : nullptr, 0);
    Aff(" ()");
  }
  Aff(")");
  AffPlace(v);
}

void PrintCells(Net* n) {
  n->NewMark();
  auto cell = [&](Var* v) {
    if (!v->Marked(n)) VarCells(n, v);
  };
  EachVar(n->outputs, cell);
  if (n->PseudoOut()) cell(n->PseudoOut());
  EachVar(n->locals, cell);
}

// -1: the board, with its clock, running the node at the origin.
void PrintMain(Net* n) {
  const char* root = rootname[0] ? rootname : GetString(n->symbol);
  Aff("\n(de ");
  AffLispSymbol(root);
  Aff(" () \n  ");
  SetTab();
  Aff("(init-network ");
  AffLispString(chip);
  Aff(" ");
  AffLispString(root);
  Aff(")\n");
  Aff("(let (\n");
  Aff("(clk (clock-net (catenate ");
  AffLispString(root);
  Aff(" \"_ck\") ");
  AffLispSymbol(chipck);
  Aff(")))\n");
  Aff("(local_");
  Aff(GetString(n->symbol));
  Aff(" ");
  AffLispString(root);
  Aff(" clk 0 0)\n");
  Aff("(write-xnf)");
  EraseTab();
  Aff("\n");
  Aff("))\n");
}

}  // namespace

// -0, -9 (and -1 with the board): the main net as a Perle netlist.
// Needs: the net encoded with -p (gates, registers with enable, calls of
// nodes implemented outside). Changes it: placements are completed,
// locals that rename others go, registers and call results get names.
//   Init: placements read           FullPlace: positions spread
//   SuppressUseless, AddPreVars, AddCallVars, then the text.
void Prl0Print(int) {
  Net* n = mainnet;
  fplace = 1;
  if (perle1) {
    if (!n->inputs->Empty()) KorvalError(784, "Prl0Print", "Main node has input(s)");
    if (!n->outputs->Empty()) KorvalError(784, "Prl0Print", "Main node has output(s)");
  }
  Prl0PrintInit(n);
  Prl0FullPlace(n);
  Prl0SuppressUseless(n);
  Prl0AddPreVars(n);
  Prl0AddCallVars(n);
  CollectPrlNames(n);
  PrintHeader(n);
  int cr = 0;
  PrintNets(n, cr);
  PrintCells(n);
  if (cr) Aff("\n)");
  EraseTab();
  Aff("\n)\n");
  if (perle1) PrintMain(n);
}
