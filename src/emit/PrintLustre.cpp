// The expanded Lustre printer (options -l and -E), plus the names under
// which every output format writes a variable.
//
// The printer writes through the wrapped writer on `outfile`. It walks the
// nets as they are after construction or expansion and writes each net
// once per meta-mark epoch, each multi-output gate once per net (second
// mark epoch `affmark`).
#include "PrintLustre.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "AbstractTree_Type.h"
#include "BuildNet.h"
#include "Ops.h"
#include "Options.h"
#include "Net_ExtVar.h"
#include "PrintDump.h"
#include "Strings_ExtCte.h"
#include "Tool_ExtVar.h"
#include "Walk.h"
#include "symbols.h"

int forgetvar = 0;
int fullnames = 1;
int outputsbyaddress = 0;
// The text of the last GlobalName.
static char varbuf[1024];

static void LuxPrint(Type* t);
static void LuxPrint(Wire* w);
static void LuxPrintLeft(Wire* w);
static void LuxPrintLeftPlace(Wire* w);
static void LuxPrintBis(Net* n);

// ---- Names ----------------------------------------------------------------

// The name of the variable in every output format: its own name, or with
// full names on: its expansion prefix and name under -A, "*name" for an
// output of a C function, "V<tag>_name" ("v<tag>_name" for the Model
// netlist) for a local. The text stays valid until the next call.
char* GlobalName(Var* v) {
  const char* name = GetString(v->symbol);
  if (!fullnames) {
    std::snprintf(varbuf, sizeof varbuf, "%s", name);
  } else if (aliname) {
    std::snprintf(varbuf, sizeof varbuf, "%s%s", v->vaux->prefix ? v->vaux->prefix : "", name);
  } else if (outputsbyaddress && v->mode == OUTPUT) {
    std::snprintf(varbuf, sizeof varbuf, "*%s", name);
  } else if (v->mode == LOCAL) {
    std::snprintf(varbuf, sizeof varbuf, model ? "v%d_%s" : "V%d_%s", v->printag, name);
  } else {
    std::snprintf(varbuf, sizeof varbuf, "%s", name);
  }
  return varbuf;
}

// The name of a net: "N<tag>_name" with full names on and a father whose
// print tag is not 0 (nets made by instantiation), else the plain name.
static void AffNetName(Net* n) {
  if (fullnames && n->father && n->father->printag)
    AffPrintf("N%d_%s", n->father->printag, GetString(n->symbol));
  else
    Aff(GetString(n->symbol));
}

// A clock that names a variable: neither the base clock nor undetermined.
static bool IsClockVar(Var* c) { return c && !IsUndetermined(c); }

static Op* AsOp(Gate* g, int ytype) {
  return g && g->IsOp() && static_cast<Op*>(g)->ytype == ytype ? static_cast<Op*>(g) : nullptr;
}

// ---- Lustre text: types, constants, expressions -------------------------

// Every body item but the first one written starts on a new line.
static void NextBodyItem(int& first) {
  if (first) Aff("\n");
  first = 1;
}

// A component of a type: nothing for a missing one or for the unknown
// type (an array whose length was not static when the type was copied).
static void LuxPrintSubtype(Type* t) {
  if (t && !IsUndetermined(t)) LuxPrint(t);
}

static Ident* ValueName(Wire* w);
static void AffIdent(Ident* id);

// The name of the size of an array type, remembered for the rest of the
// type being printed: a size wire is named by every type of that size, so
// finding its name walks all of them, once per type printed rather than
// once per level of a deeply nested type.
static int typedepth = 0;
static Wire* sizewire = nullptr;
static Ident* sizename = nullptr;

static void LuxPrintSize(Wire* w) {
  if (w != sizewire) {
    sizewire = w;
    sizename = ValueName(w);
  }
  if (sizename && !forgetvar)
    AffIdent(sizename);
  else
    LuxPrint(w);
}

static void LuxPrintType(Type* t);

static void LuxPrint(Type* t) {
  if (typedepth++ == 0) sizewire = nullptr;
  LuxPrintType(t);
  typedepth--;
}

