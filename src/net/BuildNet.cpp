// Net construction: from the syntax tree to one net per node.
//
// Phase 1 (declarations): the root net gets the global types and
// constants and one son per node, bloc and function with its variables;
// type and constant definitions are then ordered, checked for cycles and
// their name placeholders resolved.
// Phase 2 (gates): every equation of every node becomes operators and
// calls joined by wires; calls are fitted to their callee, expression lists
// are removed, named constants disappear and the root keeps only the
// external types and constants.
#include "BuildNet_Var.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AbstractTree_ExtVar.h"
#include "Options.h"
#include "ScopedMode.h"
#include "Net_ExtVar.h"
#include "StaticEval.h"
#include "Strings_ExtCte.h"
#include "TSort_Class.h"
#include "Tool_ExtVar.h"
#include "EqName.h"
#include "WTSort_Class.h"
#include "Walk.h"
#include "symbols.h"

// ---- Small helpers ---------------------------------------------------------

static char* ArenaText(const char* s) {
  size_t n = std::strlen(s);
  char* t = static_cast<char*>(MemAlloc(n + 1));
  std::memcpy(t, s, n + 1);
  return t;
}

static Wire** WireArray(int n, Wire* const* from) {
  Wire** a = NewWireArray(n);
  for (int i = 0; i < n; i++) a[i] = from ? from[i] : nullptr;
  return a;
}

// A new operator of net n reading the nin wires ins and driving nout new
// wires (or the given outs); the arrays are copied.
static Op* MakeOp(Net* n, int ytype, int nin, Wire* const* ins, int nout, Wire* const* outs) {
  Wire** o = NewWireArray(nout > 0 ? nout : 1);
  for (int i = 0; i < nout; i++) o[i] = outs ? outs[i] : new Wire(n);
  if (ytype == YRightList || ytype == YLeftList) n->listops++;
  return new Op(n, ytype, nin, nout, WireArray(nin, ins), o);
}

// The list operator that produces w, when the first operator driving w is
// a YRightList.
static Op* ListProducer(Wire* w) {
  Op* o = w ? FirstOpSrc(w) : nullptr;
  return o && o->ytype == YRightList ? o : nullptr;
}

// An arena copy of n types (a type adopts its subtypes array).
static Type** TypeArray(int n, Type* const* from) {
  Type** a = static_cast<Type**>(MemAlloc(sizeof(Type*) * (n > 0 ? n : 1)));
  for (int i = 0; i < n; i++) a[i] = from[i];
  return a;
}

static Type* StaticOf(Net* n, Type* t) {
  Type* sub[1] = {t};
  return n->GetType(0, 0, 1, sub, nullptr, STATIC);
}

static Type* StaticInt(Net* n) { return StaticOf(n, n->GetType(0, 0, 0, nullptr, nullptr, INT)); }

// Removes from net n's types list every type for which drop holds.
template <class F>
static void DropTypes(Net* n, F drop) {
  Iter ir;
  Type* t = nullptr;
  n->types->Begin(ir);
  while (n->types->Next(ir, t))
    if (drop(t)) n->types->Delete(ir);
}

// ---- Declarations -----------------------------------------------------------

// Reads the pragma of a node for the netlist targets: "separate" marks a
// node kept apart, and "opaque" followed by a target name makes the node
// a function whose body is given outside the program for that target.
static void ReadNodePragma(Net* son) {
  const char* text = GetString(son->pragma);
  std::vector<char> word(std::strlen(text) + 2);
  int pos = 0;
  int got = strgetw(pos, text, word.data(), word.size());
  if (got && std::strcmp(word.data(), "separate") == 0) {
    son->separate = 1;
  } else if (!(got && std::strcmp(word.data(), "opaque") == 0)) {
    while (got && std::strcmp(word.data(), "opaque") != 0)
      got = strgetw(pos, text, word.data(), word.size());
  }
  if (son->separate) return;
  if (!strgetw(pos, text, word.data(), word.size())) return;
  const char* w = word.data();
  if ((std::strcmp(w, "lisp") == 0 && (perle0 || perle9)) ||
      (std::strcmp(w, "C") == 0 && (simu || ccode)) || (std::strcmp(w, "model") == 0 && model))
    son->ntype = FUNC;
}

// Declares a node, bloc or function: a son net with its inputs and outputs.
static Net* DeclareNode(Net* n, yaccnode* decl, yaccnode* name, yaccnode* ins, yaccnode* outs,
                        const char* where) {
  int s = n->FindName(name);
  if (n->GetNet(s, nullptr)) KorvalErrorS(15, where, "Node identifier declared twice", s, 0);
  Net* son = n->PutNet(s, n->FindProp(name), decl->ytype, decl, nullptr, nullptr, 0);
  son->BuildVars(ins, INPUT);
  son->BuildVars(outs, OUTPUT);
  return son;
}

void Net::BuildIdents(yaccnode* list) {
  for (yaccnode* d = list; d; d = d->brother) {
    switch (d->ytype) {
      case YLusFile: BuildIdents(d->sons[0]); break;
      case YCteDecl: BuildConsts(d->sons[0]); break;
      case YTypeDecl: BuildTypes(d->sons[0]); break;
      case YVarDecl: BuildVars(d->sons[0], LOCAL); break;
      case YNodeDecl:
      case YBlocDecl: {
        yaccnode* h = d->sons[0];
        Net* son = DeclareNode(this, d, h->sons[0], h->sons[1], h->sons[2], "BuildIdents");
        if ((perle0 || perle9 || model) && son->pragma) ReadNodePragma(son);
        son->BuildIdents(d->sons[1]);
        break;
      }
      case YFuncDecl: DeclareNode(this, d, d->sons[0], d->sons[1], d->sons[2], "BuidIdents"); break;
      default: KorvalError(11, "BuildIdents", "Mistake in abstract tree");
    }
  }
}

void Net::BuildVars(yaccnode* list, IOL mode) {
  BuildVars1(list, mode);
  BuildVars2(list, mode);
}

// Declares the names of one YVarDef with the given clock.
static void DeclareVarDef(Net* n, yaccnode* def, IOL mode, Var* clock, int isconst) {
  Type* t = n->FindType(def->sons[1]);
  if (isconst) t = StaticOf(n, t);
  for (yaccnode* name = def->sons[0]; name; name = name->brother)
    n->PutVar(n->FindName(name), mode, clock, n->FindProp(name), t);
}

void Net::BuildVars1(yaccnode* list, IOL mode) {
  for (yaccnode* e = list; e; e = e->brother) {
    yaccnode* d = e->ytype == YConstVarDef ? e->sons[0] : e;
    if (d->ytype != YVarDef) continue;
    DeclareVarDef(this, d, mode, FindClock(mode == INPUT, nullptr), e->ytype == YConstVarDef);
  }
}

void Net::BuildVars2(yaccnode* list, IOL mode) {
  for (yaccnode* e = list; e; e = e->brother) {
    yaccnode* d = e->ytype == YConstVarDef ? e->sons[0] : e;
    if (d->ytype != YClockedVar) continue;
    Var* clock = FindClock(mode == INPUT, d->sons[1]);
    for (yaccnode* v = d->sons[0]; v; v = v->brother)
      DeclareVarDef(this, v, mode, clock, e->ytype == YConstVarDef);
  }
}

void Net::BuildTypes(yaccnode* list) {
  for (yaccnode* d = list; d; d = d->brother) {
    if (d->ytype == YTypeExt) {
      for (yaccnode* name = d->sons[0]; name; name = name->brother)
        GetType(name->symbol, 0, 0, nullptr, nullptr, EXT);
    } else if (d->ytype == YTypeDef) {
      BuildType(d->sons[0]->symbol, d->sons[1]);
    }
  }
}

Type* Net::BuildType(int s, yaccnode* t) {
  switch (t->ytype) {
    case YIdent: return GetType(s, t->symbol, 0, nullptr, nullptr, ALIAS);
    case YPType: {
      const char* name = GetString(t->symbol);
      TType k;
      if (std::strcmp(name, "bool") == 0)
        k = BOOL;
      else if (std::strcmp(name, "int") == 0)
        k = INT;
      else if (std::strcmp(name, "real") == 0)
        k = REAL;
      else
        KorvalError(-1, "BuildType", "Syntax error");
      return GetType(s, 0, 0, nullptr, nullptr, k);
    }
    case YExtend: {
      Type* sub[1] = {BuildType(0, t->sons[0])};
      Wire* size = BuildExp(t->sons[1], 0);
      return GetType(s, 0, 1, sub, size, ARRAY);
    }
    case YStruct: {
      std::vector<Type*> comps;
      for (yaccnode* c = t->sons[0]; c; c = c->brother) comps.push_back(BuildType(0, c));
      return GetType(s, 0, static_cast<int>(comps.size()), comps.data(), nullptr, STRUCT);
    }
    default: KorvalError(94, "BuildType", "Incorrect type construction");
  }
}

