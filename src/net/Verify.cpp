// The net verifier. Every live net (the numbered nets of `netstorage`) is
// walked from its lists, and every wire and item reached from there is
// checked against the links of the model:
//  - lists: every cell is in one list only, linked both ways; the members
//    of a net's lists are alive, of the list's kind, and owned by the net;
//  - nets: a net owns itself; a net and its father's `sons` agree;
//  - gates and wires: gate g's output slot i holds wire w exactly when a
//    cell of w's `srcs` records g and is g's cell for slot i (the same for
//    inputs and `dsts`); the pseudo slot of an operator without operands
//    (of a gate without results) holds its net's pseudo input (output)
//    wire;
//  - names: every item in a wire's `idfs` refers to the wire (generator,
//    position, size wire, bounding box) and every such reference is
//    listed there;
//  - life: nothing reached from a live object is dead; a live object's
//    owner is a live net;
//  - lists of the owner: a variable of mode INPUT, OUTPUT or LOCAL (other
//    than a pseudo variable), a constant, an assertion, a type and a call
//    are in the matching list of their net, and an item that records its
//    list cell records one of that list holding it;
//  - once the clocks are computed: the main net's gates that drive a
//    variable have a clock, and its wires and names a type, that are not
//    the undetermined marker.
//
// The walk uses an explicit stack; what has been seen is kept in tables
// indexed by the creation numbers (`serial`) and by the cells' positions in
// their pool, so the cost is linear and the marks of the passes are left
// alone.
#include "Verify.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Net_Class.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "Strings_ExtCte.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

namespace {

// The passes after which the clocks (and types) of the main net are known.
const char* const kSettlingPasses[] = {"expansion"};

const char* KindName(const Item* it) {
  switch (it->itype) {
    case NET: return "net";
    case TYPE: return "type";
    case VAR: return "variable";
    case ASSERT: return "assertion";
    case CTE: return "constant";
    case CALL: return "call";
    case OP: return "operator";
  }
  return "item";
}

int NameOf(const Item* it) {
  switch (it->itype) {
    case NET: return static_cast<const Net*>(it)->symbol;
    case TYPE: return static_cast<const Type*>(it)->symbol;
    case VAR:
    case ASSERT:
    case CTE: return static_cast<const Ident*>(it)->symbol;
    case CALL:
    case OP: break;
  }
  return 0;
}

// "variable #12 x", "operator #40 YSum", "call #51 of g".
std::string Describe(const Item* it) {
  if (!it) return "(null item)";
  std::string s = std::string(KindName(it)) + " #" + std::to_string(it->serial);
  if (int sym = NameOf(it)) s += std::string(" ") + GetString(sym);
  if (it->itype == OP) s += std::string(" ") + YaccTypeName(static_cast<const Op*>(it)->ytype);
  if (it->itype == CALL) {
    const Net* callee = static_cast<const Call*>(it)->net;
    if (callee && callee->symbol) s += std::string(" of ") + GetString(callee->symbol);
  }
  return s;
}

// Whether v is the pseudo input or output of its net.
bool IsPseudo(const Var* v) {
  const Net* n = v->fnet;
  return n && (v == n->pseudoin || v == n->pseudoout);
}

// "wire #7 (x)": the name of its first named identifier; a position wire,
// or the wire of a pseudo variable, says so.
std::string Describe(const Wire* w) {
  if (!w) return "(null wire)";
  std::string s = "wire #" + std::to_string(w->serial);
  for (eList* e = w->idfs->first; e; e = e->next) {
    const Item* it = static_cast<const Item*>(e->pval);
    if (it && it->itype == VAR) {
      const Var* v = static_cast<const Var*>(it);
      if (v->vaux->position == w && v->generator != w)
        return s + " (position of " + (v->symbol ? GetString(v->symbol) : "?") + ")";
      if (IsPseudo(v)) {
        const Net* n = v->fnet;
        return s + " (pseudo " + (v->mode == INPUT ? "input" : "output") + " of net" +
               (n->symbol ? std::string(" ") + GetString(n->symbol) : std::string()) + ")";
      }
    }
    if (int sym = it ? NameOf(it) : 0) return s + " (" + GetString(sym) + ")";
  }
  return s;
}

int InSlots(const Gate* g) { return g->inarity > 0 ? g->inarity : 1; }
int OutSlots(const Gate* g) { return g->outarity > 0 ? g->outarity : 1; }

// Bits kept per creation number.
enum : uint8_t {
  kSeen = 1,       // reached by the walk
  kListed = 2,     // found in the list of its net that its kind asks for
  kGenerator = 4,  // its generator lists it
  kPosition = 8,   // its position wire lists it
  kWSize = 16,     // its size wire lists it
  kBBox = 32,      // its bounding-box wires list it
};

class Verifier {
 public:
  explicit Verifier(const char* pass) : pass_(pass) {}