static void LuxPrintType(Type* t) {
  switch (t->ttype) {
    case BOOL: Aff("bool"); return;
    case INT: Aff("int"); return;
    case REAL: Aff("real"); return;
    case STRUCT:
    case LIST:
      Aff("[");
      for (int i = 0; i < t->size; i++) {
        if (i) Aff(", ");
        LuxPrintSubtype(t->subtypes[i]);
      }
      Aff("]");
      return;
    case ARRAY:
      if (t->size > 0) LuxPrintSubtype(t->subtypes[0]);
      Aff("^");
      if (t->aux->wsize) LuxPrintSize(t->aux->wsize);
      return;
    case STATIC:
      if (t->size > 0) LuxPrintSubtype(t->subtypes[0]);
      return;
    case EXT:
    case PTR: Aff(GetString(t->symbol)); return;
    case ALIAS: Aff(GetString(t->rsymbol)); return;
  }
  KORVAL_INTERNAL("type of unknown kind");
}

// The kind of a constant's value: that of its type, or of the type a
// STATIC type wraps. -1 when the type is missing.
int ValueKind(Type* t) {
  if (!t || IsUndetermined(t)) return -1;
  if (t->ttype == STATIC) {
    if (t->size < 1 || !t->subtypes[0]) return -1;
    t = t->subtypes[0];
  }
  return t->ttype;
}

static void LuxPrint(Cte* c) {
  switch (ValueKind(c->type)) {
    case BOOL: Aff(c->bval ? "true" : "false"); return;
    case INT:
      // The smallest integer has no literal of its own (its magnitude is
      // out of range): written as an expression, it reads back.
      if (c->ival == -2147483647 - 1)
        Aff("(-2147483647 - 1)");
      else
        AffPrintf("%d", c->ival);
      return;
    case REAL: Aff(floating2ascii(c->rval)); return;
    case EXT: Aff(GetString(c->symbol)); return;
    default: break;
  }
  if (rootnet) FullDataPrint(rootnet);
  KorvalErrorS(99, "Cte::LuxPrint", "constant with a too complicated type", c->symbol,
               c->fnet ? c->fnet->symbol : 0);
}

// A constant prints its value, a variable its name.
static void AffIdent(Ident* id) {
  if (id->IsCte())
    LuxPrint(static_cast<Cte*>(id));
  else
    Aff(GlobalName(static_cast<Var*>(id)));
}

// Where each output and local of the net being printed stands in its
// declarations (outputs first). A wire named by several variables is
// written under the first declared one, so that a printed program read
// back prints the same way whatever order its equations merged the names.
static std::unordered_map<const Ident*, size_t> declrank;

static void RankDeclarations(Net* n) {
  declrank.clear();
  ItemList* lists[2] = {n->outputs, n->locals};
  for (ItemList* l : lists) {
    Iter ir;
    Var* v = nullptr;
    Begin(l, ir);
    while (Next(l, ir, v)) declrank.emplace(v, declrank.size());
  }
}

static size_t DeclRank(const Ident* id) {
  auto it = declrank.find(id);
  return it == declrank.end() ? SIZE_MAX : it->second;
}

// The identifier a wire is read under: a constant (a literal shared with
// a variable prints as its value), else an input, else its first declared
// variable.
static Ident* ValueName(Wire* w) {
  Iter ir;
  Ident* id = nullptr;
  Ident* name = nullptr;
  Ident* input = nullptr;
  w->IdfBegin(ir);
  while (w->IdentIdf(ir, id)) {
    if (id->IsCte()) return id;
    if (id->IsInput()) {
      if (!input) input = id;
    } else if (!name || DeclRank(id) < DeclRank(name)) {
      name = id;
    }
  }
  return input ? input : name;
}

// The identifier an equation is written for: the same one.
static Ident* CanonicalIdent(Wire* w) { return ValueName(w); }

// An expression is written from a stack of parts rather than by a
// recursion through its operands, so that its depth (a sum of a million
// terms) costs no call depth. Expanding a wire or a gate reads the net
// only, never what was written, so a gate's parts are laid out when it is
// reached and written in order after it.
namespace {
enum PrintStep : int {
  kPrintText,       // a text of static storage
  kPrintWire,       // the expression of a wire
  kPrintGate,       // the expression of a gate
  kPrintClockName,  // the name of a clock variable (a text made when written)
};
struct PrintPart {
  int step;
  const void* p;
};
std::vector<PrintPart> printstack;
std::vector<PrintPart> gateparts;  // the parts of the gate being laid out
}  // namespace

