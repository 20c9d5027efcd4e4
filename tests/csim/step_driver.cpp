// Calls the step function of step.lus once per line of input, from C++:
// the header declares it with C linkage, and the macros of the C text
// (real, then, not) stay out of this file.
#include <complex>
#include <iostream>

#include "node.h"

int main() {
  int x, n, s;
  char r;
  std::complex<double> sum;
  while (std::cin >> x >> r) {
    main_(x, r == 't', &n, &s);
    sum += std::complex<double>(n, s);
    std::cout << n << ' ' << s << '\n';
  }
  return sum.real() < 0 ? 1 : 0;
}