void Net::BuildConsts(yaccnode* list) {
  for (yaccnode* d = list; d; d = d->brother) {
    if (d->ytype == YCteDef) {
      // Every name of the definition gets its own copy of the value, so
      // that each constant keeps a wire of its own.
      for (yaccnode* name = d->sons[0]; name; name = name->brother) {
        Type* type = StaticInt(this);
        Wire* w = BuildExp(d->sons[1], 0);
        PutConst(name->symbol, w, type, d->sons[1]);
      }
    } else if (d->ytype == YCteExt) {
      int tname = d->sons[1]->symbol;
      const char* text = GetString(tname);
      if (std::strcmp(text, "int") == 0 || std::strcmp(text, "real") == 0 ||
          std::strcmp(text, "bool") == 0)
        GetType(tname, 0, 0, nullptr, nullptr, EXT);
      Type* type = GetType(0, tname, 0, nullptr, nullptr, ALIAS);
      for (yaccnode* name = d->sons[0]; name; name = name->brother) {
        Cte* c = PutConst(name->symbol, nullptr, type, nullptr);
        c->external = 1;
      }
    }
  }
}

void Net::BuildPlacement(yaccnode* list) {
  for (yaccnode* d = list; d; d = d->brother) {
    if (d->ytype == YLuxFile) {
      BuildPlacement(d->sons[0]);
      continue;
    }
    if (d->ytype != YNodeDecl && d->ytype != YBlocDecl)
      KorvalError(11, "BuildPlacement", "Mistake in abstract tree");
    int s = FindName(d->sons[0]->sons[0]);
    Net* n = GetNet(s, nullptr);
    if (!n) {
      KorvalWarning(
          873, "BuildPlacement",
          StrPrintf("Placement for the undeclared node %s ignored", GetString(s)).c_str());
    } else if (n->pdef) {
      KorvalError(893, "BuildPlacement",
                  StrPrintf("node %s placement defined twice", GetString(s)).c_str());
    } else if (n->ntype != FUNC && n->ntype != EXTBLOC) {
      n->pdef = d;
    }
  }
}

// ---- Resolution of type and constant names ----------------------------------

// The type named rsymbol, seen from net n: a declared type, with the chain
// of synonyms followed. A name that is not a type is not declared as one.
static Type* FindNamedType(Net* n, int rsymbol) {
  Item* it = n->GetItem(rsymbol);
  if (!it || !it->IsType()) return nullptr;
  Type* t = static_cast<Type*>(it);
  // A synonym of an array whose size is not static stands for the unknown
  // type (see GetLocalType); the chain ends there.
  while (!IsUndetermined(t) && t->ttype == PTR && t->subtypes && t->subtypes[0]) t = t->subtypes[0];
  return t;
}

static Type* NamedType(Net* n, int rsymbol, const char* where) {
  Type* t = FindNamedType(n, rsymbol);
  if (!t) KorvalErrorS(982, where, "Type not declared", rsymbol, n->symbol);
  return t;
}

void Net::RemoveAliases1() {
  if (this == rootnet) DoWireSort();
  SuppressAliasedTypeInit();
  DetectUndefinedConst();
  for (Item* s : Snapshot<Item>(sons)) static_cast<Net*>(s)->RemoveAliases1();
  if (this == rootnet) DropTypes(this, [](Type* t) { return t->ttype == PTR; });
}

void Net::DetectUndefinedConst() {
  Iter ir;
  Cte* c = nullptr;
  consts->Begin(ir);
  while (consts->Next(ir, c))
    if (!c->defined)
      KorvalErrorS(982, "Net::DetectUndefinedConst", "constant not declared", c->symbol, symbol);
}

// 1 when a size of the type depends on a constant without value (an
// external constant).
static bool WaitsForExternal(Type* t) {
  if (IsUndetermined(t)) {
    // A synonym of such a type no longer shows its size: any external
    // constant of the program may be the one it waits for.
    for (eList* e = rootnet->consts->first; e; e = e->next) {
      Cte* c = static_cast<Cte*>(e->pval);
      if (!c->isset && !c->aux->cdef) return true;
    }
    return false;
  }
  std::vector<Type*> types{t};
  std::vector<Wire*> wires;
  std::unordered_set<const void*> seen;
  while (!types.empty() || !wires.empty()) {
    if (!types.empty()) {
      Type* x = types.back();
      types.pop_back();
      if (!x || IsUndetermined(x) || !seen.insert(x).second) continue;
      for (int i = 0; i < x->size; i++) types.push_back(x->subtypes[i]);
      if (x->ttype == ARRAY && x->aux->wsize) wires.push_back(x->aux->wsize);
      continue;
    }
    Wire* w = wires.back();
    wires.pop_back();
    if (!w || !seen.insert(w).second) continue;
    Iter ir;
    Cte* c = nullptr;
    w->IdfBegin(ir);
    while (w->CteIdf(ir, c))
      if (!c->isset && !c->aux->cdef) return true;
    Gate* g = nullptr;
    w->SrcBegin(ir);
    while (w->GateSrc(ir, g))
      for (int i = 0; i < g->inarity; i++) wires.push_back(g->inputs[i]);
  }
  return false;
}

// ---- Types as written ------------------------------------------------------------

// The variables whose type stays unknown because an array length in it
// waits for an external constant, with their type as the source wrote it
// (for the printer).
static std::unordered_map<const Var*, Type*> writtentypes;

// 1 when the program declares an external constant (set on the root's turn).
static bool externals = false;

Type* WrittenType(const Var* v) {
  auto f = writtentypes.find(v);
  return f == writtentypes.end() ? nullptr : f->second;
}

// The size wire in net n of array t: t's own when t belongs to n, else a
// constant of n for a static length, or n's copy of the external constant
// that is the length; null otherwise.
static Wire* WrittenSize(Net* n, Type* t) {
  if (t->fnet == n) return t->aux->wsize;
  int len = 0;
  if (StaticArrayLength(t, len)) return n->GetIConst(len)->generator;
  Wire* w = SizeSource(t->aux->wsize);
  Iter ir;
  Cte* c = nullptr;
  if (w) w->IdfBegin(ir);
  while (w && w->CteIdf(ir, c)) {
    if (c->isset || c->aux->cdef) continue;
    Item* own = n->GetItem(c->symbol);
    if (own && own->IsCte() && own->fnet == n) return static_cast<Cte*>(own)->generator;
    Cte* copy = n->GetExtConst(c);
    copy->external = c->external;
    return copy->generator;
  }
  return nullptr;
}

// Type t (of net n or of an enclosing net) rebuilt in n as the source
// wrote it: a type name stands for the type it names, and an array whose
// length is an external constant keeps that constant as its size. Null
// when it cannot be written so. Each type once (memo).
static Type* WrittenCopy(Net* n, Type* t, std::unordered_map<Type*, Type*>& memo) {
  if (!t || IsUndetermined(t)) return nullptr;
  auto f = memo.find(t);
  if (f != memo.end()) return f->second;
  Type* r = nullptr;
  switch (t->ttype) {
    case BOOL:
    case INT:
    case REAL:
    case EXT: r = n->GetLocalType(t); break;
    case ALIAS: r = WrittenCopy(n, FindNamedType(n, t->rsymbol), memo); break;
    case STRUCT: {
      std::vector<Type*> fields;
      for (int i = 0; i < t->size; i++) {
        Type* c = WrittenCopy(n, t->subtypes[i], memo);
        if (!c) break;
        fields.push_back(c);
      }
      if (static_cast<int>(fields.size()) == t->size)
        r = n->GetType(0, 0, t->size, fields.data(), nullptr, STRUCT);
      break;
    }
    case ARRAY:
    case STATIC: {
      Type* e = t->size > 0 ? WrittenCopy(n, t->subtypes[0], memo) : nullptr;
      Wire* size = t->ttype == ARRAY ? WrittenSize(n, t) : nullptr;
      if (e && (size || t->ttype == STATIC)) r = n->GetType(0, 0, 1, &e, size, t->ttype);
      break;
    }
    case LIST:
    case PTR: break;
  }
  memo.emplace(t, r);
  return r;
}

// 1 when no part of t is the unknown type.
static bool KnownType(Type* t) {
  std::vector<Type*> todo{t};
  while (!todo.empty()) {
    Type* x = todo.back();
    todo.pop_back();
    if (IsUndetermined(x)) return false;
    if (!x) continue;
    for (int i = 0; i < x->size && x->subtypes; i++) todo.push_back(x->subtypes[i]);
  }
  return true;
}

