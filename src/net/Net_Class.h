// The net model: a net of wires, operators and calls for one node.
//
// A `Net` holds items: types (`Type`), named values (`Ident`: `Var`, `Cte`,
// `Assert`) and gates (`Gate`: `Op`, `Call`). Gates and names never point
// at each other: every connection goes through a `Wire`, which lists the
// gates that drive it (`srcs`), read it (`dsts`) and name it (`idfs`).
//
// Every object comes zero-filled from the arena and is never given back
// during the run. Deleting runs an explicit teardown (`Item::Delete`,
// `Wire::Delete`, `Net::Destroy`) that unlinks the object and clears its
// `alive` field; the object stays readable afterwards, and the list
// objects it owned stay readable and empty.
//
// The kind of an item is its `itype`; there are no virtual methods.
#ifndef KORVAL_NET_CLASS_H
#define KORVAL_NET_CLASS_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "List_Class.h"
#include "MEMORY.h"
#include "floating.h"

struct yaccnode;

class Item;
class Net;
class Type;
class Ident;
class Var;
class Cte;
class Assert;
class Gate;
class Op;
class Call;
class Wire;
class Sorel;
class WSorel;
class TSort;
class WTSort;
struct NetIndex;

// Item kinds (the values index the dump tables).
enum IType : uint8_t { NET = 0, TYPE = 1, VAR = 2, ASSERT = 3, CTE = 4, CALL = 5, OP = 6 };
// Type kinds.
enum TType {
  BOOL = 0,    // boolean
  INT = 1,     // integer
  REAL = 2,    // real
  STRUCT = 3,  // tuple of `size` component types
  ARRAY = 4,   // subtypes[0] repeated; length = static value of `wsize`
  STATIC = 5,  // compile-time value of type subtypes[0]
  EXT = 6,     // abstract type named `symbol`
  LIST = 7,    // several values (multi-valued expression)
  ALIAS = 8,   // unresolved reference to the type named `rsymbol`
  PTR = 9      // the type named `symbol` stands for subtypes[0]
};
// Variable modes.
enum IOL : uint8_t { INPUT = 0, OUTPUT = 1, LOCAL = 2, TEMPO = 3 };
// Net kinds.
enum NBF { NODE = 0, BLOC = 1, EXTBLOC = 2, FUNC = 3 };

// ---- The undetermined marker ---------------------------------------------
// A clock not yet computed and a type not yet known are both this one
// reserved pointer value (all ones). It is never dereferenced; null means
// the base clock, or no type.
constexpr uintptr_t kUndeterminedValue = ~uintptr_t(0);
inline Var* UndefClock() { return reinterpret_cast<Var*>(kUndeterminedValue); }
inline Type* UnknownType() { return reinterpret_cast<Type*>(kUndeterminedValue); }
inline bool IsUndetermined(const void* p) {
  return reinterpret_cast<uintptr_t>(p) == kUndeterminedValue;
}
// The clock a new net, gate or wire starts with: undetermined, or the base
// clock (null) under the single-clock option.
Var* StartClock();

// Arrays of wires handed to the gate constructors come from the arena.
Wire** NewWireArray(int n);

// A net named by its number (4 bytes where a pointer takes 8): every net
// takes the next number when it is made, and `netstorage` maps numbers back
// to nets (number 0 is no net). Assigned from a net pointer, read as one.
inline std::vector<Net*> netstorage{nullptr};
uint32_t NumberOf(const Net* n);
class NetRef {
 public:
  NetRef() = default;
  explicit NetRef(Net* n) : id_(NumberOf(n)) {}
  NetRef& operator=(Net* n) {
    id_ = NumberOf(n);
    return *this;
  }
  operator Net*() const { return netstorage[id_]; }
  Net* operator->() const { return netstorage[id_]; }

 private:
  uint32_t id_ = 0;
};

// Creation numbers: every item (nets included) and every wire takes the
// next one when it is constructed. They are the identities the net dumps
// print, so that the same program always gives the same dump. An object
// keeps its number in 32 bits: every object takes at least 40 bytes that
// are never given back, so a run reaching 2^32 of them has run out of
// memory long before, and ends as such rather than wrapping.
inline long serialcounter = 0;
inline long NextSerial() {
  if (serialcounter >= long(UINT32_MAX)) OutOfMemory();
  return ++serialcounter;
}