  void Run(bool settled) {
    flags_.assign(size_t(serialcounter) + 1, 0);
    std::vector<Net*> nets;
    for (size_t k = 1; k < netstorage.size(); k++)
      if (Net* n = netstorage[k]; n && n->alive) nets.push_back(n);
    // 1. The nets and their lists; what they hold is reached from there.
    for (Net* n : nets) CheckNet(n);
    // 2. Everything reachable, once.
    Walk();
    // 3. The lists of the wires, then the links each way.
    for (Wire* w : wires_) ClaimWireLists(w);
    for (Item* it : items_) CheckItem(it);
    for (Wire* w : wires_) CheckWireCells(w);
    // 4. Once the expansion is over, the clocks and types of the main net.
    if (settled && mainnet && mainnet->alive) CheckSettled(mainnet);
  }

 private:
  [[noreturn]] void Fail(const std::string& what) {
    std::string msg = "net verifier, after " + std::string(pass_) + ": " + what;
    InternalError(__FILE__, __LINE__, msg.c_str());
  }

  uint8_t& Flags(uint32_t serial) {
    if (serial >= flags_.size()) flags_.resize(size_t(serial) + 1, 0);
    return flags_[serial];
  }

  // ---- Reaching objects ----
  // Who refers to an object reached: an item, a wire, or a net's list
  // (`role` names the list or the field); described only for a report.
  struct From {
    const Item* item;
    const Wire* wire;
    const char* role;
  };
  static std::string Where(const From& f) {
    std::string s = f.item ? Describe(f.item) : Describe(f.wire);
    return f.role ? std::string("the ") + f.role + " of " + s : s;
  }

  void Reach(Item* it, const From& from) {
    if (!it) return;
    if (!it->alive) Fail("dead item reachable: " + Where(from) + " refers to dead " + Describe(it));
    uint8_t& f = Flags(it->serial);
    if (f & kSeen) return;
    f |= kSeen;
    items_.push_back(it);
    todo_items_.push_back(it);
  }
  void Reach(Wire* w, const From& from) {
    if (!w) return;
    if (!w->alive) Fail("dead wire reachable: " + Where(from) + " refers to dead " + Describe(w));
    uint8_t& f = Flags(w->serial);
    if (f & kSeen) return;
    f |= kSeen;
    wires_.push_back(w);
    todo_wires_.push_back(w);
  }

  // ---- Cells ----
  size_t CellIndex(const eList* c) const { return static_cast<size_t>(c - cellbase); }

  // Takes every cell of l for l, checking the links of the list; `owner`
  // names the list in messages.
  void Claim(const List* l, const From& owner) {
    const eList* prev = nullptr;
    for (eList* e = l->first; e; e = e->next) {
      size_t k = CellIndex(e);
      if (k >= cellowner_.size()) cellowner_.resize(k + 1 + k / 2, nullptr);
      if (cellowner_[k])
        Fail("list cell shared: a cell of " + Where(owner) +
             (cellowner_[k] == l ? " comes twice in it (a cycle)" : " is also in another list"));
      cellowner_[k] = l;
      if (e->prev != prev)
        Fail("list links: a cell of " + Where(owner) +
             " does not point back at the cell before it");
      prev = e;
    }
    if (l->last != prev) Fail("list links: " + Where(owner) + " does not end at its last cell");
  }
  const List* Owner(const eList* c) const {
    size_t k = CellIndex(c);
    return k < cellowner_.size() ? cellowner_[k] : nullptr;
  }

