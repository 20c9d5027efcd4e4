// The program: runs the driver on a thread with a large stack.
#include <pthread.h>

#include "Korval.h"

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
// walks over very long chains of wires and gates cannot overflow it.
int main(int argc, char** argv) {
  MainArgs args{argc, argv};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size_t(1) << 30);
  pthread_t thread;
  if (pthread_create(&thread, &attr, RunKorval, &args) != 0) KorvalMain(argc, argv);
  pthread_join(thread, nullptr);
  return 0;
}
