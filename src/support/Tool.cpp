#include <sys/stat.h>

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "MEMORY.h"
#include "Options.h"
#include "OutputFile.h"
#include "Tool_Var.h"
#include "symbols.h"

// ---- Diagnostics ---------------------------------------------------------

void ErrPrintf(const char* format, ...) {
  std::fflush(stdout);
  va_list ap;
  va_start(ap, format);
  std::vfprintf(stderr, format, ap);
  va_end(ap);
}

void (*exithook)(int status) = nullptr;

void KorvalExit(int status) {
  // An error found while the output files are finished ends the run here.
  static bool finishing = false;
  if (!finishing) {
    finishing = true;
    status = FinishOutputFiles(status);
    outfile = stdout;
    alifile = nullptr;
    finishing = false;
  }
  std::fflush(stdout);
  if (exithook) exithook(status);
  std::exit(status);
}

void KorvalError(int number, const char* where, const char* message) {
  ErrPrintf("\nKorvalError %d in %s:\n %s \n", number, where, message);
  KorvalExit(1);
}

void KorvalErrorS(int number, const char* where, const char* message, int symbol, int nodesymbol) {
  ErrPrintf("\nKorvalError %d in %s:\n %s %s in node %s\n", number, where, message,
            GetString(symbol), nodesymbol ? GetString(nodesymbol) : "");
  KorvalExit(1);
}

void KorvalWarning(int number, const char* where, const char* message) {
  ErrPrintf("\nWarning %d in %s : %s \n", number, where, message);
}

void InternalError(const char* file, int line, const char* what) {
  ErrPrintf("\nInternal error in %s:%d:\n %s \n", file, line, what);
  KorvalExit(1);
}

// ---- Wrapped text writer -------------------------------------------------

// Margins pushed beyond the stack are counted here so that pushes and
// pops stay paired; the margin then stays at the deepest one kept.
static int tabs_overflow = 0;
// Set while the beginning of the current word is already written (a word
// longer than a line, or than the buffer): no break may come before the
// rest of it.
static bool wordstarted = false;

void InitAff(int width, const char* lineend) {
  indent = 0;
  tabs[0] = 0;
  tabs_overflow = 0;
  wordstarted = false;
  taff = 1;
  saff[0] = 0;
  colnb = 0;
  linelength = width;
  std::snprintf(endofline, sizeof endofline, "%s", lineend);
}

void SetTab() {
  if (indent + 1 < kAffTabs)
    tabs[++indent] = colnb;
  else
    tabs_overflow++;
}

void EraseTab() {
  if (tabs_overflow > 0)
    tabs_overflow--;
  else if (indent > 0)
    indent--;
}

// The writer's output runs on one thread only, so the stream need not be
// locked for each word.
static void PutOut(const char* s, size_t n) {
#ifdef __GLIBC__
  fwrite_unlocked(s, 1, n, outfile);
#else
  std::fwrite(s, 1, n, outfile);
#endif
}

static void Spaces(int n) {
  static const char blanks[] = "                                                                ";
  const int chunk = static_cast<int>(sizeof blanks) - 1;
  while (n > 0) {
    int k = n < chunk ? n : chunk;
    PutOut(blanks, static_cast<size_t>(k));
    n -= k;
  }
}

void LeftMargin() {
  colnb = tabs[indent];
  Spaces(colnb);
}

// Where the writer's text goes: the output stream, or a string.
namespace {
struct AffSink {
  std::string* str;
  void Put(const char* s, size_t n) {
    if (str)
      str->append(s, n);
    else
      PutOut(s, n);
  }
  void Put(const char* s) { Put(s, std::strlen(s)); }
};
}  // namespace

static void FlushWord(AffSink& out) {
  out.Put(saff, static_cast<size_t>(taff - 1));
  taff = 1;
  saff[0] = 0;
}

