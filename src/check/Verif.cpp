// Type checking of -v: every defined wire is typed, then walked back to the
// inputs, and every operator and call is checked against the types of its
// operands and results, with the bounds of selections.
//
// Needs: a built net (before flattening). Guarantees: on return every wire
// reached from an output, a local, an assertion or a placement has a type
// that agrees with its producer, its readers' rules and its names; the
// constants 0 and 1 that stand for booleans read false and true instead
// (unless -z). A mismatch ends the run (errors 797, 798, 795, 796, 897,
// 807, 8738).
#include <cstring>
#include <string>
#include <vector>

#include "AbstractTree_Type.h"
#include "EqName.h"
#include "Net_Class.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "ScopedMode.h"
#include "StaticEval.h"
#include "Tool_ExtVar.h"
#include "Verif.h"
#include "Walk.h"
#include "symbols.h"

namespace {

bool Valid(const Type* t) { return t && !IsUndetermined(t); }

bool IsKind(const Type* t, TType k) { return Valid(t) && t->ttype == k; }

Type* Element(Type* t) { return Valid(t) && t->size > 0 ? t->subtypes[0] : nullptr; }

bool Scalar(const Type* t) {
  return t->ttype == BOOL || t->ttype == INT || t->ttype == REAL || t->ttype == EXT;
}

// Type::Same with a null or unknown left side allowed.
bool Same(Type* a, Type* b, int cool) {
  if (Valid(a)) return a->Same(b, cool);
  if (cool) b = Unstatic(b);
  if (cool == 2 && (!b || (Valid(b) && Scalar(b)))) return true;
  return a == b;
}

// The checks of one net: its basic types, the equation named in messages.
struct Checker {
  Net* n;
  Type* tbool;
  Type* tint;
  Type* treal;

  explicit Checker(Net* net) : n(net) {
    tbool = n->GetType(0, 0, 0, nullptr, nullptr, BOOL);
    tint = n->GetType(0, 0, 0, nullptr, nullptr, INT);
    treal = n->GetType(0, 0, 0, nullptr, nullptr, REAL);
  }

  Type* T(Wire* w) { return w ? n->CType(w, nullptr) : nullptr; }

  bool IsBoolean(Type* t) { return !IsUndetermined(n->ModifyCType(t, tbool, nullptr, 0)); }
  bool IsInteger(Type* t) { return !IsUndetermined(n->ModifyCType(t, tint, nullptr, 0)); }
  bool IsReal(Type* t) { return !IsUndetermined(n->ModifyCType(t, treal, nullptr, 0)); }
  bool IsNumeric(Type* t) {
    Type* u = n->ModifyCType(t, tint, nullptr, 1);
    u = n->ModifyCType(u, treal, nullptr, 1);
    return !IsUndetermined(n->ModifyCType(u, nullptr, nullptr, 0));
  }
  bool IsIndex(Wire* w) { return Same(T(w), tint, 1); }
  Type* Skeleton(Type* t) { return n->ModifyCType(t, nullptr, nullptr, 2); }

  // The static length of an array type; error 897 when it has none.
  int Length(Type* t, Wire* eq) {
    Wire* w = SizeSource(t->aux->wsize);
    Net* owner = t->fnet ? t->fnet : n;
    Cte* v = nullptr;
    if (w) {
      ScopedMode<int> keep(recdel, 0);
      v = owner->GetValue(w, nullptr, 0);
    }
    if (!v) {
      (void)eq;
      KorvalError(897, "Net::OutOfBounds", "Undefined array bound ");
    }
    return v->ival;
  }

  [[noreturn]] void OpFail(Op* op) {
    EqError(797, "Op::TypeChecking", "Invalid type combination, equation of %s in node %s",
            op->outarity > 0 ? op->outputs[0] : nullptr, n);
  }