static void Part(int step, const void* p) { gateparts.push_back({step, p}); }
static void TextPart(const char* text) { Part(kPrintText, text); }
static void WirePart(Wire* w) { Part(kPrintWire, w); }

// Writes the given parts and everything they lead to; a call from inside
// the loop (a constant's value) works above the parts it finds.
static void WriteParts(const PrintPart* parts, size_t count);

static void AffGate(Gate* g) {
  PrintPart p{kPrintGate, g};
  WriteParts(&p, 1);
}

static void LuxPrint(Wire* w) {
  PrintPart p{kPrintWire, w};
  WriteParts(&p, 1);
}

// The first step of writing wire w: its name, or the parts of its gate.
static void WireStep(Wire* w) {
  if (w->fnet && w->fnet->pseudoin && w == w->fnet->pseudoin->generator) {
    forgetvar = 0;
    Aff("()");
    return;
  }
  Ident* name = forgetvar ? nullptr : ValueName(w);
  forgetvar = 0;
  if (name) {
    AffIdent(name);
    return;
  }
  Gate* g = FirstGateSrc(w);
  if (!g) {
    if (w->fnet) FullDataPrint(w->fnet);
    KorvalError(9999, "Wire::LuxPrint", "Unclassified error");
  }
  printstack.push_back({kPrintGate, g});
}

// Lays out inputs[from .. from+count-1] between open and close, separated
// by sep.
static void WireParts(Wire** inputs, int from, int count, const char* open, const char* sep,
                      const char* close) {
  TextPart(open);
  for (int i = 0; i < count; i++) {
    if (i) TextPart(sep);
    WirePart(inputs[from + i]);
  }
  TextPart(close);
}

static void AffWires(Wire** inputs, int from, int count, const char* open, const char* sep,
                     const char* close) {
  gateparts.clear();
  WireParts(inputs, from, count, open, sep, close);
  std::vector<PrintPart> parts(gateparts);
  WriteParts(parts.data(), parts.size());
}

// The input of a call without inputs on a clock: the grammar reads it as
// "() when c", which the general form "((()) when c)" is not.
static void ClockOnlyParts(Wire* w) {
  Op* when = ValueName(w) ? nullptr : AsOp(FirstGateSrc(w), YWhen);
  Net* n = w->fnet;
  if (!when || !n || !n->pseudoin || when->inputs[0] != n->pseudoin->generator) {
    WirePart(w);
    return;
  }
  TextPart("() when ");
  if (IsClockVar(when->clock))
    Part(kPrintClockName, when->clock);
  else
    WirePart(when->inputs[1]);
}

static void CallParts(Call* c) {
  AffNetName(c->net);  // the first text of the call: written now
  TextPart(" (");
  Wire** inputs = c->inputs;
  Net* fnet = c->fnet;
  if (c->inarity == 0) {
    if (inputs[0] && !(fnet->pseudoin && inputs[0] == fnet->pseudoin->generator))
      ClockOnlyParts(inputs[0]);
  } else {
    WirePart(inputs[0]);
    for (int i = 1; i < c->inarity; i++) {
      // The other values of a tuple made by one call were printed with the
      // call itself.
      Iter ir;
      Var* v = nullptr;
      inputs[i]->IdfBegin(ir);
      bool named = inputs[i]->VarIdf(ir, v);
      Gate* src = FirstGateSrc(inputs[i]);
      if (!named && src && src->IsCall() && src == FirstGateSrc(inputs[i - 1])) continue;
      TextPart(", ");
      WirePart(inputs[i]);
    }
  }
  TextPart(")");
}

static void LuxPrint(Call* c) { AffGate(c); }

// The indexes of a selection (YSelect, YDeSelect): "[i,j]".
static void LuxPrintSelect(Op* op) { AffWires(op->inputs, 1, op->inarity - 1, "[", ",", "]"); }

// A wire that prints as the integer 1.
static bool IsIntOne(Wire* w) {
  Ident* id = ValueName(w);
  if (!id || !id->IsCte()) return false;
  Cte* c = static_cast<Cte*>(id);
  return ValueKind(c->type) == INT && c->ival == 1;
}

