// The net verifier: the link invariants of the net model, checked in one
// place between the passes of the pipeline.
#ifndef KORVAL_NET_VERIFY_H
#define KORVAL_NET_VERIFY_H

// With `verifynets` on (option --verify, or a build configured with
// KORVAL_VERIFY), checks every live net and ends the run with an internal
// error naming `pass` (the pass that ran last) on the first broken
// invariant. Does nothing otherwise.
void VerifyAfter(const char* pass);

#endif