// ---- Item ----------------------------------------------------------------
// The fields of an item that only some passes or some items use (the layout
// of a drawing, copying, sorting, an operator's memory number in the C
// generator, a named constant's definition, an array type's size) live in
// a record of their own, made the first time one of them is written: until
// then `aux` points to a shared record of zeros, which reads as null and 0
// and cannot be written through (it is const).
struct ItemAux : ArenaObject {
  int xloc, yloc, yinf, ysup;  // layout
  int times, width, depth;     // layout measures of a gate
  // The one rare pointer of each kind, which no other kind has: an
  // operator's data (the C generator's memory number), a named constant's
  // defining expression, an array type's size wire.
  union {
    int* cname;
    yaccnode* cdef;
    Wire* wsize;
  };
  Item* brother;  // the copy of this item while nets are copied
  Sorel* sorel;   // node in a topological sort in progress
  char* prefix;   // a gate's name prefix from the expansion
};
inline const ItemAux kNoItemAux{};

// An object's record of rare fields named by its number in the table of
// such records (4 bytes where a pointer takes 8). Number 0 is the shared
// empty record `empty`, read while the object has none of its own.
template <class T, const T* empty>
class AuxRef {
 public:
  const T* operator->() const { return table[id_]; }
  bool Made() const { return id_ != 0; }
  // The object's own record, made on first use.
  T* Get() {
    if (id_ == 0) {
      // 2^32 records would take far more memory than a run can have.
      if (table.size() >= UINT32_MAX) OutOfMemory();
      id_ = static_cast<uint32_t>(table.size());
      table.push_back(new T());
    }
    return const_cast<T*>(table[id_]);
  }
  // Writes one field; a zero value makes no record (the shared one reads
  // as zero already).
  template <class F>
  void Set(F T::*field, F value) {
    if (value || Made()) Get()->*field = value;
  }

 private:
  static inline std::vector<const T*> table{empty};
  uint32_t id_ = 0;
};

class Item : public ArenaObject {
 public:
  // (the one-byte fields first, so that the object carries no padding)
  IType itype;
  uint8_t alive;        // 1 until the teardown
  uint8_t dontdestroy;  // a constant that survives the loss of its wire
  uint8_t busy;         // visit state of the walks of net construction
  int mark, affmark;    // traversal marks, read against a net's epochs
  // The order in which the item was put into its list (below).
  int listseq;
  uint32_t serial = NextSerial();  // creation number (see NextSerial)
  // Implementation: the cell recording this item in its net's list
  // (inputs/outputs/locals, consts, asserts, types, calls, or the father's
  // sons), and that list.
  CellLink listcell;
  // xloc, yloc, yinf, ysup, brother, sorel, prefix: read as aux->brother,
  // written as Aux()->brother.
  NetRef fnet;  // owning net (a net's fnet is itself)
  AuxRef<ItemAux, &kNoItemAux> aux;
  List* listof;

  Item(Net* fnet, IType itype);
  // The item's own record of rare fields, made on first use.
  ItemAux* Aux() { return aux.Get(); }
  // Whether the item has its own record (a field of it was written).
  bool HasAux() const { return aux.Made(); }

  // The teardown of the item's kind (see each class).
  void Delete();

  // Marks against net n's epochs.
  int Marked(Net* n) const;
  void SetMark(Net* n);
  void UnsetMark(Net* n);
  int AffMarked(Net* n) const;
  void SetAffMark(Net* n);
  void UnsetAffMark(Net* n);

  // Kind tests.
  int IsIdent() const { return itype == VAR || itype == CTE; }
  int IsVar() const { return itype == VAR; }
  int IsAssert() const { return itype == ASSERT; }
  int IsCte() const { return itype == CTE; }
  int IsType() const { return itype == TYPE; }
  int IsInput() const;
  int IsOutput() const;
  int IsLocal() const;
  int IsGate() const { return itype == OP || itype == CALL; }
  int IsCall() const { return itype == CALL; }
  int IsOp() const { return itype == OP; }
};

// A list held inside the object that owns it, used like a pointer to a
// list object (w->srcs->Append(g), ItemList* l = w->srcs).
template <class L>
class Held {
 public:
  L* operator->() const { return &list_; }
  operator L*() const { return &list_; }

