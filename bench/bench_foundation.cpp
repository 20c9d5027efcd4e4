// Benchmark of the common services: interning distinct names and writing
// words through the wrapped writer. Each is run at two sizes, ten times
// apart; both must scale linearly.
//   bench_foundation OUTPUT_FILE
#include <chrono>
#include <cstdio>
#include <string>

#include "Options.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

static double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

static double Intern(int n, int round) {
  char name[64];
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; i++) {
    std::snprintf(name, sizeof name, "r%d_name_%d", round, i);
    Symbol(name);
  }
  return Seconds(t0);
}

static double Write(long n, const char* path) {
  outfile = std::fopen(path, "w");
  if (!outfile) return -1;
  InitAff(80, "\n");
  auto t0 = std::chrono::steady_clock::now();
  for (long i = 0; i < n; i++) Aff(i % 16 == 15 ? "word\n" : "word ");
  std::fclose(outfile);
  outfile = stdout;
  return Seconds(t0);
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "/dev/null";
  InitSymbols();
  double i1 = Intern(100000, 1), i2 = Intern(1000000, 2);
  std::printf("intern 1e5: %.3fs  1e6: %.3fs  ratio %.1f\n", i1, i2, i2 / i1);
  double w1 = Write(1000000, path), w2 = Write(10000000, path);
  std::printf("write  1e6: %.3fs  1e7: %.3fs  ratio %.1f\n", w1, w2, w2 / w1);
  return 0;
}
