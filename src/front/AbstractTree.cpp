// The syntax tree: constructors, lists, the file table and the dump of
// option -y.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AbstractTree_Var.h"
#include "LexicalAnalysis.h"
#include "MEMORY.h"
#include "Strings_Cte.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

// ---- Storage -------------------------------------------------------------

// The tree's storage is one reserved range of addresses, made usable a few
// megabytes at a time as it fills, and cut into chunks. Nodes never
// straddle two chunks (a chunk's tail that a node does not fit in stays
// zero), so that a chunk whose every node was given back can go to the
// arena as one piece. Links count words from the start of the range; link
// 0 means none, so the first node starts a little after the start.
namespace {
constexpr size_t kTreeChunk = size_t(256) << 10;
constexpr size_t kTreeCommit = size_t(4) << 20;
constexpr size_t kTreeMaxReserve = size_t(16) << 30;  // 2^32 words
constexpr size_t kTreeFirst = 16;

struct TreeChunk {
  uint32_t nodes = 0;  // nodes built in the chunk
  uint32_t live = 0;   // of which not given back
  bool recycled = false;
};

AddressRange treerange;
size_t treeused = 0;  // bytes handed out, padding included
size_t treelive = 0;  // bytes of nodes not given back
std::vector<TreeChunk> treechunks;
}  // namespace

char* treebase = nullptr;

#ifdef KORVAL_ASAN
#include <sanitizer/asan_interface.h>
#endif

static void ReserveTree() {
  treerange.Reserve(kTreeMaxReserve, kTreeCommit);
  treebase = treerange.base;
  treeused = kTreeFirst;
}

// Storage for a node of `words` words after its header.
static yaccnode* TreeAlloc(unsigned words) {
  if (!treebase) ReserveTree();
  size_t size = 12 + 4 * static_cast<size_t>(words);
  size_t chunk = treeused / kTreeChunk;
  if ((treeused + size - 1) / kTreeChunk != chunk) treeused = ++chunk * kTreeChunk;
  treerange.CommitUpTo(treeused + size, kTreeCommit);
  if (treechunks.size() <= chunk) treechunks.resize(chunk + 1);
  treechunks[chunk].nodes++;
  treechunks[chunk].live++;
  yaccnode* n = reinterpret_cast<yaccnode*>(treebase + treeused);
  treeused += size;
  treelive += size;
  return n;
}

static size_t NodeBytes(const yaccnode* n) {
  return 12 + 4 * static_cast<size_t>(n->bits & kTreeWords);
}

size_t TreeBytes() { return treelive; }

// ---- Constructors --------------------------------------------------------

static yaccnode* NewNode(YaccType cat, unsigned words, bool leaf) {
  yaccnode* n = TreeAlloc(words);
  n->ytype = cat;
  n->line = lexline;
  n->file = static_cast<unsigned char>(lexluxfile);
  n->bits = static_cast<unsigned char>(kTreePresent | words | (leaf ? kTreeLeaf : 0));
  return n;
}

static yaccnode* NewLeaf(YaccType cat) { return NewNode(cat, cat == YRConst ? 2 : 1, true); }

// The value of an integer literal (a literal never has a sign, the lexer
// makes "-" a token). The lexer refuses literals beyond 2147483647 as a
// syntax error; the digits of such a one are taken modulo 2^32 here, for
// the tree built until the parse ends.
static int IntegerText(const char* text) {
  unsigned long long v = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; p++)
    v = v * 10 + static_cast<unsigned>(*p - '0');
  return static_cast<int>(static_cast<unsigned>(v));
}

yaccnode* Leaf(YaccType cat, const char* text) {
  yaccnode* n;
  switch (cat) {
    case YIdent:
    case YPType:
    case YPragma:
      n = NewLeaf(cat);
      n->symbol = Symbol(text);
      return n;
    case YBConst:
      if (std::strcmp(text, "0") == 0)
        text = "false";
      else if (std::strcmp(text, "1") == 0)
        text = "true";
      n = NewLeaf(cat);
      n->symbol = Symbol(text);
      return n;
    case YIConst:
      n = NewLeaf(cat);
      n->ivalue = IntegerText(text);
      return n;
    case YRConst: {
      n = NewLeaf(cat);
      Floating x = ascii2floating(text);
      std::memcpy(n->rvalue.word, &x, sizeof x);
      return n;
    }
    default: KorvalError(1, "Leaf", "Unknown Leaf type");
  }
}