 private:
  mutable L list_;
};
using HeldList = Held<ItemList>;
// Lists named together in a loop (for (ItemList* l : ItemLists{...})).
using ItemLists = std::initializer_list<ItemList*>;

// ---- Type ----------------------------------------------------------------
class Type : public Item {
 public:
  TType ttype;
  int size;         // entries of subtypes
  Type** subtypes;  // owned
  int rsymbol;      // ALIAS: the referenced name
  int symbol;       // own name, 0 when anonymous

  Type(Net* fnet, int symbol, int rsymbol, int size, Type** subtypes, Wire* wsize, TType ttype);
  void Destroy();
  // ARRAY: the wire of the size expression (aux->wsize); setting null
  // makes no record.
  void SetWSize(Wire* w) { aux.Set(&ItemAux::wsize, w); }

  // Sameness of two types, possibly of different nets; cool 1 ignores one
  // STATIC level on each side, cool 2 also lets a null or scalar tp match
  // anything.
  int Same(Type* tp, int cool);

  // ---- Type computation (CType.cpp) ----
  // 1 for null and for BOOL, INT, REAL, EXT and STATIC of those; 0 for the
  // unknown marker and structured kinds.
  static int AtomicType(Type* t);
  // The subtype at an index path (STATIC levels dropped; null when the
  // path leaves the type).
  Type* ElementType(int* ti, int tis);
  // Evaluates the array lengths of the type (warning 857 when not static).
  void EvalBounds();
  // 1 when the type belongs to the root net.
  int Global();
};

// ---- Identifiers ----------------------------------------------------------
class Ident : public Item {
 public:
  int symbol;       // the name, 0 for anonymous constants and assertions
  int printag;      // unique number for generated names
  Wire* generator;  // the wire carrying the value
  Type* type;       // declared type

  Ident(Net* fnet, IType itype, int symbol, int printag, Type* type);
  // generator = w, and this ident is appended to w's identifiers (it is not
  // removed from its previous generator).
  void Define(Wire* w);

 protected:
  void IdentTeardown();
};

// The fields of a variable that only the placement and the hardware
// encodings use, kept like those of an item (ItemAux).
struct VarAux : ArenaObject {
  int xpos, ypos;
  uint8_t isplaced, ispreplaced;
  int pragma;       // property symbol of the declaration
  Var* reset;       // reset variable of the hardware encoding
  Wire* clockwire;  // the variable used as a clock (hardware encoding)
  char* prefix;     // name prefix from the expansion
  Var* clock;       // declared clock, null on the base clock
  // Placement wire (the variable is one of its identifiers), or null: net
  // construction makes it only for a variable that a placement names, and
  // GivePositionWires gives every variable one before the passes that
  // expect it.
  Wire* position;
};
inline const VarAux kNoVarAux{};

class Var : public Ident {
 public:
  // xpos, ypos, isplaced, ispreplaced, pragma, reset, clockwire, prefix,
  // position: read as vaux->xpos, written as VAux()->xpos.
  AuxRef<VarAux, &kNoVarAux> vaux;
  IOL mode;
  // (one-bit flags: the variable takes 72 bytes)
  uint8_t init : 1;
  uint8_t isclock : 1;
  uint8_t inlist : 1;  // the teardown removes the variable from its net's list
  // The creation number that the position wire takes when it is made is
  // the variable's own plus two (after that of its generator), held until
  // then so that every identity, and every name made from one, is the same
  // whenever the wire is made; 0 once the wire is made.
  uint8_t posheld : 1;

  Var(Net* fnet, IOL mode, int symbol, int printag, Var* clock, int pragma, Type* type);
  VarAux* VAux() { return vaux.Get(); }
  bool HasVAux() const { return vaux.Made(); }
  // The declared clock; setting null (the base clock) makes no record.
  void SetClock(Var* c) { vaux.Set(&VarAux::clock, c); }
  // The expansion's name prefix; setting null makes no record.
  void SetPrefix(char* p) { vaux.Set(&VarAux::prefix, p); }
  void Destroy();
  // The placement wire, made when the variable has none yet.
  Wire* Position();
};

class Cte : public Ident {
 public:
  union {
    int bval;
    int ival;
  };
  uint8_t isset;     // the value is known
  uint8_t defined;   // 0 for a forward reference not yet defined
  uint8_t external;  // declared external
  Floating rval;

