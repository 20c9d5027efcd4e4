/* ---- Simulator routines (copied into every simulator korval writes) ---- */

/* Batch mode (standard input is not a terminal): no prompts, one line of
   outputs per cycle. Interactive mode: prompts and named outputs. */
static bool korval_batch = false;
/* The output line of the cycle has no item yet. */
static bool korval_first = true;
/* The input being read, for the messages about a bad word. */
static const char* korval_input = "";

void FindOptions(int argc, char* argv[])
{
   int i, k;
   for (i = 1; i < argc; i++) {
      if (strcmp(argv[i], "-h") == 0) {
         printf("usage: %s [options] < inputs\n", argv[0]);
         printf("  -h       this help\n");
         printf("  -noecho  do not echo what is typed on the terminal\n");
         printf("  -chrono  write the inputs of every cycle too\n");
         printf("inputs, read in this order every cycle:\n");
         for (k = 0; k < inputs; k++)
            printf("  %s%s\n", INPUTS[k], INSIZES[k] ? " (bool)" : "");
         printf("outputs, written in this order:\n");
         for (k = 0; k < outputs; k++)
            printf("  %s%s\n", OUTPUTS[k], OUTSIZES[k] ? " (bool)" : "");
         exit(0);
      } else if (strcmp(argv[i], "-noecho") == 0) {
         noecho = true;
      } else if (strcmp(argv[i], "-chrono") == 0) {
         chrono = true;
      } else {
         fprintf(stderr, "%s: unknown option %s (-h lists them)\n",
                 argv[0], argv[i]);
         exit(2);
      }
   }
}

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

void BeginSimul(void)
{
   if (!infile)
      infile = stdin;
   if (!outfile)
      outfile = stdout;
   korval_batch = !isatty(fileno(infile));
   finish = false;
}

void EndSimul(void)
{
   finish = true;
   fflush(outfile);
}

void BeginOfCycle(bool* v)
{
   if (*v)
      cycle++;
   korval_first = true;
}

void MiddleOfCycle(bool* v)
{
   (void) v;
}

void EndOfCycle(bool* v)
{
   if (*v)
      fputc('\n', outfile);
}

void PreRead(char* name, FILE* in, FILE* out)
{
   (void) in;
   korval_input = name;
   if (!korval_batch) {
      fprintf(out, "%s ? ", name);
      fflush(out);
   }
}

void PostRead(FILE* in, FILE* out)
{
   (void) in;
   (void) out;
}

void PreWrite(char* name, FILE* out)
{
   if (korval_batch) {
      if (!korval_first)
         fputc(' ', out);
   } else {
      fprintf(out, "%s = ", name);
   }
   korval_first = false;
}

void PostWrite(FILE* out)
{
   if (!korval_batch)
      fputc('\n', out);
}

void NoValue(int k)
{
   if (!valid)
      return;
   if (korval_batch) {
      if (!korval_first)
         fputc(' ', outfile);
      fputc('-', outfile);
   } else {
      fprintf(outfile, "%s = -\n", OUTPUTS[k]);
   }
   korval_first = false;
}

/* The next word of in (at most size - 1 characters): 0 at the end of the
   input. A longer word is cut and reported as bad by its reader. */
static int korval_word(FILE* in, char* buf, int size)
{
   int c, n = 0;
   do
      c = getc(in);
   while (c != EOF && isspace(c));
   if (c == EOF)
      return 0;
   while (c != EOF && !isspace(c)) {
      if (n < size - 1)
         buf[n] = (char) c;
      n++;
      c = getc(in);
   }
   buf[n < size - 1 ? n : size - 1] = 0;
   return n < size - 1 ? 1 : -1;
}

/* A word that is not a value of the input's type ends the run. */
static void korval_bad(const char* word, const char* what)
{
   fflush(outfile);
   fprintf(stderr, "bad value \"%s\" for %s input %s at cycle %d\n",
           word, what, korval_input, cycle);
   exit(2);
}
