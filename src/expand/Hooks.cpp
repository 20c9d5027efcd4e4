// Passes that the expansion walks run on every net, built with the
// structures, arrays and static parameters. Until they
// are, each leaves the net as it is: on a program without structures,
// arrays, `with` or static parameters there is nothing
// for them to do.
#include "Net_Class.h"

void Net::SuppressWithInit() {}      // `with` removal: no `with` in the net
void Net::EvalStaticInputs() {}      // instances for static parameters: none
void Net::DropPolymorphismInit() {}  // element-wise operations: all scalar
void Net::SaveIODecls() {}           // interface before flattening: nothing flattened
void Net::UnrollInit() {}            // flattening: all scalar