  // A named constant.
  Cte(Net* fnet, int symbol, int printag, Type* type, yaccnode* def);
  // A value constant (error 938 on a base type other than BOOL, INT, REAL).
  Cte(Net* fnet, int bval, int ival, Floating rval, int printag, Type* type);
  void Destroy();
  // The defining expression (aux->cdef), null for literals; setting null
  // makes no record.
  void SetDef(yaccnode* d) { aux.Set(&ItemAux::cdef, d); }
};

class Assert : public Ident {
 public:
  int coded;
  Var* clock;

  Assert(Net* fnet, int symbol, int printag, Type* type);
  void Destroy();
};

// ---- Gates ---------------------------------------------------------------
class Gate : public Item {
 public:
  Wire** inputs;   // owned; slot i is the i-th operand
  Wire** outputs;  // owned
  // One block of cell links: per input slot, its cell in the wire's dsts,
  // then (OutEl) per output slot, its cell in the wire's srcs.
  CellLink* inel;
  Var* clock;
  char* suffix;  // name suffix of a call or memory (_C0, ...)
  // times, width, depth (the drawing's measures), prefix (the expansion's
  // name prefix): read as aux->times, written as Aux()->times.
  int inarity, outarity;
  // Setting a null prefix makes no record.
  void SetPrefix(char* p) { aux.Set(&ItemAux::prefix, p); }

  Gate(Net* fnet, IType itype, int inarity, int outarity, Wire** inputs, Wire** outputs);
  // The cells of the output slots, behind those of the input slots (a gate
  // always has at least one slot on each side, the pseudo slot).
  CellLink* OutEl() const { return inel + (inarity > 0 ? inarity : 1); }
  // Sets the arity of one side to 0 (a call of a node without inputs or
  // outputs), the output cells kept where OutEl then finds them.
  void ZeroArity(bool in);

  // Replaces operand/result i (wire a) by b, without the cascade on a.
  void ReplaceInput(Wire* a, Wire* b, int i);
  void ReplaceOutput(Wire* a, Wire* b, int i);
  // Replaces all operands/results by the n given wires.
  void ChangeInputs(int n, Wire** wires);
  void ChangeOutputs(int n, Wire** wires);
  // Replaces every position holding w by the n given wires, in place.
  void ExpandInput(Wire* w, Wire** wires, int n);
  void ExpandOutput(Wire* w, Wire** wires, int n);
  // The dead-gate test: 1 when nothing needs what the gate produces.
  int Flagada();

 protected:
  void GateTeardown();
};

class Op : public Gate {
 public:
  int ytype;  // a YaccType code of the syntax tree (YPre, YSum, ...)
  // cname (owned operator data): read as aux->cname, written as
  // Aux()->cname.

  Op(Net* fnet, int ytype, int inarity, int outarity, Wire** inputs, Wire** outputs);
  void Destroy();

  // Net construction: the number of values the operator carries (checks
  // expression lists, error 790).
  int CheckTupleSize();
};

class Call : public Gate {
 public:
  int printag;       // unique number for generated names
  Net* net;          // called node
  NetList* polnets;  // owned list (not its nets)
  int* icname;
  int* ocname;
  Type* polym;

  Call(Net* fnet, Net* net, int inarity, int outarity, Wire** inputs, Wire** outputs);
  void Destroy();

  // Net construction: every argument must be a single value.
  int CheckTupleSize();
};

// ---- Net -----------------------------------------------------------------
// The fields of a net that only some nodes or passes use (the drawing's
// bounds, a placed box, the C generator's texts, the main node's declared
// interface, the temporaries), kept like those of an item (ItemAux).
struct NetAux : ArenaObject {
  int xmin, ymin, xmax, ymax;
  Wire* bbox;
  Wire* bboy;
  char* header;
  char* locdecl;
  ItemList* inorig;
  ItemList* outorig;
  ItemList* tempos;
  // The root's global types and constants, set aside while the nodes are
  // built; a static instance's actual parameters.
  ItemList* extconsts;
  ItemList* exttypes;
  ItemList* params;
};
inline const NetAux kNoNetAux{};