void Net::SuppressAliasedTypeInit() {
  // 0. With external constants, the types of the variables as written,
  //    taken before the names in them are resolved.
  if (this == rootnet) {
    writtentypes.clear();
    externals = false;
    for (eList* e = consts->first; e && !externals; e = e->next) {
      Cte* c = static_cast<Cte*>(e->pval);
      externals = !c->isset && !c->aux->cdef;
    }
  }
  std::vector<std::pair<Var*, Type*>> written;
  if (externals && this != rootnet) {
    std::unordered_map<Type*, Type*> memo;
    for (ItemList* l : ItemLists{inputs, outputs, locals})
      for (eList* e = l->first; e; e = e->next) {
        Var* v = static_cast<Var*>(e->pval);
        if (Type* w = WrittenCopy(this, v->type, memo)) written.emplace_back(v, w);
      }
  }
  // 1. Resolve the placeholders inside the types; in the root, in the
  //    order of their definitions. A type named by others is copied once.
  NewMark();
  MemoLocalTypes(true);
  if (this == rootnet) {
    TSort sort(this);
    for (Item* it : Snapshot<Item>(types)) {
      Type* t = static_cast<Type*>(it);
      if (t->ttype == ALIAS && t->symbol == 0) continue;
      BuildSort(t, t, &sort);
    }
    DoSort(&sort);
  } else {
    Iter ir;
    Type* t = nullptr;
    types->Begin(ir);
    while (types->Next(ir, t)) SuppressAliasedType(t);
  }
  // 2. Variables and constants declared with a type name.
  auto resolve = [this](Ident* id) {
    if (id->type && !IsUndetermined(id->type) && id->type->ttype == ALIAS) {
      int name = id->type->rsymbol;
      id->type = GetLocalType(NamedType(this, name, "Net::SuppressAliasedTypeInit"));
      // A named array type whose size can never have a value (one that
      // waits for an external constant stays unknown).
      if (IsUndetermined(id->type) &&
          !WaitsForExternal(NamedType(this, name, "Net::SuppressAliasedTypeInit")))
        KorvalError(899, "Net::SuppressAliasedTypeInit",
                    StrPrintf("Array size not static : type %s of %s in node %s", GetString(name),
                              GetString(id->symbol), GetString(symbol))
                        .c_str());
    }
  };
  for (ItemList* l : ItemLists{inputs, outputs, locals, consts})
    for (Item* it : Snapshot<Item>(l)) resolve(static_cast<Ident*>(it));
  MemoLocalTypes(false);
  // 4. A variable whose type stays unknown keeps its type as written.
  for (auto& vw : written)
    if (!KnownType(vw.first->type)) writtentypes[vw.first] = vw.second;
  // 3. The placeholders themselves go.
  DropTypes(this, [](Type* t) { return t->ttype == ALIAS; });
}

// A component that is itself a composite type of this net is sorted on
// its own: the type only waits for it, instead of walking it again (a type
// nested n deep would otherwise be walked n times).
void Net::BuildSort(Type* top, Type* t, TSort* sort) {
  if (t != top && t->fnet == this &&
      (t->ttype == STRUCT || t->ttype == ARRAY || t->ttype == STATIC)) {
    sort->AddDep(t, top);
    return;
  }
  switch (t->ttype) {
    case STRUCT:
      for (int i = 0; i < t->size; i++) BuildSort(top, t->subtypes[i], sort);
      break;
    case ARRAY:
    case STATIC: BuildSort(top, t->subtypes[0], sort); break;
    case ALIAS: {
      Item* it = GetItem(t->rsymbol);
      if (!it || !it->IsType())
        KorvalErrorS(982, "Net::BuildSort", "Type not declared", t->rsymbol, symbol);
      sort->AddDep(it, top);
      break;
    }
    case BOOL:
    case INT:
    case REAL:
    case EXT:
    case LIST:
    case PTR: break;
  }
}

// Writes the loop that keeps the sorter from finishing. The nodes that
// only depend on the loop are pruned first, so that the walk along first
// successors starts on the loop itself.
template <class Node, class Elem, class GetNode>
static void PruneSort(const std::vector<Elem*>& elems, GetNode node) {
  for (bool changed = true; changed;) {
    changed = false;
    for (Elem* e : elems) {
      Node* s = node(e);
      if (!s) continue;
      if (s->prednb > 0) {
        Iter ir;
        Node* succ = nullptr;
        s->succs->Begin(ir);
        while (s->succs->Next(ir, succ)) {
          if (succ->succs->Empty()) {
            s->succs->Delete(ir);
            succ->prednb--;
            changed = true;
          }
        }
      } else {
        node(e) = nullptr;  // the element leaves the sort
        changed = true;
      }
    }
  }
}

void Net::DoSort(TSort* sort) {
  Item* e = nullptr;
  while (sort->GetElem(e)) SuppressAliasedType(static_cast<Type*>(e));
  if (sort->nbelem == 0) return;
  ErrPrintf("\nLoop :\n");
  std::vector<Item*> elems = Snapshot<Item>(types);
  PruneSort<Sorel>(elems, [](Item* it) -> Sorel*& { return it->Aux()->sorel; });
  NewMark();
  Item* t = nullptr;
  for (Item* it : elems)
    if (it->aux->sorel) {
      t = it;
      break;
    }
  if (!t) KorvalError(748, "Net::DoSort", "Compiler Bug!");
  std::string text;
  while (!t->Marked(this)) {
    text += StrPrintf("%s --> ", GetString(static_cast<Type*>(t)->symbol));
    t->SetMark(this);
    Sorel* s = t->aux->sorel;
    Iter ir;
    Sorel* succ = nullptr;
    if (!s || !s->succs->Begin(ir) || !s->succs->Next(ir, succ)) {
      ErrPrintf("%s", text.c_str());
      KorvalError(748, "Net::DoSort", "Compiler Bug!");
    }
    t = succ->element;
  }
  text += StrPrintf("%s\n", GetString(static_cast<Type*>(t)->symbol));
  ErrPrintf("%s", text.c_str());
  KorvalError(375, "Net::DoSort", "Loop in type definitions");
}

// Each type is resolved once per SuppressAliasedTypeInit (its mark): a
// component shared by several types, or reached again from the list of
// types, is not walked again.
void Net::SuppressAliasedType(Type* t) {
  if (t->Marked(this)) return;
  t->SetMark(this);
  switch (t->ttype) {
    case STRUCT:
    case ARRAY:
    case STATIC: {
      int n = t->ttype == STRUCT ? t->size : 1;
      bool changed = false;
      for (int i = 0; i < n; i++) {
        Type* c = t->subtypes[i];
        if (!c || IsUndetermined(c)) continue;
        if (c->ttype == ALIAS) {
          t->subtypes[i] = GetLocalType(NamedType(this, c->rsymbol, "Net::SuppressAliasedType"));
          changed = true;
        } else {
          SuppressAliasedType(c);
        }
      }
      // The type now has other components: file it under them, so that
      // GetType finds it as the first equal type of the list.
      if (changed && t->fnet) t->fnet->IndexItem(t);
      break;
    }
    case ALIAS: {
      int s = t->symbol;
      if (!s) break;
      t->symbol = 0;
      IndexItem(t);
      Type* sub[1] = {GetLocalType(NamedType(this, t->rsymbol, "Net::SuppressAliasedType"))};
      PutType(s, 0, 1, TypeArray(1, sub), nullptr, PTR);
      break;
    }
    case BOOL:
    case INT:
    case REAL:
    case EXT:
    case LIST:
    case PTR: break;
  }
}

// The first named constant (value not known) among the names of w.
static Cte* NamedConstOf(Wire* w) {
  Iter ir;
  Cte* c = nullptr;
  w->IdfBegin(ir);
  while (w->CteIdf(ir, c))
    if (!c->isset) return c;
  return nullptr;
}

void Net::BuildWireSort(Wire* top, Wire* w, WTSort* sort, int first) {
  if (!w) return;
  if (!first && NamedConstOf(w)) {
    sort->AddDep(w, top);
    return;
  }
  Iter ir;
  Gate* g = nullptr;
  w->SrcBegin(ir);
  while (w->GateSrc(ir, g))
    for (int i = 0; i < g->inarity; i++) BuildWireSort(top, g->inputs[i], sort, 0);
}

// A constant defined as another constant's name shares that constant's
// wire, so a chain of such definitions that comes back to its start has no
// operator for the wire sort to see; it is found here by following the
// names, and reported as a loop like the others.
static void DetectAliasLoops(Net* root) {
  enum { kFresh = 0, kOnPath = 1, kDone = 2 };
  std::vector<Item*> all = Snapshot<Item>(root->consts);
  for (Item* it : all) it->busy = kFresh;
  auto next = [root](Cte* c) -> Cte* {
    if (c->isset || !c->aux->cdef || c->aux->cdef->ytype != YIdent) return nullptr;
    Item* n = root->GetItem(c->aux->cdef->symbol);
    return n && n->IsCte() && n->fnet == root ? static_cast<Cte*>(n) : nullptr;
  };
  for (Item* it : all) {
    std::vector<Cte*> path;
    Cte* c = static_cast<Cte*>(it);
    while (c && c->busy == kFresh) {
      c->busy = kOnPath;
      path.push_back(c);
      c = next(c);
    }
    if (c && c->busy == kOnPath) {
      std::string text;
      size_t k = 0;
      while (path[k] != c) k++;
      for (size_t i = k; i < path.size(); i++)
        text += StrPrintf("%s --> ", GetString(path[i]->symbol));
      text += StrPrintf("%s --> ", GetString(c->symbol));
      ErrPrintf("\nLoop :\n%s", text.c_str());
      KorvalError(375, "Net::DoWireSort", "Loop in const definitions");
    }
    for (Cte* p : path) p->busy = kDone;
  }
  for (Item* it : all) it->busy = 0;
}

