// What the two clock calculi share (NewClock.cpp, Clock.cpp); not for use
// outside src/check.
#ifndef KORVAL_CHECK_CLOCKSHARED_H
#define KORVAL_CHECK_CLOCKSHARED_H

#include "Net_Class.h"

// The first variable naming w (its representative), or null.
Var* FirstVar(Wire* w);

// The representative of clock c: the first variable naming c's wire.
Var* Representative(Var* c);

// The clock of output w of call c when the callee declares that output on
// one of its own inputs or outputs; gateclock otherwise. A clock local to
// the callee is error `code` at `where` (oldmsg: the older calculus's
// message).
Var* CallOutputClock(Call* c, Wire* w, Var* gateclock, int code, const char* where, bool oldmsg);

// The older calculus (-C) on one net, its callees done (Clock.cpp).
void Clock(Net* n);

#endif