class Net : public Item {
 public:
  yaccnode* def;
  yaccnode* pdef;
  Var* clock;
  HeldList inputs;
  HeldList outputs;
  HeldList locals;
  HeldList consts;
  HeldList types;
  HeldList asserts;
  int symbol;
  int pragma;
  HeldList calls;
  Net* father;
  Held<NetList> sons;
  int markval, affmarkval;
  int metamark;
  int printag;
  NBF ntype;
  int isstatic;
  HeldList otypes;
  HeldList itypes;
  int order, porder, corder;
  int expanded;
  // The pseudo variables: made the first time they are asked for
  // (PseudoIn, PseudoOut: by a gate without operands or results, or by a
  // pass that walks from them; a net built and left alone never has
  // them), with the creation numbers kept for them at the net's birth, so
  // that every identity is the same whenever they are made. The fields
  // hold them once made, and are null before that and after their
  // deletion: a variable or a wire compared with them directly is never
  // one of them before they are made.
  Var* pseudoin;
  Var* pseudoout;
  Var* PseudoIn() {
    if (pseudoserial) MakePseudoVars();
    return pseudoin;
  }
  Var* PseudoOut() {
    if (pseudoserial) MakePseudoVars();
    return pseudoout;
  }
  int separate;
  int depth;
  uint32_t netid;  // this net's number (NetRef)
  // xmin, ymin, xmax, ymax, bbox, bboy, header, locdecl, inorig, outorig,
  // tempos, extconsts, exttypes, params: read as naux->bbox, written as
  // NAux()->bbox.
  AuxRef<NetAux, &kNoNetAux> naux;
  // Implementation: hashed look-ups over the lists above.
  NetIndex* index;

  Net(Net* father, int depth, yaccnode* def, int symbol, int pragma, NBF ntype, Wire* bbox,
      Wire* bboy, int isstatic);
  NetAux* NAux() { return naux.Get(); }
  bool HasNAux() const { return naux.Made(); }
  void Destroy();

  // Mark epochs.
  int NewMark();
  int NewAffMark();
  int MetaMarked() const;
  void SetMetaMark();
  void UnsetMetaMark();

  // Declaring items (with the duplicate check; the Add forms have none).
  Net* PutNet(int symbol, int pragma, int kind, yaccnode* def, Wire* bbox, Wire* bboy,
              int isstatic);
  Type* PutType(int symbol, int rsymbol, int size, Type** subtypes, Wire* wsize, TType ttype);
  Var* PutInput(int symbol, Var* clock, int pragma, Type* type);
  Var* PutOutput(int symbol, Var* clock, int pragma, Type* type);
  Var* PutLocal(int symbol, Var* clock, int pragma, Type* type);
  Var* AddInput(int symbol, Var* clock, int pragma, Type* type);
  Var* AddOutput(int symbol, Var* clock, int pragma, Type* type);
  Var* AddLocal(int symbol, Var* clock, int pragma, Type* type);
  Var* PutVar(int symbol, IOL mode, Var* clock, int pragma, Type* type);
  Assert* PutAssert(Wire* w);
  Assert* AddAssert(Wire* w);
  Cte* PutConst(int symbol, Wire* w, Type* type, yaccnode* def);
  Cte* AddConst(int symbol, Type* type);
  void RemoveSon(Net* son);
  void RemoveCall(Call* call);

  // Shared types and constants.
  Type* GetType(int symbol, int rsymbol, int size, Type** subtypes, Wire* wsize, TType ttype);
  Cte* GetConst(int bval, int ival, Floating rval, Type* type);
  Cte* GetBConst(int b);
  Cte* GetIConst(int i);
  Cte* GetRConst(Floating r);
  Cte* GetExtConst(Cte* c);

  // Look-ups.
  Item* GetItem(int symbol);
  Net* GetNet(int symbol, ItemList* params);
  int FindName(yaccnode* n);
  int FindProp(yaccnode* n);
  Var* FindClock(int isinput, yaccnode* n);
  Type* FindType(yaccnode* n);

  // Net tree clean-up.
  void TagUsed();
  void DelUnused();

  // The type equal to tp, looked up or made in this net.
  Type* GetLocalType(Type* tp);
  // The type denoted by a type expression (built with net construction).
  Type* BuildType(int symbol, yaccnode* type);

  // Index maintenance for code that appends to inputs, outputs, locals,
  // consts or types directly, or that names a type or sets the value of a
  // constant in place: registers the item's current state with the
  // look-ups (GetItem, GetType, the constant getters).
  void IndexItem(Item* it);

