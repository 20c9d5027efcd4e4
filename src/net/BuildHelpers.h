// Small helpers shared by the files of net construction (BuildNet.cpp,
// BuildDecls.cpp, BuildExpr.cpp, BuildTuples.cpp): arena copies, new
// operators, the static integer type and the removal of types from a net.
#ifndef KORVAL_NET_BUILDHELPERS_H
#define KORVAL_NET_BUILDHELPERS_H

#include <cstring>

#include "Net_Class.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

inline char* ArenaText(const char* s) {
  size_t n = std::strlen(s);
  char* t = static_cast<char*>(MemAlloc(n + 1));
  std::memcpy(t, s, n + 1);
  return t;
}

inline Wire** WireArray(int n, Wire* const* from) {
  Wire** a = NewWireArray(n);
  for (int i = 0; i < n; i++) a[i] = from ? from[i] : nullptr;
  return a;
}

// A new operator of net n reading the nin wires ins and driving nout new
// wires (or the given outs); the arrays are copied.
inline Op* MakeOp(Net* n, int ytype, int nin, Wire* const* ins, int nout, Wire* const* outs) {
  Wire** o = NewWireArray(nout > 0 ? nout : 1);
  for (int i = 0; i < nout; i++) o[i] = outs ? outs[i] : new Wire(n);
  if (ytype == YRightList || ytype == YLeftList) n->listops++;
  return new Op(n, ytype, nin, nout, WireArray(nin, ins), o);
}

inline Type* StaticOf(Net* n, Type* t) {
  Type* sub[1] = {t};
  return n->GetType(0, 0, 1, sub, nullptr, STATIC);
}

inline Type* StaticInt(Net* n) { return StaticOf(n, n->GetType(0, 0, 0, nullptr, nullptr, INT)); }

// Removes from net n's types list every type for which drop holds.
template <class F>
inline void DropTypes(Net* n, F drop) {
  Iter ir;
  Type* t = nullptr;
  n->types->Begin(ir);
  while (n->types->Next(ir, t))
    if (drop(t)) n->types->Delete(ir);
}

#endif
