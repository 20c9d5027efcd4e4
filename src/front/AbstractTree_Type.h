// The syntax tree: one record type for every node of both grammars.
//
// The kind of a node is a YaccType; the same codes are the operator codes
// of the nets, so a few kinds are never built by a parser ("net only").
// Lists are chains through `brother`: a son that is a list points at its
// first element. Nodes come from the arena and are never freed.
#ifndef KORVAL_ABSTRACTTREE_TYPE_H
#define KORVAL_ABSTRACTTREE_TYPE_H

#include <cstdio>

#include "floating.h"

// Every node kind with its code, defined once. "net only" kinds are built
// by no parser. Code 76 (a net-only temporary of the unrolling of
// structured values) has no name here and code 78 is never built.
#define KORVAL_YACCTYPES(X)                                   \
  X(YLusFile, 0)          /* U: declarations; sets yaccroot */ \
  X(YCteDecl, 1)          /* U: YCteExt / YCteDef list */      \
  X(YCteExt, 2)           /* B: names, type name */            \
  X(YTypeDecl, 3)         /* U: YTypeExt / YTypeDef list */    \
  X(YTypeExt, 4)          /* U: abstract type names */         \
  X(YNodeDecl, 5)         /* T: header, locals, equations */   \
  X(YBlocDecl, 6)         /* T: as YNodeDecl */                \
  X(YFuncDecl, 7)         /* Q: name, ins, outs, Coord */      \
  X(YVarDecl, 8)          /* U: local declarations */          \
  X(YCteDef, 9)           /* B: names, expression */           \
  X(YIdent, 10)           /* Leaf: symbol */                   \
  X(YTypeDef, 11)         /* B: name, type */                  \
  X(YExtend, 12)          /* B: type or value, size */         \
  X(YStruct, 13)          /* U: list */                        \
  X(YPType, 14)           /* Leaf: bool, int or real */        \
  X(YHeader, 15)          /* Q: name, ins, outs, Coord */      \
  X(Coord, 16)            /* B: two indexes */                 \
  X(YProp, 17)            /* B: YIdent, YPragma */             \
  X(YPragma, 18)          /* Leaf: pragma text */              \
  X(YClockedVar, 19)      /* B: YVarDef list, clock */         \
  X(YVarDef, 20)          /* B: names, type */                 \
  X(YConstVarDef, 21)     /* U: YVarDef or YClockedVar */      \
  X(YEnum, 22)            /* T: first, last, step */           \
  X(YEquation, 23)        /* B: YLeftList or null, expr */     \
  X(YAssert, 24)          /* U: expression */                  \
  X(YAbsPlace, 25)        /* U: Coord or null */               \
  X(YRelPlace, 26)        /* B: Coord or null, left item */    \
  X(YLeftList, 27)        /* U: left items */                  \
  X(YOnlyOne, 28)         /* U: YRightList */                  \
  X(YSelect, 29)          /* B: value, indexes or YIConst */   \
  X(YPermut, 30)          /* B: value, expressions */          \
  X(YPre, 31)             /* U */                              \
  X(YCurrent, 32)         /* U */                              \
  X(YArrow, 33)           /* B */                              \
  X(YWhen, 34)            /* B: value or null, clock */        \
  X(YCond, 35)            /* T */                              \
  X(YNot, 36)             /* U */                              \
  X(YXor, 37)             /* B */                              \
  X(YOr, 38)              /* B */                              \
  X(YAnd, 39)             /* B */                              \
  X(YEqual, 40)           /* B */                              \
  X(YNEqual, 41)          /* B */                              \
  X(YLT, 42)              /* B */                              \
  X(YLTE, 43)             /* B */                              \
  X(YGT, 44)              /* B */                              \
  X(YGTE, 45)             /* B */                              \
  X(YUMinus, 46)          /* U */                              \
  X(YMul, 47)             /* B */                              \
  X(YDiv, 48)             /* B: "div" */                       \
  X(YMod, 49)             /* B: "mod" and "%" */               \
  X(YSum, 50)             /* B */                              \
  X(YMinus, 51)           /* B */                              \
  X(YBConst, 52)          /* Leaf: true or false */            \
  X(YIConst, 53)          /* Leaf: ivalue */                   \
  X(YRConst, 54)          /* Leaf: rvalue */                   \
  X(YCall, 55)            /* B: callee, arguments */           \
  X(YDeTuple, 56)         /* net only */                       \
  X(YDeStruct, 57)        /* net only */                       \
  X(YDeSelect, 58)        /* net only */                       \
  X(YPreWhen, 59)         /* net only */                       \
  X(YAbsCoord, 60)        /* net only */                       \
  X(YRelCoord, 61)        /* net only */                       \
  X(YInt, 62)             /* U: conversion to int */           \
  X(YReel, 63)            /* U: conversion to real */          \
  X(YSlash, 64)           /* B: "/" */                         \
  X(YWith, 65)            /* T: static condition */            \
  X(YRightList, 66)       /* U: expressions */                 \
  X(YPipe, 67)            /* B: concatenation */               \
  X(YPower, 68)           /* B: "**" */                        \
  X(YPlaceEquation, 69)   /* B: left item, placement */        \
  X(YPrePlaceEquation, 70) /* B: left item, Coord */           \
  X(YPreCoord, 71)        /* net only */                       \
  X(YLength, 72)          /* U */                              \
  X(YLuxFile, 73)         /* U: placements; sets zaccroot */   \
  X(YExtBlocDecl, 74)     /* built by no parser */             \
  X(YImp, 75)             /* B: "=>" */                        \
  X(YExactOne, 77)        /* U: YRightList */