  // ---- Nets ----
  void CheckNet(Net* n) {
    if (n->fnet != n) Fail("owner: " + Describe(n) + " does not own itself");
    if (n->father && !n->father->alive)
      Fail("net tree: live " + Describe(n) + " has a dead father");
    Claim(n->sons, From{n, nullptr, "sons list"});
    for (eList* e = n->sons->first; e; e = e->next) {
      Net* s = static_cast<Net*>(e->pval);
      if (!s->alive) Fail("net tree: " + Describe(n) + " lists dead son " + Describe(s));
      if (s->father != n)
        Fail("net tree: " + Describe(n) + " lists son " + Describe(s) +
             " whose father is another net");
    }
    struct Member {
      ItemList* list;
      const char* what;
      IType itype;
      int mode;  // for variables
    };
    const Member members[] = {
        {n->inputs, "inputs list", VAR, INPUT},   {n->outputs, "outputs list", VAR, OUTPUT},
        {n->locals, "locals list", VAR, LOCAL},   {n->consts, "consts list", CTE, -1},
        {n->asserts, "asserts list", ASSERT, -1}, {n->types, "types list", TYPE, -1},
        {n->calls, "calls list", CALL, -1},
    };
    for (const Member& m : members) {
      From where{n, nullptr, m.what};
      Claim(m.list, where);
      for (eList* e = m.list->first; e; e = e->next) {
        Item* it = static_cast<Item*>(e->pval);
        if (!it) Fail("list member: " + Where(where) + " holds a null entry");
        if (!it->alive)
          Fail("dead item reachable: " + Where(where) + " holds dead " + Describe(it));
        // (-L puts the locals of the main net among its outputs, as locals)
        if (it->itype != m.itype ||
            (m.itype == VAR && static_cast<Var*>(it)->mode != m.mode &&
             !(nolocal && m.mode == OUTPUT && static_cast<Var*>(it)->mode == LOCAL)))
          Fail("list member: " + Where(where) + " holds " + Describe(it) +
               " of another kind or mode");
        if (it->fnet != n)
          Fail("owner: " + Describe(it) + " is in " + Where(where) + " but belongs to another net");
        uint8_t& f = Flags(it->serial);
        if (f & kListed)
          Fail("list member: " + Describe(it) + " comes twice in the lists of its net");
        f |= kListed;
        Reach(it, where);
      }
    }
    // Lists that only collect (types of the interface, saved declarations,
    // parameters): their cells, not their members, are checked.
    Claim(n->otypes, From{n, nullptr, "otypes list"});
    Claim(n->itypes, From{n, nullptr, "itypes list"});
    struct Aside {
      ItemList* list;
      const char* what;
    };
    const Aside asides[] = {
        {n->naux->inorig, "inorig list"},     {n->naux->outorig, "outorig list"},
        {n->naux->tempos, "tempos list"},     {n->naux->extconsts, "extconsts list"},
        {n->naux->exttypes, "exttypes list"}, {n->naux->params, "params list"}};
    for (const Aside& x : asides)
      if (x.list) Claim(x.list, From{n, nullptr, x.what});
    Reach(n->pseudoin, From{n, nullptr, "pseudo input"});
    Reach(n->pseudoout, From{n, nullptr, "pseudo output"});
    Reach(n->naux->bbox, From{n, nullptr, "box"});
    Reach(n->naux->bboy, From{n, nullptr, "box"});
  }

