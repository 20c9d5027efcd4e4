/*
 * Instantiates the sort over Items in full, compiling even uncalled members.
 */
#include "TSort_Class.h"

template class TopoSort<Item, Sorel, SorelList>;
