// The syntax tree: one record type for every node of both grammars.
//
// The kind of a node is a YaccType; the same codes are the operator codes
// of the nets, so a few kinds are never built by a parser ("net only").
// Lists are chains through `brother`: a son that is a list points at its
// first element.
//
// Nodes are packed one after the other in the tree's own storage, in the
// order they are built: a header of 12 bytes, then one 4-byte word per son
// (the link of the son) or the value of a leaf (8 bytes for a real). Links
// are positions in that storage, so a node takes 16 to 28 bytes. Once the
// net of a node of the program is built, its part of the tree is given
// back (ReleaseTree) and its storage goes to the nets.
#ifndef KORVAL_ABSTRACTTREE_TYPE_H
#define KORVAL_ABSTRACTTREE_TYPE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "floating.h"

// Every node kind with its code, defined once. "net only" kinds are built
// by no parser. Code 76 (a net-only temporary of the unrolling of
// structured values) has no name here and code 78 is never built.
#define KORVAL_YACCTYPES(X)                                     \
  X(YLusFile, 0)           /* U: declarations; sets yaccroot */ \
  X(YCteDecl, 1)           /* U: YCteExt / YCteDef list */      \
  X(YCteExt, 2)            /* B: names, type name */            \
  X(YTypeDecl, 3)          /* U: YTypeExt / YTypeDef list */    \
  X(YTypeExt, 4)           /* U: abstract type names */         \
  X(YNodeDecl, 5)          /* T: header, locals, equations */   \
  X(YBlocDecl, 6)          /* T: as YNodeDecl */                \
  X(YFuncDecl, 7)          /* Q: name, ins, outs, Coord */      \
  X(YVarDecl, 8)           /* U: local declarations */          \
  X(YCteDef, 9)            /* B: names, expression */           \
  X(YIdent, 10)            /* Leaf: symbol */                   \
  X(YTypeDef, 11)          /* B: name, type */                  \
  X(YExtend, 12)           /* B: type or value, size */         \
  X(YStruct, 13)           /* U: list */                        \
  X(YPType, 14)            /* Leaf: bool, int or real */        \
  X(YHeader, 15)           /* Q: name, ins, outs, Coord */      \
  X(Coord, 16)             /* B: two indexes */                 \
  X(YProp, 17)             /* B: YIdent, YPragma */             \
  X(YPragma, 18)           /* Leaf: pragma text */              \
  X(YClockedVar, 19)       /* B: YVarDef list, clock */         \
  X(YVarDef, 20)           /* B: names, type */                 \
  X(YConstVarDef, 21)      /* U: YVarDef or YClockedVar */      \
  X(YEnum, 22)             /* T: first, last, step */           \
  X(YEquation, 23)         /* B: YLeftList or null, expr */     \
  X(YAssert, 24)           /* U: expression */                  \
  X(YAbsPlace, 25)         /* U: Coord or null */               \
  X(YRelPlace, 26)         /* B: Coord or null, left item */    \
  X(YLeftList, 27)         /* U: left items */                  \
  X(YOnlyOne, 28)          /* U: YRightList */                  \
  X(YSelect, 29)           /* B: value, indexes or YIConst */   \
  X(YPermut, 30)           /* B: value, expressions */          \
  X(YPre, 31)              /* U */                              \
  X(YCurrent, 32)          /* U */                              \
  X(YArrow, 33)            /* B */                              \
  X(YWhen, 34)             /* B: value or null, clock */        \
  X(YCond, 35)             /* T */                              \
  X(YNot, 36)              /* U */                              \
  X(YXor, 37)              /* B */                              \
  X(YOr, 38)               /* B */                              \
  X(YAnd, 39)              /* B */                              \
  X(YEqual, 40)            /* B */                              \
  X(YNEqual, 41)           /* B */                              \
  X(YLT, 42)               /* B */                              \
  X(YLTE, 43)              /* B */                              \
  X(YGT, 44)               /* B */                              \
  X(YGTE, 45)              /* B */                              \
  X(YUMinus, 46)           /* U */                              \
  X(YMul, 47)              /* B */                              \
  X(YDiv, 48)              /* B: "div" */                       \
  X(YMod, 49)              /* B: "mod" and "%" */               \
  X(YSum, 50)              /* B */                              \
  X(YMinus, 51)            /* B */                              \
  X(YBConst, 52)           /* Leaf: true or false */            \
  X(YIConst, 53)           /* Leaf: ivalue */                   \
  X(YRConst, 54)           /* Leaf: rvalue */                   \
  X(YCall, 55)             /* B: callee, arguments */           \
  X(YDeTuple, 56)          /* net only */                       \
  X(YDeStruct, 57)         /* net only */                       \
  X(YDeSelect, 58)         /* net only */                       \
  X(YPreWhen, 59)          /* net only */                       \
  X(YAbsCoord, 60)         /* net only */                       \
  X(YRelCoord, 61)         /* net only */                       \
  X(YInt, 62)              /* U: conversion to int */           \
  X(YReel, 63)             /* U: conversion to real */          \
  X(YSlash, 64)            /* B: "/" */                         \
  X(YWith, 65)             /* T: static condition */            \
  X(YRightList, 66)        /* U: expressions */                 \
  X(YPipe, 67)             /* B: concatenation */               \
  X(YPower, 68)            /* B: "**" */                        \
  X(YPlaceEquation, 69)    /* B: left item, placement */        \
  X(YPrePlaceEquation, 70) /* B: left item, Coord */            \
  X(YPreCoord, 71)         /* net only */                       \
  X(YLength, 72)           /* U */                              \
  X(YLuxFile, 73)          /* U: placements; sets zaccroot */   \
  X(YExtBlocDecl, 74)      /* built by no parser */             \
  X(YImp, 75)              /* B: "=>" */                        \
  X(YExactOne, 77)         /* U: YRightList */

