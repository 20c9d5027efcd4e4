/*
 * Converts reals to and from text through stdio, reading each formatted value back to check it.
 */
#include "floating.h"

#include <cmath>
#include <cstdio>

#include "Tool_ExtVar.h"

Floating ascii2floating(const char* text) {
  double d = 0;
  if (std::sscanf(text, "%lf", &d) != 1) d = 0;
  return d;
}

const char* floating2ascii(Floating x) {
  static char buf[1024];
  std::snprintf(buf, sizeof buf, "%0E", x);
  double back = 0;
  int ok = std::sscanf(buf, "%lf", &back) == 1;
  // "%0E" keeps six decimals, so 0.1234567891 becomes 1.234568E-01 and warns.
  if (!ok || std::isnan(x) || std::isnan(back) || back != x)
    ErrPrintf("Warning from todouble(Floating):\n(arithmetic overflow ?)\n");
  return buf;
}
