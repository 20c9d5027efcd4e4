// The checks of -v on big nets: type checking, single definitions and
// causality on a chain of N equations, on a node of N calls (a chain of
// calls of an external node) and a loop through N variables, each at N and
// 10 N. Prints the CPU seconds of each check and the ratio; a linear check
// gives about 10.
//
//   verif_bench [N]      (default 10^4)
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "BuildNet.h"
#include "Deadlock.h"
#include "FrontEndFixture.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "Verif.h"
#include "symbols.h"

namespace {

Net* Build(const std::string& text) {
  ParseText(text);
  verif = 1;
  BuildNet();
  return rootnet->GetNet(Symbol("main"), nullptr);
}

std::string Chain(int n) {
  std::string t = "node main(a: int) returns (o: int); var";
  for (int i = 0; i < n; i++) t += (i ? ", x" : " x") + std::to_string(i);
  t += ": int;\nlet\nx0 = a;\n";
  for (int i = 1; i < n; i++)
    t += "x" + std::to_string(i) + " = x" + std::to_string(i - 1) + " + 1;\n";
  return t + "o = x" + std::to_string(n - 1) + " * 2;\ntel\n";
}

std::string Calls(int n) {
  std::string t =
      "extern node f(a: int) returns (b: int);\nnode main(a: int) returns (o: int); var";
  for (int i = 0; i < n; i++) t += (i ? ", x" : " x") + std::to_string(i);
  t += ": int;\nlet\nx0 = f(a);\n";
  for (int i = 1; i < n; i++)
    t += "x" + std::to_string(i) + " = f(x" + std::to_string(i - 1) + ");\n";
  return t + "o = x" + std::to_string(n - 1) + " * 2;\ntel\n";
}

std::string Loop(int n) {
  std::string t = "node main(a: int) returns (o: int); var";
  for (int i = 0; i < n; i++) t += (i ? ", x" : " x") + std::to_string(i);
  t += ": int;\nlet\nx0 = x" + std::to_string(n - 1) + " + a;\n";
  for (int i = 1; i < n; i++)
    t += "x" + std::to_string(i) + " = x" + std::to_string(i - 1) + " + 1;\n";
  return t + "o = x" + std::to_string(n - 1) + " * 2;\ntel\n";
}

double Cpu() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The CPU seconds of check on the net of text, in a child process (the net
// of each program is built afresh, and a loop report ends the process).
template <class Check>
double Time(const std::string& text, Check check) {
  int fd[2];
  if (pipe(fd) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    if (!std::freopen("/dev/null", "w", stderr)) _exit(2);
    Net* n = Build(text);
    double t0 = Cpu();
    struct Report {
      int fd;
      double t0;
    };
    static Report r;
    r = {fd[1], t0};
    // A loop ends the run through exit: report from the exit handler.
    std::atexit([] {
      double t = Cpu() - r.t0;
      if (write(r.fd, &t, sizeof t) < 0) _exit(3);
    });
    check(n);
    std::exit(0);
  }
  close(fd[1]);
  double t = -1;
  if (read(fd[0], &t, sizeof t) != sizeof t) t = -1;
  close(fd[0]);
  waitpid(pid, nullptr, 0);
  return t;
}

void Row(const char* shape, const char* check, std::string (*gen)(int), int n, void (*run)(Net*)) {
  double a = Time(gen(n), run);
  double b = Time(gen(10 * n), run);
  std::printf("%-6s %-10s %8.3f %8.3f %6.1f\n", shape, check, a, b, a > 0 ? b / a : 0.0);
  std::fflush(stdout);
}

void* Main(void* arg) {
  int n = *static_cast<int*>(arg);
  std::printf("shape  check      N=%-6d 10N      ratio\n", n);
  std::fflush(stdout);
  auto types = [](Net* m) { TypeCheckingInit(m); };
  auto defs = [](Net* m) { DefinedOnce(m); };
  auto causality = [](Net* m) { Deadlock(m); };
  Row("chain", "types", Chain, n, types);
  Row("chain", "defs", Chain, n, defs);
  Row("chain", "causality", Chain, n, causality);
  Row("calls", "types", Calls, n / 10, types);
  Row("calls", "causality", Calls, n / 10, causality);
  Row("loop", "causality", Loop, n / 10, causality);
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  if (n < 10) n = 10;
  // Net construction recurses along the chains: a large stack, as the
  // compiler has.
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size_t(1) << 30);
  pthread_t t;
  if (pthread_create(&t, &attr, Main, &n) != 0) return 1;
  pthread_join(t, nullptr);
  return 0;
}
