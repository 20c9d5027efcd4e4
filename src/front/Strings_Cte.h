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

const OpInfo OPTABLE[kYaccTypes] = {
#define KORVAL_ROW(k) kOpTable.rows[k]
    KORVAL_ROW(0),  KORVAL_ROW(1),  KORVAL_ROW(2),  KORVAL_ROW(3),  KORVAL_ROW(4),  KORVAL_ROW(5),
    KORVAL_ROW(6),  KORVAL_ROW(7),  KORVAL_ROW(8),  KORVAL_ROW(9),  KORVAL_ROW(10), KORVAL_ROW(11),
    KORVAL_ROW(12), KORVAL_ROW(13), KORVAL_ROW(14), KORVAL_ROW(15), KORVAL_ROW(16), KORVAL_ROW(17),
    KORVAL_ROW(18), KORVAL_ROW(19), KORVAL_ROW(20), KORVAL_ROW(21), KORVAL_ROW(22), KORVAL_ROW(23),
    KORVAL_ROW(24), KORVAL_ROW(25), KORVAL_ROW(26), KORVAL_ROW(27), KORVAL_ROW(28), KORVAL_ROW(29),
    KORVAL_ROW(30), KORVAL_ROW(31), KORVAL_ROW(32), KORVAL_ROW(33), KORVAL_ROW(34), KORVAL_ROW(35),
    KORVAL_ROW(36), KORVAL_ROW(37), KORVAL_ROW(38), KORVAL_ROW(39), KORVAL_ROW(40), KORVAL_ROW(41),
    KORVAL_ROW(42), KORVAL_ROW(43), KORVAL_ROW(44), KORVAL_ROW(45), KORVAL_ROW(46), KORVAL_ROW(47),
    KORVAL_ROW(48), KORVAL_ROW(49), KORVAL_ROW(50), KORVAL_ROW(51), KORVAL_ROW(52), KORVAL_ROW(53),
    KORVAL_ROW(54), KORVAL_ROW(55), KORVAL_ROW(56), KORVAL_ROW(57), KORVAL_ROW(58), KORVAL_ROW(59),
    KORVAL_ROW(60), KORVAL_ROW(61), KORVAL_ROW(62), KORVAL_ROW(63), KORVAL_ROW(64), KORVAL_ROW(65),
    KORVAL_ROW(66), KORVAL_ROW(67), KORVAL_ROW(68), KORVAL_ROW(69), KORVAL_ROW(70), KORVAL_ROW(71),
    KORVAL_ROW(72), KORVAL_ROW(73), KORVAL_ROW(74), KORVAL_ROW(75), KORVAL_ROW(76), KORVAL_ROW(77),
    KORVAL_ROW(78),
#undef KORVAL_ROW
};
static_assert(kYaccTypes == 79, "OPTABLE lists every code");

// ---- Printers and dumps -------------------------------------------------
const char* const* const OPSYMS = kOpSymbols.texts;
const char* const* const COPS = kCOps.texts;

const char* const TTYPE[10] = {"Bool",   "Int",      "Real", "Struct", "Array",
                               "Static", "External", "List", "Alias",  "Ptr"};
const char* const VARMODE[4] = {"Input", "Output", "Local", "Ghost"};
const char* const NODEBLOC[4] = {"Node", "Bloc", "Function", "Function"};
const char* const BOOLEAN[2] = {"false", "true"};

#endif
