// Net construction: from the syntax tree to one net per node.
#ifndef KORVAL_BUILDNET_H
#define KORVAL_BUILDNET_H

class Net;
class Type;
class Var;

// 1 while the declarations are being built.
extern int identdef;

// Builds the root net from yaccroot (and the placement tree zaccroot):
// one son per node, bloc and function, with its variables and gates.
// Sets and returns rootnet.
Net* BuildNet();

// The type of v as the source wrote it, when its type stays unknown because
// an array length in it waits for an external constant (null otherwise):
// what the Lustre printer writes for it.
Type* WrittenType(const Var* v);

#endif
