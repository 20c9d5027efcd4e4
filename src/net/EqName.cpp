// Checks over the nets: the naming of equations in messages.
#include "EqName.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "AbstractTree_Type.h"
#include "Net_ExtVar.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

// The result of the last Wire::WhichEq. Names may be long, so the text
// grows as needed.
static std::string whicheqst;

// Depth of Wire::WhichEq calls. The values of indexes are evaluated only by
// the outermost one: an evaluation can fail and name its own equation,
// which would evaluate the same indexes again without end.
static int whicheqdepth = 0;

std::string StrPrintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(&s[0], s.size() + 1, format, ap2);
  va_end(ap2);
  return s;
}

void EqError(int number, const char* where, const char* format, Wire* w, Net* n) {
  std::string eq = w ? w->WhichEq() : "";
  std::string text = StrPrintf(format, eq.c_str(), n ? GetString(n->symbol) : "");
  KorvalError(number, where, text.c_str());
}

// The static value of w as "%d", or "" when it has none.
static std::string ValueText(Net* n, Wire* w) {
  Cte* c = w && whicheqdepth == 1 ? n->GetValue(w, nullptr, 0) : nullptr;
  return c ? StrPrintf("%d", c->ival) : std::string();
}

// The indexes of an element definition, as "[i,a..b step s]".
static std::string IndexText(Op* o) {
  Net* n = o->fnet;
  std::string t = "[";
  for (int k = 1; k < o->inarity; k++) {
    if (k > 1) t += ",";
    Wire* x = o->inputs[k];
    Op* e = nullptr;
    if (x) {
      Iter ir;
      x->SrcBegin(ir);
      if (!x->OpSrc(ir, e)) e = nullptr;
    }
    if (e && e->ytype == YEnum) {
      t += ValueText(n, e->inputs[0]);
      t += "..";
      t += ValueText(n, e->inputs[1]);
      Cte* s = e->inputs[2] && whicheqdepth == 1 ? n->GetValue(e->inputs[2], nullptr, 0) : nullptr;
      if (s && s->ival != 0 && s->ival != 1) t += StrPrintf(" step %d", s->ival);
    } else {
      t += ValueText(n, x);
    }
  }
  return t + "]";
}

// Walks downstream from the wire to the variable that its equation
// defines. The walk is a loop (the chain may be long) and stops on a wire
// seen before.
const char* Wire::WhichEq() {
  struct Depth {
    Depth() { whicheqdepth++; }
    ~Depth() { whicheqdepth--; }
  } depth;
  std::vector<std::string> suffixes;
  std::unordered_set<Wire*> seen;
  std::string name;
  for (Wire* w = this; w && seen.insert(w).second;) {
    Iter ir;
    Var* v = nullptr;
    bool found = false;
    w->IdfBegin(ir);
    while (w->VarIdf(ir, v)) {
      if (v->mode == INPUT && v->generator == w) continue;
      name = GetString(v->symbol);
      found = true;
      break;
    }
    if (found) break;
    // The size of a named array type.
    Item* it = nullptr;
    w->IdfBegin(ir);
    while (w->idfs->Next(ir, it))
      if (it->IsType() && static_cast<Type*>(it)->symbol) {
        name = GetString(static_cast<Type*>(it)->symbol);
        found = true;
        break;
      }
    if (found) break;
    Op* o = nullptr;
    w->DstBegin(ir);
    if (w->OpDst(ir, o)) {
      if (o->ytype == YDeSelect) suffixes.push_back(IndexText(o));
      w = o->outputs ? o->outputs[0] : nullptr;
      continue;
    }
    Call* c = nullptr;
    w->DstBegin(ir);
    if (w->CallDst(ir, c)) {
      w = c->outputs ? c->outputs[0] : nullptr;
      continue;
    }
    break;
  }
  for (auto s = suffixes.rbegin(); s != suffixes.rend(); ++s) name += *s;
  whicheqst = name;
  return whicheqst.c_str();
}
