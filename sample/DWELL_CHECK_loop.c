/* DWELL_CHECK_loop: terminal dialogue around the DWELL_CHECK node.
 *
 * At every step it prints the step header, asks for each input on standard
 * output, reads the answers from standard input one word at a time, runs one
 * step of the node and prints the level.  It runs until standard input ends,
 * then exits with status 0 (read errors give status 1).
 */
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include "DWELL_CHECK.h"

/* Console input, one procedure per input type.  Each prompts, reads one word
 * and converts it; a word that does not convert is asked for again. */
int _get_bool(const char *name);
int _get_pure(const char *name);
int _get_int(const char *name);
float _get_float(const char *name);
double _get_double(const char *name);
char *_get_string(const char *name);

/* Longest word kept, in characters.  Longer words are read to their end;
 * they never convert to a number and _get_string keeps their beginning. */
#define WORD_MAX 255

static char string_buf[WORD_MAX + 1];

/* Reads the next whitespace-delimited word into buf (WORD_MAX characters at
 * most, the rest of the word is consumed and dropped).  Returns 1 when the
 * word fitted, 0 when it was cut.  At the end of input the program ends. */
static int read_word(char *buf) {
  int c;
  size_t len = 0;
  int fitted = 1;

  fflush(stdout);
  do c = getchar();
  while (c != EOF && isspace(c));
  while (c != EOF && !isspace(c)) {
    if (len < WORD_MAX)
      buf[len++] = (char)c;
    else
      fitted = 0;
    c = getchar();
  }
  buf[len] = '\0';
  if (ferror(stdin)) {
    fflush(stdout);
    fputs("DWELL_CHECK: cannot read standard input\n", stderr);
    exit(1);
  }
  if (len == 0) exit(0);
  return fitted;
}

/* Reads words until one is an integer as "%d" reads it (optional sign,
 * decimal digits, anything after them ignored) and fits an int. */
static int read_int(const char *format, const char *name, int only01) {
  char word[WORD_MAX + 1];
  for (;;) {
    char *end;
    long value;
    printf(format, name);
    if (!read_word(word)) continue;
    errno = 0;
    value = strtol(word, &end, 10);
    if (end == word || errno == ERANGE || value < INT_MIN || value > INT_MAX) continue;
    if (only01 && value != 0 && value != 1) continue;
    return (int)value;
  }
}

int _get_bool(const char *name) { return read_int("%s (true=1/false=0) ? ", name, 1); }

int _get_pure(const char *name) { return read_int("%s (present=1/absent=0) ? ", name, 1); }

int _get_int(const char *name) { return read_int("%s (integer) ? ", name, 0); }

float _get_float(const char *name) {
  char word[WORD_MAX + 1];
  for (;;) {
    char *end;
    float value;
    printf("%s (float) ? ", name);
    if (!read_word(word)) continue;
    value = strtof(word, &end);
    if (end != word) return value;
  }
}

double _get_double(const char *name) {
  char word[WORD_MAX + 1];
  for (;;) {
    char *end;
    double value;
    printf("%s (double) ? ", name);
    if (!read_word(word)) continue;
    value = strtod(word, &end);
    if (end != word) return value;
  }
}

char *_get_string(const char *name) {
  printf("%s (string) ? ", name);
  read_word(string_buf);
  return string_buf;
}

void DWELL_CHECK_O_level(int client, int value) {
  (void)client;
  printf("level = %s\n", value ? "true" : "false");
}

int main(void) {
  unsigned long step = 0;
  DWELL_CHECK_ctx *ctx = DWELL_CHECK_new_ctx(0);

  if (ctx == NULL) {
    fputs("DWELL_CHECK: out of memory\n", stderr);
    return 1;
  }
  for (;;) {
    step++;
    printf("##### STEP %lu ##################\n", step);
    DWELL_CHECK_I_set(ctx, _get_bool("set"));
    DWELL_CHECK_I_second(ctx, _get_bool("second"));
    DWELL_CHECK_I_delay(ctx, _get_int("delay"));
    DWELL_CHECK_step(ctx);
  }
}
