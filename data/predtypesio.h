/* Reading and writing the values of the predefined types (korval -s).
   Each reader returns 0 at the end of the input, else 1; a bad word ends
   the run with status 2. */
#ifndef KORVAL_PREDTYPESIO_H
#define KORVAL_PREDTYPESIO_H

#include <errno.h>
#include <limits.h>

int Read_bool(FILE* in, bool* x)
{
   char w[256];
   int i, r = korval_word(in, w, (int) sizeof w);
   if (r == 0)
      return 0;
   for (i = 0; w[i]; i++)
      w[i] = (char) tolower((unsigned char) w[i]);
   if (r > 0 && (!strcmp(w, "1") || !strcmp(w, "t") || !strcmp(w, "true")))
      *x = true;
   else if (r > 0
            && (!strcmp(w, "0") || !strcmp(w, "f") || !strcmp(w, "false")))
      *x = false;
   else
      korval_bad(w, "bool");
   return 1;
}

int Read_int(FILE* in, int* x)
{
   char w[256];
   char* end;
   long v;
   int r = korval_word(in, w, (int) sizeof w);
   if (r == 0)
      return 0;
   errno = 0;
   v = strtol(w, &end, 10);
   if (r < 0 || end == w || *end || errno || v < INT_MIN || v > INT_MAX)
      korval_bad(w, "int");
   *x = (int) v;
   return 1;
}

int Read_real(FILE* in, double* x)
{
   char w[256];
   char* end;
   double v;
   int r = korval_word(in, w, (int) sizeof w);
   if (r == 0)
      return 0;
   v = strtod(w, &end);
   if (r < 0 || end == w || *end)
      korval_bad(w, "real");
   *x = v;
   return 1;
}

void Write_bool(FILE* out, bool x)
{
   fputc(x ? '1' : '0', out);
}

void Write_int(FILE* out, int x)
{
   fprintf(out, "%d", x);
}

void Write_real(FILE* out, double x)
{
   /* Not a number is written without the sign bit that printf shows and
      compilers set differently: one program, one trace. */
   if (x != x)
      fputs("nan", out);
   else {
      char text[32];
      korval_real_text(x, text, (int) sizeof text);
      fputs(text, out);
   }
}

#endif