  void Wire1(Wire* w);
  void Op1(Op* op);
  void Call1(Call* c);
  void Walk(Wire* root);
  void Pipe(Op* op);
};

// After the producers of w: the names of w agree with its type.
void Checker::Wire1(Wire* w) {
  Type* t = T(w);
  Iter ir;
  Ident* id = nullptr;
  w->IdfBegin(ir);
  while (w->IdentIdf(ir, id)) {
    if (id->IsCte() && IsKind(id->type, EXT)) {
      const char* name = GetString(id->type->symbol);
      if (!std::strcmp(name, "int") || !std::strcmp(name, "real") || !std::strcmp(name, "bool"))
        continue;
    }
    if (!Same(id->type, t, 1))
      EqError(797, "Wire::TypeChecking", "Invalid type combination in equation of %s in node %s", w,
              n);
  }
  // An assertion reads any value whose scalars are all booleans (an
  // assertion on an array is one assertion per element after expansion).
  Assert* a = nullptr;
  w->IdfBegin(ir);
  if (w->AssertIdf(ir, a) && !(Valid(t) && IsBoolean(t)))
    EqError(797, "Wire::TypeChecking", "Invalid type combination in equation of %s in node %s", w,
            n);
}

// Concatenation: the result's members or elements are those of operand 0
// followed by those of operand 1.
void Checker::Pipe(Op* op) {
  if (op->inarity < 2) OpFail(op);
  Type* r = Unstatic(T(op->outputs[0]));
  Type* a = Unstatic(T(op->inputs[0]));
  Type* b = Unstatic(T(op->inputs[1]));
  Wire* eq = op->outputs[0];
  if (!Valid(a) || !Valid(b)) OpFail(op);
  if (IsKind(r, STRUCT)) {
    int nr = r->size, na = 0, nb = 0;
    if (IsKind(a, STRUCT)) {
      na = a->size;
      if (nr < na) OpFail(op);
      for (int i = 0; i < na; i++)
        if (!Same(r->subtypes[i], a->subtypes[i], 1)) OpFail(op);
    } else if (IsKind(a, ARRAY)) {
      na = Length(a, eq);
      if (na < 0 || nr < na) OpFail(op);
      for (int i = 0; i < na; i++)
        if (!Same(r->subtypes[i], Element(a), 1)) OpFail(op);
    } else {
      OpFail(op);
    }
    if (IsKind(b, STRUCT)) {
      nb = b->size;
      if (nr != na + nb) OpFail(op);
      for (int i = 0; i < nb; i++)
        if (!Same(r->subtypes[na + i], b->subtypes[i], 1)) OpFail(op);
    } else if (IsKind(b, ARRAY)) {
      nb = Length(b, eq);
      if (nr != na + nb) OpFail(op);
      for (int i = 0; i < nb; i++)
        if (!Same(r->subtypes[na + i], Element(b), 1)) OpFail(op);
    } else {
      OpFail(op);
    }
    return;
  }
  if (IsKind(r, ARRAY)) {
    long nr = Length(r, eq);
    Type* e = Element(r);
    long parts = 0;
    for (Type* x : {a, b}) {
      if (IsKind(x, STRUCT)) {
        for (int i = 0; i < x->size; i++)
          if (!Same(x->subtypes[i], e, 1)) OpFail(op);
        parts += x->size;
      } else if (IsKind(x, ARRAY)) {
        if (!Same(Element(x), e, 1)) OpFail(op);
        parts += Length(x, eq);
      } else {
        OpFail(op);
      }
    }
    if (nr != parts) OpFail(op);
    return;
  }
  OpFail(op);
}

// After the operands of op: the rule of its kind.
void Checker::Op1(Op* op) {
  // (A result nothing reads may have lost its wire.)
  for (int j = 0; j < op->outarity; j++)
    if (op->outputs[j] && !Valid(T(op->outputs[j]))) OpFail(op);
  Wire** in = op->inputs;
  int ar = op->inarity;
  auto need = [&](bool ok) {
    if (!ok) OpFail(op);
  };
  // The rules on the result come after those on the operands. A result
  // whose wire a variable, a constant or an assertion names has the type
  // of that name: a mismatch there is the name disagreeing with the value
  // its equation computes, which is the wire's check.
  auto needOut = [&](bool ok) {
    if (ok) return;
    if (op->outarity > 0 && FirstIdent(op->outputs[0]))
      EqError(797, "Wire::TypeChecking", "Invalid type combination in equation of %s in node %s",
              op->outputs[0], n);
    OpFail(op);
  };
  auto t = [&](int k) { return k < ar ? T(in[k]) : nullptr; };
  auto indexes = [&](int from, int code) {
    for (int k = from; k < ar; k++)
      if (!IsIndex(in[k]))
        EqError(code, "Op::TypeChecking", "Invalid type combination, equation of %s in node %s",
                op->outputs[0], n);
  };
  Type* out = op->outarity > 0 ? T(op->outputs[0]) : nullptr;
  switch (op->ytype) {
    case YExtend: {
      Type* r = Unstatic(out);
      need(IsKind(r, ARRAY) || IsKind(r, STRUCT));
      need(ar >= 2 && Same(Element(r), t(0), 1));
      indexes(1, 797);
      break;
    }
    case YStruct: {
      Type* r = Unstatic(out);
      if (IsKind(r, STRUCT)) {
        need(r->size == ar);
        for (int k = 0; k < ar; k++) need(Same(r->subtypes[k], t(k), 1));
      } else if (IsKind(r, ARRAY)) {
        for (int k = 0; k < ar; k++) need(Same(Element(r), t(k), 1));
        need(Length(r, op->outputs[0]) == ar);
      } else {
        KorvalError(8738, "Op::TypeChecking", "I can't believe this !!!");
      }
      break;
    }
    case YDeStruct: {
      Type* a = Unstatic(t(0));
      if (IsKind(a, STRUCT)) {
        need(a->size == op->outarity);
        for (int j = 0; j < op->outarity; j++) need(Same(T(op->outputs[j]), a->subtypes[j], 1));
      } else if (IsKind(a, ARRAY)) {
        for (int j = 0; j < op->outarity; j++) need(Same(T(op->outputs[j]), Element(a), 1));
        need(Length(a, op->outputs[0]) == op->outarity);
      } else {
        OpFail(op);
      }
      break;
    }
    case YEnum:
      need(ar >= 3 && Same(t(0), t(1), 1) && Same(t(1), t(2), 1) && IsIndex(in[0]));
      break;
    case YOnlyOne:
    case YExactOne:
      for (int k = 0; k < ar; k++) need(IsBoolean(t(k)));
      need(IsBoolean(out));
      break;
    case YSelect: {
      n->OutOfBounds(in, ar, t(0), in[0], op->outputs[0], 1);
      if (!Same(out, n->SelectCType(in, ar, t(0), 1), 1))
        EqError(797, "Op::TypeChecking", "Invalid selection,  equation of %s in node %s",
                op->outputs[0], n);
      indexes(1, 797);
      break;
    }
    case YDeSelect: {
      n->OutOfBounds(in, ar, out, op->outputs[0], op->outputs[0], 1);
      if (!Same(t(0), n->SelectCType(in, ar, out, 1), 1))
        EqError(797, "Op::TypeChecking", "Invalid deselection, equation of %s in node %s", in[0],
                n);
      indexes(1, 797);
      break;
    }
    case YPermut: {
      Type* a = t(0);
      for (int k = 1; k < ar; k++) {
        a = Unstatic(a);
        if (!IsKind(a, ARRAY))
          EqError(797, "Op:TypeChecking", "Invalid permutation, equation of %s in node %s",
                  op->outputs[0], n);
        a = Element(a);
      }
      indexes(1, 797);
      break;
    }
    case YPre:
    case YCurrent: needOut(Same(out, t(0), 1)); break;
    case YArrow:
      need(Same(t(0), t(1), 1));
      needOut(Same(out, t(0), 1));
      break;
    case YWhen:
      need(Same(t(0), t(1), 2) && IsBoolean(t(1)));
      needOut(Same(out, t(0), 1));
      break;
    case YCond:
      need(Same(t(1), t(2), 1) && IsBoolean(t(0)) && Same(t(1), t(0), 2));
      needOut(Same(out, t(1), 1));
      break;
    case YNot:
      need(IsBoolean(t(0)));
      needOut(Same(out, t(0), 1));
      break;
    case YXor:
    case YOr:
    case YAnd:
    case YImp:
      for (int k = 1; k < ar; k++) need(Same(t(0), t(k), 1));
      need(IsBoolean(t(0)));
      needOut(Same(out, t(0), 1));
      break;
    case YEqual:
    case YNEqual:
    case YLT:
    case YLTE:
    case YGT:
    case YGTE:
      for (int k = 1; k < ar; k++) need(Same(t(0), t(k), 1));
      needOut(Same(Skeleton(out), Skeleton(t(0)), 1) && IsBoolean(out));
      break;
    case YUMinus:
      need(IsNumeric(t(0)));
      needOut(Same(out, t(0), 1));
      break;
    case YMul:
    case YSum:
    case YMinus:
    case YSlash:
      for (int k = 1; k < ar; k++) need(Same(t(0), t(k), 1));
      need(IsNumeric(t(0)));
      needOut(Same(out, t(0), 1));
      break;
    case YDiv:
    case YMod:
    case YPower:
      for (int k = 1; k < ar; k++) need(Same(t(0), t(k), 1));
      need(IsInteger(t(0)));
      needOut(Same(out, t(0), 1));
      break;
    case YInt:
      need(IsReal(t(0)));
      needOut(IsInteger(out));
      break;
    case YReel:
      need(IsInteger(t(0)));
      needOut(IsReal(out));
      break;
    case YLength:
      need(IsInteger(t(0)));
      needOut(Same(out, t(0), 1));
      break;
    case YPipe: Pipe(op); break;
    case YAbsCoord:
    case YPreCoord: indexes(0, 798); break;
    case YRelCoord:
      if (!Same(t(0), out, 1))
        EqError(797, "Op::TypeChecking", "Type error, equation of %s in node %s", op->outputs[0],
                n);
      indexes(1, 797);
      break;
    default: break;
  }
}

// After the inputs of call c: its arguments and results against the
// interface of the called node (or of its instance), up to the shape of
// an element-wise application.
void Checker::Call1(Call* c) {
  Net* d = c->polnets && c->polnets->first ? static_cast<Net*>(c->polnets->first->pval) : c->net;
  const char* dname = GetString(d->symbol);
  const char* suffix = c->suffix ? c->suffix : "";
  const char* nname = GetString(n->symbol);
  Type* p = c->polym;
  if (IsUndetermined(p)) {
    // Not fixed by the instantiation of static parameters (a call outside
    // it): the shape of the first argument whose type is known relative
    // to its formal, as the type computation takes it.
    int i = 0;
    for (eList* e = d->inputs->first; e && i < c->inarity && IsUndetermined(p); e = e->next, i++)
      p = n->CType(c->inputs[i], n->GetLocalType(static_cast<Var*>(e->pval)->type));
    // Without inputs, the shape of the first result relative to its formal.
    if (IsUndetermined(p) && c->inarity == 0 && c->outarity > 0 && c->outputs[0] &&
        d->outputs->first)
      p = n->ModifyCType(T(c->outputs[0]),
                         n->GetLocalType(static_cast<Var*>(d->outputs->first->pval)->type), nullptr,
                         0);
    if (!IsUndetermined(p)) p = Unstatic(p);
  }
  auto fail = [&](int code, const char* format, int i) {
    std::string text = StrPrintf(format, i, dname, suffix, nname);
    KorvalError(code, "Call::TypeChecking", text.c_str());
  };
  int i = 0;
  for (eList* e = d->inputs->first; e && i < c->inarity; e = e->next, i++) {
    Var* v = static_cast<Var*>(e->pval);
    Type* a = T(c->inputs[i]);
    if (!IsKind(a, STATIC) && IsKind(v->type, STATIC))
      fail(795, "Incorrect const parameter, %dth input of call %s%s in node %s", i);
    Type* s = n->ModifyCType(a, n->GetLocalType(v->type), nullptr, 0);
    if (IsUndetermined(s))
      fail(796, "Incorrect Input Type, %dth input of call %s %s in node %s", i);
    if (!Same(Unstatic(s), p, 0))
      fail(795, "Incorrect Input Type, %dthinput of call %s %s in node %s", i);
  }
  int j = 0;
  for (eList* e = d->outputs->first; e && j < c->outarity; e = e->next, j++) {
    Var* v = static_cast<Var*>(e->pval);
    Type* r = T(c->outputs[j]);
    if (!IsKind(r, STATIC) && IsKind(v->type, STATIC) && !Same(r, Element(v->type), 1))
      fail(795, "Incorrect const parameter, %dth output of call %s%s in node %s", j);
    Type* s = n->ModifyCType(r, n->GetLocalType(v->type), nullptr, 0);
    if (IsUndetermined(s))
      fail(796, "Incorrect output Type, %dth output of call %s%s in node %s", j);
    if (!Same(Unstatic(s), p, 0))
      fail(795, "Incorrect output Type, %dth input of call %s%s in node %s", j);
  }
}

// The walk from root back to the inputs, operands before their operator,
// inputs before their call, producers before the wire's own names. An
// explicit stack: a chain of equations is as deep as the net is long.
void Checker::Walk(Wire* root) {
  enum Kind { WIRE, WIRE_AFTER, OP, OP_AFTER, CALL, CALL_AFTER };
  struct Step {
    Kind kind;
    void* what;
  };
  std::vector<Step> stack{{WIRE, root}};
  std::vector<Step> kids;
  while (!stack.empty()) {
    Step s = stack.back();
    stack.pop_back();
    kids.clear();
    switch (s.kind) {
      case WIRE: {
        Wire* w = static_cast<Wire*>(s.what);
        if (!w || w->Marked(n)) break;
        w->SetMark(n);
        Iter ir;
        Op* op = nullptr;
        w->SrcBegin(ir);
        while (w->OpSrc(ir, op)) kids.push_back({OP, op});
        Call* c = nullptr;
        w->SrcBegin(ir);
        while (w->CallSrc(ir, c)) kids.push_back({CALL, c});
        // The wire's own check comes after all of them.
        kids.push_back({WIRE_AFTER, w});
        break;
      }
      case WIRE_AFTER: Wire1(static_cast<Wire*>(s.what)); break;
      case OP: {
        Op* op = static_cast<Op*>(s.what);
        if (op->Marked(n)) break;
        op->SetMark(n);
        for (int k = 0; k < op->inarity; k++) kids.push_back({WIRE, op->inputs[k]});
        kids.push_back({OP_AFTER, op});
        break;
      }
      case OP_AFTER: Op1(static_cast<Op*>(s.what)); break;
      case CALL: {
        Call* c = static_cast<Call*>(s.what);
        if (c->Marked(n)) break;
        c->SetMark(n);
        for (int k = 0; k < c->inarity; k++) kids.push_back({WIRE, c->inputs[k]});
        // A call without arguments reads the pseudo input, or else one
        // wire that orders it after another gate.
        if (c->inarity == 0 && c->inputs && c->inputs[0] &&
            !(n->pseudoin && c->inputs[0] == n->pseudoin->generator))
          kids.push_back({WIRE, c->inputs[0]});
        kids.push_back({CALL_AFTER, c});
        break;
      }
      case CALL_AFTER: Call1(static_cast<Call*>(s.what)); break;
    }
    for (size_t k = kids.size(); k-- > 0;) stack.push_back(kids[k]);
  }
}

}  // namespace

