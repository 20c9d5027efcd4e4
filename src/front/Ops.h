// The table of operators (Ops.def), indexed by operator code.
#ifndef KORVAL_OPS_H
#define KORVAL_OPS_H

#include "AbstractTree_Type.h"
#include "LexicalAnalysis.h"

enum OpForm { OPF_NONE = 0, OPF_INFIX, OPF_PREFIX, OPF_OWN };

struct OpInfo {
  OpForm form;        // OPF_NONE: the code is no operator
  const char* lux;    // -l text
  const char* ec;     // -E text
  const char* c;      // C spelling
  const char* label;  // drawing label
  int arity;          // -1: any number of inputs
  int prec;           // grammar precedence level (0: none)
  int token;          // source token (0: none)
};

// One row per code 0 .. kYaccTypes - 1; codes that are no operator have
// form OPF_NONE and empty texts.
extern const OpInfo* const OPTABLE;  // (kYaccTypes rows)

inline const OpInfo& OpRow(int code) {
  static const OpInfo none{OPF_NONE, "", "", "", "", 0, 0, 0};
  return code >= 0 && code < kYaccTypes ? OPTABLE[code] : none;
}

#endif
