// The hand-written scanner of both grammars.
//
// Reads infile one character at a time with one character of look-ahead
// (carcour), skips white space and comments, turns "korval" comments into
// pragma tokens and follows "include" directives through a stack of
// suspended files. Syntax errors are counted, not fatal.
#include "LexicalAnalysis.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

#include "AbstractTree_ExtVar.h"
#include "MEMORY.h"
#include "Tool_ExtVar.h"

FILE* infile;
char carcour;
int lexcarcour;
char motcour[kLexText];
char motmin[kLexText];
int lexline;
int lexluxfile = 1;
int lexmainfile = 1;
int lexerrors;
int incli;
char inclc[kInclude];
FILE* inclf[kInclude];
int incln[kInclude];
int incfile[kInclude];
char incdir[kInclude][kLexText];
char incpath[kInclude][kLexText];
char curfile[kLexText];
char curdir[kLexText];
const char* lexvalue = "";

// A character pushed back in front of the stream (only the second "." of
// "1..": the number ends before it).
static int lexpushed = -1;

// The C classification of every byte, looked up once: white space and
// the characters of words (letters, digits, "_").
namespace {
struct CharClasses {
  bool space[256];
  bool word[256];
  CharClasses() {
    for (int c = 0; c < 256; c++) {
      space[c] = std::isspace(c) != 0;
      word[c] = std::isalnum(c) != 0 || c == '_';
    }
  }
};
const CharClasses charclasses;
}  // namespace

static bool IsSpace(char c) { return charclasses.space[static_cast<unsigned char>(c)]; }
static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
static bool IsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
static bool IsWord(char c) { return charclasses.word[static_cast<unsigned char>(c)]; }
static char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

char GetChar(FILE* f) {
  int c = getc_unlocked(f);
  lexcarcour = c;
  if (c == '\n') lexline++;
  return c == EOF ? 0 : static_cast<char>(c);
}

// Advances the look-ahead.
static void Advance() {
  if (lexpushed >= 0) {
    carcour = static_cast<char>(lexpushed);
    lexpushed = -1;
    return;
  }
  carcour = GetChar(infile);
}

void LexInit() {
  lexline = 0;
  lexpushed = -1;
  carcour = GetChar(infile);
}

// Token texts are copied into pages that stay put while a parse runs, so
// that the parsers may keep them on their value stacks without copying
// them again. A text is at most kLexText - 1 characters, so it always fits
// in a fresh page. Once a parse is over the tree holds no text (names are
// symbols, numbers values), and LexReleaseTexts hands the pages on.
static constexpr size_t kTextPage = size_t(1) << 16;
static std::vector<char*> textpages;
static char* textpage = nullptr;
static size_t textleft = 0;

void LexPutString(const char* text) {
  size_t n = std::strlen(text) + 1;
  if (n > textleft) {
    textpage = static_cast<char*>(MemAlloc(kTextPage));
    textpages.push_back(textpage);
    textleft = kTextPage;
  }
  std::memcpy(textpage, text, n);
  lexvalue = textpage;
  textpage += n;
  textleft -= n;
}

void LexReleaseTexts() {
  for (char* page : textpages) MemRecycle(page, kTextPage);
  textpages.clear();
  textpage = nullptr;
  textleft = 0;
  lexvalue = "";
}

void LexKorvalError(const char* message) {
  ErrPrintf(" %s detected while reading `%s` (token %d) ", message, motcour, lexcarcour);
  ErrPrintf("line %d ", carcour == '\n' ? lexline : lexline + 1);
  if (incli > 0)
    ErrPrintf("in include file %s\n", curfile);
  else
    ErrPrintf("in main file %s\n", lexmainfile <= luxfilenumber ? LuxFileString(lexmainfile) : "");
  lexerrors++;
}

// ---- Pieces of LexGet ----------------------------------------------------

// Appends c to a token text of length n, dropping what does not fit.
static void Put(char* text, int& n, char c) {
  if (n < kLexText - 1) text[n++] = c;
}

struct LexKeyword {
  const char* text;
  int code;  // 0 for "include"
  size_t length = std::strlen(text);
};

