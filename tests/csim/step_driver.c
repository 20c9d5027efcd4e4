/* Calls the step function of step.lus once per line of input. */
#include <stdio.h>

#include "node.h"

int main(void)
{
   int x, n, s;
   char r;
   while (scanf("%d %c", &x, &r) == 2) {
      main_(x, r == 't', &n, &s);
      printf("%d %d\n", n, s);
   }
   return 0;
}
