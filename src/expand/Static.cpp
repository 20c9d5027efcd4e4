// Static conditionals and static parameters: `with` chooses one operand at
// compile time, and every call that passes values to `const` inputs gets
// an instance of its node made for those values, shared between calls
// with equal values.
#include <string>
#include <unordered_map>
#include <vector>

#include "AbstractTree_Type.h"
#include "EqName.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "ScopedMode.h"
#include "Static.h"
#include "Struct.h"
#include "StructPaths.h"
#include "Copy.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

// Nested instances allowed for a static recursion.
constexpr int kMaxStaticDepth = 10000;

// Depth of nesting of each instance made for static values (0 for nets
// that are not instances).
static std::unordered_map<Net*, int> instancedepth;

// ---- Static conditionals ------------------------------------------------------------

// Whether a constant can choose a `with` branch: a boolean, or an integer
// below 2.
static bool GoodCondition(Cte* v) {
  Type* t = v->type;
  if (!KnownType(t) || t->ttype != STATIC) return false;
  t = Unstatic(t);
  if (!KnownType(t)) return false;
  return t->ttype == BOOL || (t->ttype == INT && v->ival < 2);
}

static void RemoveWith(Net* n, Op* op) {
  Wire* w = op->outputs[0];
  if (!w || op->inarity < 3) return;
  Wire* c = op->inputs[0];
  Wire* a = op->inputs[1];
  Wire* b = op->inputs[2];
  Type* ct = n->CType(c, nullptr);
  Wire* chosen = nullptr;
  if (!StructuredType(ct)) {
    Cte* v = c ? n->GetValue(c, nullptr, 0) : nullptr;
    if (!v)
      EqError(928, "Net::SuppressWith",
              "With operator, not evaluable first operand in equation %s in node %s", w, n);
    if (!GoodCondition(v))
      EqError(928, "Net::SuppressWith",
              "With operator, incorrect first operand type in equation %s in node %s", w, n);
    chosen = v->ival != 0 ? a : b;
  } else {
    Wire* s = MakeStruct(n, ct);
    for (ElementWalk e(ct, w, n); e.Valid(); e.Next()) {
      Cte* v = n->GetValue(c, e.Path(), e.Size());
      if (!v)
        EqError(928, "Net::SuppressWith",
                "With operator, first operand not evaluable in equation %s in node %s", w, n);
      if (!GoodCondition(v))
        EqError(928, "Net::SuppressWith",
                "With operator, incorrect first operand type in equation %s in node %s", w, n);
      int saved = beftc;
      beftc = 1;
      Wire* x = n->FindElement(v->ival != 0 ? a : b, e.Path(), e.Size());
      beftc = saved;
      ConnectToStruct(n, s, x, e.Path(), e.Size());
    }
    chosen = s;
  }
  if (chosen && chosen != w) w->Absorb(chosen);
  op->Delete();
}

// The gates of the cone of w in post-order, every `with` among them
// replaced by its chosen operand.
static void SuppressWith(Net* n, Wire* w) {
  if (!w || w->Marked(n)) return;
  std::vector<Gate*> order;
  PostOrder(n, {w}, order, true);
  for (Gate* g : order)
    if (g->alive && g->IsOp() && static_cast<Op*>(g)->ytype == YWith)
      RemoveWith(n, static_cast<Op*>(g));
}

void SuppressWithInit(Net* n) {
  n->NewMark();
  std::vector<Wire*> roots;
  Iter ir;
  Item* it = nullptr;
  for (n->consts->Begin(ir); n->consts->Next(ir, it);)
    roots.push_back(static_cast<Cte*>(it)->generator);
  for (n->types->Begin(ir); n->types->Next(ir, it);)
    roots.push_back(static_cast<Type*>(it)->aux->wsize);
  for (n->outputs->Begin(ir); n->outputs->Next(ir, it);)
    roots.push_back(static_cast<Var*>(it)->generator);
  if (n->PseudoOut()) roots.push_back(n->PseudoOut()->generator);
  for (n->asserts->Begin(ir); n->asserts->Next(ir, it);)
    roots.push_back(static_cast<Ident*>(it)->generator);
  for (n->locals->Begin(ir); n->locals->Next(ir, it);)
    roots.push_back(static_cast<Var*>(it)->generator);
  ItemList* ls[3] = {n->outputs, n->inputs, n->locals};
  for (ItemList* l : ls)
    for (l->Begin(ir); l->Next(ir, it);) {
      Wire* p = static_cast<Var*>(it)->vaux->position;
      if (p && !p->srcs->Empty()) roots.push_back(p);
    }
  for (Wire* w : roots) SuppressWith(n, w);
}

// ---- Static parameters ----------------------------------------------------------------

static std::vector<Var*> Formals(Net* n) {
  std::vector<Var*> v;
  for (eList* e = n->inputs->first; e; e = e->next) v.push_back(static_cast<Var*>(e->pval));
  return v;
}

