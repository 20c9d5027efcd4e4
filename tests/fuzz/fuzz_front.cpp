// Coverage-guided fuzzing of the front end and net construction.
//
// Each input is read as a Lustre file: lexer, parser, net construction,
// then every node is printed as Lustre (-l) and dumped (-t) to /dev/null.
// A run that korval would end (an error, syntax errors) jumps back here
// through the exit hook instead of ending the process. Storage is never
// given back within a process, so the fuzzer is run in rounds of a bounded
// number of inputs (see README.md).
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "AbstractTree_ExtVar.h"
#include "BuildNet.h"
#include "LexicalAnalysis.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "PrintLustre.h"
#include "PrintDump.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

namespace {
std::jmp_buf back;
FILE* devnull = nullptr;

[[noreturn]] void BackToFuzzer(int) { std::longjmp(back, 1); }

// Closes the input and every suspended include (a failed include leaves
// the including file both current and suspended).
void CloseInputs() {
  FILE* closed = infile;
  if (infile) std::fclose(infile);
  while (incli > 0) {
    incli--;
    if (inclf[incli] && inclf[incli] != closed) std::fclose(inclf[incli]);
    closed = inclf[incli];
  }
  infile = nullptr;
}

void RunOne(const uint8_t* data, size_t size) {
  infile = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (!infile) return;
  outfile = devnull;
  incli = 0;
  curdir[0] = 0;
  yaccroot = zaccroot = nullptr;
  luxfilenumber = 0;
  lexmainfile = LuxFile("fuzz.lus");
  lexluxfile = lexmainfile;
  LexInit();
  lexerrors = 0;
  yyparse();
  CloseInputs();
  if (lexerrors > 0 || !yaccroot) return;
  BuildNet();
  Iter ir;
  Net* n = nullptr;
  Begin(rootnet->sons, ir);
  while (Next(rootnet->sons, ir, n)) {
    NewMetaMark();
    InitAff(80, "\n");
    LuxPrint(n);
    NewMetaMark();
    FullDataPrintInit(n);
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitSymbols();
  devnull = std::fopen("/dev/null", "w");
  exithook = BackToFuzzer;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (setjmp(back) == 0)
    RunOne(data, size);
  else
    CloseInputs();
  return 0;
}
