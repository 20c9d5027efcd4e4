/* ---- Simulator routines (copied into every simulator korval writes) ---- */

/* Batch mode (standard input is not a terminal): no prompts; every cycle
   reads one line, which holds the words of the inputs present in that
   cycle, in their order, and writes one line of outputs. Interactive mode:
   prompts and named outputs; the words may come on any lines. A node
   without inputs reads one line per cycle in both modes. */
static bool korval_batch = false;
/* The line of the cycle (batch mode, or a node without inputs): its text,
   its length, the position of the next word, its number. */
static char* korval_line = NULL;
static size_t korval_linelen = 0;
static size_t korval_linecap = 0;
static size_t korval_linepos = 0;
static int korval_lineno = 0;
/* Cycles done (the last time step of the waveform). */
static int korval_done = 0;
/* The output line of the cycle has no item yet. */
static bool korval_first = true;
/* The input being read, for the messages about a bad word. */
static const char* korval_input = "";

/* Waveforms (-vcd FILE): a Value Change Dump of the inputs and outputs
   (and of the locals with -vcd-all), one time step per cycle. Every traced
   value has a kind (0 bool, 1 int, 2 real), an address, and the state last
   written (0 nothing yet, 1 a value, 2 no value: x). */
static FILE* korval_vcd = NULL;
static bool korval_vcd_all = false;
static int korval_nvars = 0;
static int* korval_vkind = NULL;
static void** korval_vaddr = NULL;
static char* korval_vstate = NULL;
static double* korval_vreal = NULL;
static int* korval_vint = NULL;
/* Per input: read in this cycle; per output: written in this cycle. */
static char* korval_inread = NULL;
static char* korval_outset = NULL;
static int korval_incursor = 0;
static int korval_outcursor = 0;

void FindOptions(int argc, char* argv[])
{
   int i, k;
   for (i = 1; i < argc; i++) {
      if (strcmp(argv[i], "-h") == 0) {
         printf("usage: %s [options] < inputs\n", argv[0]);
         printf("  -h       this help\n");
         printf("  -noecho  do not echo what is typed on the terminal\n");
         printf("  -chrono  write the inputs of every cycle too\n");
         printf("  -vcd F   write the inputs and outputs of every cycle");
         printf(" to the\n           waveform file F (Value Change Dump)\n");
         printf("  -vcd-all with -vcd, the locals too\n");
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
      } else if (strcmp(argv[i], "-vcd") == 0 && i + 1 < argc) {
         korval_vcd = fopen(argv[++i], "w");
         if (!korval_vcd) {
            fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[i]);
            exit(2);
         }
      } else if (strcmp(argv[i], "-vcd-all") == 0) {
         korval_vcd_all = true;
      } else {
         fprintf(stderr, "%s: unknown option %s (-h lists them)\n",
                 argv[0], argv[i]);
         exit(2);
      }
   }
}

/* The terminal routines (simultty.h) come at the end of the simulator. */
void ChangeTTY(void);
void RestoreTTY(void);

/* The shortest text of x (at most 17 significant digits) that reads back
   as x: 0.1, not 0.10000000000000001; 250, not 2.5e+02 (a number below
   10^17 keeps its units digit, as with 17 digits). */
static void korval_real_text(double x, char* buf, int size)
{
   int digits, e;
   if (x != x || x - x != 0) {
      snprintf(buf, (size_t) size, "%g", x);
      return;
   }
   for (digits = 1; digits < 17; digits++) {
      snprintf(buf, (size_t) size, "%.*e", digits - 1, x);
      if (strtod(buf, NULL) == x)
         break;
   }
   snprintf(buf, (size_t) size, "%.*e", digits - 1, x);
   e = atoi(strchr(buf, 'e') + 1);
   if (e >= -4 && e < 17 && e + 1 > digits)
      digits = e + 1;
   snprintf(buf, (size_t) size, "%.*g", digits, x);
}

/* The short identifier of traced value i: digits of base 94 in the
   printable characters from '!'. */
static void korval_vcd_id(int i, char* buf)
{
   int n = 0;
   do {
      buf[n++] = (char) ('!' + i % 94);
      i /= 94;
   } while (i > 0);
   buf[n] = 0;
}

/* One traced value in the header. */
static void korval_vcd_var(const char* name, int kind, void* addr)
{
   char id[8];
   const char* p;
   if (kind > 2 || !addr)
      return;
   korval_vkind[korval_nvars] = kind;
   korval_vaddr[korval_nvars] = addr;
   korval_vcd_id(korval_nvars++, id);
   fprintf(korval_vcd, "$var %s %s %s ",
           kind == 2 ? "real" : "wire",
           kind == 0 ? "1" : kind == 1 ? "32" : "64",
           id);
   /* A reference name is one word: blanks become "_". */
   for (p = name; *p; p++)
      fputc(isspace((unsigned char) *p) ? '_' : *p, korval_vcd);
   fprintf(korval_vcd, " $end\n");
}

