// The net verifier: the link invariants of the net model, checked in one
// place between the passes of the pipeline.
#ifndef KORVAL_NET_VERIFY_H
#define KORVAL_NET_VERIFY_H

// With `verifynets` on (option --verify, or a build configured with
// KORVAL_VERIFY), checks every live net and ends the run with an internal
// error naming `pass` (the pass that ran last) on the first broken
// invariant. Does nothing otherwise.
//
// Which passes ran is told by their names: the link invariants hold after
// every pass, and from the call named "expansion" (the end of -e, after the
// clock calculus and the inlining; kSettlingPasses in Verify.cpp) every
// later call also requires, in the main net, a clock on every gate that
// drives a variable and a type on every wire and name (not the
// undetermined marker).
void VerifyAfter(const char* pass);

// The checks themselves, whatever `verifynets` says: the links of every
// live net, and with `settled` the clocks and types of the main net.
// Takes time and memory linear in the objects created so far.
void VerifyNets(const char* pass, bool settled);

#endif
