// Passes that the expansion walks run on every net, built with the
// structures, arrays, static parameters and the checks of -v. Until they
// are, each leaves the net as it is: on a program without structures,
// arrays, `with` or static parameters, and without -v, there is nothing
// for them to do.
#include "Net_Class.h"

void Net::TypeCheckingInit() {}      // -v type check
void Net::DefinedOnce() {}           // -v definition check
void Var::PlaceDefinedOnce() {}      // placement definition warnings
