/* Macros and types of the C text written by korval (-s and -c). */
#ifndef KORVAL_NORPROG_H
#define KORVAL_NORPROG_H

#include <stdio.h>
#include <stdlib.h>

/* bool, true and false are keywords from C23 on and in C++; before, they
   come from stdbool.h (C99) or are defined here (older dialects). */
#ifdef __cplusplus
#elif !defined(__STDC_VERSION__) || __STDC_VERSION__ < 199901L
typedef int bool;
#define true 1
#define false 0
#elif __STDC_VERSION__ < 202311L
#include <stdbool.h>
#endif

#define real double
#define then
#define andt &&
#define orel ||
/* In C++ not is already an operator. */
#ifndef __cplusplus
#define not !
#endif

/* The value a when c holds, else b. */
#define Tst(c, a, b) ((c) ? (a) : (b))
/* Number of elements of an array. */
#define Length(a) ((int) (sizeof (a) / sizeof ((a)[0])))
/* Integer power (exponents below 0 give 0, except for the bases 1 and -1). */
#define Power(a, b) KorvalPower((a), (b))

/* This text is copied into every generated file: a routine that a program
   does not call must not draw a warning. */
#if defined(__GNUC__) || defined(__clang__)
#define KORVAL_UNUSED __attribute__((unused))
#else
#define KORVAL_UNUSED
#endif
#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
#define KORVAL_INLINE inline KORVAL_UNUSED
#else
#define KORVAL_INLINE KORVAL_UNUSED
#endif

static KORVAL_INLINE int KorvalPower(int a, int b)
{
   unsigned int r = 1u, x = (unsigned int) a;
   if (b < 0)
      return a == 1 ? 1 : a == -1 ? (b % 2 ? -1 : 1) : 0;
   while (b > 0) {
      if (b & 1)
         r *= x;
      x *= x;
      b >>= 1;
   }
   return (int) r;
}

#endif