yaccnode* UEdge(YaccType cat, yaccnode* son) {
  yaccnode* n = NewNode(cat, 1, false);
  n->sons.link[0] = TreeLinkOf(son);
  if (cat == YLusFile) yaccroot = n;
  if (cat == YLuxFile) zaccroot = n;
  return n;
}

yaccnode* BEdge(YaccType cat, yaccnode* son1, yaccnode* son2) {
  yaccnode* n = NewNode(cat, 2, false);
  n->sons.link[0] = TreeLinkOf(son1);
  n->sons.link[1] = TreeLinkOf(son2);
  return n;
}

yaccnode* TEdge(YaccType cat, yaccnode* son1, yaccnode* son2, yaccnode* son3) {
  yaccnode* n = NewNode(cat, 3, false);
  n->sons.link[0] = TreeLinkOf(son1);
  n->sons.link[1] = TreeLinkOf(son2);
  n->sons.link[2] = TreeLinkOf(son3);
  return n;
}

yaccnode* QEdge(YaccType cat, yaccnode* son1, yaccnode* son2, yaccnode* son3, yaccnode* son4) {
  yaccnode* n = NewNode(cat, 4, false);
  n->sons.link[0] = TreeLinkOf(son1);
  n->sons.link[1] = TreeLinkOf(son2);
  n->sons.link[2] = TreeLinkOf(son3);
  n->sons.link[3] = TreeLinkOf(son4);
  return n;
}

// The grammars build their lists from the left, one element at a time,
// so AddList remembers the last element of the lists it grew, in a stack
// of (head, last) pairs: a list is grown only while it is on top of the
// parser's stack, so the pair of the list being grown is at or near the
// top, and the pairs above it belong to lists that are complete (they are
// dropped). A remembered last element is only a starting point: the walk
// from it crosses any elements added behind AddList's back. A list that
// is not remembered is walked from its head.
namespace {
struct ListEnd {
  uint32_t head;
  uint32_t last;
};
std::vector<ListEnd> listends;
}  // namespace

// The remembered entry of list (index in listends), or -1.
static long FindListEnd(const yaccnode* list) {
  if (!(list->bits & kTreeListHead)) return -1;
  uint32_t link = TreeLinkOf(list);
  for (size_t k = listends.size(); k-- > 0;)
    if (listends[k].head == link) return static_cast<long>(k);
  return -1;
}

static yaccnode* LastOf(yaccnode* list, long entry) {
  yaccnode* e = entry >= 0 ? TreeNodeAt(listends[static_cast<size_t>(entry)].last) : list;
  while (e->brother) e = e->brother;
  return e;
}

yaccnode* AddList(yaccnode* list1, yaccnode* list2) {
  if (!list1) return list2;
  long entry = FindListEnd(list1);
  // The lists remembered after list1 are complete.
  size_t keep = entry >= 0 ? static_cast<size_t>(entry) + 1 : listends.size();
  for (size_t k = keep; k < listends.size(); k++)
    TreeNodeAt(listends[k].head)->bits &= ~kTreeListHead;
  listends.resize(keep);
  yaccnode* tail = LastOf(list1, entry);
  tail->brother = list2;
  yaccnode* last = list2 ? LastOf(list2, FindListEnd(list2)) : tail;
  if (entry >= 0) {
    listends[static_cast<size_t>(entry)].last = TreeLinkOf(last);
  } else {
    list1->bits |= kTreeListHead;
    listends.push_back({TreeLinkOf(list1), TreeLinkOf(last)});
  }
  return list1;
}

// ---- Giving back -----------------------------------------------------------

static bool IsNodeDecl(const yaccnode* n) {
  return n->ytype == YNodeDecl || n->ytype == YBlocDecl || n->ytype == YFuncDecl;
}

void ReleaseTree(yaccnode* decl) {
  // The lists remembered by AddList are complete: forget them, and so
  // never touch a node given back.
  listends.clear();
  if (!decl || (decl->bits & kTreeReleased)) return;
  // A node is read (sons, brother) before it is given back; the chunks
  // emptied are handed on at the end. (The work lists keep their storage
  // from one declaration to the next; the walk holds one entry per
  // pending son or brother, not one per node.)
  static std::vector<yaccnode*> todo;
  static std::vector<size_t> emptied;
  todo.assign(1, decl);
  emptied.clear();
  while (!todo.empty()) {
    yaccnode* n = todo.back();
    todo.pop_back();
    // (A subtree shared by two places is met again after it was given
    // back; so was its brother, from the first meeting.)
    if (n->bits & kTreeReleased) continue;
    if (n != decl && n->brother) todo.push_back(n->brother);
    if (n != decl && (IsNodeDecl(n) || n->ytype == YCteDecl || n->ytype == YTypeDecl)) continue;
    n->bits |= kTreeReleased;
    if (!(n->bits & kTreeLeaf))
      for (unsigned i = 0; i < (n->bits & kTreeWords); i++)
        if (n->sons.link[i]) todo.push_back(TreeNodeAt(n->sons.link[i]));
    size_t off = static_cast<size_t>(reinterpret_cast<char*>(n) - treebase);
    size_t bytes = NodeBytes(n);
    TreeChunk& c = treechunks[off / kTreeChunk];
    treelive -= bytes;
    if (--c.live == 0) emptied.push_back(off / kTreeChunk);
#ifdef KORVAL_ASAN
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(n) + 4,
                              bytes - 4);  // the kind stays readable
#endif
  }
