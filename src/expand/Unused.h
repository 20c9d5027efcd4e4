// Unused-logic removal (option -u).
#ifndef KORVAL_UNUSED_H
#define KORVAL_UNUSED_H

class Net;

// The locals of net n and of every net below it (each once per meta-mark
// epoch, opened by the caller) whose values nobody reads go, with the
// logic that only computed them; gate outputs left without a wire get a
// local "unused". Needs: the types of the gates (error 928 when one cannot
// be computed). Guarantees: every local is read, or is an output, an
// assertion or a call output; every gate output has a wire.
void OptimizeLogicInit(Net* n);

#endif
