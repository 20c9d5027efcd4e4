// Type computation: sameness of types across nets and local copies of
// types. The types of wires are computed in CType.cpp.
#include <unordered_map>

#include "AbstractTree_Type.h"
#include "Net_Class.h"
#include "Net_ExtVar.h"
#include "StaticEval.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

// The static length of an array type, when a constant with a known value
// names its size wire; 0 when it is not known here.
static int ArrayLength(const Type* t, int& len) {
  Wire* w = SizeSource(t->aux->wsize);
  if (!w) return 0;
  Iter ir;
  Cte* c = nullptr;
  w->IdfBegin(ir);
  while (w->CteIdf(ir, c)) {
    Type* b = c->type;
    if (b && !IsUndetermined(b) && b->ttype == STATIC && b->size > 0) b = b->subtypes[0];
    if (c->isset && b && !IsUndetermined(b) && b->ttype == INT) {
      len = c->ival;
      return 1;
    }
  }
  return 0;
}

// Equal lengths of two arrays: equal known values, or the same size wire.
static int SameLength(const Type* a, const Type* b) {
  int la = 0, lb = 0;
  if (ArrayLength(a, la) && ArrayLength(b, lb)) return la == lb;
  return SizeSource(a->aux->wsize) == SizeSource(b->aux->wsize);
}

static bool Valid(const Type* t) { return t && !IsUndetermined(t); }

static Type* Element(const Type* t) { return t->size > 0 ? t->subtypes[0] : nullptr; }

static bool Scalar(const Type* t) {
  return t->ttype == BOOL || t->ttype == INT || t->ttype == REAL || t->ttype == EXT;
}

int Type::Same(Type* tp, int cool) {
  Type* a = this;
  // Loosely, a static type compares as its element.
  if (cool) {
    if (Valid(a) && a->ttype == STATIC) a = Element(a);
    if (Valid(tp) && tp->ttype == STATIC) tp = Element(tp);
  }
  // Loosest: a missing or scalar type matches anything.
  if (cool == 2 && (!tp || (Valid(tp) && Scalar(tp)))) return 1;
  if (a == tp) return 1;
  if (!Valid(a) || !Valid(tp)) return 0;
  // A structure and an array match field by element.
  if (a->ttype == STRUCT && tp->ttype == ARRAY) {
    int len = 0;
    if (!ArrayLength(tp, len) || len != a->size) return 0;
    for (int i = 0; i < a->size; i++)
      if (!Valid(a->subtypes[i]) || !a->subtypes[i]->Same(Element(tp), cool)) return 0;
    return 1;
  }
  if (a->ttype == ARRAY && tp->ttype == STRUCT) {
    int len = 0;
    if (!ArrayLength(a, len) || len != tp->size) return 0;
    Type* e = Element(a);
    if (!Valid(e)) return 0;
    for (int i = 0; i < tp->size; i++)
      if (!e->Same(tp->subtypes[i], cool)) return 0;
    return 1;
  }
  // An array of one element matches what its element matches.
  if (tp->ttype == ARRAY) {
    int len = 0;
    if (ArrayLength(tp, len) && len == 1 && a->ttype != ARRAY) return a->Same(Element(tp), cool);
  }
  // Other kinds differ, except booleans and integers when they count as one.
  if (a->ttype != tp->ttype)
    return inteqbool &&
           ((a->ttype == BOOL && tp->ttype == INT) || (a->ttype == INT && tp->ttype == BOOL));
  // The same kind: scalars match, the others by their parts.
  switch (a->ttype) {
    case BOOL:
    case INT:
    case REAL: return 1;
    case STRUCT:
      if (a->size != tp->size) return 0;
      for (int i = 0; i < a->size; i++)
        if (!Valid(a->subtypes[i]) || !a->subtypes[i]->Same(tp->subtypes[i], cool)) return 0;
      return 1;
    case ARRAY:
      return SameLength(a, tp) && Valid(Element(a)) && Element(a)->Same(Element(tp), cool);
    case STATIC: return Valid(Element(a)) && Element(a)->Same(Element(tp), cool);
    case EXT: return a->symbol == tp->symbol;
    case LIST:
    case ALIAS:
    case PTR: return 0;
  }
  return 0;
}

// While the aliases of a net are removed, GetLocalType remembers its answer
// per type, so that a type named by others is copied once and not again for
// every type built on it (types nested through names would be quadratic).
// The types it answers for are free of aliases (else error 935), and the
// removal changes only types that still hold an alias.
static Net* memonet = nullptr;
static std::unordered_map<const Type*, Type*> localmemo;

void Net::MemoLocalTypes(bool on) {
  memonet = on ? this : nullptr;
  localmemo.clear();
}

Type* Net::GetLocalType(Type* tp) {
  if (!Valid(tp)) return tp;
  bool memo = memonet == this;
  if (memo) {
    auto f = localmemo.find(tp);
    if (f != localmemo.end()) return f->second;
  }
  auto copy = [&]() -> Type* {
    if (!Valid(tp)) return tp;
    switch (tp->ttype) {
      case BOOL:
      case INT:
      case REAL: return GetType(0, 0, 0, nullptr, nullptr, tp->ttype);
      case STRUCT: {
        Type** fields =
            static_cast<Type**>(MemAlloc(sizeof(Type*) * (tp->size > 0 ? tp->size : 1)));
        for (int i = 0; i < tp->size; i++) {
          fields[i] = GetLocalType(tp->subtypes[i]);
          if (IsUndetermined(fields[i])) return UnknownType();
        }
        return GetType(0, 0, tp->size, fields, nullptr, STRUCT);
      }
      case ARRAY: {
        Type* e = GetLocalType(Element(tp));
        if (IsUndetermined(e)) return UnknownType();
        int len = 0;
        if (!StaticArrayLength(tp, len)) return UnknownType();
        Wire* size = GetIConst(len)->generator;
        return GetType(0, 0, 1, &e, size, ARRAY);
      }
      case STATIC: {
        Type* e = GetLocalType(Element(tp));
        if (IsUndetermined(e)) return UnknownType();
        return GetType(0, 0, 1, &e, nullptr, STATIC);
      }
      case EXT: return GetType(tp->symbol, 0, 0, nullptr, nullptr, EXT);
      case ALIAS:
        std::snprintf(errst, sizeof errst, "There's still a type alias : %s in node %s",
                      GetString(tp->rsymbol), tp->fnet ? GetString(tp->fnet->symbol) : "");
        KorvalError(935, "Net::GetLocalType", errst);
      case LIST:
      case PTR: return nullptr;
    }
    return nullptr;
  };
  Type* r = copy();
  if (memo && memonet == this) localmemo.emplace(tp, r);
  return r;
}