#ifndef KORVAL_ASAN
  // (Under the address sanitizer the storage stays poisoned instead, so
  // that a use of a part given back is caught.)
  size_t current = treeused / kTreeChunk;
  for (size_t k : emptied) {
    if (k == current || treechunks[k].recycled) continue;  // still being filled
    treechunks[k].recycled = true;
    MemRecycle(treebase + k * kTreeChunk, kTreeChunk);
  }
#endif
}

// ---- File table ----------------------------------------------------------

static const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

int LuxFileNumber(const char* path) {
  const char* base = BaseName(path);
  for (int i = 0; i < luxfilenumber; i++)
    if (std::strcmp(luxfiletable[i], base) == 0) return i + 1;
  return 0;
}

int LuxFile(const char* path) {
  if (LuxFileNumber(path)) return 0;
  const char* base = BaseName(path);
  if (luxfilenumber >= kLuxFiles) KorvalError(2, "Include", "Include table full");
  size_t n = std::strlen(base);
  char* copy = static_cast<char*>(MemAlloc(n + 1));
  std::memcpy(copy, base, n + 1);
  luxfiletable[luxfilenumber++] = copy;
  return luxfilenumber;
}

const char* LuxFileString(int n) {
  if (n == 0) return "";
  if (n < 1 || n > luxfilenumber) KorvalError(4, "LuxFileString", "Incorrect file number");
  return luxfiletable[n - 1];
}

// ---- Tree dump -----------------------------------------------------------

// The identity of a node in the dump is its creation number, from 1: its
// rank in the storage, where nodes lie in the order they were built. The
// offsets of all nodes are gathered once per dump (chunks handed to the
// arena count by the number of nodes they had).
static std::vector<size_t> dumpoffsets;
static std::vector<unsigned long> dumpbase;  // per chunk: nodes built before it

static void NumberNodes() {
  dumpoffsets.clear();
  dumpbase.assign(treechunks.size(), 0);
  unsigned long before = 0;
  for (size_t k = 0; k < treechunks.size(); k++) {
    dumpbase[k] = before;
    before += treechunks[k].nodes;
    if (treechunks[k].recycled) continue;
    size_t pos = k == 0 ? kTreeFirst : k * kTreeChunk;
    for (uint32_t seen = 0; seen < treechunks[k].nodes;) {
      const yaccnode* n = reinterpret_cast<const yaccnode*>(treebase + pos);
      if (!(n->bits & kTreePresent)) {
        pos += 4;
        continue;
      }
      dumpoffsets.push_back(pos);
      pos += NodeBytes(n);
      seen++;
    }
  }
}

static unsigned long Id(const yaccnode* n) {
  if (!n) return 0;
  size_t off = static_cast<size_t>(reinterpret_cast<const char*>(n) - treebase);
  size_t k = off / kTreeChunk;
  auto first = std::lower_bound(dumpoffsets.begin(), dumpoffsets.end(), k * kTreeChunk);
  auto at = std::lower_bound(first, dumpoffsets.end(), off);
  return dumpbase[k] + static_cast<unsigned long>(at - first) + 1;
}

static void Rule(FILE* f, char c) {
  char line[80];
  std::memset(line, c, 78);
  line[78] = '\n';
  line[79] = 0;
  std::fputs(line, f);
}

// The line between declarations: dashes between the elements of the
// top-level list (depth 1), dots inside nested lists.
static void DeclSeparator(FILE* f, const yaccnode* n, int depth, bool dotsatzero) {
  if (depth == 1) {
    if (n->brother) Rule(f, '-');
  } else if (depth >= 2 || dotsatzero) {
    Rule(f, '.');
  }
}