  // ---- The walk ----
  void Walk() {
    while (!todo_items_.empty() || !todo_wires_.empty()) {
      while (!todo_wires_.empty()) {
        Wire* w = todo_wires_.back();
        todo_wires_.pop_back();
        Net* owner = w->fnet;
        if (!owner || !owner->alive)
          Fail("owner: live " + Describe(w) + " belongs to no live net" +
               (owner ? " (" + Describe(owner) + " is deleted)" : std::string(" (it has none)")) +
               ReferrerOf(w));
        for (List* l : {static_cast<List*>(w->srcs), static_cast<List*>(w->dsts),
                        static_cast<List*>(w->idfs)})
          for (eList* e = l->first; e; e = e->next) {
            Item* it = static_cast<Item*>(e->pval);
            if (!it) Fail("list member: " + Describe(w) + " has a null entry in a list");
            Reach(it, From{nullptr, w, nullptr});
          }
      }
      while (!todo_items_.empty()) {
        Item* it = todo_items_.back();
        todo_items_.pop_back();
        Expand(it);
      }
    }
  }

  // Reaches what item `it` refers to.
  void Expand(Item* it) {
    Net* owner = it->fnet;
    if (!owner || !owner->alive) Fail("owner: live " + Describe(it) + " belongs to no live net");
    From self{it, nullptr, nullptr};
    switch (it->itype) {
      case NET: break;  // every live net is walked from its lists
      case TYPE: Reach(it->aux->wsize, self); break;
      case VAR: {
        Var* v = static_cast<Var*>(it);
        Reach(v->generator, self);
        Reach(v->vaux->position, self);
        break;
      }
      case ASSERT:
      case CTE: Reach(static_cast<Ident*>(it)->generator, self); break;
      case CALL:
        if (Net* callee = static_cast<Call*>(it)->net; callee && !callee->alive)
          Fail("dead item reachable: " + Describe(it) + " calls dead " + Describe(callee));
        [[fallthrough]];
      case OP: {
        Gate* g = static_cast<Gate*>(it);
        for (int i = 0; i < InSlots(g); i++) Reach(g->inputs[i], self);
        for (int i = 0; i < OutSlots(g); i++) Reach(g->outputs[i], self);
        break;
      }
    }
  }

  // ---- Wires ----
  void ClaimWireLists(Wire* w) {
    Claim(w->srcs, From{nullptr, w, "sources"});
    Claim(w->dsts, From{nullptr, w, "destinations"});
    Claim(w->idfs, From{nullptr, w, "names"});
    Net* owner = w->fnet;
    for (eList* e = w->srcs->first; e; e = e->next) CheckEnd(w, e, "source", owner);
    for (eList* e = w->dsts->first; e; e = e->next) CheckEnd(w, e, "destination", owner);
    for (eList* e = w->idfs->first; e; e = e->next) {
      Item* it = static_cast<Item*>(e->pval);
      bool refers = false;
      uint8_t& f = Flags(it->serial);
      switch (it->itype) {
        case TYPE:
          if (it->aux->wsize == w) refers = true, f |= kWSize;
          break;
        case NET: {
          Net* n = static_cast<Net*>(it);
          if (n->naux->bbox == w || n->naux->bboy == w) refers = true, f |= kBBox;
          break;
        }
        case VAR:
          if (static_cast<Var*>(it)->vaux->position == w) refers = true, f |= kPosition;
          [[fallthrough]];
        case ASSERT:
        case CTE:
          if (static_cast<Ident*>(it)->generator == w) refers = true, f |= kGenerator;
          break;
        case CALL:
        case OP: break;
      }
      if (!refers)
        Fail("names: " + Describe(w) + " lists " + Describe(it) +
             " among its names, which does not refer to it");
    }
  }

  void CheckEnd(Wire* w, eList* e, const char* side, Net* owner) {
    Item* it = static_cast<Item*>(e->pval);
    if (!it->IsGate()) Fail("links: " + Describe(w) + " lists " + Describe(it) + " as a " + side);
    if (it->fnet != owner)
      Fail("owner: " + Describe(w) + " and its " + side + " " + Describe(it) +
           " belong to different nets");
  }

  // Every cell of w's srcs and dsts stands for a slot (the slots have
  // claimed theirs in CheckGate).
  void CheckWireCells(Wire* w) {
    for (int in = 0; in < 2; in++) {
      const List* l = in ? static_cast<const List*>(w->dsts) : static_cast<const List*>(w->srcs);
      for (eList* e = l->first; e; e = e->next) {
        size_t k = CellIndex(e);
        if (k >= slotcells_.size() || !slotcells_[k])
          Fail(std::string("links: ") + Describe(w) + " lists " +
               Describe(static_cast<Item*>(e->pval)) + " as a " + (in ? "destination" : "source") +
               " but no " + (in ? "input" : "output") +
               " slot of that gate holds the wire with that entry");
      }
    }
  }

