/* Calls the step function of step_clock.lus once per line of input and
   writes k and y, as the simulator does (clocked outputs come last in the
   output list); y only in the cycles of its clock c. */
#include <stdio.h>

#include "node.h"

int main(void)
{
   int x, y = 0, k = 0;
   char c;
   while (scanf(" %c %d", &c, &x) == 2) {
      main_(c == 't', x, &y, &k);
      if (c == 't')
         printf("%d %d\n", k, y);
      else
         printf("%d -\n", k);
   }
   return 0;
}
