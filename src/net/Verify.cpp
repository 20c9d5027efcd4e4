#include "Verify.h"

#include "Options.h"

void VerifyAfter(const char*) {
  if (!verifynets) return;
}