// The text of an operator printed as "(a OP b)" (infix) or "(OP a)"
// (prefix), for -l or -E; null for the other forms.
static const char* FormText(int ytype, OpForm form) {
  const OpInfo& row = OpRow(ytype);
  if (row.form != form) return nullptr;
  return ec ? row.ec : row.lux;
}

static void OpParts(Op* o) {
  Wire** in = o->inputs;
  int ytype = o->ytype;
  if (const char* infix = FormText(ytype, OPF_INFIX)) {
    TextPart("(");
    WirePart(in[0]);
    TextPart(infix);
    WirePart(in[1]);
    TextPart(")");
    return;
  }
  if (const char* prefix = FormText(ytype, OPF_PREFIX)) {
    TextPart(prefix);
    WirePart(in[0]);
    TextPart(")");
    return;
  }
  switch (ytype) {
    case YStruct: WireParts(in, 0, o->inarity, "[", ", ", "]"); return;
    case YRightList: WireParts(in, 0, o->inarity, "(", ", ", ")"); return;
    case YOnlyOne: WireParts(in, 0, o->inarity, "#(", ", ", ")"); return;
    case YExactOne: WireParts(in, 0, o->inarity, "&(", ", ", ")"); return;
    case YLeftList:
    case YDeStruct: WireParts(in, 0, o->inarity, "", "", ""); return;
    case YSelect:
      WirePart(in[0]);
      WireParts(in, 1, o->inarity - 1, "[", ",", "]");
      return;
    case YPermut:
      WirePart(in[0]);
      WireParts(in + 1, 0, o->inarity - 1, "{", ",", "}");
      return;
    case YEnum:
      // A slice, as the grammar reads it inside brackets; a step of 1 is
      // the one written without "step".
      WirePart(in[0]);
      TextPart(" .. ");
      WirePart(in[1]);
      if (!IsIntOne(in[2])) {
        TextPart(" step ");
        WirePart(in[2]);
      }
      return;
    case YWhen:
      TextPart("((");
      WirePart(in[0]);
      TextPart(") when ");
      if (IsClockVar(o->clock))
        Part(kPrintClockName, o->clock);
      else
        WirePart(in[1]);
      TextPart(")");
      return;
    case YCond:
    case YWith:
      TextPart(ytype == YCond ? "(if " : "(with ");
      WirePart(in[0]);
      TextPart(" then ");
      WirePart(in[1]);
      TextPart(" else ");
      WirePart(in[2]);
      TextPart(")");
      return;
    case YPreWhen:
      TextPart("(pre (");
      WirePart(in[0]);
      TextPart(" when ");
      WirePart(in[1]);
      TextPart("))");
      return;
    case YAbsCoord:
    case YPreCoord: WireParts(in, 0, 2, "(", ", ", ")"); return;
    case YRelCoord:
      WireParts(in, 1, 2, "(", ", ", ") from ");
      WirePart(in[0]);
      return;
    default: break;
  }
  ErrPrintf("\n%d   ", ytype);
  KorvalError(16, "OP::LuxPrint", "Unknown Operator");
}

static void LuxPrint(Op* o) { AffGate(o); }

static void WriteParts(const PrintPart* parts, size_t count) {
  size_t start = printstack.size();
  for (size_t i = count; i-- > 0;) printstack.push_back(parts[i]);
  while (printstack.size() > start) {
    PrintPart t = printstack.back();
    printstack.pop_back();
    switch (t.step) {
      case kPrintText: Aff(static_cast<const char*>(t.p)); break;
      case kPrintClockName: Aff(GlobalName(static_cast<Var*>(const_cast<void*>(t.p)))); break;
      case kPrintWire: WireStep(static_cast<Wire*>(const_cast<void*>(t.p))); break;
      case kPrintGate: {
        Gate* g = static_cast<Gate*>(const_cast<void*>(t.p));
        gateparts.clear();
        if (g->IsCall())
          CallParts(static_cast<Call*>(g));
        else
          OpParts(static_cast<Op*>(g));
        for (size_t i = gateparts.size(); i-- > 0;) printstack.push_back(gateparts[i]);
        break;
      }
    }
  }
}

// ---- Lustre text: left sides and equations ------------------------------

static void LuxPrintDeStructLeft(Op* op, Net* n) {
  op->SetAffMark(n);
  Aff("[");
  for (int i = 0; i < op->outarity; i++) {
    if (i) Aff(",");
    LuxPrintLeft(op->outputs[i]);
  }
  Aff("]");
}