  // ---- Items ----
  void CheckItem(Item* it) {
    uint8_t f = Flags(it->serial);
    Net* n = it->fnet;
    switch (it->itype) {
      case NET: break;
      case TYPE:
        NeedListed(it, f, n, "types");
        if (it->aux->wsize && !(f & kWSize))
          Fail("names: the size wire " + Describe(it->aux->wsize) + " of " + Describe(it) +
               " does not list it among its names");
        break;
      case VAR: {
        Var* v = static_cast<Var*>(it);
        if (!IsPseudo(v)) {
          switch (v->mode) {
            case INPUT: NeedListed(it, f, n, "inputs"); break;
            case OUTPUT: NeedListed(it, f, n, "outputs"); break;
            case LOCAL: NeedListed(it, f, n, "locals"); break;
            case TEMPO: break;
          }
        }
        if (v->vaux->position && !(f & kPosition))
          Fail("names: the position wire " + Describe(v->vaux->position) + " of " + Describe(it) +
               " does not list it among its names");
        NeedGenerator(v, f);
        break;
      }
      case ASSERT:
        NeedListed(it, f, n, "asserts");
        NeedGenerator(static_cast<Ident*>(it), f);
        break;
      case CTE:
        NeedListed(it, f, n, "consts");
        NeedGenerator(static_cast<Ident*>(it), f);
        break;
      case CALL: NeedListed(it, f, n, "calls"); [[fallthrough]];
      case OP: CheckGate(static_cast<Gate*>(it)); break;
    }
    // An item that records its list cell: when that cell is in one of the
    // lists walked, it is a cell of the list the item records, holding
    // the item (a cell given back to the pool is a stale record).
    if (const List* o = it->listof && it->listcell ? Owner(it->listcell) : nullptr;
        o && (o != it->listof || it->listcell->pval != it))
      Fail("list cell: " + Describe(it) + " records a cell of a list that does not hold it there");
  }

  void NeedListed(Item* it, uint8_t f, Net* n, const char* what) {
    if (!(f & kListed))
      Fail("lists: " + Describe(it) + " is not in the " + what + " list of its " + Describe(n));
  }
  void NeedGenerator(Ident* d, uint8_t f) {
    if (d->generator && !(f & kGenerator))
      Fail("names: the generator " + Describe(d->generator) + " of " + Describe(d) +
           " does not list it among its names");
  }

  void CheckGate(Gate* g) {
    Net* n = g->fnet;
    for (int in = 0; in < 2; in++) {
      int arity = in ? g->inarity : g->outarity;
      int slots = in ? InSlots(g) : OutSlots(g);
      Wire** arr = in ? g->inputs : g->outputs;
      CellLink* cells = in ? g->inel : g->OutEl();
      const char* side = in ? "input" : "output";
      for (int i = 0; i < slots; i++) {
        Wire* w = arr[i];
        if (!w) {
          if (cells[i])
            Fail("links: " + Describe(g) + " keeps a cell for its empty " + side + " slot " +
                 std::to_string(i));
          continue;
        }
        // (a call of a node without inputs keeps there the argument
        // that carries its clock: `f(() when c)`)
        if (arity == 0 && (g->itype == OP || !in)) {
          Var* p = in ? n->pseudoin : n->pseudoout;
          if (!p || p->generator != w)
            Fail("links: " + Describe(g) + " has no " + side + "s but its pseudo slot holds " +
                 Describe(w) + ", not the pseudo " + side + " wire of its net");
        }
        eList* c = cells[i];
        const List* l = in ? static_cast<const List*>(w->dsts) : static_cast<const List*>(w->srcs);
        if (!c || Owner(c) != l || c->pval != g)
          Fail("links: " + Describe(g) + " " + side + " slot " + std::to_string(i) + " holds " +
               Describe(w) + " but " + Describe(w) + " does not list it as a " +
               (in ? "destination" : "source") + " with that slot's entry");
        size_t k = CellIndex(c);
        if (k >= slotcells_.size()) slotcells_.resize(k + 1 + k / 2, 0);
        if (slotcells_[k])
          Fail("links: " + Describe(g) + " " + side + " slot " + std::to_string(i) +
               " shares its entry in " + Describe(w) + " with another slot");
        slotcells_[k] = 1;
      }
    }
  }

