// The program: runs the driver on a thread with a large stack.
#include <malloc.h>
#include <pthread.h>

#include "Korval.h"
#include "MEMORY.h"

namespace {
struct MainArgs {
  int argc;
  char** argv;
};

void* RunKorval(void* p) {
  MainArgs* a = static_cast<MainArgs*>(p);
  KorvalMain(a->argc, a->argv);
}
}  // namespace

// The compiler runs on a thread with a large stack: the passes after net
// construction walk expressions recursively, and an expression may nest
// as deep as its source allows. A machine that cannot give that stack
// (a limit on the address space) stops the run with the out-of-memory
// error rather than running on a smaller stack that a deep program would
// overflow.
int main(int argc, char** argv) {
  // One heap for the whole run: the main thread only waits, and the
  // compiler's thread then grows the heap in large steps as the main
  // thread would, not a page at a time as a thread's own heap does.
  mallopt(M_ARENA_MAX, 1);
  MainArgs args{argc, argv};
  constexpr size_t kStack = size_t(1) << 30;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kStack);
  pthread_t thread;
  int failed = pthread_create(&thread, &attr, RunKorval, &args);
  pthread_attr_destroy(&attr);
  if (failed) OutOfMemory();
  pthread_join(thread, nullptr);
  return 0;
}
