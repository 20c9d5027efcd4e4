// The boolean hardware encoding (options -p and -h), read by the netlist
// writers (BLIF, Model, Perle).
#ifndef KORVAL_HARDWARE_H
#define KORVAL_HARDWARE_H

#include "Net_Class.h"

// Encodes n as a synchronous circuit of gates and registers on the base
// clock: registers with enables (xilinx = 1, -p) or a reset input
// (xilinx = 0, -h). Needs: n expanded, with its clocks, and checked (its
// types known). Guarantees: every wire and gate of n on the base clock,
// registers named; under -h the first input of n is the reset,
// `globalreset`. A program with an integer or real value is refused
// (error 563): the encodings know only booleans.
void HardNetInit(Net* n, int xilinx);

// Under -h: the input "__init" that HardNetInit added, true at the first
// instant only (null before the encoding, and under -p).
extern Var* globalreset;

#endif
