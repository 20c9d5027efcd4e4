// The expanded Lustre printer (-l, -E) and the names under which every
// output format writes a variable.
#ifndef KORVAL_PRINTLUSTRE_H
#define KORVAL_PRINTLUSTRE_H

#include "Net_Class.h"

// Naming mode of every writer. When 1 (the default), GlobalName and the
// printed names of instantiated nets carry the tags and prefixes that keep
// the names of an expanded program apart; when 0, variables and nets are
// written under their plain names (the drawing of a program not expanded,
// its header texts, the nodes of the drawing reader).
extern int fullnames;

// 1 while the outputs of the step function are named by address ("*name"):
// the driver starts it at 1 in a run with -c, the C function's generator
// holds it at 1 and the simulator's at 0.
extern int outputsbyaddress;

// When 1, the next wire printed as Lustre ignores its names and prints the
// expression of the gate that drives it; every wire print resets it.
extern int forgetvar;

// The name of variable v in every output format: its own name, or under
// `fullnames`: its expansion prefix and name under -A, "*name" for an
// output of a C function, "V<tag>_name" ("v<tag>_name" for the Model
// netlist) for a local. The text stays valid until the next call.
char* GlobalName(Var* v);

// The whole Lustre text of net n and of the nets it calls, each once.
// Needs a fresh meta-mark epoch (the driver opens one); names the nameless
// outputs of multi-output calls that operators read ("out" locals), the
// only change it makes to the nets. Writes to `outfile`.
void LuxPrint(Net* n);
// The "let ... tel" part of net n alone: its assertions, its equations and
// its placements. Needs a fresh `affmark` epoch of n. Writes to `outfile`.
void LuxPrintEqs(Net* n);

// The kind (TType) of a constant's value: that of type t, or of the type
// a STATIC type wraps; -1 when the type is missing.
int ValueKind(Type* t);

#endif
