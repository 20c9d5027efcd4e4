// Entry points of the expansion passes, called by the driver in this order.
#ifndef KORVAL_EXPAND_H
#define KORVAL_EXPAND_H

// -e: inlines every call below the main node into one flat net.
void FullExpansion();
// -r: folds the constant expressions of the main node.
void EvalStaticExprInit();
// -u: removes the logic that no output of the main node uses.
void OptimizeLogicInit();

#endif