void Net::DoWireSort() {
  DetectAliasLoops(this);
  WTSort sort(this);
  std::vector<Item*> all = Snapshot<Item>(consts);
  for (Item* it : all) {
    Wire* g = static_cast<Cte*>(it)->generator;
    BuildWireSort(g, g, &sort, 1);
  }
  Wire* e = nullptr;
  while (sort.GetElem(e)) {
  }
  if (sort.nbelem == 0) return;
  ErrPrintf("\nLoop :\n");
  std::vector<Wire*> gens;
  for (Item* it : all)
    if (Wire* g = static_cast<Cte*>(it)->generator) gens.push_back(g);
  PruneSort<WSorel>(gens, [](Wire* w) -> WSorel*& { return w->Aux()->sorel; });
  NewMark();
  Wire* w = nullptr;
  for (Wire* g : gens)
    if (g->aux->sorel) {
      w = g;
      break;
    }
  if (!w) KorvalError(748, "Net::DoWireSort", "Compiler Bug!");
  std::string text;
  for (;;) {
    Cte* c = NamedConstOf(w);
    if (!c) {
      ErrPrintf("%s", text.c_str());
      KorvalError(748, "Net::DoWireSort", "Compiler Bug!");
    }
    text += StrPrintf("%s --> ", GetString(c->symbol));
    if (w->Marked(this)) {
      ErrPrintf("%s", text.c_str());
      KorvalError(375, "Net::DoWireSort", "Loop in const definitions");
    }
    w->SetMark(this);
    Iter ir;
    WSorel* succ = nullptr;
    if (!w->aux->sorel || !w->aux->sorel->succs->Begin(ir) ||
        !w->aux->sorel->succs->Next(ir, succ)) {
      ErrPrintf("%s", text.c_str());
      KorvalError(748, "Net::DoWireSort", "Compiler Bug!");
    }
    w = succ->element;
  }
}

// ---- Expressions ------------------------------------------------------------

// The global constants whose value expression is being copied into a net,
// innermost last; each is flagged `busy` meanwhile. Meeting one of them
// again is a loop through the constants' definitions (const a = a; used
// as a size in a node's signature, before the constants are sorted).
static std::vector<Cte*> copyingconsts;

static void CopyingConst(Cte* g, bool start) {
  constexpr int kCopying = 3;  // apart from the marks of DetectAliasLoops
  if (!start) {
    g->busy = 0;
    copyingconsts.pop_back();
    return;
  }
  if (g->busy == kCopying) {
    size_t k = copyingconsts.size();
    while (copyingconsts[k - 1] != g) k--;
    std::string text;
    for (size_t i = k - 1; i < copyingconsts.size(); i++)
      text += StrPrintf("%s --> ", GetString(copyingconsts[i]->symbol));
    text += StrPrintf("%s --> ", GetString(g->symbol));
    ErrPrintf("\nLoop :\n%s", text.c_str());
    KorvalError(375, "Net::DoWireSort", "Loop in const definitions");
  }
  g->busy = kCopying;
  copyingconsts.push_back(g);
}

// The wire of a name used in an expression (see BuildExp).
static Wire* BuildIdentExp(Net* n, int s, int place) {
  Item* it = n->GetItem(s);
  // A global constant still waiting for its definition cannot be copied
  // yet: in a node it is a forward reference of the node's own, like a
  // name not declared at all (a copy without value would leave the node
  // with a size or value that nothing defines).
  bool pending = it && it->itype == CTE && it->fnet != n && !static_cast<Cte*>(it)->defined;
  if (!it || pending) {
    if (!identdef) KorvalErrorS(12, "BuildExp", "Identifier not declared", s, n->symbol);
    // A forward reference: completed by the constant's definition, or
    // refused at the end of the declarations when it never comes.
    Cte* c = n->AddConst(s, StaticInt(n));
    c->defined = 0;
    return c->generator;
  }
  switch (it->itype) {
    case VAR: {
      Var* v = static_cast<Var*>(it);
      bool isstatic = v->type && !IsUndetermined(v->type) && v->type->ttype == STATIC;
      return place && !isstatic ? v->Position() : v->generator;
    }
    case CTE: {
      Cte* g = static_cast<Cte*>(it);
      if (g->fnet == n) return g->generator;
      // A constant of an enclosing net: this net gets its own copy, with
      // its own copy of the value expression.
      // An external constant used in a declaration (an array size) is
      // met before the names of the enclosing net's types are resolved:
      // the copy's type is then a placeholder of the same name, resolved
      // with this net's own.
      Type* lt = g->type && !IsUndetermined(g->type) && g->type->ttype == ALIAS
                     ? n->GetType(0, g->type->rsymbol, 0, nullptr, nullptr, ALIAS)
                     : n->GetLocalType(g->type);
      if (g->aux->cdef) {
        CopyingConst(g, true);
        Wire* w = n->BuildExp(g->aux->cdef, place);
        CopyingConst(g, false);
        Cte* c = n->PutConst(s, nullptr, lt, g->aux->cdef);
        if (g->external) c->external = 1;
        w->Absorb(c->generator);
        return w;
      }
      Cte* c = n->PutConst(s, nullptr, lt, nullptr);
      if (g->external) c->external = 1;
      return c->generator;
    }
    case TYPE:
      KorvalError(
          937, "BuildExp",
          StrPrintf("%s type used in an equation in node %s", GetString(s), GetString(n->symbol))
              .c_str());
    case NET:
    case ASSERT:
    case CALL:
    case OP: break;
  }
  KorvalError(9999, "BuildExp", "Unclassified error");
}

// The wires of the expressions of a list, in order.
static void BuildList(Net* n, yaccnode* list, int place, std::vector<Wire*>& out) {
  for (yaccnode* x = list; x; x = x->brother) out.push_back(n->BuildExp(x, place));
}

static Wire* OpOf(Net* n, int ytype, int nin, Wire* const* ins) {
  return MakeOp(n, ytype, nin, ins, 1, nullptr)->outputs[0];
}

static Wire* OpOf(Net* n, int ytype, const std::vector<Wire*>& ins) {
  return OpOf(n, ytype, static_cast<int>(ins.size()), ins.data());
}

// The two offsets of a placement; a missing one is 0.
static void CoordWires(Net* n, yaccnode* coord, std::vector<Wire*>& out) {
  for (int i = 0; i < 2; i++)
    out.push_back(coord ? n->BuildExp(coord->sons[i], 1) : n->GetIConst(0)->generator);
}

// The expression builder walks the tree with a stack of tasks instead of
// recursing, so that the depth of an expression (a sum of a million
// terms nests a million deep) is limited by memory only. Every expression
// node is visited in the order of a recursive walk: its operands are built
// one after the other, each leaving its wire on the value stack, and then
// the node's own step takes those wires and leaves its result in their
// place.
namespace {
enum ExpStep : int {
  kBuildExp,     // build expression e (null: the pseudo input)
  kCombine,      // e's operands are built: make its gate
  kIntConst,     // the wire of integer constant `base`
  kCombineLeaf,  // the same as kCombine, e's last operand (a leaf) built first
};

static_assert(kCombineLeaf < 4, "a task keeps its step in two bits");

// 8 bytes: the stack of tasks is as deep as the expression. The node is
// kept as its position in the tree's storage; a value stack of 2^29
// pending operands (gigabytes of tasks and values) is out of reach.
class ExpTask {
 public:
  ExpTask() = default;
  ExpTask(yaccnode* e, size_t base, int place, ExpStep step)
      : node_(TreeLinkOf(e)),
        word_(static_cast<uint32_t>(base) << 3 | uint32_t(place ? 4 : 0) |
              static_cast<uint32_t>(step)) {
    if (base >= kBaseLimit) OutOfMemory();
  }
  yaccnode* e() const { return TreeNodeAt(node_); }
  // kCombine, kCombineLeaf: e's first operand on the value stack;
  // kIntConst: the value.
  size_t base() const { return word_ >> 3; }
  int place() const { return (word_ >> 2) & 1; }
  ExpStep step() const { return static_cast<ExpStep>(word_ & 3); }

 private:
  static constexpr size_t kBaseLimit = size_t(1) << 29;
  uint32_t node_;
  uint32_t word_;
};

std::deque<ExpTask> exptasks;  // in chunks, never copied to grow
std::vector<Wire*> expvalues;
}  // namespace