static bool IsStaticType(Type* t) { return KnownType(t) && t->ttype == STATIC; }

static std::string CallName(Call* cl) {
  return StrPrintf("%s%s", cl->net ? GetString(cl->net->symbol) : "", cl->suffix ? cl->suffix : "");
}

[[noreturn]] static void CallError(Net* n, Call* cl, const char* what, int k) {
  std::string m = StrPrintf("%s, %dth input of call %s in node %s", what, k, CallName(cl).c_str(),
                            GetString(n->symbol));
  KorvalError(928, "Net::EvalStaticInputs", m.c_str());
}

// The text of the static values of an instance, for messages.
static std::string ParamsText(Net* c) {
  std::string s;
  for (eList* e = c->naux->params ? c->naux->params->first : nullptr; e; e = e->next) {
    Cte* x = static_cast<Cte*>(e->pval);
    if (!s.empty()) s += ", ";
    Type* t = Unstatic(x->type);
    if (KnownType(t) && t->ttype == REAL)
      s += StrPrintf("%g", static_cast<double>(x->rval));
    else if (KnownType(t) && t->ttype == BOOL)
      s += x->bval ? "true" : "false";
    else
      s += StrPrintf("%d", x->ival);
  }
  return s;
}

// Instances for static values, by node and values.
static std::unordered_map<std::string, Net*> instances;

// The static values of an instance as a key: kind and value of each, in
// order (so that two sets are equal only with the same length).
static std::string ParamsKey(Net* c) {
  std::string s;
  for (eList* e = c->naux->params ? c->naux->params->first : nullptr; e; e = e->next) {
    Cte* x = static_cast<Cte*>(e->pval);
    Type* t = Unstatic(x->type);
    int kind = KnownType(t) ? t->ttype : -1;
    if (kind == REAL)
      s += StrPrintf("r%a,", static_cast<double>(x->rval));
    else if (kind == BOOL)
      s += StrPrintf("b%d,", x->bval);
    else
      s += StrPrintf("i%d,", x->ival);
  }
  return s;
}

// A constant of C for the static value v, of type t (a type of C).
static Cte* ParamConst(Net* c, Cte* v, Type* t) {
  Type* base = Unstatic(t);
  int b = v->ival, i = v->ival;
  Floating r = v->rval;
  if (KnownType(base) && base->ttype == REAL) {
    Type* vt = Unstatic(v->type);
    if (KnownType(vt) && vt->ttype != REAL) r = v->ival;
  } else {
    Type* vt = Unstatic(v->type);
    if (KnownType(vt) && vt->ttype == REAL) b = i = static_cast<int>(v->rval);
  }
  if (!IsStaticType(t)) t = c->GetType(0, 0, 1, &t, nullptr, STATIC);
  Cte* k = c->GetConst(b, i, r, t);
  k->dontdestroy = 1;
  return k;
}

