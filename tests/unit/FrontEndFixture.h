// Runs the scanner and the Lustre parser on texts held in memory.
#ifndef KORVAL_TESTS_FRONTENDFIXTURE_H
#define KORVAL_TESTS_FRONTENDFIXTURE_H

#include <cstdio>
#include <string>

#include "AbstractTree_ExtVar.h"
#include "Strings_ExtCte.h"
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

// A compact form of a tree: leaves by their value, inner nodes as their
// kind name without the Y followed by their sons, lists in braces when
// they have more than one element.
inline std::string S(const yaccnode* n);

inline std::string One(const yaccnode* n) {
  if (!n) return "_";
  switch (n->ytype) {
    case YIdent:
    case YPType:
    case YPragma:
    case YBConst: return GetString(n->symbol);
    case YIConst: return std::to_string(n->ivalue);
    case YRConst: return "r" + std::to_string(n->rvalue);
    default: break;
  }
  int sons = 0;
  for (int i = 0; i < 4; i++)
    if (n->sons[i]) sons = i + 1;
  std::string name = YACCTYPES[n->ytype];
  std::string s = (name[0] == 'Y' ? name.substr(1) : name) + "(";
  for (int i = 0; i < sons; i++) s += (i ? " " : "") + S(n->sons[i]);
  return s + ")";
}

inline std::string S(const yaccnode* n) {
  if (n && n->brother) {
    std::string s = "{";
    for (; n; n = n->brother) s += One(n) + (n->brother ? " " : "}");
    return s;
  }
  return One(n);
}

#endif