// The operand of e built last, when e's kind has a fixed number of them:
// the only one of a unary operator, the second of a binary one, the third
// of a conditional; null for other kinds.
static yaccnode* LastOperand(yaccnode* e) {
  switch (e->ytype) {
    case YNot:
    case YUMinus:
    case YInt:
    case YReel:
    case YLength:
    case YPre:
    case YCurrent: return e->sons[0];
    case YExtend:
    case YArrow:
    case YWhen:
    case YXor:
    case YOr:
    case YAnd:
    case YEqual:
    case YNEqual:
    case YLT:
    case YLTE:
    case YGT:
    case YGTE:
    case YMul:
    case YDiv:
    case YMod:
    case YSum:
    case YMinus:
    case YSlash:
    case YPipe:
    case YPower:
    case YImp:
    case Coord: return e->sons[1];
    case YCond:
    case YWith: return e->sons[2];
    default: return nullptr;
  }
}

static bool IsLeafExp(const yaccnode* e) {
  return e &&
         (e->ytype == YIdent || e->ytype == YIConst || e->ytype == YRConst || e->ytype == YBConst);
}

// Queues the builds of the elements of list, in order.
static void QueueList(yaccnode* list, int place) {
  for (yaccnode* x = list; x; x = x->brother) exptasks.push_back({x, 0, place, kBuildExp});
}

// Queues the work of expression e (visited now): its step, then its
// operands, so that the operands run first, in order.
static void QueueExp(Net* n, yaccnode* e, int place) {
  size_t mark = exptasks.size();
  exptasks.push_back({e, expvalues.size(), place, kCombine});
  size_t first = exptasks.size();
  auto exp = [place](yaccnode* x) { exptasks.push_back({x, 0, place, kBuildExp}); };
  switch (e->ytype) {
    case YCall: {
      int s = e->sons[0]->symbol;
      if (!n->GetNet(s, nullptr))
        KorvalErrorS(12, "BuildExp", "Node identifier not declared", s, n->symbol);
      exp(e->sons[1]);
      break;
    }
    case YNot:
    case YUMinus:
    case YInt:
    case YReel:
    case YLength:
    case YPre:
    case YCurrent: exp(e->sons[0]); break;
    case YExtend:
    case YArrow:
    case YWhen:
    case YXor:
    case YOr:
    case YAnd:
    case YEqual:
    case YNEqual:
    case YLT:
    case YLTE:
    case YGT:
    case YGTE:
    case YMul:
    case YDiv:
    case YMod:
    case YSum:
    case YMinus:
    case YSlash:
    case YPipe:
    case YPower:
    case YImp:
    case Coord:
      exp(e->sons[0]);
      exp(e->sons[1]);
      break;
    case YCond:
    case YWith:
      for (int i = 0; i < 3; i++) exp(e->sons[i]);
      break;
    case YEnum:
      exp(e->sons[0]);
      exp(e->sons[1]);
      if (e->sons[2])
        exp(e->sons[2]);
      else
        exptasks.push_back({nullptr, 1, place, kIntConst});
      break;
    case YSelect:
    case YPermut:
      exp(e->sons[0]);
      QueueList(e->sons[1], place);
      break;
    case YStruct:
    case YRightList: QueueList(e->sons[0], place); break;
    case YOnlyOne:
    case YExactOne: QueueList(e->sons[0] ? e->sons[0]->sons[0] : nullptr, place); break;
    case YRelPlace:
      exp(e->sons[1]);
      for (int i = 0; i < 2; i++) {
        if (e->sons[0])
          exptasks.push_back({e->sons[0]->sons[i], 0, 1, kBuildExp});
        else
          exptasks.push_back({nullptr, 0, 1, kIntConst});
      }
      break;
    default:
      exptasks.resize(mark);
      ErrPrintf("%s", YaccTypeName(e->ytype));
      KorvalError(15, "BuildExp", "Incorrect expression");
  }
  // A last operand that is a leaf is built by e's own step, just before
  // the gate, where its task would have run: a sum of n terms then holds
  // n tasks, not 2n.
  if (IsLeafExp(LastOperand(e)) && exptasks.size() > first) {
    exptasks.pop_back();
    exptasks[mark] = {e, expvalues.size(), place, kCombineLeaf};
  }
  std::reverse(exptasks.begin() + static_cast<std::ptrdiff_t>(first), exptasks.end());
}

// The gate of expression e over the operand wires ins[0..nin-1]; its
// result wire: out when given (the wire of the variable that the
// equation defines, which the result would be merged into anyway), else a
// new one.
static Wire* CombineExp(Net* n, yaccnode* e, int nin, Wire* const* ins, Wire* out) {
  Wire* const* outs1 = out ? &out : nullptr;
  // The creation number of the wire not made is skipped, so that the
  // identities of everything made afterwards (and the names made from
  // them) stay the same.
  if (out && !(e->ytype == YRightList && nin == 1)) NextSerial();
  switch (e->ytype) {
    case YCall: {
      Net* callee = n->GetNet(e->sons[0]->symbol, nullptr);
      Wire** outs = NewWireArray(1);
      outs[0] = out ? out : new Wire(n);
      Call* c = new Call(n, callee, 1, 1, WireArray(1, ins), outs);
      n->calls->Append(c);
      c->suffix = ArenaText(StrPrintf("_C%d", callee->order++).c_str());
      return outs[0];
    }
    case YPre:
    case YCurrent: {
      Op* o = MakeOp(n, e->ytype, 1, ins, 1, outs1);
      std::string sfx =
          e->ytype == YPre ? StrPrintf("_C%d", n->porder++) : StrPrintf("%d", n->corder++);
      o->suffix = ArenaText(sfx.c_str());
      return o->outputs[0];
    }
    case YRightList:
      if (nin == 1) return ins[0];
      return MakeOp(n, YRightList, nin, ins, 1, outs1)->outputs[0];
    case Coord: return MakeOp(n, YAbsCoord, nin, ins, 1, outs1)->outputs[0];
    case YRelPlace: return MakeOp(n, YRelCoord, nin, ins, 1, outs1)->outputs[0];
    default: return MakeOp(n, e->ytype, nin, ins, 1, outs1)->outputs[0];
  }
}

// The wire of a leaf, or null when e has operands.
static Wire* LeafExp(Net* n, yaccnode* e, int place) {
  switch (e->ytype) {
    case YIdent: return BuildIdentExp(n, e->symbol, place);
    case YIConst: return n->GetIConst(e->ivalue)->generator;
    case YRConst: return n->GetRConst(e->rvalue)->generator;
    case YBConst: return n->GetBConst(std::strcmp(GetString(e->symbol), "true") == 0)->generator;
    default: return nullptr;
  }
}

Wire* Net::BuildExp(yaccnode* e, int place, Wire* out) {
  // A constant's definition copied into a node builds its expression from
  // inside this loop: each call works above the tasks and values of the
  // calls it is nested in, and leaves them as it found them.
  size_t start = exptasks.size();
  exptasks.push_back({e, 0, place, kBuildExp});
  while (exptasks.size() > start) {
    ExpTask t = exptasks.back();
    exptasks.pop_back();
    if (t.step() == kIntConst) {
      expvalues.push_back(GetIConst(static_cast<int>(t.base()))->generator);
    } else if (t.step() == kCombine || t.step() == kCombineLeaf) {
      if (t.step() == kCombineLeaf)
        expvalues.push_back(LeafExp(this, LastOperand(t.e()), t.place()));
      int nin = static_cast<int>(expvalues.size() - t.base());
      // The last step is the gate of the whole expression.
      Wire* w = CombineExp(this, t.e(), nin, expvalues.data() + t.base(),
                           exptasks.size() == start ? out : nullptr);
      expvalues.resize(t.base());
      expvalues.push_back(w);
    } else if (!t.e()) {
      expvalues.push_back(PseudoIn()->generator);
    } else if (t.e()->ytype == YAbsPlace) {
      exptasks.push_back({t.e()->sons[0], 0, t.place(), kBuildExp});
    } else if (Wire* w = LeafExp(this, t.e(), t.place())) {
      expvalues.push_back(w);
    } else {
      QueueExp(this, t.e(), t.place());
    }
  }
  Wire* w = expvalues.back();
  expvalues.pop_back();
  return w;
}

// ---- Equations --------------------------------------------------------------

// The wire that a left-side element defines when it names a variable
// (its position wire for a placement); null for anything else, errors
// included, which BuildLeftExp reports.
static Wire* LeftVarWire(Net* n, yaccnode* x, int place) {
  if (x->ytype != YIdent) return nullptr;
  Item* it = n->GetItem(x->symbol);
  if (!it || !it->IsVar()) return nullptr;
  Var* v = static_cast<Var*>(it);
  return place ? v->Position() : v->generator;
}