enum YaccType : int {
#define KORVAL_YACCTYPE_ENUM(name, code) name = code,
  KORVAL_YACCTYPES(KORVAL_YACCTYPE_ENUM)
#undef KORVAL_YACCTYPE_ENUM
};

// Number of entries of the node-kind name table (codes 0 to 78).
constexpr int kYaccTypes = 79;

struct yaccnode {
  YaccType ytype;     // node kind
  int line;           // lexer line count when the node was built
  yaccnode* brother;  // next element of the list this node belongs to
  int file;           // lexer file number when the node was built (1 = main file)
  // Creation number (from 1): the identity shown by the tree dump, so
  // that the same input always gives the same dump.
  int number;
  union {
    // Sons of inner nodes, filled from index 0. No kind has more than four
    // sons: sons[4] of the head of a list built by AddList holds the
    // list's last element, so that appending does not walk the list.
    yaccnode* sons[5];
    int symbol;       // YIdent, YPType, YPragma, YBConst leaves
    int ivalue;       // YIConst leaves
    Floating rvalue;  // YRConst leaves
  };
};
typedef yaccnode YaccNode;

// Constructors. Each allocates a node of kind cat stamped with the
// lexer's current line and file, fills the sons given and returns it.
yaccnode* Leaf(YaccType cat, const char* text);
yaccnode* UEdge(YaccType cat, yaccnode* son);
yaccnode* BEdge(YaccType cat, yaccnode* son1, yaccnode* son2);
yaccnode* TEdge(YaccType cat, yaccnode* son1, yaccnode* son2, yaccnode* son3);
yaccnode* QEdge(YaccType cat, yaccnode* son1, yaccnode* son2, yaccnode* son3, yaccnode* son4);
// Appends list2 to list1 and returns the joined list (list2 when list1 is
// null). Constant time for lists built by AddList.
yaccnode* AddList(yaccnode* list1, yaccnode* list2);
// Dumps a tree on standard output (option -y); YPrintTo on any stream.
void YPrint(yaccnode* root);
void YPrintTo(FILE* f, yaccnode* root);

#endif
