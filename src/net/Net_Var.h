// The process-wide state of the net model; included once, by Net.cpp.
#ifndef KORVAL_NET_VAR_H
#define KORVAL_NET_VAR_H

#include "Net_Class.h"

Net* rootnet = nullptr;
Net* mainnet = nullptr;
int NetCounter = 0;
int metamarkval = 0;
int recdel = 1;
int inteqbool = 0;
extern const Floating ZERO_REEL = 0.0;

#endif
