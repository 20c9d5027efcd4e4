/* Declarations for the C function korval writes with -c, copied into it
   after norprog.H (the macros and types its body uses). The function's
   prototype goes to the header korval writes beside it. */
#ifndef KORVAL_SIMUL_H
#define KORVAL_SIMUL_H

#endif
