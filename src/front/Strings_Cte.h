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

// ---- Printers and dumps -------------------------------------------------
namespace {
struct OpSymbolTable {
  const char* syms[kYaccTypes];
  constexpr OpSymbolTable() : syms() {
    for (auto& s : syms) s = "";
    syms[YEnum] = "..";
    syms[YAssert] = "Ass";
    syms[YLeftList] = "()";
    syms[YOnlyOne] = "#";
    syms[YSelect] = "[]";
    syms[YPermut] = "{}";
    syms[YPre] = "pre";
    syms[YCurrent] = "cur";
    syms[YArrow] = "->";
    syms[YWhen] = "when";
    syms[YCond] = "if";
    syms[YNot] = "not";
    syms[YXor] = "xor";
    syms[YOr] = "or";
    syms[YAnd] = "and";
    syms[YEqual] = "=";
    syms[YNEqual] = "<>";
    syms[YLT] = "<";
    syms[YLTE] = "<=";
    syms[YGT] = ">";
    syms[YGTE] = ">=";
    syms[YUMinus] = "-";
    syms[YMul] = "*";
    syms[YDiv] = "div";
    syms[YMod] = "mod";
    syms[YSum] = "+";
    syms[YMinus] = "-";
    syms[YDeTuple] = ")(";
    syms[YDeStruct] = "][";
    syms[YDeSelect] = "][";
    syms[YInt] = "int";
    syms[YReel] = "real";
    syms[YSlash] = "/";
    syms[YWith] = "with";
    syms[YPipe] = "|";
    syms[YPower] = "**";
    syms[YLength] = "length";
    syms[YImp] = "implies";
    syms[76] = "??";
    syms[YExactOne] = "&";
    syms[78] = "!!";
  }
};
constexpr OpSymbolTable kOpSymbols;
}  // namespace

const char* const* const OPSYMS = kOpSymbols.syms;

const char* const TTYPE[10] = {"Bool",   "Int",      "Real", "Struct", "Array",
                               "Static", "External", "List", "Alias",  "Ptr"};
const char* const VARMODE[4] = {"Input", "Output", "Local", "Ghost"};
const char* const NODEBLOC[4] = {"Node", "Bloc", "Function", "Function"};
const char* const BOOLEAN[2] = {"false", "true"};

#endif
