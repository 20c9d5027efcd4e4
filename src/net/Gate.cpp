// Gates (operators and calls): their construction and teardown, the
// replacement of the wire in one slot, changes of a side's arity (a new
// set of wires, none, or one wire expanded into several), and the test of
// a gate whose outputs serve nothing.
#include "Net_Class.h"

#include <algorithm>
#include <unordered_set>

#include "AbstractTree_Type.h"
#include "NetEdit.h"
#include "Net_ExtVar.h"
#include "ScopedMode.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

// ---- Helpers ---------------------------------------------------------------

Wire** NewWireArray(int n) {
  return static_cast<Wire**>(MemAlloc(sizeof(Wire*) * (n > 0 ? n : 1)));
}

// A gate's block of cell links, for ins input and outs output slots.
static CellLink* NewCellBlock(int ins, int outs) {
  return static_cast<CellLink*>(MemAlloc(sizeof(CellLink) * (ins + outs)));
}

// ---- Gates -----------------------------------------------------------------

Gate::Gate(Net* fnet, IType itype, int inarity, int outarity, Wire** inputs, Wire** outputs)
    : Item(fnet, itype), inarity(inarity), outarity(outarity) {
  Var* pin = fnet && inarity == 0 ? fnet->PseudoIn() : nullptr;
  Var* pout = fnet && outarity == 0 ? fnet->PseudoOut() : nullptr;
  this->inputs = inarity > 0 ? inputs : NewWireArray(1);
  this->outputs = outarity > 0 ? outputs : NewWireArray(1);
  inel = NewCellBlock(inarity > 0 ? inarity : 1, outarity > 0 ? outarity : 1);
  CellLink* outel = OutEl();
  if (inarity == 0) this->inputs[0] = pin ? pin->generator : nullptr;
  if (outarity == 0) this->outputs[0] = pout ? pout->generator : nullptr;
  for (int i = 0; i < InSlots(this); i++)
    if (this->inputs[i]) NoteSlot(inarity, inel[i] = this->inputs[i]->dsts->Append(this), i);
  for (int i = 0; i < OutSlots(this); i++)
    if (this->outputs[i]) NoteSlot(outarity, outel[i] = this->outputs[i]->srcs->Append(this), i);
  clock = StartClock();
}

void Gate::GateTeardown() {
  alive = 0;
  for (int i = 0; i < inarity; i++) {
    Wire* w = inputs[i];
    if (w) w->RemoveDst(this, i);
    inputs[i] = nullptr;
    inel[i] = nullptr;
  }
  for (int j = 0; j < outarity; j++) {
    Wire* w = outputs[j];
    if (w) w->RemoveSrc(this, j);
    outputs[j] = nullptr;
    OutEl()[j] = nullptr;
  }
  // The pseudo slots: the entry in the pseudo wire's lists goes, without
  // any cascade.
  if (inarity == 0 && inputs[0]) {
    if (inputs[0]->alive && inel[0]) inputs[0]->dsts->Remove(inel[0]);
    inputs[0] = nullptr;
    inel[0] = nullptr;
  }
  if (outarity == 0 && outputs[0]) {
    CellLink* outel = OutEl();
    if (outputs[0]->alive && outel[0]) outputs[0]->srcs->Remove(outel[0]);
    outputs[0] = nullptr;
    outel[0] = nullptr;
  }
  inarity = outarity = 0;
  if (HasAux()) {
    ItemAux* a = Aux();
    a->times = a->width = a->depth = 0;
    a->xloc = a->yloc = a->yinf = a->ysup = 0;
  }
}

Op::Op(Net* fnet, int ytype, int inarity, int outarity, Wire** inputs, Wire** outputs)
    : Gate(fnet, OP, inarity, outarity, inputs, outputs), ytype(ytype) {}

void Op::Destroy() {
  if (!alive) return;
  alive = 0;
  ytype = 0;
  GateTeardown();
}

Call::Call(Net* fnet, Net* net, int inarity, int outarity, Wire** inputs, Wire** outputs)
    : Gate(fnet, CALL, inarity, outarity, inputs, outputs), net(net) {
  printag = NetCounter++;
}

void Call::Destroy() {
  if (!alive) return;
  alive = 0;
  if (fnet) RemoveListed(fnet->calls, this);
  net = nullptr;
  if (polnets) polnets->Clear();
  GateTeardown();
  printag = 0;
}

void Gate::ReplaceInput(Wire* a, Wire* b, int i) {
  if (a) {
    ScopedMode<int> keep(recdel, 0);
    a->RemoveDst(this, i);
  }
  if (b) b->ConnectDst(this, i);
}

void Gate::ReplaceOutput(Wire* a, Wire* b, int i) {
  if (a) {
    ScopedMode<int> keep(recdel, 0);
    a->RemoveSrc(this, i);
  }
  if (b) b->ConnectSrc(this, i);
}

