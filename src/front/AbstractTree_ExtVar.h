// The syntax trees of the run and the table of source files read.
#ifndef KORVAL_ABSTRACTTREE_EXTVAR_H
#define KORVAL_ABSTRACTTREE_EXTVAR_H

#include "AbstractTree_Type.h"

// The Lustre program (set when its YLusFile node is built) and the
// placement file (set when its YLuxFile node is built).
extern yaccnode* yaccroot;
extern yaccnode* zaccroot;

// The Lustre parser (grammar lustre.y): reads the current input through
// LexGet and builds yaccroot; returns 0 when it reached the end of the
// input. Syntax errors are counted in lexerrors.
int yyparse();
// The placement parser (grammar lustre_plac.y): the same for a placement
// file, building zaccroot.
int zzparse();

// File table: the base names (text after the last "/") of the files read,
// numbered from 1 in order of registration; 0 means no file.
constexpr int kLuxFiles = 100;
extern char* luxfiletable[kLuxFiles];
extern int luxfilenumber;

// Registers the base name of path; returns its number, or 0 when that
// base name is already registered. Error 2 when the table is full.
int LuxFile(const char* path);
// The base name of file n ("" for 0); error 4 for an unknown number.
const char* LuxFileString(int n);
// The number of the registered file with the base name of path (0 if none).
int LuxFileNumber(const char* path);

#endif
