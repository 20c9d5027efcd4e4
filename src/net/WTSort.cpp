/*
 * Emits the topological sort's template code for wires.
 */
#include "WTSort_Class.h"

// Instantiates only members already defined at this point.
template class TopoSort<Wire, WSorel, WSorelList>;
