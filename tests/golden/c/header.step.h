/* Node main: the step function of step.c, written by korval -c.
   Call it once per reaction, with the inputs by value and the outputs by
   address; its memories are kept from one call to the next. */
#ifndef KORVAL_STEP_STEP_H
#define KORVAL_STEP_STEP_H

#if !defined(__cplusplus) && defined(__STDC_VERSION__) \
    && __STDC_VERSION__ >= 199901L && __STDC_VERSION__ < 202311L
#include <stdbool.h>
#endif
#include "exttypes.h"

#ifdef __cplusplus
extern "C" {
#endif

void top__main (reading r, int k, double* y, bool* b);

/* Called by the step function: provided by the program that uses it. */
struct korval_s1
{
   bool S0;
   double S1;
};
typedef int pick_a[2];
typedef struct korval_s1 pick_s;
void convert (reading r, double* v);
void pick (pick_a a, pick_s s, bool* b);

#ifdef __cplusplus
}
#endif

#endif
