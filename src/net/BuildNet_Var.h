// The globals of net construction (included once, by BuildNet.cpp).
#ifndef KORVAL_BUILDNET_VAR_H
#define KORVAL_BUILDNET_VAR_H

#include "BuildNet.h"

// 1 while the declarations are built: an undeclared name in an expression
// then becomes a forward-reference constant instead of an error.
int identdef = 0;

#endif