// The element form of a left side: the array the YDeSelect operator
// defines, then its indexes. Returns 0 when no such reader exists.
static int LuxPrintDeSelectLeft(Wire* w, bool place) {
  Iter ir;
  Op* op = nullptr;
  w->DstBegin(ir);
  while (w->OpDst(ir, op)) {
    if (op->ytype != YDeSelect) continue;
    if (place)
      LuxPrintLeftPlace(op->outputs[0]);
    else
      LuxPrintLeft(op->outputs[0]);
    LuxPrintSelect(op);
    return 1;
  }
  return 0;
}

static void LuxPrintLeft(Wire* w) {
  Iter ir;
  Var* v = nullptr;
  Var* left = nullptr;
  w->IdfBegin(ir);
  while (w->VarIdf(ir, v))
    if (!v->IsInput() && (!left || DeclRank(v) < DeclRank(left))) left = v;
  if (left) {
    Aff(GlobalName(left));
    return;
  }
  if (LuxPrintDeSelectLeft(w, false)) return;
  // A structure pattern being printed is not entered again: in
  // [p, s] = s, where s is an input, the pattern's second target is the
  // wire the pattern reads, and it is written by the input's name.
  Op* op = nullptr;
  w->DstBegin(ir);
  while (w->OpDst(ir, op))
    if (op->ytype == YDeStruct && !op->AffMarked(w->fnet)) {
      LuxPrintDeStructLeft(op, w->fnet);
      return;
    }
  w->IdfBegin(ir);
  if (w->VarIdf(ir, v)) {
    Aff(GlobalName(v));
    return;
  }
  KorvalError(9999, "Wire::LuxPrintLeft", "Unclassified error");
}

static void LuxPrintLeftPlace(Wire* w) {
  Iter ir;
  Var* v = nullptr;
  w->IdfBegin(ir);
  if (w->VarIdf(ir, v)) {
    Aff(GlobalName(v));
    return;
  }
  if (LuxPrintDeSelectLeft(w, true)) return;
  KorvalError(9999, "Wire::LuxPrintLeftPlace", "Unclassified error");
}

// The YDeStruct that a nested structure pattern starts from: [[a, b], d] = s
// is a YDeStruct of s whose nameless first output is split by another one;
// the equation is the outer one's, the inner pattern being its left side.
static Op* OuterDeStruct(Op* d) {
  for (;;) {
    Wire* in = d->inputs[0];
    if (!in || ValueName(in)) return d;
    Op* outer = AsOp(FirstGateSrc(in), YDeStruct);
    if (!outer) return d;
    d = outer;
  }
}

// One equation "left = g;" for the target wire t driven by g. A gate with
// several outputs is written once per net, with all its outputs on the
// left.
static void LuxPrintGateEq(Net* n, Wire* t, Gate* g, int& first) {
  if (Op* d = AsOp(g, YDeStruct)) {
    Op* outer = OuterDeStruct(d);
    if (outer != d) {
      g = outer;
      t = outer->outputs[0];
    }
  }
  if (g->outarity < 2) {
    NextBodyItem(first);
    LuxPrintLeft(t);
  } else {
    if (g->AffMarked(n)) return;
    g->SetAffMark(n);
    NextBodyItem(first);
    bool bracket = AsOp(g, YDeStruct) != nullptr;
    Aff(bracket ? "[" : "(");
    for (int i = 0; i < g->outarity; i++) {
      if (i) Aff(",");
      LuxPrintLeft(g->outputs[i]);
    }
    Aff(bracket ? "]" : ")");
  }
  Aff(" = ");
  // The right side is the gate itself, not the name of its output.
  forgetvar = 1;
  if (FirstGateSrc(t) == g) {
    LuxPrint(t);
  } else {
    forgetvar = 0;
    AffGate(g);
  }
  Aff(";");
}

// The identifier an element assignment is written with: the canonical
// identifier of the element's value, else its first identifier.
static Item* ElementValueName(Wire* s) {
  Ident* c = CanonicalIdent(s);
  if (c) return c;
  Iter ir;
  Item* it = nullptr;
  s->IdfBegin(ir);
  if (s->NextIdf(ir, it) && (it->IsIdent() || it->IsAssert())) return it;
  return nullptr;
}