  // ---- Net construction (BuildNet.cpp, BuildDecls.cpp, BuildExpr.cpp, BuildTuples.cpp) ----
  // Declarations.
  void BuildIdents(yaccnode* list);
  void BuildVars(yaccnode* list, IOL mode);
  void BuildVars1(yaccnode* list, IOL mode);
  void BuildVars2(yaccnode* list, IOL mode);
  void BuildTypes(yaccnode* list);
  void BuildConsts(yaccnode* list);
  void BuildPlacement(yaccnode* list);
  void RemoveAliases1();
  void SuppressAliasedTypeInit();
  void SuppressAliasedType(Type* t);
  void BuildSort(Type* top, Type* t, TSort* sort);
  void DoSort(TSort* sort);
  void BuildWireSort(Wire* top, Wire* w, WTSort* sort, int first);
  void DoWireSort();
  void DetectUndefinedConst();
  // Expressions and equations.
  // The wire of expression e; with out, the gate of e's top drives out
  // (when e's top is a gate).
  Wire* BuildExp(yaccnode* e, int place, Wire* out = nullptr);
  void BuildLeftExp(yaccnode* left, Wire* w, int place);
  void BuildAssertExp(yaccnode* e);
  void BuildEqs(yaccnode* list);
  void BuildBbox(yaccnode* coord);
  void BuildCallIOs();
  void DestroyTuplesInit();
  void DestroyTuples(Wire* w);
  void BuildGates();
  void DestroyNamedConsts();
  void RemoveAliases2();
  void DestroyGlobals();

  // ---- Static evaluation (StaticEval.cpp) ----
  // The constant that is the element ts[0..tss) of w's value, or null.
  Cte* GetValue(Wire* w, int* ts, int tss);
  int EvalSegment(Wire* w, int& min, int& max, int& step);
  Cte* EvalUnaryOp(Op* op, Cte* ct0, Wire*& w, int d);
  Cte* EvalBinaryOp(Op* op, Cte* ct0, Cte* ct1, Wire*& w, int d);
  Cte* EvalTernaryOp(Op* op, Cte* ct0, Cte* ct1, Cte* ct2, Wire*& w, int d);
  Cte* ExtendGetValue(Op* op, int* ts, int tss, Cte* unused);
  Cte* PipeGetValue(Op* op, int* ts, int tss);
  Cte* StructGetValue(Op* op, int* ts, int tss);
  Cte* SelectGetValue(Op* op, int* ts, int tss);
  Cte* DeSelectGetValue(Op* op, int* ts, int tss);
  Cte* PermutGetValue(Op* op, int* ts, int tss);
  Cte* DeStructGetValue(Op* op, int* ts, int tss, Wire* w);

  // ---- Type computation (CType.cpp) ----
  // Number of scalars of a type (0 for the marker or a length not static).
  int CTypeSize(Type* tp);
  // The same, with the errors a user needs (naming the equation of eq): a
  // negative length, more than 2^24 scalars, and with needstatic a length
  // that is not static.
  int CheckedCTypeSize(Type* tp, Wire* eq, int needstatic);
  Type* ModifyCType(Type* tp, Type* tpc, Type* tpb, int what);
  Type* ModifyCTypeRec(Type* tp, Type* tpc, Type* tpb, int what);
  Type* CorrectCType(Type* tp, int* td, int tds);
  Type* SubCType(Type* tp, int* td, int tds);
  // The concrete type of a wire (with tpb: its shape relative to tpb).
  Type* CType(Wire* tw, Type* tpb);
  Type* CTypeLeft(Wire* tw, Type* tpb);
  Type* OpCType(Op* op, Wire* tw);
  Type* StaticCType(Wire* tw, Op* op);
  Type* SelectCType(Wire** inp, int ar, Type* tpb, int first);
  Type* PermutCType(Wire** inp, int ar, Type* tpb);
  Type* ExtendCType(Wire** inp, Type* tpb);
  Type* StructCType(Wire** inp, int ar, Type** itp);
  Type* PipeCType(Wire** inp);
  Type* DeStructCType(Wire* w, Wire** outp, int ar, Type* tp);
  Type* RightListCType(Wire** inp, int ar, Type** itp);
  Type* LeftListCType(Wire* w, Wire** outp, int ar, Type* tp);
  Type* CallCType(Call* cl, Wire* tw);
  void CallCTypeRec(Type* tp, NetList* nl, Iter& ir, int oar, Type** ptp);
  void ComputeCType(Wire* w);
  void ComputeCTypeInit();
  // Bounds of the selectors first..arity-1 against t (errors 897, 807,
  // naming the equation of eqwire).
  void OutOfBounds(Wire** inputs, int arity, Type* t, Wire* base, Wire* eqwire, int first);