  // ---- Clocks and types ----
  void CheckSettled(Net* n) {
    // The clock calculus gives a clock to every gate of the equations (the
    // gates of placements have none, and the wires keep theirs
    // undetermined where no reader asked for it: constants, assertions,
    // positions). The older calculus (-C) leaves undetermined the clocks
    // of a dependency loop, which only the causality check of -v refuses:
    // unchecked, such a program keeps them.
    bool loopsmaykeep = oldclock && !verif;
    for (Wire* w : wires_)
      if (w->fnet == n && IsUndetermined(w->type))
        Fail("types: " + Describe(w) + " has an unknown type");
    for (Item* it : items_) {
      if (it->fnet != n) continue;
      if (!loopsmaykeep && it->IsGate() && IsUndetermined(static_cast<Gate*>(it)->clock) &&
          DrivesVariable(static_cast<Gate*>(it)))
        Fail("clocks: " + Describe(it) + " has no clock computed");
      if ((it->itype == VAR || it->itype == CTE || it->itype == ASSERT) &&
          IsUndetermined(static_cast<Ident*>(it)->type))
        Fail("types: " + Describe(it) + " has an unknown type");
    }
  }

  // An item reached that refers to w, for a report ("" when none).
  std::string ReferrerOf(const Wire* w) const {
    for (const Item* it : items_) {
      bool refers = false;
      switch (it->itype) {
        case NET: break;
        case TYPE: refers = it->aux->wsize == w; break;
        case VAR: refers = static_cast<const Var*>(it)->vaux->position == w; [[fallthrough]];
        case ASSERT:
        case CTE: refers = refers || static_cast<const Ident*>(it)->generator == w; break;
        case CALL:
        case OP: {
          const Gate* g = static_cast<const Gate*>(it);
          for (int i = 0; i < InSlots(g); i++) refers = refers || g->inputs[i] == w;
          for (int i = 0; i < OutSlots(g); i++) refers = refers || g->outputs[i] == w;
          break;
        }
      }
      if (refers) return ", reached from " + Describe(it);
    }
    for (size_t k = 1; k < netstorage.size(); k++)
      if (const Net* n = netstorage[k]; n && n->alive && (n->naux->bbox == w || n->naux->bboy == w))
        return ", the box of " + Describe(n);
    return "";
  }

  // Whether a gate drives the value wire of a variable.
  static bool DrivesVariable(const Gate* g) {
    for (int i = 0; i < g->outarity; i++)
      if (const Wire* w = g->outputs[i])
        for (eList* e = w->idfs->first; e; e = e->next) {
          const Item* it = static_cast<const Item*>(e->pval);
          if (it->itype == VAR && static_cast<const Var*>(it)->generator == w &&
              !IsPseudo(static_cast<const Var*>(it)))
            return true;
        }
    return false;
  }

  const char* pass_;
  std::vector<uint8_t> flags_;          // by creation number of items and wires
  std::vector<const List*> cellowner_;  // by cell: the list holding it
  std::vector<uint8_t> slotcells_;      // by cell: a gate slot's entry
  std::vector<Item*> items_, todo_items_;
  std::vector<Wire*> wires_, todo_wires_;
};

}  // namespace

void VerifyNets(const char* pass, bool settled) { Verifier(pass).Run(settled); }

void VerifyAfter(const char* pass) {
  if (!verifynets) return;
  static bool settled = false;
  for (const char* p : kSettlingPasses)
    if (std::strcmp(pass, p) == 0) settled = true;
  VerifyNets(pass, settled);
}