// Left sides nested in left sides are handled from a stack, in the order
// of a recursive walk (each element completely before the next one).
void Net::BuildLeftExp(yaccnode* top, Wire* topw, int place) {
  std::vector<std::pair<yaccnode*, Wire*>> todo{{top, topw}};
  std::vector<Wire*> outs;
  std::vector<yaccnode*> rest;
  while (!todo.empty()) {
    yaccnode* left = todo.back().first;
    Wire* w = todo.back().second;
    todo.pop_back();
    if (!left) {
      PseudoOut()->generator->Absorb(w);
      continue;
    }
    switch (left->ytype) {
      case YIdent: {
        Item* it = GetItem(left->symbol);
        if (!it) KorvalErrorS(12, "BuildEq", "Identifier not declared", left->symbol, symbol);
        if (!it->IsVar())
          KorvalError(13, "BuildEq", "Only variables can be defined by an equation");
        Var* v = static_cast<Var*>(it);
        (place ? v->Position() : v->generator)->Absorb(w);
        continue;
      }
      case YLeftList:
      case YStruct: {
        yaccnode* first = left->sons[0];
        if (left->ytype == YLeftList && first && !first->brother) {
          todo.push_back({first, w});
          continue;
        }
        // An element that names a variable gets the variable's wire as its
        // output directly (the same net as a new wire merged into it,
        // without searching the operator's outputs once per element); the
        // others get a new wire, defined in order by their own left side.
        outs.clear();
        rest.clear();
        for (yaccnode* x = first; x; x = x->brother) {
          Wire* v = LeftVarWire(this, x, place);
          outs.push_back(v ? v : new Wire(this));
          rest.push_back(v ? nullptr : x);
        }
        Wire* in[1] = {w};
        int n = static_cast<int>(outs.size());
        MakeOp(this, left->ytype == YLeftList ? YLeftList : YDeStruct, 1, in, n, outs.data());
        for (int i = n - 1; i >= 0; i--)
          if (rest[i]) todo.push_back({rest[i], outs[i]});
        continue;
      }
      case YSelect: {
        std::vector<Wire*> ins{w};
        BuildList(this, left->sons[1], place, ins);
        todo.push_back({left->sons[0], OpOf(this, YDeSelect, ins)});
        continue;
      }
      default: break;
    }
    ErrPrintf("%s", YaccTypeName(left->ytype));
    KorvalError(20, "BuildLeftExp", "Wrong LHS in equation");
  }
}

void Net::BuildAssertExp(yaccnode* e) { PutAssert(BuildExp(e, 0)); }

// The wire of the variable that an equation of a single name defines, else
// null: the gate of the right side drives it directly instead of a new wire
// that would be merged into it. (A name that is not a variable is left to
// BuildLeftExp, after the right side, for the order of the errors.)
static Wire* DefinedWire(Net* n, yaccnode* left) {
  // (a left side of one element is a list of one name)
  if (left && left->ytype == YLeftList && left->sons[0] && !left->sons[0]->brother)
    left = left->sons[0];
  if (!left || left->ytype != YIdent) return nullptr;
  Item* it = n->GetItem(left->symbol);
  return it && it->IsVar() ? static_cast<Var*>(it)->generator : nullptr;
}

// Each equation's part of the tree is given back as soon as it is built,
// so that a node of many equations builds its net in the storage of its
// own tree; the caller detaches the list afterwards.
void Net::BuildEqs(yaccnode* list) {
  for (yaccnode *q = list, *next = nullptr; q; q = next) {
    next = q->brother;
    switch (q->ytype) {
      case YEquation:
        BuildLeftExp(q->sons[0], BuildExp(q->sons[1], 0, DefinedWire(this, q->sons[0])), 0);
        break;
      case YAssert: BuildAssertExp(q->sons[0]); break;
      case YPlaceEquation: BuildLeftExp(q->sons[0], BuildExp(q->sons[1], 1), 1); break;
      case YPrePlaceEquation: {
        std::vector<Wire*> ins;
        CoordWires(this, q->sons[1], ins);
        BuildLeftExp(q->sons[0], OpOf(this, YPreCoord, ins), 1);
        break;
      }
      default: break;
    }
    ReleaseTree(q);
  }
  Iter ir;
  Call* c = nullptr;
  calls->Begin(ir);
  while (calls->Next(ir, c)) c->net->order = 0;
}

void Net::BuildBbox(yaccnode* coord) {
  if (!coord) return;
  NAux()->bbox = BuildExp(coord->sons[0], 0);
  NAux()->bboy = BuildExp(coord->sons[1], 0);
  naux->bbox->idfs->Append(this);
  naux->bboy->idfs->Append(this);
}

void Net::BuildCallIOs() {
  for (Item* it : Snapshot<Item>(calls)) {
    Call* c = static_cast<Call*>(it);
    Net* d = c->net;
    int n = d->outputs->Length();
    if (n > 1) {
      std::vector<Wire*> w(n);
      for (Wire*& x : w) x = new Wire(this);
      MakeOp(this, YRightList, n, w.data(), c->outarity, c->outputs);
      c->ChangeOutputs(n, WireArray(n, w.data()));
    } else if (n == 0) {
      c->ZeroArity(false);
    }
    int m = d->inputs->Length();
    if (m > 1) {
      std::vector<Wire*> w(m);
      for (Wire*& x : w) x = new Wire(this);
      MakeOp(this, YLeftList, c->inarity, c->inputs, m, w.data());
      c->ChangeInputs(m, WireArray(m, w.data()));
    } else if (m == 0) {
      c->ZeroArity(true);
    }
  }
}

// ---- Tuple sizes --------------------------------------------------------------

static const char kListMessage[] = "Incorrect Expression list in equation of %s in node %s";

[[noreturn]] static void ListError(const char* where, Gate* g) {
  EqError(790, where, kListMessage, g->outputs[0], g->fnet);
}

// The walk computes the same sizes and finds the same first error as a
// depth-first recursion through sources and operands would, with an
// explicit stack of frames: a wire goes through its source operators,
// then its source calls; an operator through the operands its kind
// looks at, in the order it looks at them. A visited item answers at
// once: a wire with its size so far, a gate with 1.
namespace {
struct TupleFrame {
  void* it;  // the Wire, Call or Op
  int kind;  // 0 wire (sources), 1 call (inputs), 2 operator (operands)
  int step;  // wire: 0 operators, 1 calls; gates: the next position to look at
  int a;     // operator: first size kept, or the running sum
  Iter ir;   // wire: the source being walked
};
}  // namespace

// The positions an operator of kind ytype looks at, in order; -1 ends.
static int TupleOperand(const Op* o, int step) {
  switch (o->ytype) {
    case YPre:
    case YCurrent: return step == 0 ? 0 : -1;
    case YWhen: return step == 0 ? 1 : step == 1 ? 0 : -1;
    case YAbsCoord:
    case YPreCoord: return -1;
    case YArrow:
    case YPipe: return step < 2 ? step : -1;
    case YCond:
    case YWith: return step < 3 ? step : -1;
    default: return step < o->inarity ? step : -1;
  }
}

// What an operator concludes from the size s of the operand it looked at
// in step `step` (errors as they come); its own size once it has seen
// everything (the size returned is then final).
static void TupleOperandSize(Op* o, TupleFrame& f, int step, int s) {
  switch (o->ytype) {
    case YPre:
    case YCurrent: f.a = s; return;
    case YWhen:
      if (step == 0 && s != 1) ListError("Op::CheckTupleSize", o);
      if (step == 1) f.a = s;
      return;
    case YArrow:
    case YPipe:
      if (step == 0)
        f.a = s;
      else if (f.a != s)
        ListError("Op::CheckTupleSize", o);
      else
        f.a = s;
      return;
    case YCond:
    case YWith:
      if (step == 0 && s != 1) ListError("Op:CheckTupleSize", o);
      if (step == 1) f.a = s;
      if (step == 2 && f.a != s) ListError("Op::CheckTupleSize", o);
      return;
    case YRightList: f.a += s; return;
    case YLeftList:
      f.a += s;
      if (f.a != o->outarity) ListError("Op::CheckTupleSize", o);
      return;
    default:
      if (s != 1) ListError("Op::CheckTupleSize", o);
      return;
  }
}

static int TupleResult(const Op* o, const TupleFrame& f) {
  switch (o->ytype) {
    case YPre:
    case YCurrent:
    case YWhen:
    case YArrow:
    case YPipe:
    case YCond:
    case YWith:
    case YRightList: return f.a;
    default: return 1;
  }
}