  // ---- Elements of structured values (Elements.cpp) ----
  // The wire carrying element tr of w: looked through the structuring
  // operators, else an explicit selection (MakeSelect); null when w has
  // no such element.
  Wire* FindElement(Wire* w, int* tr, int trs);
  Wire* MakeSelect(Wire* w, int* tp, int tps);
  // The same through the destructuring operator that reads w.
  Wire* FindLeftElement(Wire* w, int* tr, int trs);
  Wire* DeStructFindLeftElement(Op* op, int* ts, int tss, Wire* w);
  // Enumeration of the scalar elements of tp in the order of their paths
  // (tc): the levels below nbs (tss) are constrained to the segments
  // tmin .. tmax step tstep.
  void FirstElement(Type* tp, int* tmin, int* tmax, int* ts, int tss, std::vector<int>& tc);
  int NextElement(Type* tp, int* tmin, int* tmax, int* tstep, int nbs, std::vector<int>& tc);
  // The position of element tv among the scalars of tp.
  int SelectLocation(Type* tp, int* tv, int tvs);
  // The name of element tv of the variable named symbol: x_1_0.
  std::string ComposeName(int symbol, int* tv, int tvs);

  // ---- List editing (Declare.cpp) ----
  // Puts a variable (an assertion) at the end of the list of its mode
  // (the assertions), registered with the look-ups (Declare.cpp).
  void AppendVar(Var* v);
  void AppendAssert(Assert* a);

  // Lists of items moved from one net to another: the item is put at the
  // end of l (a list of this net) and removed from l in O(1), with the
  // look-up indexes kept up to date (NetIndex.cpp).
  void AppendItem(List* l, Item* it);
  static void RemoveItem(List* l, Item* it);
  // The members of list `from` moved, in order, to the empty list `into`,
  // where they are then registered (and indexed, when `into` is an indexed
  // list of this net): what a net's list held before it is set aside, or
  // back in it afterwards.
  void MoveMembers(ItemList* from, ItemList* into);
  // The members of l moved to a new list, returned (l is left empty).
  ItemList* SetAside(ItemList* l);

  // ---- Net construction speed (BuildExpr.cpp) ----
  // List operators (YRightList, YLeftList) made by the construction: the
  // removal of expression lists has nothing to do on a net without any.
  int listops = 0;
  // ---- The pseudo variables not made yet ----
  // The first of the six creation numbers kept for them (each variable,
  // its wire and its position wire), 0 once they are made or the net is
  // deleted; the type they take (the BOOL type the net was born with).
  uint32_t pseudoserial = 0;
  Type* pseudotype = nullptr;
  void MakePseudoVars();
  // ---- Local copies of types while aliases are removed (Type.cpp) ----
  // On: GetLocalType remembers its answer per type of this net until off.
  void MemoLocalTypes(bool on);
};

// ---- Wire ----------------------------------------------------------------
// The fields of a wire that only the unrolling, copying and sorting use,
// kept like those of an item (ItemAux).
struct WireAux : ArenaObject {
  Wire** split;
  Wire** split2;
  Wire* brother;
  WSorel* sorel;
  int V_T_Index;  // generators' naming index, carried by copies and merges
};
inline const WireAux kNoWireAux{};

class Wire : public ArenaObject {
 public:
  // (the clock comes first: a list, itself an arena object, may not share
  // the wire's address, and would leave 8 bytes of padding in front of it)
  Var* clock;
  HeldList srcs;  // one entry per (gate, output position)
  HeldList dsts;  // one entry per (gate, input position)
  HeldList idfs;  // idents, positioned variables, ARRAY types, boxed nets
  Type* type;
  int mark, affmark;
  // split, split2, brother, sorel, V_T_Index: read as aux->split, written
  // as Aux()->split.
  AuxRef<WireAux, &kNoWireAux> aux;
  NetRef fnet;
  uint32_t serial = NextSerial();  // creation number (see NextSerial)
  // The number of scalars the wire's type unrolls to (at most 2^24, see
  // CheckedCTypeSize), and whether the wire is still in its net: one word.
  unsigned ctypesize : 31;
  unsigned alive : 1;

