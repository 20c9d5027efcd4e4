// Definitions of the globals of module Tool (included once, by Tool.cpp).
#ifndef KORVAL_TOOL_VAR_H
#define KORVAL_TOOL_VAR_H

#include "Tool_ExtVar.h"

char errst[256];

int linelength = 80;
char endofline[128] = "\n";
char saff[kAffWord];
int taff = 1;
int colnb = 0;
int tabs[kAffTabs];
int indent = 0;
int wrapline = 1;

char* pathtable[kPathTable];
int pathnumber = 0;

#endif
