// The process-wide state of the net model, for the other modules.
#ifndef KORVAL_NET_EXTVAR_H
#define KORVAL_NET_EXTVAR_H

#include "Net_Class.h"

extern Net* rootnet;     // the root net (global types, constants; one son per node)
extern Net* mainnet;     // the main node, selected by name on the command line
extern int NetCounter;   // source of the printag numbers
extern int metamarkval;  // the epoch of the net marks
extern int recdel;       // 0 suspends the deletion cascade
extern int inteqbool;    // 1: booleans and integers count as the same type
extern int beftc;        // 1: selections are made without looking at types
// The real 0.0.
extern const Floating ZERO_REEL;

#endif
