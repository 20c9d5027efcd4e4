// The scanner shared by the Lustre and placement grammars, with its
// include stack and the reporter of syntax errors.
#ifndef KORVAL_LEXICALANALYSIS_H
#define KORVAL_LEXICALANALYSIS_H

#include <cstdio>

// Token codes returned by LexGet (besides 0 at the end of the input and
// the code of any other single character), from Tokens.def. The grammars
// declare the same numbers for their tokens, checked when they compile.
enum LexToken {
#define KORVAL_TOKEN(name, code, text) LEX_##name = code,
#include "Tokens.def"
#undef KORVAL_TOKEN
};

// Size of token texts (at most kLexText - 1 characters are kept; the rest
// of a longer word, number or pragma is read and dropped) and of paths.
constexpr int kLexText = 1024;
// Deepest include nesting.
constexpr int kInclude = 20;

extern FILE* infile;            // stream being read
extern char carcour;            // look-ahead character; 0 at end of file
extern int lexcarcour;          // last value read from the stream (end of file: -1)
extern char motcour[kLexText];  // text of the token being read
extern char motmin[kLexText];   // lower-case copy of the word being read
extern int lexline;             // newlines read so far in the current file
extern int lexluxfile;          // file-table number of the current file
extern int lexmainfile;         // file-table number of the file read at level 0 (set by the driver)
extern int lexerrors;           // syntax errors reported
extern int incli;               // include depth
extern char inclc[kInclude];    // per level: look-ahead to resume with
extern FILE* inclf[kInclude];   // per level: suspended stream
extern int incln[kInclude];     // per level: suspended lexline
extern int incfile[kInclude];   // per level: suspended lexluxfile
extern char incdir[kInclude][kLexText];   // per level: suspended curdir
extern char incpath[kInclude][kLexText];  // per level: suspended curfile
extern char curfile[kLexText];            // path of the include file being read
extern char curdir[kLexText];  // directory of relative include names ("" = working directory)

// The text of the last token that has one (identifier, number, pragma,
// "bool", "int", "real", "true", "false"). It stays valid for the whole
// run, so a parser may keep it on its value stack: each parser's yylex
// copies it into its own value slot after LexGet.
extern const char* lexvalue;

// Starts reading infile: line 0, first character in carcour.
void LexInit();
// The next token code.
int LexGet();
// Reads one character of f (0 at end of file), counting newlines.
char GetChar(FILE* f);
// Makes text the value of the current token.
void LexPutString(const char* text);
// Gives back the storage of the token texts once a parse is over (the
// texts of the tokens read so far become invalid).
void LexReleaseTexts();
// Reports a syntax error at the current token and counts it; the run
// goes on until the end of the parse.
void LexKorvalError(const char* message);

#endif
