// The state of the Lustre printer shared with the other writers.
#ifndef KORVAL_PRINTNET_EXTVAR_H
#define KORVAL_PRINTNET_EXTVAR_H

// When 1, the next wire printed as Lustre ignores its names and prints the
// expression of the gate that drives it; every wire print resets it.
extern int forgetvar;
// The text of the last Var::GlobalName.
extern char varbuf[1024];

#endif
