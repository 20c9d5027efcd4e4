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
/* Number of binary digits of the absolute value of an integer, at least 1. */
#define Length(a) korval_length(a)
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

/* Integer arithmetic: 32-bit two's complement that wraps around, as korval
   computes constant expressions; no operation overflows. The operations
   are made on unsigned values, whose conversion back to int keeps the bits
   (two's complement, as with every compiler korval's C is meant for). */
static KORVAL_INLINE int korval_neg(int a)
{
   return (int) (0u - (unsigned int) a);
}

static KORVAL_INLINE int korval_add(int a, int b)
{
   return (int) ((unsigned int) a + (unsigned int) b);
}

static KORVAL_INLINE int korval_sub(int a, int b)
{
   return (int) ((unsigned int) a - (unsigned int) b);
}

static KORVAL_INLINE int korval_mul(int a, int b)
{
   return (int) ((unsigned int) a * (unsigned int) b);
}

/* The simulator's cycle counter, for the message of a division by zero
   (set by the simulator's main; null in a step function). */
static KORVAL_UNUSED int* korval_cycle = NULL;

/* Division by zero: a message naming the equation (and the cycle in the
   simulator) on standard error, the lines already written flushed, and the
   program stops with status 3. */
static KORVAL_UNUSED void korval_div_zero(const char* eq)
{
   fflush(NULL);
   if (korval_cycle)
      fprintf(stderr, "division by zero in %s at cycle %d\n", eq,
              *korval_cycle);
   else
      fprintf(stderr, "division by zero in %s\n", eq);
   exit(3);
}

/* div and mod truncate toward zero (the remainder has the sign of the
   dividend); the most negative integer div -1 wraps to itself and any
   integer mod -1 is 0. */
static KORVAL_INLINE int korval_div(int a, int b, const char* eq)
{
   if (b == 0)
      korval_div_zero(eq);
   if (b == -1)
      return korval_neg(a);
   return a / b;
}

static KORVAL_INLINE int korval_mod(int a, int b, const char* eq)
{
   if (b == 0)
      korval_div_zero(eq);
   if (b == -1)
      return 0;
   return a % b;
}

static KORVAL_INLINE int korval_length(int a)
{
   unsigned int v = a < 0 ? 0u - (unsigned int) a : (unsigned int) a;
   int n = 1;
   while (v > 1u) {
      v >>= 1;
      n++;
   }
   return n;
}

/* The conversion int: toward zero; beyond the integers it stops at the
   nearest bound, and not a number gives 0. */
static KORVAL_INLINE int korval_int(double x)
{
   if (x != x)
      return 0;
   if (x >= 2147483648.0)
      return 2147483647;
   if (x <= -2147483649.0)
      return -2147483647 - 1;
   return (int) x;
}

/* A real raised to an integer power, by repeated squaring. */
static KORVAL_INLINE double korval_rpower(double a, int b)
{
   double r = 1.0, x = a;
   unsigned int e = b < 0 ? 0u - (unsigned int) b : (unsigned int) b;
   while (e > 0u) {
      if (e & 1u)
         r *= x;
      x *= x;
      e >>= 1;
   }
   return b < 0 ? 1.0 / r : r;
}

#endif