static bool TupleKnownKind(int ytype) {
  switch (ytype) {
    case YPre:
    case YCurrent:
    case YWhen:
    case YArrow:
    case YPipe:
    case YCond:
    case YWith:
    case YRightList:
    case YLeftList:
    case YAbsCoord:
    case YPreCoord:
    case YExtend:
    case YStruct:
    case YEnum:
    case YOnlyOne:
    case YSelect:
    case YPermut:
    case YNot:
    case YXor:
    case YOr:
    case YAnd:
    case YEqual:
    case YNEqual:
    case YLT:
    case YLTE:
    case YGT:
    case YGTE:
    case YUMinus:
    case YMul:
    case YDiv:
    case YMod:
    case YSum:
    case YMinus:
    case YDeStruct:
    case YDeSelect:
    case YRelCoord:
    case YInt:
    case YReel:
    case YSlash:
    case YPower:
    case YLength:
    case YImp:
    case YExactOne: return true;
    default: return false;
  }
}

// Enters an item: its answer when it was visited already (or needs no
// walk), else a new frame on the stack and -1.
static int TupleEnter(std::vector<TupleFrame>& stack, void* it, int kind) {
  if (kind == 0) {
    Wire* w = static_cast<Wire*>(it);
    if (w->Marked(w->fnet)) return w->ListSize();
    w->SetMark(w->fnet);
    w->SetListSize(1);
    stack.push_back({it, 0, 0, 0, Iter()});
    w->SrcBegin(stack.back().ir);
    return -1;
  }
  Gate* g = kind == 1 ? static_cast<Gate*>(static_cast<Call*>(it))
                      : static_cast<Gate*>(static_cast<Op*>(it));
  if (g->Marked(g->fnet)) return 1;
  g->SetMark(g->fnet);
  if (kind == 2) {
    int t = static_cast<Op*>(it)->ytype;
    if (t < YExtend || t > YExactOne || !TupleKnownKind(t))
      KorvalError(628, "Op::CheckTupleSize", "Unknown Operator");
  }
  stack.push_back({it, kind, 0, 0, Iter()});
  return -1;
}

// The size of the expression list reaching from item `start`.
static int CheckTupleSizeFrom(void* start, int kind) {
  std::vector<TupleFrame> stack;
  int result = TupleEnter(stack, start, kind);
  bool have = result >= 0;  // a size was just answered to the top frame
  while (!stack.empty()) {
    TupleFrame& f = stack.back();
    if (f.kind == 0) {
      Wire* w = static_cast<Wire*>(f.it);
      if (have) {
        w->SetListSize(result);
        if (f.step == 0 && !w->idfs->Empty() && result != 1)
          EqError(790, "Wire::CheckTupleSize", kListMessage, w, w->fnet);
        have = false;
      }
      Op* o = nullptr;
      Call* c = nullptr;
      void* next = nullptr;
      int nextkind = 0;
      if (f.step == 0) {
        if (w->OpSrc(f.ir, o)) {
          next = o;
          nextkind = 2;
        } else {
          f.step = 1;
          w->SrcBegin(f.ir);
        }
      }
      if (!next && f.step == 1 && w->CallSrc(f.ir, c)) {
        next = c;
        nextkind = 1;
      }
      if (!next) {
        result = w->ListSize();
        have = true;
        stack.pop_back();
        continue;
      }
      result = TupleEnter(stack, next, nextkind);
      have = result >= 0;
      continue;
    }
    if (f.kind == 1) {
      Call* c = static_cast<Call*>(f.it);
      if (have && result != 1) ListError("Call::CheckTupleSize", c);
      have = false;
      int n = c->inarity > 0 ? c->inarity : 1;
      while (f.step < n && !c->inputs[f.step]) f.step++;
      if (f.step >= n) {
        result = 1;
        have = true;
        stack.pop_back();
        continue;
      }
      Wire* in = c->inputs[f.step++];
      result = TupleEnter(stack, in, 0);
      have = result >= 0;
      continue;
    }
    Op* o = static_cast<Op*>(f.it);
    // The size of the operand looked at in step `step - 1`: null ones are 1.
    for (;;) {
      if (have) {
        TupleOperandSize(o, f, f.step - 1, result);
        have = false;
      }
      int i = TupleOperand(o, f.step);
      if (i < 0) break;
      f.step++;
      Wire* in = o->inputs[i];
      if (!in) {
        result = 1;
        have = true;
        continue;
      }
      result = TupleEnter(stack, in, 0);
      have = result >= 0;
      if (!have) break;
    }
    if (!have && stack.back().it != o) continue;  // an operand's frame is on top
    result = TupleResult(o, stack.back());
    have = true;
    stack.pop_back();
  }
  return result;
}

int Wire::CheckTupleSize() { return CheckTupleSizeFrom(this, 0); }

int Call::CheckTupleSize() { return CheckTupleSizeFrom(this, 1); }

int Op::CheckTupleSize() { return CheckTupleSizeFrom(this, 2); }

// ---- Removal of expression lists ----------------------------------------------

// k new wires of net n, marked as visited by the current walk.
static std::vector<Wire*> MarkedWires(Net* n, int k) {
  std::vector<Wire*> w(k);
  for (Wire*& x : w) {
    x = new Wire(n);
    x->SetMark(n);
  }
  return w;
}

// Deletes the given wires and gates with the deletion cascade suspended.
static void DeleteQuietly(std::initializer_list<Wire*> wires, std::initializer_list<Gate*> gates) {
  ScopedMode<int> keep(recdel, 0);
  for (Wire* w : wires)
    if (w && w->alive) w->Delete();
  for (Gate* g : gates)
    if (g && g->alive) g->Delete();
}

// Deletes a list operator that has no reader left, with its output wire
// (cascade suspended). A list read elsewhere too (a list constant used
// twice) stays for its other readers, which rewrite it in their turn.
static void DeleteUnreadList(Op* r) {
  if (r && r->alive && r->outputs[0] && r->outputs[0]->dsts->Empty())
    DeleteQuietly({r->outputs[0]}, {r});
}

// The list R producing operand in0 of o, and, for a binary use, the list
// R2 producing operand in1; lists that do not match are refused here
// rather than read past their ends.
static Op* MatchingList(Op* o, Op* r1, int in1) {
  Op* r2 = ListProducer(o->inputs[in1]);
  if (!r2 || r2->inarity != r1->inarity) ListError("Op::CheckTupleSize", o);
  return r2;
}

// Rewrites one operator o among the drivers of w (DestroyTuples, step 3).
// New list operators that drive w are queued; stop is set when w has been
// merged into another wire.
static void DestroyTuplesOp(Net* n, Wire* w, Op* o, std::vector<Op*>& queue, bool& stop) {
  switch (o->ytype) {
    case YPre:
    case YCurrent:
    case YWhen:
    case YArrow:
    case YPipe:
    case YCond:
    case YWith: {
      // An operator over lists becomes a list of operators:
      //   pre (a, b)  ==>  (pre a, pre b)
      bool cond = o->ytype == YCond || o->ytype == YWith;
      bool binary = o->ytype == YArrow || o->ytype == YPipe;
      int first = cond ? 1 : 0;
      Op* r1 = ListProducer(o->inputs[first]);
      if (!r1) {
        if (binary && ListProducer(o->inputs[1])) ListError("Op::CheckTupleSize", o);
        if (cond && ListProducer(o->inputs[2])) ListError("Op::CheckTupleSize", o);
        return;
      }
      Op* r2 = binary || cond ? MatchingList(o, r1, first + 1) : nullptr;
      int k = r1->inarity;
      Wire* out = o->outputs[0];
      std::vector<Wire*> nw = MarkedWires(n, k);
      Wire* outs[1] = {out};
      out->SetMark(n);
      queue.push_back(MakeOp(n, YRightList, k, nw.data(), 1, outs));
      for (int i = 0; i < k; i++) {
        std::vector<Wire*> ins;
        if (cond)
          ins = {o->inputs[0], r1->inputs[i], r2->inputs[i]};
        else if (binary)
          ins = {r1->inputs[i], r2->inputs[i]};
        else {
          ins.push_back(r1->inputs[i]);
          for (int j = 1; j < o->inarity; j++) ins.push_back(o->inputs[j]);
        }
        Wire* res[1] = {nw[i]};
        Op* e = MakeOp(n, o->ytype, static_cast<int>(ins.size()), ins.data(), 1, res);
        if (o->ytype == YPre) e->suffix = ArenaText(StrPrintf("_C%d", n->porder++).c_str());
        if (o->ytype == YCurrent) e->suffix = ArenaText(StrPrintf("%d", n->corder++).c_str());
      }
      DeleteQuietly({}, {o});
      DeleteUnreadList(r1);
      DeleteUnreadList(r2);
      return;
    }
    case YStruct:
    case YRightList: {
      // Lists inside a structure or a list are flattened, all in one
      // rewiring of the operator's inputs:
      //   ((a, b), c)  ==>  (a, b, c)
      // The lists left without readers go with their output wires.
      std::vector<Wire*> flat;
      std::vector<Op*> lists;
      for (int i = 0; i < o->inarity; i++) {
        Op* r = ListProducer(o->inputs[i]);
        if (!r) {
          flat.push_back(o->inputs[i]);
          continue;
        }
        lists.push_back(r);
        flat.insert(flat.end(), r->inputs, r->inputs + r->inarity);
      }
      if (lists.empty()) return;
      // A list holding the operator that reads it, as in x = (1, [x], x)
      // whose structure takes the parts of the list it is part of, has no
      // size: flattening it would make the operator read its own output.
      for (Wire* x : flat)
        if (x == o->outputs[0]) ListError("Op::CheckTupleSize", o);
      int k = static_cast<int>(flat.size());
      o->ChangeInputs(k, WireArray(k, flat.data()));
      for (Op* r : lists)
        if (r->alive && r->outputs[0]->dsts->Empty()) r->Delete();
      return;
    }
    case YLeftList: {
      // A list on the left takes the parts of the list on the right:
      //   (x, y) = (a, b)  ==>  x = a; y = b
      // The counts are checked before anything changes. The left list is
      // then unhooked (cascade suspended), so that each absorption touches
      // only the wires concerned, and the parts are read from the right
      // list as the absorptions go: a part may be a wire absorbed by an
      // earlier one, as in (x, y) = (a, x).
      int total = 0;
      for (int i = 0; i < o->inarity; i++) {
        Op* r = ListProducer(o->inputs[i]);
        total += r ? r->inarity : (o->inputs[i] ? 1 : 0);
      }
      if (total != o->outarity) ListError("Op::CheckTupleSize", o);
      std::vector<Wire*> outs(o->outputs, o->outputs + o->outarity);
      std::vector<Wire*> ins(o->inputs, o->inputs + o->inarity);
      std::vector<Op*> lists;
      for (Wire* x : ins) lists.push_back(ListProducer(x));
      DeleteQuietly({}, {o});
      int next = 0;
      auto take = [&](Wire* src) {
        Wire* target = outs[next++];
        if (target == w) stop = true;
        src->Absorb(target);
        src->SetMark(n);
      };
      for (size_t i = 0; i < ins.size(); i++) {
        Op* r = lists[i];
        if (r) {
          for (int j = 0; j < r->inarity; j++) take(r->inputs[j]);
          if (r->outputs[0] && r->outputs[0]->dsts->Empty()) DeleteQuietly({}, {r});
        } else if (ins[i]) {
          take(ins[i]);
        }
      }
      return;
    }
    default: return;
  }
}

