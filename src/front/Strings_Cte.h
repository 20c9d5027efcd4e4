// Definitions of the tables of names (included once, by AbstractTree.cpp).
#ifndef KORVAL_STRINGS_CTE_H
#define KORVAL_STRINGS_CTE_H

#include "Ops.h"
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

// ---- The operator table and its views ------------------------------------
namespace {
struct OpTable {
  OpInfo rows[kYaccTypes];
  constexpr OpTable() : rows() {
    for (auto& r : rows) r = OpInfo{OPF_NONE, "", "", "", "", 0, 0, 0};
#define KORVAL_OP(kind, form, lux, ec, c, label, arity, prec, token) \
  rows[kind] = OpInfo{form, lux, ec, c, label, arity, prec, token};
#include "Ops.def"
#undef KORVAL_OP
  }
};
constexpr OpTable kOpTable;

// A column of the table as an array of texts, with the marks of the two
// codes that are no operator of any net (76, 78).
struct OpColumn {
  const char* texts[kYaccTypes];
  constexpr OpColumn(const char* OpInfo::*column) : texts() {
    for (int k = 0; k < kYaccTypes; k++) texts[k] = kOpTable.rows[k].*column;
    texts[76] = "??";
    texts[78] = "!!";
  }
};
constexpr OpColumn kOpSymbols(&OpInfo::label);
constexpr OpColumn kCOps(&OpInfo::c);

// Every operator's token is one the scanner returns.
constexpr bool TokensKnown() {
  for (const OpInfo& r : kOpTable.rows)
    if (r.token != 0 && (r.token < 0 || r.token > LEX_DOTPERCENT)) return false;
  return true;
}
static_assert(TokensKnown(), "operator token out of range");
static_assert(kOpTable.rows[YMod].token == LEX_MOD && kOpTable.rows[YImp].token == LEX_IMPL,
              "operator tokens");
}  // namespace

const OpInfo* const OPTABLE = kOpTable.rows;

// ---- Printers and dumps -------------------------------------------------
const char* const* const OPSYMS = kOpSymbols.texts;
const char* const* const COPS = kCOps.texts;

const char* const TTYPE[10] = {"Bool",   "Int",      "Real", "Struct", "Array",
                               "Static", "External", "List", "Alias",  "Ptr"};
const char* const VARMODE[4] = {"Input", "Output", "Local", "Ghost"};
const char* const NODEBLOC[4] = {"Node", "Bloc", "Function", "Function"};
const char* const BOOLEAN[2] = {"false", "true"};

#endif