static const char* OneSonLabel(YaccType t) {
  switch (t) {
    case YStruct: return "Struct    ";
    case YAssert: return "Assert    ";
    case YAbsPlace: return "AbsPlace  ";
    case YLeftList: return "LeftList     ";
    case YOnlyOne: return "OnlyOne   ";
    case YPre: return "Pre       ";
    case YCurrent: return "Current   ";
    case YNot: return "Not       ";
    case YUMinus: return "UMinus    ";
    case YInt: return "Int       ";
    case YReel: return "Reel       ";
    case YRightList: return "RightList     ";
    case YLength: return "Length    ";
    case YExactOne: return "ExactOne   ";
    default: return nullptr;
  }
}

static const char* TwoSonLabel(YaccType t) {
  switch (t) {
    case YCteDef: return "CteDef    ";
    case YTypeDef: return "TypeDef   ";
    case YExtend: return "Extend    ";
    case Coord: return "Coord     ";
    case YRelPlace: return "RelPlace  ";
    case YProp: return "Prop      ";
    case YClockedVar: return "ClockedVar";
    case YVarDef: return "VarDef    ";
    case YEnum: return "Enum      ";
    case YEquation: return "Equation  ";
    case YSelect: return "Select    ";
    case YPermut: return "Permut    ";
    case YArrow: return "Arrow     ";
    case YWhen: return "When      ";
    case YXor: return "Xor       ";
    case YOr: return "Or        ";
    case YAnd: return "And       ";
    case YEqual: return "Equal     ";
    case YNEqual: return "NEqual    ";
    case YLT: return "LT        ";
    case YLTE: return "LTE       ";
    case YGT: return "GT        ";
    case YGTE: return "GTE       ";
    case YMul: return "Mul       ";
    case YDiv: return "Div       ";
    case YMod: return "Mod       ";
    case YSum: return "Sum       ";
    case YMinus: return "Minus     ";
    case YSlash: return "Slash       ";
    case YPipe: return "Pipe      ";
    case YPower: return "Power     ";
    case YPlaceEquation: return "PlaceEq   ";
    case YPrePlaceEquation: return "PrePlaceEq";
    case YImp: return "Imp       ";
    default: return nullptr;
  }
}

static const char* ThreeSonLabel(YaccType t) {
  switch (t) {
    case YCond: return "Cond      ";
    case YCall: return "Call      ";
    case YWith: return "With      ";
    default: return nullptr;
  }
}

static const char* TextLeafLabel(YaccType t) {
  switch (t) {
    case YIdent: return "Ident     ";
    case YPType: return "PType     ";
    case YPragma: return "Pragma    ";
    case YBConst: return "BConst    ";
    default: return nullptr;
  }
}

// The dump walks the tree with a stack of tasks rather than recursing, so
// that a deeply nested expression costs no call depth: printing a list
// from a node, or a separator line that follows the sons of a node.
namespace {
enum DumpStep : int { kDumpList, kDumpRule, kDumpSeparator };
struct DumpTask {
  yaccnode* n;
  int depth;
  int step;
  int arg;  // kDumpRule: the character; kDumpSeparator: dotsatzero
};
}  // namespace

