// Copies of nets, and the move of a net's body into another net: the
// tools of inlining and of the instances made for static parameters.
#ifndef KORVAL_COPY_H
#define KORVAL_COPY_H

class Net;

// A copy of net n (items, wires, gates, types and constants), in no list
// of nets. Needs: n's lists and wires consistent. Guarantees: every item
// and wire of n reached from its declarations has its copy in the result,
// the copy's names keep n's prefixes; n is unchanged but for its marks.
Net* Copy(Net* n);
// The same in two halves, for an instance made for static values: the
// first makes the net and its inputs (the caller binds the static inputs
// to constants), the second copies the rest into it, reading the bound
// constants where n reads its static inputs.
Net* CopyFirstHalf(Net* n);
void CopySecondHalf(Net* n, Net* ntc);
// Moves the declarations, wires and gates of net n into net nt (their
// fnet becomes nt); the lists of n keep their members.
void Components(Net* n, Net* nt);

// 1 while a net's body is moved into another net instead of copied
// (Components): the moved wires lose the values the passes cached on
// them (types, splits), which a copy would not carry either.
extern int freshmove;

#endif
