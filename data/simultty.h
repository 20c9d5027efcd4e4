/* The terminal routines of the simulator (korval -s). They are included at
   the end of the simulator, after the program's own names: the macros of
   the terminal interface (B0, ECHO, ICANON, ...) are then defined only
   where nothing but these routines reads them. */
#ifndef KORVAL_SIMULTTY_H
#define KORVAL_SIMULTTY_H

#include <termios.h>

static struct termios tio;
static struct termios tios;

void ChangeTTY(void)
{
   if (!isatty(0) || tcgetattr(0, &tio) != 0)
      return;
   tios = tio;
   tios.c_lflag &= ~(tcflag_t) ECHO;
   tcsetattr(0, TCSANOW, &tios);
}

void RestoreTTY(void)
{
   if (isatty(0))
      tcsetattr(0, TCSANOW, &tio);
}

#endif
