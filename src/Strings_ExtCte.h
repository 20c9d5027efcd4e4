// Tables of names indexed by the kind codes of the system.
#ifndef KORVAL_STRINGS_EXTCTE_H
#define KORVAL_STRINGS_EXTCTE_H

#include "AbstractTree_Type.h"

// Name of every YaccType code: "YLusFile" ... "YExactOne"; "??" for the
// unnamed net-only code 76 and "!!" for 78.
// (kYaccTypes entries.)
extern const char* const* const YACCTYPES;

#endif
