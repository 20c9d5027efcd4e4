// Runs the scanner and the Lustre parser on texts held in memory.
#ifndef KORVAL_TESTS_FRONTENDFIXTURE_H
#define KORVAL_TESTS_FRONTENDFIXTURE_H

#include <cstdio>
#include <string>

#include "AbstractTree_ExtVar.h"
#include "LexicalAnalysis.h"
#include "symbols.h"

// Makes text the main input, as the driver does for a file.
inline void OpenText(const std::string& text) {
  if (!symboltable) InitSymbols();
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  infile = f;
  incli = 0;
  lexluxfile = 1;
  lexmainfile = 1;
  lexerrors = 0;
  curdir[0] = 0;
  if (luxfilenumber == 0) LuxFile("test.lus");
  LexInit();
}

inline void CloseText() {
  std::fclose(infile);
  infile = nullptr;
}

// Parses text; returns the tree (null when the parser never reached the
// end of the file) and leaves the error count in lexerrors.
inline yaccnode* ParseText(const std::string& text) {
  OpenText(text);
  yaccroot = nullptr;
  yyparse();
  CloseText();
  return yaccroot;
}

#endif