  explicit Wire(Net* fnet);
  WireAux* Aux() { return aux.Get(); }
  bool HasAux() const { return aux.Made(); }
  // The number of values the wire carries, as the running check of
  // expression lists found it (1 unless it found a list); kept aside, as
  // only lists need it. Setting 1 forgets the wire's entry.
  int ListSize() const;
  void SetListSize(int n);
  // Forgets every size noted, once a check of expression lists is over
  // (the deletions that follow would otherwise each look theirs up).
  static void ForgetListSizes();
  // A wire that takes the creation number given (one kept for it).
  Wire(Net* fnet, uint32_t serial);
  // The wire teardown.
  void Delete();

  int Marked(Net* n) const;
  void SetMark(Net* n);
  void UnsetMark(Net* n);
  int AffMarked(Net* n) const;
  void SetAffMark(Net* n);
  void UnsetAffMark(Net* n);

  // Connecting (g's slot i becomes this wire).
  void ConnectDst(Gate* g, int i);
  void ConnectSrc(Gate* g, int i);
  // Detaching one reader, driver or name, then the deletion cascade. The
  // methods need a wire: a caller that may hold a null one tests it first.
  void RemoveDst(Gate* g, int i);
  void RemoveSrc(Gate* g, int i);
  void RemoveIdf(Item* id);
  void IfNoDstDel();
  void IfNoSrcDel();
  int IfNoSrcAndDstAndIdfDel();
  // Merges w into this wire; w is emptied and deleted.
  void Absorb(Wire* w);
  // Takes w's naming index when it has one (a copy or a merge).
  void CarryNamingIndex(const Wire* w) {
    if (w->aux->V_T_Index) Aux()->V_T_Index = w->aux->V_T_Index;
  }

  // Walks.
  int SrcBegin(Iter& ir) const;
  int DstBegin(Iter& ir) const;
  int IdfBegin(Iter& ir) const;
  int GateSrc(Iter& ir, Gate*& g) const;
  int OpSrc(Iter& ir, Op*& g) const;
  int CallSrc(Iter& ir, Call*& g) const;
  int GateDst(Iter& ir, Gate*& g) const;
  int OpDst(Iter& ir, Op*& g) const;
  int CallDst(Iter& ir, Call*& g) const;
  int VarIdf(Iter& ir, Var*& v) const;
  int AssertIdf(Iter& ir, Assert*& v) const;
  int CteIdf(Iter& ir, Cte*& v) const;
  int IdentIdf(Iter& ir, Ident*& v) const;
  int InputIdf(Iter& ir, Var*& v) const;
  int OutputIdf(Iter& ir, Var*& v) const;
  int LocalIdf(Iter& ir, Var*& v) const;
  int NextIdf(Iter& ir, Ident*& v) const;
  int NextIdf(Iter& ir, Item*& v) const;

  // Net construction: the number of values carried (tuple size).
  int CheckTupleSize();
  // The name of the equation this wire belongs to ("" when none); the
  // text stays valid until the next call.
  const char* WhichEq();

  // ---- Shared walks (Wire.cpp) ----
  // The gates that drive the wire, in order: a copy, so that the caller
  // may change the wire's sources while it goes through them.
  std::vector<Gate*> Sources() const;
};

// ---- Position wires ------------------------------------------------------
// While 0, a new variable gets no position wire (net construction makes one
// only for a variable that a placement names). GivePositionWires gives one
// to every variable of every net and sets it to 1, so that every variable
// made afterwards gets its own at once.
inline int positionwires = 0;
void GivePositionWires();

// ---- Meta-marks and the net tree ----------------------------------------
// Opens a new epoch of the process-wide net marks; returns it.
int NewMetaMark();
// Deletes every net that the main node does not use.
void CleanNets();

// Type computation (CType.cpp): 1 when all sz types belong to the root
// net; the subtype of tp at a path, STATIC kept; the static length of an
// array type (0 when it has none).
int GlobalTypes(int sz, Type** ptp);
Type* BasicType(Type* tp, int* tv, int tvs);
int StaticArrayLength(Type* t, int& len);

#endif