static void* korval_alloc(int n, int size)
{
   void* p = calloc((size_t) (n > 0 ? n : 1), (size_t) size);
   if (!p) {
      fprintf(stderr, "out of memory\n");
      exit(2);
   }
   return p;
}

static void korval_vcd_header(void)
{
   int k, n = inputs + outputs + (korval_vcd_all ? locals : 0);
   korval_vkind = (int*) korval_alloc(n, (int) sizeof (int));
   korval_vaddr = (void**) korval_alloc(n, (int) sizeof (void*));
   korval_vstate = (char*) korval_alloc(n, 1);
   korval_vreal = (double*) korval_alloc(n, (int) sizeof (double));
   korval_vint = (int*) korval_alloc(n, (int) sizeof (int));
   fprintf(korval_vcd, "$version korval simulator $end\n");
   fprintf(korval_vcd, "$timescale 1 ns $end\n");
   fprintf(korval_vcd, "$scope module %s $end\n", NODENAME);
   for (k = 0; k < inputs; k++)
      korval_vcd_var(INPUTS[k], INKINDS[k], INADDR[k]);
   for (k = 0; k < outputs; k++)
      korval_vcd_var(OUTPUTS[k], OUTKINDS[k], OUTADDR[k]);
   for (k = 0; korval_vcd_all && k < locals; k++)
      korval_vcd_var(LOCALS[k], LOCKINDS[k], LOCADDR[k]);
   fprintf(korval_vcd, "$upscope $end\n$enddefinitions $end\n");
}

/* The values of the cycle that changed; has = 0: no value (x). */
static void korval_vcd_value(int i, bool has)
{
   char id[8];
   int kind = korval_vkind[i], v = 0;
   double r = 0.0;
   unsigned int u;
   char bits[33];
   char text[32];
   int n;
   if (has && kind == 2)
      r = *(double*) korval_vaddr[i];
   else if (has && kind == 1)
      v = *(int*) korval_vaddr[i];
   else if (has)
      v = *(bool*) korval_vaddr[i] ? 1 : 0;
   if (korval_vstate[i] == (has ? 1 : 2) && (!has
       || (kind == 2 ? memcmp(&r, &korval_vreal[i], sizeof r) == 0
                     : v == korval_vint[i])))
      return;
   korval_vstate[i] = (char) (has ? 1 : 2);
   korval_vreal[i] = r;
   korval_vint[i] = v;
   korval_vcd_id(i, id);
   if (kind == 0)
      fprintf(korval_vcd, "%c%s\n", has ? (char) ('0' + v) : 'x', id);
   else if (kind == 2 && has) {
      if (r == r)
         korval_real_text(r, text, (int) sizeof text);
      else
         snprintf(text, sizeof text, "%g", r);
      fprintf(korval_vcd, "r%s %s\n", text, id);
   }
   else if (kind == 2)
      fprintf(korval_vcd, "rnan %s\n", id);
   else if (!has)
      fprintf(korval_vcd, "bx %s\n", id);
   else {
      u = (unsigned int) v;
      n = 32;
      bits[n] = 0;
      do {
         bits[--n] = (char) ('0' + (u & 1u));
         u >>= 1;
      } while (u != 0 && n > 0);
      fprintf(korval_vcd, "b%s %s\n", bits + n, id);
   }
}

/* The time step of the cycle that ends: the inputs read, the outputs
   written (the others have no value), the locals. */
static void korval_vcd_cycle(void)
{
   int k, i = 0;
   fprintf(korval_vcd, "#%d\n", cycle - 1);
   for (k = 0; k < inputs; k++)
      if (INKINDS[k] <= 2 && INADDR[k])
         korval_vcd_value(i++, korval_inread[k] != 0);
   for (k = 0; k < outputs; k++)
      if (OUTKINDS[k] <= 2 && OUTADDR[k])
         korval_vcd_value(i++, korval_outset[k] != 0);
   for (k = 0; korval_vcd_all && k < locals; k++)
      if (LOCKINDS[k] <= 2 && LOCADDR[k])
         korval_vcd_value(i++, true);
}

void BeginSimul(void)
{
   if (!infile)
      infile = stdin;
   if (!outfile)
      outfile = stdout;
   korval_batch = !isatty(fileno(infile));
   finish = false;
   korval_inread = (char*) korval_alloc(inputs, 1);
   korval_outset = (char*) korval_alloc(outputs, 1);
   if (korval_vcd)
      korval_vcd_header();
}

void EndSimul(void)
{
   finish = true;
   fflush(outfile);
   if (korval_vcd) {
      fprintf(korval_vcd, "#%d\n", korval_done);
      fclose(korval_vcd);
      korval_vcd = NULL;
   }
}

/* Reads the next line of in into korval_line (without its newline; the
   last line may lack one): 0 at the end of the input. */