// An element assignment "left[indexes] = value;" for the YDeSelect d that
// defines part of the array on wire t, for variable v. The left side is v's
// name when t is v's wire, else the element form of t (an element of an
// element: m[1][0] = x is a YDeSelect feeding another one). A value with no
// name of its own is written by the equation of its source gate, whose left
// side leads back through the YDeSelect readers.
static void LuxPrintElementEq(Net* n, Var* v, Wire* t, Op* d, int& first);

// The equations of v that the sources of w write: an element assignment
// for each YDeSelect operator, the gate's own equation for the others.
static void LuxPrintSourceEqs(Net* n, Var* v, Wire* w, int& first) {
  Iter ir;
  Gate* g = nullptr;
  w->SrcBegin(ir);
  while (w->GateSrc(ir, g)) {
    if (Op* desel = AsOp(g, YDeSelect))
      LuxPrintElementEq(n, v, w, desel, first);
    else
      LuxPrintGateEq(n, w, g, first);
  }
}

static void LuxPrintElementEq(Net* n, Var* v, Wire* t, Op* d, int& first) {
  Wire* s = d->inputs[0];
  Item* c = ElementValueName(s);
  if (c && c != v) {
    NextBodyItem(first);
    if (t == v->generator)
      Aff(GlobalName(v));
    else
      LuxPrintLeft(t);
    LuxPrintSelect(d);
    Aff(" = ");
    if (c->IsAssert()) {
      forgetvar = 0;
      LuxPrint(s);
    } else {
      AffIdent(static_cast<Ident*>(c));
    }
    Aff(";");
    return;
  }
  LuxPrintSourceEqs(n, v, s, first);
}

static void LuxPrintEq(Var* v, Net* n, int& first) {
  Wire* w = v->generator;
  if (!w) return;
  Ident* canon = CanonicalIdent(w);
  if (canon != v) {
    if (!canon) return;
    NextBodyItem(first);
    Aff(GlobalName(v));
    Aff(" = ");
    AffIdent(canon);
    Aff(";");
    return;
  }
  LuxPrintSourceEqs(n, v, w, first);
}

// A placement: a static choice between placements is written without
// the parentheses of an expression, as the grammar reads it.
static void LuxPrintPlacement(Op* op) {
  if (op->ytype != YWith) {
    LuxPrint(op);
    return;
  }
  Aff("with ");
  LuxPrint(op->inputs[0]);
  for (int i = 1; i <= 2; i++) {
    Aff(i == 1 ? " then " : " else ");
    Wire* w = op->inputs[i];
    Gate* g = ValueName(w) ? nullptr : FirstGateSrc(w);
    if (g && g->IsOp())
      LuxPrintPlacement(static_cast<Op*>(g));
    else
      LuxPrint(w);
  }
}

// The placement equations of target, whose place is w: one equation when
// w is a placement, else (the place of a structured value, placed element
// by element when arrays are kept) one equation per element, written
// target[i][j]... with the indexes of path, which the grammar reads back.
static void LuxPrintPlaceElements(Wire* target, Wire* w, std::vector<int>& path, int& first) {
  // The kind of placement is that of the operator behind w: for an
  // element, the operator of the variable's place only selects it.
  Iter jr;
  Op* src = nullptr;
  w->SrcBegin(jr);
  bool found = w->OpSrc(jr, src);
  if (found && src->ytype == YStruct) {
    for (int k = 0; k < src->inarity; k++) {
      if (!src->inputs[k]) continue;
      path.push_back(k);
      LuxPrintPlaceElements(target, src->inputs[k], path, first);
      path.pop_back();
    }
    return;
  }
  NextBodyItem(first);
  LuxPrintLeftPlace(target);
  for (int k : path) AffPrintf("[%d]", k);
  Aff(found && src->ytype == YPreCoord ? " near " : " at ");
  forgetvar = 0;
  if (found) {
    LuxPrintPlacement(src);
  } else {
    forgetvar = 1;
    LuxPrint(w);
  }
  Aff(";");
}

