// Static evaluation helpers shared by the passes.
#ifndef KORVAL_EXPAND_H
#define KORVAL_EXPAND_H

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

// Room of an index path: the deepest nesting static evaluation supports.
constexpr int kPathMax = 20;

#endif