enum YaccType : unsigned char {
#define KORVAL_YACCTYPE_ENUM(name, code) name = code,
  KORVAL_YACCTYPES(KORVAL_YACCTYPE_ENUM)
#undef KORVAL_YACCTYPE_ENUM
};

// Number of entries of the node-kind name table (codes 0 to 78).
constexpr int kYaccTypes = 79;

struct yaccnode;

// The start of the tree's storage; a link is a position in it, in words.
extern char* treebase;
inline yaccnode* TreeNodeAt(uint32_t link) {
  return link ? reinterpret_cast<yaccnode*>(treebase + static_cast<size_t>(link) * 4) : nullptr;
}
inline uint32_t TreeLinkOf(const yaccnode* n) {
  return n ? static_cast<uint32_t>((reinterpret_cast<const char*>(n) - treebase) / 4) : 0;
}

// The next element of a list: reads as a node pointer.
struct TreeBrother {
  uint32_t link;
  operator yaccnode*() const { return TreeNodeAt(link); }
  yaccnode* operator->() const { return TreeNodeAt(link); }
  TreeBrother& operator=(const yaccnode* n) {
    link = TreeLinkOf(n);
    return *this;
  }
};

// The sons of an inner node: sons[i] reads as a node pointer, null past
// the last son of the node (and for every index of a leaf).
struct TreeSons {
  uint32_t link[1];
  inline yaccnode* operator[](int i) const;
};

// The value of a real literal, kept in two words.
struct TreeReal {
  uint32_t word[2];
  operator Floating() const {
    Floating x;
    std::memcpy(&x, word, sizeof x);
    return x;
  }
};

// Bits of yaccnode::bits.
constexpr unsigned kTreeWords = 7;      // words after the header (sons or value)
constexpr unsigned kTreeLeaf = 8;       // a leaf: the words hold its value
constexpr unsigned kTreeReleased = 16;  // given back (ReleaseTree)
constexpr unsigned kTreeListHead = 32;  // the head of a list whose last element is remembered
constexpr unsigned kTreePresent = 128;  // always set: a node starts here

struct yaccnode {
  YaccType ytype;      // node kind
  unsigned char file;  // lexer file number when the node was built (1 = main file)
  unsigned char bits;  // kTree* above
  unsigned char spare;
  int line;             // lexer line count when the node was built
  TreeBrother brother;  // next element of the list this node belongs to
  union {
    TreeSons sons;    // inner nodes: the sons, from index 0
    int symbol;       // YIdent, YPType, YPragma, YBConst leaves
    int ivalue;       // YIConst leaves
    TreeReal rvalue;  // YRConst leaves
  };
};

static_assert(offsetof(yaccnode, sons) == 12, "the sons follow a header of three words");

inline yaccnode* TreeSons::operator[](int i) const {
  const yaccnode* n = reinterpret_cast<const yaccnode*>(reinterpret_cast<const char*>(this) - 12);
  if ((n->bits & kTreeLeaf) || i < 0 || static_cast<unsigned>(i) >= (n->bits & kTreeWords))
    return nullptr;
  return TreeNodeAt(link[i]);
}
typedef yaccnode YaccNode;

// Son i of an inner node becomes null (the part it led to was given back
// on its own).
inline void DetachSon(yaccnode* n, int i) {
  if (!(n->bits & kTreeLeaf) && i >= 0 && static_cast<unsigned>(i) < (n->bits & kTreeWords))
    n->sons.link[i] = 0;
}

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
// Gives back the part of the tree under decl, a declaration of a node,
// bloc or function (placement files included) whose net is built, or one
// equation of such a node once built (decl's brother is not followed): decl,
// its sons and their lists, except the declarations of constants and
// types (their definitions are built again wherever they are used) and
// the declarations of nested nodes (given back with their own nets). The
// storage of whole chunks given back goes to the arena.
void ReleaseTree(yaccnode* decl);
// Bytes of tree storage in use (built and not given back).
size_t TreeBytes();
// The creation number of a node, from 1 over the whole run: its identity
// in the dump (counts the nodes built before it; for tests).
unsigned long YNodeNumber(const yaccnode* n);
// Dumps a tree on standard output (option -y); YPrintTo on any stream.
void YPrint(yaccnode* root);
void YPrintTo(FILE* f, yaccnode* root);

#endif