// The keywords: the tokens of Tokens.def spelled with letters, and
// "include". Compared exactly (case included), sorted and grouped by first
// letter so that a word is compared with a handful of them at most.
static int Keyword(const char* word, size_t length) {
  static std::vector<LexKeyword> keywords;
  // first[c - 'a'] .. first[c - 'a' + 1]: the keywords starting with c.
  static int first[27];
  if (keywords.empty()) {
    keywords.push_back({"include", 0});
#define KORVAL_TOKEN(name, code, text) \
  if (text[0] >= 'a' && text[0] <= 'z') keywords.push_back({text, LEX_##name});
#include "Tokens.def"
#undef KORVAL_TOKEN
    std::sort(keywords.begin(), keywords.end(), [](const LexKeyword& a, const LexKeyword& b) {
      return std::strcmp(a.text, b.text) < 0;
    });
    int count = static_cast<int>(keywords.size());
    for (int c = 0; c <= 26; c++) {
      int k = 0;
      while (k < count && keywords[k].text[0] - 'a' < c) k++;
      first[c] = k;
    }
  }
  if (word[0] < 'a' || word[0] > 'z') return -1;
  int c = word[0] - 'a';
  for (int k = first[c]; k < first[c + 1]; k++)
    if (keywords[k].length == length && std::memcmp(keywords[k].text, word, length) == 0)
      return keywords[k].code;
  return -1;
}

// An integer literal is an int: at most 2147483647 (a larger one would
// silently become another number).
static bool IntegerFits(const char* digits) {
  long long v = 0;
  for (const char* p = digits; *p; p++) {
    v = v * 10 + (*p - '0');
    if (v > INT_MAX) return false;
  }
  return true;
}

// Digits, then a fraction and an exponent for a real (1. and 2e are real
// texts). "1..5" is 1, "..", 5: the number stops before the first dot.
static int LexNumber() {
  int n = 0;
  while (IsDigit(carcour)) {
    Put(motcour, n, carcour);
    Advance();
  }
  int code = LEX_INTEGER;
  if (carcour == '.') {
    char d = GetChar(infile);
    if (d == '.') {
      lexpushed = '.';  // carcour stays the first dot
    } else {
      code = LEX_REALNUM;
      Put(motcour, n, '.');
      carcour = d;
      while (IsDigit(carcour)) {
        Put(motcour, n, carcour);
        Advance();
      }
    }
  }
  if (carcour == 'e' || carcour == 'E') {
    code = LEX_REALNUM;
    Put(motcour, n, carcour);
    Advance();
    if (carcour == '+' || carcour == '-') {
      Put(motcour, n, carcour);
      Advance();
    }
    while (IsDigit(carcour)) {
      Put(motcour, n, carcour);
      Advance();
    }
  }
  motcour[n] = 0;
  LexPutString(motcour);
  if (code == LEX_INTEGER && !IntegerFits(motcour)) LexKorvalError("Integer literal out of range");
  return code;
}

// Reads up to 6 letters, folded to lower case; true when they spell
// "korval" (the comment is a pragma).
static bool PragmaKeyword() {
  char word[7];
  int k = 0;
  while (k < 6 && IsAlpha(carcour)) {
    word[k++] = Lower(carcour);
    Advance();
  }
  word[k] = 0;
  return std::strcmp(word, "korval") == 0;
}

// After "--". Returns LEX_PRAGMA for a pragma line, else 0 (comment
// skipped, up to its newline).
static int LineComment() {
  if (carcour == '\n') {
    Advance();
    return 0;
  }
  while (carcour != '\n' && IsSpace(carcour)) Advance();
  if (carcour != '\n' && PragmaKeyword()) {
    int n = 0;
    while (carcour && carcour != '\n') {
      Put(motcour, n, carcour);
      Advance();
    }
    if (n > 0) n--;  // the last character of the line is not part of the text
    motcour[n] = 0;
    LexPutString(motcour);
    return LEX_PRAGMA;
  }
  while (carcour && carcour != '\n') Advance();
  return 0;
}

// After "(*". Returns LEX_PRAGMA for a pragma block, else 0 (comment
// skipped up to the first "*)"; comments do not nest).
static int BlockComment() {
  while (IsSpace(carcour)) Advance();
  if (PragmaKeyword()) {
    if (carcour) Advance();  // the separator after the keyword
    int n = 0;
    while (carcour) {
      if (carcour == '*') {
        Advance();
        if (carcour == ')') {
          Advance();
          break;
        }
        Put(motcour, n, '*');
        continue;
      }
      Put(motcour, n, carcour);
      Advance();
    }
    motcour[n] = 0;
    LexPutString(motcour);
    return LEX_PRAGMA;
  }
  char prev = 0;
  while (carcour && !(prev == '*' && carcour == ')')) {
    prev = carcour;
    Advance();
  }
  if (carcour) Advance();
  return 0;
}

// After "/*": skips to the first "*/".
static void CComment() {
  char prev = 0;
  while (carcour && !(prev == '*' && carcour == '/')) {
    prev = carcour;
    Advance();
  }
  if (carcour) Advance();
}

// Restores the file suspended at level incli - 1.
static void PopInclude() {
  incli--;
  carcour = inclc[incli];
  infile = inclf[incli];
  lexline = incln[incli];
  lexluxfile = incfile[incli];
  lexpushed = -1;
  std::memcpy(curdir, incdir[incli], kLexText);
  std::memcpy(curfile, incpath[incli], kLexText);
}

// Appends to dst (of kLexText characters) "/" when dst is not empty, then
// the first len characters of s. False when the result would not fit.
static bool JoinPath(char* dst, const char* s, size_t len) {
  size_t n = std::strlen(dst);
  size_t sep = n > 0 ? 1 : 0;
  if (n + sep + len >= static_cast<size_t>(kLexText)) return false;
  if (sep) dst[n++] = '/';
  std::memcpy(dst + n, s, len);
  dst[n + len] = 0;
  return true;
}

// [[noreturn]] report of an include that cannot be read.
[[noreturn]] static void IncludeFailure(const char* path, int including) {
  std::snprintf(errst, sizeof errst, "Unable to open include file %s from file %s", path,
                LuxFileString(including));
  KorvalError(327, "LexGet", errst);
}

// After the word "include": reads the quoted name, suspends the current
// file and opens the included one (or skips it when a file of the same
// base name was read already).
static void LexInclude() {
  if (incli >= kInclude) KorvalError(999, "LexGet", "Too many include levels");
  while (IsSpace(carcour)) Advance();
  if (carcour != '"') {
    LexKorvalError("syntax error i");
    return;
  }
  Advance();
  while (IsSpace(carcour)) Advance();
  char name[kLexText];
  int n = 0;
  bool toolong = false;
  while (carcour && !IsSpace(carcour) && carcour != '"') {
    if (n < kLexText - 1)
      name[n++] = carcour;
    else
      toolong = true;
    Advance();
  }
  name[n] = 0;
  while (carcour && carcour != '"') Advance();
  if (!carcour) {
    LexKorvalError("syntax error j");
    return;
  }
  Advance();  // the character after the closing quote resumes this file

  // Suspend the current file. The message of a failed open names the
  // including file, except the file read at level 0 (left empty).
  int including = incli > 0 ? lexluxfile : 0;
  inclc[incli] = carcour;
  inclf[incli] = infile;
  incln[incli] = lexline;
  incfile[incli] = lexluxfile;
  std::memcpy(incdir[incli], curdir, kLexText);
  std::memcpy(incpath[incli], curfile, kLexText);

  // Resolve the name against curdir, which becomes the included file's
  // directory.
  const char* slash = std::strrchr(name, '/');
  size_t dirlen = slash ? static_cast<size_t>(slash - name) : 0;
  bool fits = !toolong;
  if (name[0] == '/' || name[0] == '.') {
    std::memcpy(curfile, name, static_cast<size_t>(n) + 1);
    std::memcpy(curdir, name, dirlen);
    curdir[dirlen] = 0;
  } else {
    curfile[0] = 0;
    std::memcpy(curfile, curdir, kLexText);
    fits = fits && JoinPath(curfile, name, static_cast<size_t>(n));
    if (fits && slash) fits = JoinPath(curdir, name, dirlen);
  }
  incli++;
  if (!fits) IncludeFailure(name, including);
  lexline = 0;
  lexluxfile = LuxFile(curfile);
  if (lexluxfile == 0) {  // already read
    PopInclude();
    return;
  }
  infile = OpenReadFile(curfile, 0);
  if (!infile) IncludeFailure(curfile, including);
  LexInit();
}

int LexGet() {
  for (;;) {
    while (IsSpace(carcour)) Advance();
    if (IsDigit(carcour)) return LexNumber();

    int n = 0;
    while (IsWord(carcour)) {
      if (n < kLexText - 1) motcour[n++] = carcour;
      Advance();
    }
    motcour[n] = 0;
    if (n > 0) {
      // motmin is the lower-case copy of the word for a word that starts
      // with "_", the word as written for any other.
      if (motcour[0] == '_') {
        for (int i = 0; i <= n; i++) motmin[i] = Lower(motcour[i]);
        LexPutString(motcour);
        return LEX_IDENT;
      }
      if (!std::islower(static_cast<unsigned char>(Lower(motcour[0]))))
        KorvalError(6, "LexGet", "Impossible");
      std::memcpy(motmin, motcour, static_cast<size_t>(n) + 1);
      int code = Keyword(motcour, static_cast<size_t>(n));
      if (code == 0) {
        LexInclude();
        continue;
      }
      if (code < 0) {
        LexPutString(motcour);
        return LEX_IDENT;
      }
      if (code == LEX_BOOL || code == LEX_FALSE || code == LEX_INT || code == LEX_REAL ||
          code == LEX_TRUE)
        LexPutString(motcour);
      return code;
    }

    char c = carcour;
    motcour[0] = c;
    motcour[1] = 0;
    if (c == 0) {
      if (incli == 0) return 0;
      std::fclose(infile);
      PopInclude();
      continue;
    }
    Advance();
    char d = carcour;
    int code = 0;
    if (c == '.' && d == '.')
      code = LEX_DOTDOT;
    else if (c == '.' && d == '%')
      code = LEX_DOTPERCENT;
    else if (c == '>' && d == '=')
      code = LEX_GTE;
    else if (c == '<' && d == '=')
      code = LEX_LTE;
    else if (c == '<' && d == '>')
      code = LEX_NEQ;
    else if (c == '-' && d == '>')
      code = LEX_ARROW;
    else if (c == '*' && d == '*')
      code = LEX_POWER;
    else if (c == '=' && d == '>')
      code = LEX_IMPL;
    if (code) {
      motcour[1] = d;
      motcour[2] = 0;
      Advance();
      return code;
    }
    if (c == '-' && d == '-') {
      Advance();
      if (LineComment()) return LEX_PRAGMA;
      continue;
    }
    if (c == '(' && d == '*') {
      Advance();
      if (BlockComment()) return LEX_PRAGMA;
      continue;
    }
    if (c == '/' && d == '*') {
      Advance();
      CComment();
      continue;
    }
    return static_cast<unsigned char>(c);
  }
}
