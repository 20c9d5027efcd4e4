// Net construction, phase 1: the declarations. The root net gets the
// global types and constants and one son per node, bloc and function with
// its variables; type and constant names are then resolved, aliased types
// removed, and type and constant definitions ordered and checked for
// cycles.
#include "BuildNet.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AbstractTree_ExtVar.h"
#include "BuildHelpers.h"
#include "Options.h"
#include "Net_ExtVar.h"
#include "StaticEval.h"
#include "TSort_Class.h"
#include "Tool_ExtVar.h"
#include "EqName.h"
#include "WTSort_Class.h"
#include "Walk.h"
#include "symbols.h"

// ---- Small helpers ---------------------------------------------------------

// An arena copy of n types (a type adopts its subtypes array).
static Type** TypeArray(int n, Type* const* from) {
  Type** a = static_cast<Type**>(MemAlloc(sizeof(Type*) * (n > 0 ? n : 1)));
  for (int i = 0; i < n; i++) a[i] = from[i];
  return a;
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
