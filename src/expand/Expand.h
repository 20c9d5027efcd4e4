// Entry points of the expansion passes, called by the driver in this order.
#ifndef KORVAL_EXPAND_H
#define KORVAL_EXPAND_H

// -e: inlines every call below the main node into one flat net.
void FullExpansion();
// -r: folds the constant expressions of the main node.
void EvalStaticExprInit();
// -u: removes the logic that no output of the main node uses.
void OptimizeLogicInit();

// Placements: whether the relative placements from the position wire pos
// lead to the position wire target (target's own placement included).
class Wire;
bool PlacedRelativeTo(Wire* pos, Wire* target);

// 1 while a net is copied in two halves (instances for static
// parameters): a wire named by a variable of STATIC type is not copied,
// the copy of that variable's wire stands for it.
extern int half;
// 1 while a net's body is moved into another net instead of copied
// (Net::Components): the moved wires lose the values the passes cached on
// them (types, splits), which a copy would not carry either.
extern int freshmove;

#endif
