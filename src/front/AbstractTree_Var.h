// Definitions of the globals of module AbstractTree (included once, by
// AbstractTree.cpp).
#ifndef KORVAL_ABSTRACTTREE_VAR_H
#define KORVAL_ABSTRACTTREE_VAR_H

#include "AbstractTree_ExtVar.h"

yaccnode* yaccroot;
yaccnode* zaccroot;

char* luxfiletable[kLuxFiles];
int luxfilenumber;

#endif
