// Builds a net of N locals, operators and wires through the editing
// primitives (declare, connect, absorb, look up), deletes half of it with
// the cascade, and reports the time for N = 10^5 and 10^6. The time should
// grow about linearly (10x the size, at most about 12x the time).
#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "AbstractTree_Type.h"
#include "Net_ExtVar.h"
#include "symbols.h"

static double Run(int n) {
  auto t0 = std::chrono::steady_clock::now();
  Net* root = new Net(nullptr, 0, nullptr, 0, 0, NODE, nullptr, nullptr, 0);
  Net* net = root->PutNet(Symbol("bench"), 0, YNodeDecl, nullptr, nullptr, nullptr, 0);
  Type* b = net->GetType(0, 0, 0, nullptr, nullptr, BOOL);
  Var* a = net->PutInput(Symbol("a"), nullptr, 0, b);
  Var* o = net->PutOutput(Symbol("o"), nullptr, 0, b);
  std::vector<Var*> locs(n);
  std::vector<int> syms(n);
  char name[32];
  for (int i = 0; i < n; i++) {
    std::snprintf(name, sizeof name, "v%d", i);
    syms[i] = Symbol(name);
    locs[i] = net->PutLocal(syms[i], nullptr, 0, b);
    // v_i = not (a and true): built on fresh wires, then absorbed.
    Wire** in = NewWireArray(2);
    in[0] = a->generator;
    in[1] = net->GetBConst(1)->generator;
    Wire** out = NewWireArray(1);
    out[0] = new Wire(net);
    new Op(net, YAnd, 2, 1, in, out);
    Wire** in2 = NewWireArray(1);
    in2[0] = out[0];
    Wire** out2 = NewWireArray(1);
    out2[0] = new Wire(net);
    new Op(net, YNot, 1, 1, in2, out2);
    locs[i]->generator->Absorb(out2[0]);
  }
  // Every odd local feeds the output.
  Wire* acc = nullptr;
  for (int i = 1; i < n; i += 2) {
    if (!acc) {
      acc = locs[i]->generator;
      continue;
    }
    Wire** in = NewWireArray(2);
    in[0] = acc;
    in[1] = locs[i]->generator;
    Wire** out = NewWireArray(1);
    out[0] = new Wire(net);
    new Op(net, YOr, 2, 1, in, out);
    acc = out[0];
  }
  o->generator->Absorb(acc);
  long found = 0;
  for (int i = 0; i < n; i++) found += net->GetItem(syms[i]) == locs[i];
  // The even locals go, with their operators and wires.
  for (int i = 0; i < n; i += 2) {
    locs[i]->inlist = 1;
    locs[i]->Delete();
  }
  long left = 0;
  for (eList* e = net->locals->first; e; e = e->next) left++;
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("N=%d: %.3f s (found %ld, locals left %ld, readers of a %d)\n", n, s, found, left,
              a->generator->dsts->Length());
  return s;
}

static void* Main(void*) {
  InitSymbols();
  double small = Run(100000);
  double big = Run(1000000);
  std::printf("ratio %.1f (linear: about 10)\n", big / small);
  return nullptr;
}

int main() {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size_t(1) << 30);
  pthread_t t;
  if (pthread_create(&t, &attr, Main, nullptr) != 0)
    Main(nullptr);
  else
    pthread_join(t, nullptr);
  return 0;
}
