// Diagnostics, the wrapped text writer and the input search path.
#ifndef KORVAL_TOOL_EXTVAR_H
#define KORVAL_TOOL_EXTVAR_H

#include <cstdio>
#include <string>

// ---- Diagnostics ---------------------------------------------------------

// Shared buffer where messages with variable parts are formatted (with
// snprintf, never with user text as the format).
extern char errst[256];

// Prints "\nKorvalError %d in %s:\n %s \n" on standard error and ends the
// run with status 1.
[[noreturn]] void KorvalError(int number, const char* where, const char* message);
// As KorvalError, naming a symbol and the node it belongs to (node 0: none).
[[noreturn]] void KorvalErrorS(int number, const char* where, const char* message, int symbol,
                               int nodesymbol);
// Prints "\nWarning %d in %s : %s \n" on standard error and returns.
void KorvalWarning(int number, const char* where, const char* message);
// Reports a broken invariant of the compiler itself (not a user error),
// naming the source file and line, and ends the run with status 1.
[[noreturn]] void InternalError(const char* file, int line, const char* what);
#define KORVAL_INTERNAL(what) InternalError(__FILE__, __LINE__, what)

// Every write to standard error goes through here: standard output is
// flushed first, so that the user sees both streams in program order.
void ErrPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Flushes the output streams and ends the process with the given status.
[[noreturn]] void KorvalExit(int status);
// When set, KorvalExit hands the status to this function instead of ending
// the process; it must not return (a fuzzing harness jumps back to its
// loop with it).
extern void (*exithook)(int status);

// ---- Wrapped text writer -------------------------------------------------

// Longest pending word kept before it is written out, and deepest margin stack.
constexpr int kAffWord = 513;
constexpr int kAffTabs = 512;

extern int linelength;
extern char endofline[128];
extern char saff[kAffWord];
extern int taff;
extern int colnb;
extern int tabs[kAffTabs];
extern int indent;
extern int wrapline;

// Resets the writer: margin 0, nothing pending, column 0.
void InitAff(int width, const char* lineend);
// Writes s to `outfile`, breaking lines only in front of words.
void Aff(const char* s);
// As Aff, but appends the text to t; margins are still written to `outfile`.
void StringAff(std::string& t, const char* s);
// Pushes the current column as the left margin / pops it.
void SetTab();
void EraseTab();
// Starts a line at the current margin.
void LeftMargin();
// printf-style text through Aff.
void AffPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Files ---------------------------------------------------------------

constexpr int kPathTable = 100;
extern char* pathtable[kPathTable];
extern int pathnumber;

// Adds a search prefix (put directly in front of file names); returns its
// 1-based position.
int PathName(const char* prefix);
// Opens name for reading as given, else behind each search prefix in turn.
FILE* OpenReadFile(const char* name, int unused);

// ---- Text helpers --------------------------------------------------------

// Reads the next word of s from position pos into word (at most size - 1
// characters): a run of letters, digits and "_", or else one character.
// Returns 0 at the end of s.
int strgetw(int& pos, const char* s, char* word, size_t size);

#endif
