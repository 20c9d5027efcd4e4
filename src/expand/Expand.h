// Expansion (-e): the phases that make the main node and everything it
// calls one flat net, called by the driver in the order below, and the
// passes after it that work on the main node.
#ifndef KORVAL_EXPAND_H
#define KORVAL_EXPAND_H

class Net;
class Wire;

// The main node can be expanded: it exists (error 19) and has no const
// input (error 798).
void CheckMainNode(Net* top);

// Walk 1, top-down over the call tree of top: every `with` chooses its
// operand, every call gets its shape and, when it passes static values,
// an instance of its node made for them (SuppressWithInit,
// EvalStaticInputs). The walk descends into the instances, not into the
// nodes they were made from. Needs: the nets built, position wires given.
// Guarantees: no `with` and no static input of a call is left.
void ResolveStatics(Net* top);

// Walk 2, top-down over the nodes called (after walk 1: the instances),
// node by node: every array length static (error 899), then with checks
// the types and single definitions (TypeCheckingInit, DefinedOnce), then
// element-wise application removed (DropPolymorphismInit) and constants
// folded (EvalStaticExprInit). The steps of one node run before its
// callees are visited: the removal of element-wise application makes the
// calls of the instances that are visited next.
void CheckAndSimplify(Net* top, bool checks);

// Walk 3, top-down (a FUNC is not entered with -x): every node records its
// interface types, the main node keeps its declared interface
// (SaveIODecls), then its structured values become scalars (UnrollInit),
// or with keeparrays stay whole and only the selections are checked
// (every index static and within its array). Walk 4 then resets the
// expansion flags. Needs: walk 2. Guarantees: without keeparrays, every
// wire of a node carries one scalar.
void UnrollNodes(Net* top, bool keeparrays);

// Before inlining: no node may call itself, directly or through other
// nodes (error 641: the copies would never end), and every call must
// match the interface of its node (error 642).
void CheckCallGraph(Net* top);

// The names of top's variables, pre and current operators and calls get
// their prefix (empty in the main node); inlining prefixes the names of
// each copy with the name of its node.
void PrefixNames(Net* top);

// Kept for the option -S: the main node is not separated.
void SeparateMain(Net* top);

// Bottom-up over the call tree: every call of a NODE is replaced by a
// copy of the callee's flat body, its formals bound to the actual wires,
// then the net is folded once more and its useless locals go (but with
// -I).  -- x = f(a)  ==>  x = copy of f's body with a wired in
// Needs: the clocks computed (a call on a clock samples the constants of
// the copy; error 639 on a call without clock), the prefixes assigned.
// Guarantees: top has no call of a NODE left.
void InlineCalls(Net* top);

// -a: one line per variable of top in the alias file (its generated name,
// then its prefixed source name).
void FillAliasFile(Net* top);

// Completion of placements after inlining: a variable that names the same
// value as a placed variable, without a placement of its own, is placed
// where that variable is. Every position is checked to be defined at most
// once first.
void Prl0ExtendPlacement(Net* top);
// Whether the relative placements from the position wire pos lead to the
// position wire target (target's own placement included).
bool PlacedRelativeTo(Wire* pos, Wire* target);

// -L: the locals of top become outputs (moved, not listed twice).
void LocalsToOutputs(Net* top);

#endif
