// Coverage-guided fuzzing of the drawing reader (-g).
//
// Each input is a drawing: it is written to a scratch file, read back into
// shapes, interpreted as schematics and printed as Lustre to /dev/null, as
// `korval -g FILE` does. A run that korval would end (a KorvalError) jumps
// back here through the exit hook instead of ending the process; the file
// the reader had open at that moment is closed here. Storage is never
// given back within a process, so the fuzzer is run in rounds of a bounded
// number of inputs (see README.md).
#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Interpret.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

namespace {
std::jmp_buf back;
FILE* devnull = nullptr;
std::string scratch;
// Descriptors from this one up that a run leaves open are the reader's.
int firstfree = 0;
constexpr int kWatched = 16;
bool wasopen[kWatched];

[[noreturn]] void BackToFuzzer(int) { std::longjmp(back, 1); }

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

void NoteOpen() {
  for (int k = 0; k < kWatched; k++) wasopen[k] = IsOpen(firstfree + k);
}

// An error ends the reading without closing its file: close what the run
// opened (the FILE itself is left behind, like every other storage).
void CloseLeft() {
  for (int k = 0; k < kWatched; k++)
    if (!wasopen[k] && IsOpen(firstfree + k)) close(firstfree + k);
}

bool WriteScratch(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(scratch.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitSymbols();
  devnull = std::fopen("/dev/null", "w");
  exithook = BackToFuzzer;
  const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  scratch = std::string(dir) + "/korval-fuzz-graphic-" + std::to_string(getpid()) + ".ps";
  firstfree = dup(0);
  if (firstfree >= 0) close(firstfree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteScratch(data, size)) return 0;
  outfile = devnull;
  NoteOpen();
  if (setjmp(back) == 0) {
    NewMetaMark();
    InitAff(80, "\n");
    PSInterpret(scratch.c_str());
  }
  CloseLeft();
  return 0;
}
