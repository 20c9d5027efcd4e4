// Net construction: from the syntax tree to one net per node.
#ifndef KORVAL_BUILDNET_H
#define KORVAL_BUILDNET_H

class Net;

// 1 while the declarations are being built.
extern int identdef;

// Builds the root net from yaccroot (and the placement tree zaccroot):
// one son per node, bloc and function, with its variables and gates.
// Sets and returns rootnet.
Net* BuildNet();

#endif