// The walk goes from each root wire to the operands first (a wire is
// rewritten after every wire its drivers read), with an explicit stack:
// a frame per wire being walked, the drivers of all walked wires in one
// shared array (each frame owns a slice of it, as found when the frame
// opened), so that the depth of an expression costs no call depth and no
// heap array per wire.
void Net::DestroyTuples(Wire* root) {
  struct Frame {
    Wire* w;
    size_t first;  // the frame's drivers: gates[first .. end)
    size_t next;   // the driver being walked (or the next one)
    size_t end;
    int input;     // next operand of gates[next] to walk; -1 before it starts
    bool visited;  // some driver was walked
  };
  static std::vector<Frame> frames;
  static std::vector<Gate*> gates;
  static std::vector<Op*> queue;
  auto open = [this](Wire* w) {
    w->SetMark(this);
    size_t first = gates.size();
    for (eList* e = w->srcs->first; e; e = e->next) gates.push_back(static_cast<Gate*>(e->pval));
    frames.push_back({w, first, first, gates.size(), -1, false});
  };
  if (!root || root->Marked(this)) return;
  open(root);
  while (!frames.empty()) {
    Frame& f = frames.back();
    if (f.next < f.end) {
      Gate* g = gates[f.next];
      if (f.input < 0) {
        if (!g->alive || g->busy) {
          f.next++;
          continue;
        }
        g->busy = 1;
        f.visited = true;
        f.input = 0;
      }
      if (f.input >= g->inarity) {
        f.next++;
        f.input = -1;
        continue;
      }
      int i = f.input++;
      Wire* x = g->alive ? g->inputs[i] : nullptr;
      if (x && !x->Marked(this)) open(x);  // f is not used after this
      continue;
    }
    Wire* w = f.w;
    bool visited = f.visited;
    gates.resize(f.first);
    frames.pop_back();
    if (!visited) continue;
    // The operators that drive w, after its operands.
    queue.clear();
    Iter ir;
    Op* o = nullptr;
    w->SrcBegin(ir);
    while (w->OpSrc(ir, o)) queue.push_back(o);
    bool stop = false;
    for (size_t i = 0; i < queue.size() && !stop && w->alive; i++) {
      Op* op = queue[i];
      if (!op->alive) continue;
      op->busy = 0;
      DestroyTuplesOp(this, w, op, queue, stop);
    }
  }
}

void Net::DestroyTuplesInit() {
  std::vector<Wire*> roots;
  auto gens = [&roots](ItemList* l) {
    for (Item* it : Snapshot<Item>(l)) roots.push_back(static_cast<Ident*>(it)->generator);
  };
  auto positions = [&roots](ItemList* l) {
    for (Item* it : Snapshot<Item>(l)) roots.push_back(static_cast<Var*>(it)->vaux->position);
  };
  if (verif) {
    NewMark();
    gens(outputs);
    roots.push_back(PseudoOut()->generator);
    gens(locals);
    gens(asserts);
    positions(outputs);
    positions(locals);
    for (Wire* w : roots)
      if (w) w->CheckTupleSize();
    roots.clear();
  }
  NewMark();
  roots.push_back(PseudoOut()->generator);
  gens(outputs);
  gens(locals);
  gens(asserts);
  positions(outputs);
  positions(locals);
  for (Wire* w : roots)
    if (w && w->alive) DestroyTuples(w);
}

// ---- Per-net driver and the removal of named constants --------------------------

void Net::BuildGates() {
  if (this != rootnet && ntype != FUNC && ntype != EXTBLOC) {
    BuildEqs(def->sons[2]);
    DetachSon(def, 2);
    if (pdef) {
      BuildEqs(pdef->sons[2]);
      DetachSon(pdef, 2);
    }
    BuildBbox(def->sons[0]->sons[3]);
    BuildCallIOs();
    if (listops) DestroyTuplesInit();
  }
  // The tree of this node is read no more: only its constants, its types
  // and the nodes declared inside it are (they are kept).
  if (this != rootnet) {
    ReleaseTree(def);
    ReleaseTree(pdef);
  }
  for (Item* s : Snapshot<Item>(sons)) static_cast<Net*>(s)->BuildGates();
}

void Net::DestroyNamedConsts() {
  for (Item* it : Snapshot<Item>(consts)) {
    Cte* c = static_cast<Cte*>(it);
    if (!c->alive || !c->symbol) continue;
    if (!c->external) {
      c->Delete();
      continue;
    }
    Type* t = c->type;
    if (!t || IsUndetermined(t) || t->ttype != EXT)
      KorvalError(
          749, "Net::DestroyNamedConsts",
          StrPrintf("Incorrect type for external constant : %s", GetString(c->symbol)).c_str());
  }
}

void Net::RemoveAliases2() {
  DestroyNamedConsts();
  for (Item* s : Snapshot<Item>(sons)) static_cast<Net*>(s)->RemoveAliases2();
}

void Net::DestroyGlobals() {
  for (Item* it : Snapshot<Item>(types)) {
    Type* t = static_cast<Type*>(it);
    if (t->ttype == EXT || !t->alive) continue;
    t->fnet = nullptr;
    t->Delete();
  }
  DropTypes(this, [](Type* t) { return t->ttype != EXT; });
  if (!types->Empty()) {
    NAux()->exttypes = SetAside(types);
  }
  for (Item* it : Snapshot<Item>(consts)) {
    Cte* c = static_cast<Cte*>(it);
    if (!c->alive || !c->isset) continue;
    c->fnet = nullptr;
    c->Delete();
  }
  // (teardowns remove the deleted items from the list; any left over go too)
  Iter ir;
  Cte* c = nullptr;
  consts->Begin(ir);
  while (consts->Next(ir, c))
    if (!c->alive || c->isset) consts->Delete(ir);
  if (!consts->Empty()) {
    NAux()->extconsts = SetAside(consts);
  }
}

// ---- The driver ----------------------------------------------------------------

Net* BuildNet() {
  Net* root = new Net(nullptr, 0, yaccroot, 0, 0, NODE, nullptr, nullptr, 0);
  // Not a scoped switch: this sets the mode of the whole run. With -v
  // booleans and integers are told apart; otherwise they count as one type
  // (the passes that need otherwise switch it for their own extent).
  inteqbool = verif ? 0 : 1;
  rootnet = root;
  identdef = 1;
  root->BuildIdents(yaccroot);
  root->BuildPlacement(zaccroot);
  identdef = 0;
  root->RemoveAliases1();
  root->BuildGates();
  root->RemoveAliases2();
  root->DestroyGlobals();
  return root;
}
