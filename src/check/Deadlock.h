// The causality checks of -v: no instantaneous loop among the values, nor
// among the placement positions (Deadlock.cpp).
#ifndef KORVAL_CHECK_DEADLOCK_H
#define KORVAL_CHECK_DEADLOCK_H

#include "Net_Class.h"

// No variable of n depends on itself without a `pre` in between; a call
// depends on everything its inputs read.
// Needs: a built net, normally the expanded main net.
// Guarantees: returns when n has no instantaneous loop; otherwise prints
// the loop as a chain of variables (or of called nodes) on standard error
// and ends the run (error 636). Leaves n's marks in a new epoch.
void Deadlock(Net* n);

// The same for the placement positions of n's variables.
// Needs: the placement of n built; run right after Deadlock(n) it keeps
// that epoch of marks, otherwise it opens its own.
// Guarantees: as Deadlock (error 636).
void PlaceDeadlock(Net* n);

#endif
