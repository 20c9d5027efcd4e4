// Constant folding: the expressions of static values are replaced by
// their constants.
#ifndef KORVAL_FOLD_H
#define KORVAL_FOLD_H

class Net;

// Folds net n (constants, array lengths, equations, assertions, used
// placements): every operator whose operands are constants is replaced by
// the constant of its result; `or`, `and`, `xor` with one constant operand
// are simplified.
//   -- x = 2 ** 10 + i  ==>  x = 1024 + i
// Needs: a built net (types are computed on demand). Guarantees: no
// foldable operator is left in n.
void EvalStaticExprInit(Net* n);

#endif
