// The net dumps (-t): the items, wires and gates of nets, one line each,
// under their creation numbers.
#ifndef KORVAL_PRINTDUMP_H
#define KORVAL_PRINTDUMP_H

#include "Net_Class.h"

// The dump of net n, then of its sons. Starts a new `affmark` epoch of n,
// so that dumping a net twice prints it twice; changes nothing else.
// Writes to `outfile` (also before an internal error, to show the net).
void FullDataPrint(Net* n);
// The dump of net n and of every net it calls, each once per meta-mark
// epoch (the driver opens one). Writes to `outfile`.
void FullDataPrintInit(Net* n);

#endif