void TypeCheckingInit(Net* n) {
  Checker ck(n);
  // Types of every wire, booleans and integers alike.
  {
    ScopedMode<int> keep(inteqbool, 1);
    n->ComputeCTypeInit();
    auto positions = [n](ItemList* l) {
      for (eList* e = l ? l->first : nullptr; e; e = e->next)
        n->ComputeCType(static_cast<Var*>(e->pval)->vaux->position);
    };
    positions(n->outputs);
    positions(n->inputs);
    positions(n->locals);
  }
  // The literals 0 and 1 that stand for booleans become false and true.
  if (!onetrue) IntToBool(n);
  // The check proper, from every root back to the inputs.
  n->NewMark();
  auto walk = [&ck](ItemList* l) {
    for (eList* e = l ? l->first : nullptr; e; e = e->next)
      ck.Walk(static_cast<Ident*>(e->pval)->generator);
  };
  walk(n->outputs);
  ck.Walk(n->PseudoOut() ? n->PseudoOut()->generator : nullptr);
  walk(n->asserts);
  walk(n->locals);
  for (ItemList* l : ItemLists{n->outputs, n->inputs, n->locals})
    for (eList* e = l->first; e; e = e->next) {
      Wire* x = static_cast<Var*>(e->pval)->vaux->position;
      if (x && !x->srcs->Empty()) ck.Walk(x);
    }
}

void CheckableAsItStands(Net* n) {
  const char* node = GetString(n->symbol);
  auto refuse = [node](const char* what, int symbol) {
    std::string text = StrPrintf("node %s %s %s: check it with -e", node, what, GetString(symbol));
    KorvalError(640, "CheckableAsItStands", text.c_str());
  };
  for (eList* e = n->calls->first; e; e = e->next) {
    Call* c = static_cast<Call*>(e->pval);
    if (c->net && c->net->ntype == NODE) refuse("calls node", c->net->symbol);
  }
  for (ItemList* l : ItemLists{n->inputs, n->outputs, n->locals})
    for (eList* e = l->first; e; e = e->next) {
      Var* v = static_cast<Var*>(e->pval);
      if (l == n->inputs && IsKind(v->type, STATIC)) refuse("has a const input", v->symbol);
      Type* t = Unstatic(v->type);
      if (IsKind(t, STRUCT) || IsKind(t, ARRAY)) refuse("has a structured variable", v->symbol);
    }
}
