// Tables of names indexed by the kind codes of the system.
#ifndef KORVAL_STRINGS_EXTCTE_H
#define KORVAL_STRINGS_EXTCTE_H

#include "AbstractTree_Type.h"

// Name of every YaccType code: "YLusFile" ... "YExactOne"; "??" for the
// unnamed net-only code 76 and "!!" for 78.
// (kYaccTypes entries.)
extern const char* const* const YACCTYPES;
// YACCTYPES[code], or "??" for a code out of the table.
const char* YaccTypeName(int code);

// ---- Printers and dumps -------------------------------------------------
// Short symbol of every operator code, used to label operators in
// drawings ("" where none).
extern const char* const* const OPSYMS;  // (kYaccTypes entries)
// C spelling of every operator code ("" where none), for the C generator.
extern const char* const* const COPS;  // (kYaccTypes entries)
// Both are columns of the operator table (Ops.def, Ops.h).
// Dump words of the type kinds (TType), variable modes (IOL), net kinds
// (NBF) and boolean values.
extern const char* const TTYPE[10];
extern const char* const VARMODE[4];
extern const char* const NODEBLOC[4];
extern const char* const BOOLEAN[2];

#endif