// Dumps n and, at the same depth, the rest of its list.
static void YPrintNode(FILE* f, yaccnode* root, int rootdepth) {
  std::vector<DumpTask> todo{{root, rootdepth, kDumpList, 0}};
  while (!todo.empty()) {
    DumpTask t = todo.back();
    todo.pop_back();
    if (t.step == kDumpRule) {
      Rule(f, static_cast<char>(t.arg));
      continue;
    }
    if (t.step == kDumpSeparator) {
      DeclSeparator(f, t.n, t.depth, t.arg != 0);
      continue;
    }
    yaccnode* n = t.n;
    int depth = t.depth;
    if (!n) continue;
    std::fprintf(f, "|%4d|%08lx|", depth, Id(n));
    unsigned long b = Id(n->brother);
    // What follows n: the rest of its list (pushed first, done last), then
    // what comes after its sons, then its sons.
    if (n->ytype != YLusFile && n->ytype != YLuxFile)
      todo.push_back({n->brother, depth, kDumpList, 0});
    auto sons = [&](int count) {
      for (int i = count - 1; i >= 0; i--) todo.push_back({n->sons[i], depth + 1, kDumpList, 0});
    };
    auto separator = [&](bool dotsatzero) {
      todo.push_back({n, depth, kDumpSeparator, dotsatzero ? 1 : 0});
    };
    const char* label;
    switch (n->ytype) {
      case YLusFile:
      case YLuxFile:
        std::fprintf(f, "File      |%08lx|%08lx\n", b, Id(n->sons[0]));
        if (n->sons[0]) Rule(f, '-');
        sons(1);
        continue;  // a file node never has a list after it
      case YCteDecl:
      case YTypeDecl:
      case YTypeExt:
        label = n->ytype == YCteDecl    ? "CteDecl   "
                : n->ytype == YTypeDecl ? "TypeDecl  "
                                        : "TypeExt  ";
        std::fprintf(f, "%s|%08lx|%08lx\n", label, b, Id(n->sons[0]));
        separator(false);
        sons(1);
        continue;
      case YCteExt:
        std::fprintf(f, "CteExt   |%08lx|%08lx\n", b, Id(n->sons[0]));
        separator(false);
        sons(2);
        continue;
      case YNodeDecl:
      case YBlocDecl:
        std::fprintf(f, "%s|%08lx|%08lx %08lx %08lx\n",
                     n->ytype == YNodeDecl ? "NodeDecl  " : "BlocDecl  ", b, Id(n->sons[0]),
                     Id(n->sons[1]), Id(n->sons[2]));
        separator(true);
        sons(3);
        continue;
      case YFuncDecl:
        std::fprintf(f, "FuncDecl  |%08lx|%08lx \n", b, Id(n->sons[0]));
        separator(true);
        sons(4);
        continue;
      case YVarDecl:
        std::fprintf(f, "VarDecl   |%08lx|%08lx\n", b, Id(n->sons[0]));
        todo.push_back({nullptr, depth, kDumpRule, '.'});
        sons(1);
        continue;
      case YHeader:
        std::fprintf(f, "Header    |%08lx|%08lx %08lx %08lx %08lx \n", b, Id(n->sons[0]),
                     Id(n->sons[1]), Id(n->sons[2]), Id(n->sons[3]));
        for (int i = 3; i >= 0; i--) {
          todo.push_back({nullptr, depth, kDumpRule, '.'});
          todo.push_back({n->sons[i], depth + 1, kDumpList, 0});
        }
        continue;
      case YConstVarDef:
        std::fprintf(f, "ConstVarDef    |%08lx|%08lx %08lx\n", b, Id(n->sons[0]), Id(n->sons[1]));
        sons(1);
        continue;
      case YIdent:
      case YPType:
      case YPragma:
      case YBConst:
        std::fprintf(f, "%s|%08lx|%s\n", TextLeafLabel(n->ytype), b, GetString(n->symbol));
        continue;
      case YIConst:
        std::fprintf(f, "IConst    |%08lx|%08lx \n", b,
                     static_cast<unsigned long>(static_cast<unsigned>(n->ivalue)));
        continue;
      case YRConst:
        std::fprintf(f, "RConst    |%08lx| %s\n", b, floating2ascii(n->rvalue));
        continue;
      case YEnum:  // shown with two sons: the step is not dumped
        std::fprintf(f, "%s|%08lx|%08lx %08lx\n", TwoSonLabel(n->ytype), b, Id(n->sons[0]),
                     Id(n->sons[1]));
        sons(2);
        continue;
      default: break;
    }
    if ((label = OneSonLabel(n->ytype))) {
      const char* end = n->ytype == YAbsPlace ? " \n" : "\n";
      std::fprintf(f, "%s|%08lx|%08lx%s", label, b, Id(n->sons[0]), end);
      sons(1);
    } else if ((label = TwoSonLabel(n->ytype))) {
      const char* end = n->ytype == Coord || n->ytype == YRelPlace ? " \n" : "\n";
      std::fprintf(f, "%s|%08lx|%08lx %08lx%s", label, b, Id(n->sons[0]), Id(n->sons[1]), end);
      sons(2);
    } else if ((label = ThreeSonLabel(n->ytype))) {
      std::fprintf(f, "%s|%08lx|%08lx %08lx %08lx\n", label, b, Id(n->sons[0]), Id(n->sons[1]),
                   Id(n->sons[2]));
      sons(3);
    } else {
      std::fprintf(f, "\n?%d?\n", static_cast<int>(n->ytype));
      KorvalError(5, "YPrintNode", "Unknown YaccNode");
    }
  }
}

unsigned long YNodeNumber(const yaccnode* n) {
  NumberNodes();
  return Id(n);
}

void YPrintTo(FILE* f, yaccnode* root) {
  NumberNodes();
  std::fputs("\n|prof| Number |   Type   |Brother | Value or Sons\n", f);
  Rule(f, '=');
  YPrintNode(f, root, 0);
  Rule(f, '=');
}

void YPrint(yaccnode* root) { YPrintTo(stdout, root); }

const char* YaccTypeName(int code) {
  return code >= 0 && code < kYaccTypes && YACCTYPES[code] ? YACCTYPES[code] : "??";
}
