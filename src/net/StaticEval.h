// Static evaluation helpers shared by the passes.
#ifndef KORVAL_STATICEVAL_H
#define KORVAL_STATICEVAL_H

#include <vector>

#include "floating.h"

class Cte;

// 1 when c is a constant of the kind (or STATIC of it), else 0.
int is_bool_const(Cte* c);
int is_int_const(Cte* c);
int is_real_const(Cte* c);
int is_ext_const(Cte* c);

// Real arithmetic.
Floating plus(Floating a, Floating b);
Floating minus(Floating a, Floating b);
Floating times(Floating a, Floating b);
Floating slash(Floating a, Floating b);
Floating uminus(Floating a);

// 32-bit integer arithmetic with wrap-around (two's complement), as the
// evaluator folds it: no overflow, INT_MIN div -1 is INT_MIN, x mod -1 is
// 0, and powers by repeated squaring (b >= 0). Division by 0 is the
// caller's to refuse.
int WrapNeg(int a);
int WrapAdd(int a, int b);
int WrapSub(int a, int b);
int WrapMul(int a, int b);
int WrapDiv(int a, int b);
int WrapMod(int a, int b);
int WrapPow(int a, int b);

class Type;
// t without its one STATIC level (t itself when it has none).
Type* Unstatic(Type* t);

class Wire;
// The wire that gives the value of an array's size wire: a sampled size
// (`when`) is followed back to the sampled value.
Wire* SizeSource(Wire* w);

class Op;
class Net;
// The first live piecewise definition (YDeSelect) of array a whose
// selectors cover element path ts (tss components), and in p the path into
// its value; null when none covers it. With shortpath, a definition with
// more selectors than the path has components covers it too (*shortpath
// then tells so); without, it does not.
Op* Definer(Net* n, Wire* a, const int* ts, int tss, std::vector<int>& p, bool* shortpath);

#endif
