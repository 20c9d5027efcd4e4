// The clock calculi, and the rewriting of clocks over a net (NewClock.cpp,
// Clock.cpp).
#ifndef KORVAL_CHECK_CLOCK_H
#define KORVAL_CHECK_CLOCK_H

#include "Net_Class.h"

// The default clock calculus: one checking pass over top and over every
// net it calls, callees first, each net once (with -O, every net is put on
// the base clock instead, as by ResetClock).
// Needs: the static passes done (values scalar); a fresh meta-mark epoch
// (NewMetaMark), which marks the nets done.
// Guarantees: every wire, gate and assertion of those nets has a known
// clock and every clock variable is flagged isclock; otherwise the run
// stops with a clock error (902, 993, 997).
void NewClockInit(Net* top);

// The older calculus (-C): the same order and guarantee, clocks inferred
// by repeated passes over each net until a pass learns nothing (errors
// 888, 902, 996-999).
void ClockInit(Net* top);

// Replaces clock old by nw (null: the base clock) on every wire, gate,
// variable and assertion of n, and flags nw as a clock, old no longer.
// Needs: n's clocks computed. Does nothing with -O, nor when old is a
// variable that is not flagged as a clock.
void ChangeClock(Net* n, Var* old, Var* nw);

// Puts every wire, gate, variable and assertion of n on clock nw (null:
// the base clock); the clock flags of n's variables are cleared.
void ResetClock(Net* n, Var* nw);

#endif