static void LuxPrintEqPlace(Var* var, int& first) {
  Wire* p = var->vaux->position;
  if (!p) return;
  Iter ir;
  Var* v = nullptr;
  p->IdfBegin(ir);
  if (!p->VarIdf(ir, v) || v != var) return;
  Gate* g = nullptr;
  p->SrcBegin(ir);
  while (p->GateSrc(ir, g)) {
    // The place of an element (of an element...) is the first input of the
    // innermost YDeSelect; its left side leads back through the selections.
    Wire* target = p;
    for (Op* desel = AsOp(g, YDeSelect); desel;) {
      target = desel->inputs[0];
      Iter kr;
      Op* inner = nullptr;
      target->SrcBegin(kr);
      desel = target->OpSrc(kr, inner) ? AsOp(inner, YDeSelect) : nullptr;
    }
    std::vector<int> path;
    LuxPrintPlaceElements(target, target, path, first);
  }
}

static void LuxPrint(Assert* a, int& first) {
  NextBodyItem(first);
  Aff("assert ");
  if (a->generator) LuxPrint(a->generator);
  Aff(";");
}

// ---- Lustre text: nets ----------------------------------------------------

// One declared variable: "name: type", in parentheses followed by
// "when clock" for a clocked one, after "const " for a static one.
static void LuxPrintVarDecl(Var* v) {
  bool clocked = IsClockVar(v->vaux->clock);
  if (clocked) Aff("(");
  Type* t = v->type && !IsUndetermined(v->type) ? v->type : nullptr;
  if (Type* w = WrittenType(v)) t = w;
  if (t && t->ttype == STATIC) Aff("const ");
  Aff(GlobalName(v));
  Aff(": ");
  if (t) LuxPrint(t);
  if (clocked) {
    Aff(") when ");
    Aff(GlobalName(v->vaux->clock));
  }
}

// A parameter list "(a: t1;\n b: t2)", or "()" when empty.
static void LuxPrintParams(ItemList* vars) {
  Iter ir;
  Var* v = nullptr;
  int n = 0;
  Begin(vars, ir);
  while (Next(vars, ir, v)) {
    Aff(n++ ? ";\n" : "(");
    LuxPrintVarDecl(v);
  }
  Aff(n ? ")" : "()");
}

static void LuxPrintExts(Net* net) {
  Iter ir;
  Type* t = nullptr;
  int n = 0;
  Begin(net->types, ir);
  while (Next(net->types, ir, t)) {
    if (t->ttype != EXT) continue;
    const char* name = GetString(t->symbol);
    if (!std::strcmp(name, "int") || !std::strcmp(name, "real") || !std::strcmp(name, "bool"))
      continue;
    if (n++ == 0) {
      Aff("type\n  ");
      SetTab();
    } else {
      Aff(ec ? ",\n" : ";\n");
    }
    Aff(name);
  }
  if (n) {
    Aff(";\n");
    EraseTab();
    Aff("\n");
  }
  Cte* c = nullptr;
  n = 0;
  Begin(net->consts, ir);
  while (Next(net->consts, ir, c)) {
    if (!c->type || IsUndetermined(c->type) || c->type->ttype != EXT) continue;
    if (n++ == 0) {
      Aff("const\n  ");
      SetTab();
    } else {
      Aff(";\n");
    }
    Aff(GetString(c->symbol));
    Aff(" : ");
    Aff(GetString(c->type->symbol));
  }
  if (n) {
    Aff(";\n");
    EraseTab();
    Aff("\n");
  }
}

static void LuxPrintHeader(Net* n) {
  if (!n->father) return;
  switch (n->ntype) {
    case BLOC:
    case EXTBLOC: Aff("bloc "); break;
    case FUNC:
      if (n->pragma && n->pragma == FindSymbol("ec:ExternNode"))
        Aff("extern node ");
      else if (n->pragma && n->pragma == FindSymbol("ec:Unsafe"))
        Aff("unsafe function ");
      else
        Aff("function ");
      break;
    case NODE: Aff("node "); break;
  }
  AffNetName(n);
  Aff("\n  ");
  SetTab();
  LuxPrintParams(n->inputs);
  EraseTab();
  Aff("\nreturns\n  ");
  SetTab();
  LuxPrintParams(n->outputs);
  if (n->naux->bbox) {
    Aff("\ninside (");
    LuxPrint(n->naux->bbox);
    Aff(",");
    if (n->naux->bboy) LuxPrint(n->naux->bboy);
    Aff(")");
  }
  Aff(n->ntype == FUNC && ec ? "." : ";");
  EraseTab();
  Aff("\n\n");
}

