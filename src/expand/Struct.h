// Structures and arrays: structure skeletons, and the removal of element-
// wise application.
#ifndef KORVAL_STRUCT_H
#define KORVAL_STRUCT_H

class Net;
class Type;
class Wire;

// Structure skeletons in net n: the output of a tree of YStruct operators
// of type tp (the input of a tree of YDeStruct operators), scalar
// positions left empty; null for a scalar type. Error 897 on an array
// length not known.
Wire* MakeStruct(Net* n, Type* tp);
Wire* MakeDeStruct(Net* n, Type* tp);
// Connects leaf at position loc (locs levels) of the skeleton sw (error
// 928 when the skeleton has no such position).
void ConnectToStruct(Net* n, Wire* sw, Wire* leaf, int* loc, int locs);
// Fills the empty positions of the skeleton read through w in order from
// pw[pos] on (pos ends after the last one used).
void AffectStruct(Wire* w, Wire** pw, int& pos);
void AffectDeStruct(Wire* w, Wire** pw, int& pos);

// Removal of element-wise application in net n: an operator or a call
// applied to structured values becomes one per element, feeding a
// skeleton.  -- x = a + b (arrays)  ==>  x = [a[0] + b[0], a[1] + b[1], ...]
// Needs: the static parameters resolved (the instances listed in the
// calls' polnets). Guarantees: every element-wise operator and every call
// of n reads and writes scalars (a call of an instance list is replaced
// by one call per instance).
void DropPolymorphismInit(Net* n);

#endif