// One call: its polymorphism and, for static inputs, its instances.
// Answers false when the call has to wait for a later sweep.
static bool EvalStaticCall(Net* n, Call* cl) {
  Net* callee = cl->net;
  if (!callee) return true;
  std::vector<Var*> formals = Formals(callee);
  // A call that does not match its node's interface is left to the check
  // of the calls, which names it.
  if (WrongCall(cl)) return true;
  // 1. The reference input.
  int ref = -1;
  Type* at = nullptr;
  Type* ft = nullptr;
  size_t i = 0;
  for (; i < formals.size(); i++) {
    if (static_cast<int>(i) >= cl->inarity) break;
    Type* f = formals[i]->type;
    if (KnownType(f)) f->EvalBounds();
    Wire* in = cl->inputs[i];
    Type* a = in ? n->CType(in, nullptr) : nullptr;
    if (IsUndetermined(a)) in->type = nullptr;
    Type* lf = n->GetLocalType(f);
    if (KnownType(a) && KnownType(lf)) {
      ref = static_cast<int>(i);
      at = a;
      ft = lf;
      break;
    }
  }
  if (ref < 0) {
    if (i >= formals.size()) {
      // 2. The polymorphism comes from the equation.
      if (!callee->outputs->Empty() && cl->outarity > 0 && cl->outputs[0]) {
        Wire* o = cl->outputs[0];
        Iter ir;
        Var* v = nullptr;
        o->IdfBegin(ir);
        if (!o->VarIdf(ir, v))
          KorvalError(273, "Net::EvalStaticInputs",
                      " a call to a node without input must be alone in an euation");
        Var* fo = static_cast<Var*>(callee->outputs->first->pval);
        Type* p = n->ModifyCType(v->type, n->GetLocalType(fo->type), nullptr, 0);
        cl->polym = Unstatic(p);
      }
      return true;
    }
    // 3. The actual inputs are not typed yet.
    return false;
  }
  // 4. The shape of the call.
  // With -v (and without -z) integers and booleans count as one type.
  bool raise = verif && !onetrue;
  Type* polym;
  {
    ScopedMode<int> keep(inteqbool, raise ? 1 : inteqbool);
    polym = n->ModifyCType(at, ft, nullptr, 0);
  }
  if (IsUndetermined(polym)) CallError(n, cl, "Incorrect Input Type", ref);
  polym = Unstatic(polym);
  cl->polym = polym;
  // 5. Constant nodes and nodes without static inputs.
  if (!callee->outputs->Empty() &&
      IsStaticType(static_cast<Var*>(callee->outputs->first->pval)->type))
    return true;
  bool hasstatic = false;
  for (Var* f : formals) hasstatic = hasstatic || IsStaticType(f->type);
  if (!hasstatic) return true;
  // 6. Instantiation, one instance per element of the shape.
  bool structured = StructuredType(polym);
  if (structured) cl->polnets = new NetList;
  Wire* eqw = cl->outarity > 0 ? cl->outputs[0] : nullptr;
  for (ElementWalk e(polym, eqw, n); e.Valid(); e.Next()) {
    Net* c = CopyFirstHalf(callee);
    c->NAux()->params = new ItemList;
    std::vector<Var*> cins = Formals(c);
    for (int k = 0; k < cl->inarity && k < static_cast<int>(cins.size()); k++) {
      Var* x = cins[k];
      if (KnownType(x->type)) x->type->EvalBounds();
      if (!IsStaticType(x->type)) continue;
      Type* inner = Unstatic(x->type);
      if (!StructuredType(inner)) {
        Cte* v = n->GetValue(cl->inputs[k], e.Path(), e.Size());
        if (!v) CallError(n, cl, "const parameter not evaluable", k);
        Cte* p = ParamConst(c, v, c->GetLocalType(v->type));
        c->naux->params->Append(p);
        x->generator->Absorb(p->generator);
        continue;
      }
      Wire* s = MakeStruct(c, inner);
      x->generator->Absorb(s);
      std::vector<int> path;
      for (ElementWalk f(inner, x->generator, c); f.Valid(); f.Next()) {
        path.assign(e.Path(), e.Path() + e.Size());
        path.insert(path.end(), f.Path(), f.Path() + f.Size());
        Cte* v = n->GetValue(cl->inputs[k], path.data(), static_cast<int>(path.size()));
        if (!v) CallError(n, cl, "const parameter not evaluable", k);
        Cte* p = ParamConst(c, v, BasicType(x->type, f.Path(), f.Size()));
        ConnectToStruct(c, x->generator, p->generator, f.Path(), f.Size());
        c->naux->params->Append(p);
      }
    }
    // The instances made so far, by node and static values: the same answer
    // as a search of the net tree (GetNet), without a scan per instance.
    std::string key = StrPrintf("%d:", callee->symbol) + ParamsKey(c);
    Net*& known = instances[key];
    Net* found = known && known->alive ? known : c;
    if (found == c) {
      known = c;
      int depth = instancedepth[n] + 1;
      if (depth > kMaxStaticDepth) {
        std::string m = StrPrintf(
            "static recursion deeper than %d instances: call %s with const values (%s) in node %s",
            kMaxStaticDepth, CallName(cl).c_str(), ParamsText(c).c_str(), GetString(n->symbol));
        KorvalError(928, "Net::EvalStaticInputs", m.c_str());
      }
      instancedepth[c] = depth;
      CopySecondHalf(callee, c);
      for (Var* x : Formals(c))
        if (IsStaticType(x->type)) {
          x->inlist = 1;
          x->Delete();
        }
    } else {
      c->Destroy();
    }
    if (structured)
      cl->polnets->Append(found);
    else
      cl->net = found;
  }
  // 7. The static inputs leave the call.
  std::vector<Wire*> keep;
  for (int k = 0; k < cl->inarity; k++)
    if (k >= static_cast<int>(formals.size()) || !IsStaticType(formals[k]->type))
      keep.push_back(cl->inputs[k]);
  Wire** ins = NewWireArray(static_cast<int>(keep.size()));
  for (size_t k = 0; k < keep.size(); k++) ins[k] = keep[k];
  cl->ChangeInputs(static_cast<int>(keep.size()), ins);
  return true;
}

void EvalStaticInputs(Net* n) {
  std::vector<Call*> pending;
  for (eList* e = n->calls->first; e; e = e->next) pending.push_back(static_cast<Call*>(e->pval));
  while (!pending.empty()) {
    std::vector<Call*> deferred;
    for (Call* cl : pending)
      if (cl->alive && !EvalStaticCall(n, cl)) deferred.push_back(cl);
    if (deferred.size() == pending.size()) {
      // Nothing moved: the values these calls need can never be computed.
      std::string names;
      for (Call* cl : deferred) {
        if (!names.empty()) names += ", ";
        names += CallName(cl);
      }
      std::string m = StrPrintf("static values cannot be computed for the calls %s in node %s",
                                names.c_str(), GetString(n->symbol));
      KorvalError(928, "Net::EvalStaticInputs", m.c_str());
    }
    pending.swap(deferred);
  }
}