// True when w has no identifier and some operator other than an element
// assignment reads it: such a call output cannot be written as part of an
// expression and needs a name.
static bool NeedsName(Wire* w) {
  if (!w || !w->idfs->Empty()) return false;
  Iter ir;
  Op* op = nullptr;
  w->DstBegin(ir);
  while (w->OpDst(ir, op))
    if (op->ytype != YDeSelect) return true;
  return false;
}

static void LuxPrintNameCalls(Net* n) {
  Iter ir;
  Call* c = nullptr;
  Begin(n->calls, ir);
  while (Next(n->calls, ir, c)) {
    if (c->outarity < 2) continue;
    bool need = false;
    for (int i = 0; i < c->outarity && !need; i++) need = NeedsName(c->outputs[i]);
    if (!need) continue;
    int out = Symbol("out");
    Iter jr;
    Var* cv = nullptr;
    Begin(c->net->outputs, jr);
    for (int i = 0; i < c->outarity; i++) {
      Var* callee = Next(c->net->outputs, jr, cv) ? cv : nullptr;
      Wire* w = c->outputs[i];
      if (!w || !w->idfs->Empty()) continue;
      Type* t = callee && callee->type && !IsUndetermined(callee->type)
                    ? n->GetLocalType(callee->type)
                    : nullptr;
      Var* v = n->AddLocal(out, c->clock, 0, t);
      w->Absorb(v->generator);
    }
  }
}

static void LuxPrintDecls(Net* net) {
  Iter ir;
  Var* v = nullptr;
  int n = 0;
  Begin(net->locals, ir);
  while (Next(net->locals, ir, v)) {
    if (n++ == 0) {
      Aff("var\n  ");
      SetTab();
    } else {
      Aff(";\n");
    }
    LuxPrintVarDecl(v);
  }
  if (n) {
    Aff(";");
    EraseTab();
    Aff("\n\n");
  }
}

void LuxPrintEqs(Net* n) {
  RankDeclarations(n);
  Aff("let\n  ");
  SetTab();
  int first = 0;
  Iter ir;
  Assert* a = nullptr;
  Begin(n->asserts, ir);
  while (Next(n->asserts, ir, a)) LuxPrint(a, first);
  // Calls whose values are dropped ("() = f(x);").
  if (n->PseudoOut() && n->PseudoOut()->generator) {
    Wire* po = n->PseudoOut()->generator;
    Call* c = nullptr;
    po->SrcBegin(ir);
    while (po->CallSrc(ir, c)) {
      Aff("() = ");
      LuxPrint(c);
      Aff(";\n");
    }
  }
  Var* v = nullptr;
  Begin(n->outputs, ir);
  while (Next(n->outputs, ir, v)) LuxPrintEq(v, n, first);
  Begin(n->locals, ir);
  while (Next(n->locals, ir, v)) LuxPrintEq(v, n, first);
  ItemList* lists[3] = {n->inputs, n->outputs, n->locals};
  for (ItemList* l : lists) {
    Begin(l, ir);
    while (Next(l, ir, v)) LuxPrintEqPlace(v, first);
  }
  EraseTab();
  Aff("\ntel\n\n");
}

// Prints the nets called by this one, in the order of its calls.
static void LuxPrintCallees(ItemList* calls) {
  Iter ir;
  Call* c = nullptr;
  Begin(calls, ir);
  while (Next(calls, ir, c))
    if (c->net) LuxPrintBis(c->net);
}

static void LuxPrintBis(Net* n) {
  if (n->MetaMarked()) return;
  n->SetMetaMark();
  if (ec) LuxPrintCallees(n->calls);
  if (!n->father) {
    InitAff(80, "\n");
  } else {
    LuxPrintHeader(n);
    if (n->ntype == FUNC || n->ntype == EXTBLOC) return;
  }
  LuxPrintNameCalls(n);
  LuxPrintDecls(n);
  if (n->father) {
    n->NewAffMark();
    LuxPrintEqs(n);
  }
  if (!ec) LuxPrintCallees(n->calls);
}

void LuxPrint(Net* n) {
  LuxPrintExts(n);
  LuxPrintBis(n);
}