static int korval_readline(FILE* in)
{
   int c;
   korval_linelen = korval_linepos = 0;
   c = getc(in);
   if (c == EOF)
      return 0;
   while (c != EOF && c != '\n') {
      if (korval_linelen + 1 >= korval_linecap) {
         size_t cap = korval_linecap ? 2 * korval_linecap : 256;
         char* p = (char*) realloc(korval_line, cap);
         if (!p) {
            fprintf(stderr, "out of memory\n");
            exit(2);
         }
         korval_line = p;
         korval_linecap = cap;
      }
      korval_line[korval_linelen++] = (char) c;
      c = getc(in);
   }
   korval_lineno++;
   return 1;
}

void BeginOfCycle(bool* v)
{
   int k;
   if (!*v)
      return;
   if ((korval_batch || inputs == 0) && !korval_readline(infile)) {
      *v = false;
      return;
   }
   cycle++;
   korval_first = true;
   korval_incursor = korval_outcursor = 0;
   for (k = 0; k < inputs; k++)
      korval_inread[k] = 0;
   for (k = 0; k < outputs; k++)
      korval_outset[k] = 0;
}

void MiddleOfCycle(bool* v)
{
   (void) v;
}

void EndOfCycle(bool* v)
{
   if (!*v)
      return;
   fputc('\n', outfile);
   korval_done++;
   if (korval_vcd)
      korval_vcd_cycle();
}

void PreRead(char* name, FILE* in, FILE* out)
{
   (void) in;
   korval_input = name;
   /* Inputs are read in their order: the index of this one is at or
      after the last one's. */
   while (korval_incursor < inputs && INPUTS[korval_incursor] != name)
      korval_incursor++;
   if (korval_incursor < inputs)
      korval_inread[korval_incursor++] = 1;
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
   int k = korval_outcursor;
   /* Outputs are written in their order (inputs, with -chrono, before). */
   while (k < outputs && OUTPUTS[k] != name)
      k++;
   if (k < outputs) {
      korval_outset[k] = 1;
      korval_outcursor = k + 1;
   }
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

/* The next character of the line of the cycle (EOF at its end), or of in
   in interactive mode. */
static int korval_getc(FILE* in)
{
   if (!korval_batch)
      return getc(in);
   if (korval_linepos >= korval_linelen)
      return EOF;
   return (unsigned char) korval_line[korval_linepos++];
}

/* The number of words of the line of the cycle. */
static int korval_words(void)
{
   size_t i;
   int n = 0;
   for (i = 0; i < korval_linelen; i++)
      if (!isspace((unsigned char) korval_line[i])
          && (i == 0 || isspace((unsigned char) korval_line[i - 1])))
         n++;
   return n;
}

/* "1 word", "2 words". */
static const char* korval_plural(int n)
{
   return n == 1 ? "" : "s";
}

/* A line with fewer words than the inputs of its cycle ends the run. */
static void korval_missing(void)
{
   int n = korval_words();
   fflush(outfile);
   fprintf(stderr, "line %d: too few values: %d word%s, no value for input %s\n",
           korval_lineno, n, korval_plural(n), korval_input);
   exit(2);
}

/* The next word of in (at most size - 1 characters): 0 at the end of the
   input (interactive mode; in batch mode the line of the cycle must hold
   it). A longer word is cut and reported as bad by its reader. */
static int korval_word(FILE* in, char* buf, int size)
{
   int c, n = 0;
   do
      c = korval_getc(in);
   while (c != EOF && isspace(c));
   if (c == EOF && korval_batch)
      korval_missing();
   if (c == EOF)
      return 0;
   while (c != EOF && !isspace(c)) {
      if (n < size - 1)
         buf[n] = (char) c;
      n++;
      c = korval_getc(in);
   }
   buf[n < size - 1 ? n : size - 1] = 0;
   return n < size - 1 ? 1 : -1;
}

/* After the inputs of the cycle: a line with more words than them ends
   the run, naming the inputs it should have held. */
void EndOfInputs(bool* v)
{
   int k, n, expected = 0;
   if (!*v || !(korval_batch || inputs == 0))
      return;
   while (korval_linepos < korval_linelen
          && isspace((unsigned char) korval_line[korval_linepos]))
      korval_linepos++;
   if (korval_linepos >= korval_linelen)
      return;
   for (k = 0; k < inputs; k++)
      expected += korval_inread[k] ? 1 : 0;
   n = korval_words();
   fflush(outfile);
   fprintf(stderr, "line %d: too many values: %d word%s, expected %d",
           korval_lineno, n, korval_plural(n), expected);
   n = 0;
   for (k = 0; k < inputs; k++)
      if (korval_inread[k])
         fprintf(stderr, "%s%s", n++ ? " " : ": ", INPUTS[k]);
   fprintf(stderr, "\n");
   exit(2);
}

/* A word that is not a value of the input's type ends the run. */
static void korval_bad(const char* word, const char* what)
{
   fflush(outfile);
   fprintf(stderr, "bad value \"%s\" for %s input %s at cycle %d\n",
           word, what, korval_input, cycle);
   exit(2);
}