// The common part of ChangeInputs and ChangeOutputs; `in` selects the side.
static void ChangeSide(Gate* g, int n, Wire** wires, bool in) {
  Wire**& arr = in ? g->inputs : g->outputs;
  int& arity = in ? g->inarity : g->outarity;
  // Keep the old arrays (and where the other side's cells are, which
  // moves with the input arity).
  Wire** old = arr;
  CellLink* oldcells = in ? g->inel : g->OutEl();
  CellLink* othercells = in ? g->OutEl() : g->inel;
  int others = in ? OutSlots(g) : InSlots(g);
  int oldar = arity;
  arity = 0;
  {
    // Detach every old position, keeping the wire to know it below; the
    // deletion cascade waits until the new positions are connected.
    ScopedMode<int> keep(recdel, 0);
    for (int i = 0; i < oldar; i++) {
      Wire* w = old[i];
      if (!w) continue;
      if (in)
        w->RemoveDst(g, i);
      else
        w->RemoveSrc(g, i);
      old[i] = w;
    }
  }
  // The new arrays; the other side's cells move into the new block.
  arr = NewWireArray(n);
  int slots = n > 0 ? n : 1;
  CellLink* block = in ? NewCellBlock(slots, others) : NewCellBlock(others, slots);
  std::copy(othercells, othercells + others, in ? block + slots : block);
  g->inel = block;
  CellLink* cells = in ? block : block + others;
  if (n == 0) {
    Var* pseudo = in ? g->fnet->PseudoIn() : g->fnet->PseudoOut();
    Wire* pw = pseudo ? pseudo->generator : nullptr;
    arr[0] = pw;
    if (pw) cells[0] = in ? pw->dsts->Append(g) : pw->srcs->Append(g);
  }
  arity = n;
  for (int i = 0; i < n; i++)
    if (wires[i]) {
      if (in)
        wires[i]->ConnectDst(g, i);
      else
        wires[i]->ConnectSrc(g, i);
    }
  // Each distinct old wire gets the cascade checks.
  std::unordered_set<Wire*> checked;
  for (int i = 0; i < oldar; i++) {
    Wire* w = old[i];
    if (!w) continue;
    if (!checked.insert(w).second) continue;
    if (in)
      w->IfNoDstDel();
    else
      w->IfNoSrcDel();
  }
  // The old pseudo entry leaves its wire's list.
  if (oldar == 0 && old[0] && old[0]->alive && oldcells[0]) {
    if (in)
      old[0]->dsts->Remove(oldcells[0]);
    else
      old[0]->srcs->Remove(oldcells[0]);
  }
}

void Gate::ZeroArity(bool in) {
  if (!in) {
    outarity = 0;
    return;
  }
  CellLink* out = OutEl();
  std::copy(out, out + OutSlots(this), inel + 1);
  inarity = 0;
}

void Gate::ChangeInputs(int n, Wire** wires) { ChangeSide(this, n, wires, true); }
void Gate::ChangeOutputs(int n, Wire** wires) { ChangeSide(this, n, wires, false); }

static void ExpandSide(Gate* g, Wire* w, Wire** wires, int n, bool in) {
  Wire**& arr = in ? g->inputs : g->outputs;
  int& arity = in ? g->inarity : g->outarity;
  for (int i = 0; i < arity;) {
    if (arr[i] != w) {
      i++;
      continue;
    }
    CellLink* cells = in ? g->inel : g->OutEl();
    if (in)
      w->dsts->Remove(cells[i]);
    else
      w->srcs->Remove(cells[i]);
    int na = arity + n - 1;
    Wire** narr = NewWireArray(na);
    // A new block of cells, the other side's moved into it.
    int slots = na > 0 ? na : 1;
    CellLink* othercells = in ? g->OutEl() : g->inel;
    int others = in ? OutSlots(g) : InSlots(g);
    CellLink* block = in ? NewCellBlock(slots, others) : NewCellBlock(others, slots);
    std::copy(othercells, othercells + others, in ? block + slots : block);
    CellLink* ncells = in ? block : block + others;
    for (int k = 0; k < i; k++) {
      narr[k] = arr[k];
      ncells[k] = cells[k];
    }
    for (int k = 0; k < n; k++) {
      Wire* x = wires[k];
      narr[i + k] = x;
      if (x) ncells[i + k] = in ? x->dsts->Append(g) : x->srcs->Append(g);
      NoteSlot(na, ncells[i + k], i + k);
    }
    for (int k = i + 1; k < arity; k++) {
      narr[k + n - 1] = arr[k];
      ncells[k + n - 1] = cells[k];
      NoteSlot(na, ncells[k + n - 1], k + n - 1);
    }
    arr = narr;
    g->inel = block;
    arity = na;
    // Go on behind the wires just inserted.
    i += n;
  }
  if (in)
    w->IfNoDstDel();
  else
    w->IfNoSrcDel();
}

void Gate::ExpandInput(Wire* w, Wire** wires, int n) {
  if (w) ExpandSide(this, w, wires, n, true);
}
void Gate::ExpandOutput(Wire* w, Wire** wires, int n) {
  if (w) ExpandSide(this, w, wires, n, false);
}

int Gate::Flagada() {
  int result = 1;
  for (int j = 0; j < OutSlots(this); j++) {
    Wire* w = outputs[j];
    if (!w) continue;
    // A significant name.
    bool named = false;
    for (eList* e = w->idfs->first; e && !named; e = e->next) {
      Item* it = static_cast<Item*>(e->pval);
      named = it->IsOutput() || it->itype == ASSERT || it->itype == TYPE || it->itype == NET;
    }
    // Element-wise definitions read through YDeSelect / YDeStruct.
    Iter ir;
    Op* op = nullptr;
    w->DstBegin(ir);
    if (w->OpDst(ir, op) && op->ytype == YDeSelect) result = result && op->Flagada();
    if (op && w->OpDst(ir, op) && op->ytype == YDeStruct) result = result && op->Flagada();
    // Any other reader.
    bool reader = false;
    for (eList* e = w->dsts->first; e && !reader; e = e->next) {
      Item* it = static_cast<Item*>(e->pval);
      reader = !(it->itype == OP && static_cast<Op*>(it)->ytype == YDeSelect);
    }
    if (named || reader) result = 0;
  }
  return result;
}
