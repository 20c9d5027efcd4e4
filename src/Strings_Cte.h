// Definitions of the tables of names (included once, by AbstractTree.cpp).
#ifndef KORVAL_STRINGS_CTE_H
#define KORVAL_STRINGS_CTE_H

#include "Strings_ExtCte.h"

namespace {
struct YaccTypeNameTable {
  const char* names[kYaccTypes];
  constexpr YaccTypeNameTable() : names() {
    names[76] = "??";
    names[78] = "!!";
#define KORVAL_YACCTYPE_NAME(name, code) names[code] = #name;
    KORVAL_YACCTYPES(KORVAL_YACCTYPE_NAME)
#undef KORVAL_YACCTYPE_NAME
  }
};
constexpr YaccTypeNameTable kYaccTypeNames;
}  // namespace

const char* const* const YACCTYPES = kYaccTypeNames.names;

#endif
