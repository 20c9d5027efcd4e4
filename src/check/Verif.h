// The checks of -v on a built net, before expansion: types (with the
// integers 0 and 1 read as booleans where a boolean is needed) and single
// definitions (Verif.cpp, VerifIntBool.cpp, VerifDefs.cpp).
#ifndef KORVAL_CHECK_VERIF_H
#define KORVAL_CHECK_VERIF_H

#include "Net_Class.h"

// Types and checks the whole net n: types, bounds of selections, calls
// against the interface of the called node.
// Needs: a built net, not flattened, with booleans and integers apart
// (inteqbool 0, as the net builder leaves it under -v).
// Guarantees: every wire reached from an output, a local, an assertion or
// a position has a type that agrees with its producer, its readers and its
// names; without -z the literals 0 and 1 that stand for booleans read
// false and true (IntToBool). A mismatch ends the run (errors 795-798,
// 807, 897, 8738).
void TypeCheckingInit(Net* n);

// The step of TypeCheckingInit that reconnects the readers of the integer
// constants 1 and 0 that use them as booleans to true and false, and turns
// the types computed on the way from integer to boolean.
// Needs: the types of n computed with booleans and integers alike.
// Guarantees: the readers that need a boolean read true or false; a
// boolean variable defined by the literal names the wire of true or false.
void IntToBool(Net* n);

// The checks can take n as it stands, without the expansion: n calls no
// NODE (its body would go unchecked, and a loop through a call is only
// seen once the call is inlined), has no structured variable (element
// definitions are only told apart once unrolled) and no const input.
// Needs: a built net. Guarantees: returns when so; otherwise error 640
// naming what asks for -e.
void CheckableAsItStands(Net* n);

// Every output and local of n is defined exactly once (as a whole or
// element by element), no input is defined, and every position is defined
// at most once (PlaceDefinedOnce on each variable).
// Needs: the types of n known (after TypeCheckingInit).
// Guarantees: returns when the definitions are sound; otherwise error 875
// naming the variable (and the element, for element definitions). A
// variable without definition that nothing reads is only a warning.
void DefinedOnce(Net* n);

// The position of v is defined at most once (element by element as well),
// and no other variable of the same value has a position defined
// elsewhere. Needs: the placement of v's net built. Guarantees: nothing
// changes; each fault is a warning 875.
void PlaceDefinedOnce(Var* v);

#endif