// Breaks the line in front of the pending word when it does not fit.
static void BreakBeforeWord(AffSink& out, bool wrap) {
  if (!wordstarted && taff + colnb > linelength && wrap) {
    out.Put(endofline);
    LeftMargin();
  }
}

// Writes the pending word (or its part) and counts its columns.
static void PlaceWord(AffSink& out) {
  int len = taff - 1;
  FlushWord(out);
  colnb += len;
}

// The one wrapping algorithm behind Aff and StringAff. A word is kept in
// `saff` until it ends and is then placed on the line; a break is only
// made in front of a word, and counts one column for the space after it.
// A word that cannot fit even on a fresh line (or fills the buffer) is
// written as it comes, without any break before or inside it, and its
// columns are counted, so that the next word goes to a new line.
static void AffTo(AffSink out, const char* s, bool wrap) {
  for (const char* p = s; *p; p++) {
    char c = *p;
    if (c == '\n') {
      FlushWord(out);
      wordstarted = false;
      out.Put("\n", 1);
      LeftMargin();
    } else if (c == ' ') {
      BreakBeforeWord(out, wrap);
      PlaceWord(out);
      wordstarted = false;
      out.Put(" ", 1);
      colnb++;
    } else {
      saff[taff - 1] = c;
      saff[taff] = 0;
      taff++;
      if (tabs[indent] + taff > linelength || taff >= kAffWord) {
        PlaceWord(out);
        wordstarted = true;
      }
    }
  }
  BreakBeforeWord(out, wrap);
  PlaceWord(out);
  wordstarted = false;
}

void Aff(const char* s) { AffTo(AffSink{nullptr}, s, wrapline != 0); }

void StringAff(std::string& t, const char* s) { AffTo(AffSink{&t}, s, true); }

void AffPrintf(const char* format, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n < static_cast<int>(sizeof buf)) {
    Aff(buf);
    return;
  }
  // Longer texts are formatted again into storage of their size.
  std::string big(static_cast<size_t>(n) + 1, '\0');
  va_start(ap, format);
  std::vsnprintf(&big[0], big.size(), format, ap);
  va_end(ap);
  Aff(big.c_str());
}

// ---- Files ---------------------------------------------------------------

int PathName(const char* prefix) {
  for (int i = 0; i < pathnumber; i++)
    if (std::strcmp(pathtable[i], prefix) == 0) return i + 1;
  if (pathnumber >= kPathTable) KorvalError(2, "Path", "Path table full");
  size_t n = std::strlen(prefix);
  char* s = static_cast<char*>(std::malloc(n + 1));
  if (!s) OutOfMemory();
  std::memcpy(s, prefix, n + 1);
  pathtable[pathnumber++] = s;
  return pathnumber;
}

// Opens name for reading; a directory is no file to read (reading it
// would give an empty text). Files opened are remembered as inputs.
static FILE* OpenInput(const char* name) {
  FILE* f = std::fopen(name, "r");
  if (!f) return nullptr;
  struct stat st;
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  NoteInputFile(f);
  return f;
}

FILE* OpenReadFile(const char* name, int) {
  FILE* f = OpenInput(name);
  if (f) return f;
  std::string path;
  for (int i = 0; i < pathnumber; i++) {
    path.assign(pathtable[i]);
    path.append(name);
    f = OpenInput(path.c_str());
    if (f) return f;
  }
  return nullptr;
}

// ---- Text helpers --------------------------------------------------------

static bool WordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

int strgetw(int& pos, const char* s, char* word, size_t size) {
  while (s[pos] && std::isspace(static_cast<unsigned char>(s[pos]))) pos++;
  size_t n = 0;
  if (!s[pos]) {
    if (size) word[0] = 0;
    return 0;
  }
  if (WordChar(s[pos])) {
    while (WordChar(s[pos])) {
      if (n + 1 < size) word[n++] = s[pos];
      pos++;
    }
  } else {
    if (n + 1 < size) word[n++] = s[pos];
    pos++;
  }
  if (size) word[n] = 0;
  return 1;
}
