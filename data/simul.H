/* Declarations for the C function korval writes with -c: the macros and
   types its body uses. Include it (through korval's output, which does)
   and call the function once per reaction. */
#ifndef KORVAL_SIMUL_H
#define KORVAL_SIMUL_H

#include "norprog.H"

#endif
