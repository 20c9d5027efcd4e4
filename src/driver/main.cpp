// The program: runs the driver on a thread with a large stack.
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

// The compiler runs on a thread with a large stack, so that recursive
// walks over very long chains of wires and gates cannot overflow it. Under
// a limit of the address space a smaller stack is taken; when not even the
// smallest fits, memory has run out before the run began.
int main(int argc, char** argv) {
  MainArgs args{argc, argv};
  for (size_t stack = size_t(1) << 30; stack >= size_t(64) << 20; stack /= 4) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stack);
    pthread_t thread;
    int failed = pthread_create(&thread, &attr, RunKorval, &args);
    pthread_attr_destroy(&attr);
    if (!failed) {
      pthread_join(thread, nullptr);
      return 0;
    }
  }
  OutOfMemory();
}
