// Unrolling of structured values: every structured variable, assertion
// and wire becomes scalars.
#ifndef KORVAL_UNROLL_H
#define KORVAL_UNROLL_H

class Net;

// Keeps a copy of the declared inputs and outputs of net n when n is the
// main node (the interface printed around the flat net); other nets are
// left alone.
void SaveIODecls(Net* n);
// Every structured variable of net n becomes one variable per element
// (named x_1_0), every assertion on a structured value one per element,
// every structuring operator (selection, slice, concatenation, structure,
// destructuring, extension, permutation) goes, merging the wires of
// corresponding elements; the calls get scalar connections.
//   -- x = a[1..2]  ==>  x_0 = a_1; x_1 = a_2
// Needs: the element-wise application removed, the constants folded (the
// indexes static). Errors 15, 875, 897, 797. Guarantees: every wire of n
// carries one scalar, but the inputs and outputs of the calls of FUNC and
// EXTBLOC nodes kept whole with -x.
void UnrollInit(Net* n);

#endif
