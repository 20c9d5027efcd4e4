// Times the parse alone (scanner, grammar and tree construction) of each
// file named on the command line, one file per process run:
//
//   parse_bench FILE.lus
//
// prints the file size, the parse time and the rate in MB/s.
#include <chrono>
#include <cstdio>

#include "AbstractTree_ExtVar.h"
#include "LexicalAnalysis.h"
#include "MEMORY.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: parse_bench FILE.lus\n");
    return 2;
  }
  InitSymbols();
  infile = OpenReadFile(argv[1], 0);
  if (!infile) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 2;
  }
  std::fseek(infile, 0, SEEK_END);
  long size = std::ftell(infile);
  std::rewind(infile);
  auto start = std::chrono::steady_clock::now();
  LuxFile(argv[1]);
  LexInit();
  lexerrors = 0;
  yyparse();
  auto end = std::chrono::steady_clock::now();
  double s = std::chrono::duration<double>(end - start).count();
  std::printf("%s: %.1f MB, %.3f s, %.1f MB/s, %d errors, %.0f MB of tree\n", argv[1], size / 1e6,
              s, size / 1e6 / s, lexerrors, MemAllocated() / 1e6);
  return lexerrors ? 1 : 0;
}
