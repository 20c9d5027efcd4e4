// The syntax tree: constructors, lists, the file table and the dump of
// option -y.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AbstractTree_Var.h"
#include "LexicalAnalysis.h"
#include "MEMORY.h"
#include "Strings_Cte.h"
#include "Tool_ExtVar.h"
#include "symbols.h"

// ---- Constructors --------------------------------------------------------

static yaccnode* NewNode(YaccType cat) {
  yaccnode* n = static_cast<yaccnode*>(MemAlloc(sizeof(yaccnode)));
  n->ytype = cat;
  n->line = lexline;
  n->file = lexluxfile;
  n->number = ++yaccnodecount;
  return n;
}

// The value of an integer literal (a literal never has a sign, the lexer
// makes "-" a token). The lexer refuses literals beyond 2147483647 as a
// syntax error; the digits of such a one are taken modulo 2^32 here, for
// the tree built until the parse ends.
static int IntegerText(const char* text) {
  unsigned long long v = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; p++) v = v * 10 + static_cast<unsigned>(*p - '0');
  return static_cast<int>(static_cast<unsigned>(v));
}

yaccnode* Leaf(YaccType cat, const char* text) {
  yaccnode* n;
  switch (cat) {
    case YIdent:
    case YPType:
    case YPragma:
      n = NewNode(cat);
      n->symbol = Symbol(text);
      return n;
    case YBConst:
      if (std::strcmp(text, "0") == 0) text = "false";
      else if (std::strcmp(text, "1") == 0) text = "true";
      n = NewNode(cat);
      n->symbol = Symbol(text);
      return n;
    case YIConst:
      n = NewNode(cat);
      n->ivalue = IntegerText(text);
      return n;
    case YRConst:
      n = NewNode(cat);
      n->rvalue = ascii2floating(text);
      return n;
    default:
      KorvalError(1, "Leaf", "Unknown Leaf type");
  }
}

yaccnode* UEdge(YaccType cat, yaccnode* son) {
  yaccnode* n = NewNode(cat);
  n->sons[0] = son;
  if (cat == YLusFile) yaccroot = n;
  if (cat == YLuxFile) zaccroot = n;
  return n;
}

yaccnode* BEdge(YaccType cat, yaccnode* son1, yaccnode* son2) {
  yaccnode* n = NewNode(cat);
  n->sons[0] = son1;
  n->sons[1] = son2;
  return n;
}

yaccnode* TEdge(YaccType cat, yaccnode* son1, yaccnode* son2, yaccnode* son3) {
  yaccnode* n = BEdge(cat, son1, son2);
  n->sons[2] = son3;
  return n;
}

yaccnode* QEdge(YaccType cat, yaccnode* son1, yaccnode* son2, yaccnode* son3, yaccnode* son4) {
  yaccnode* n = TEdge(cat, son1, son2, son3);
  n->sons[3] = son4;
  return n;
}

// The head of a list remembers its last element in sons[4] (a slot no
// kind uses, and one that lies past the value of a leaf), so that the
// grammar's left-recursive lists grow in constant time per element. The
// walk from the remembered element only crosses elements added behind
// AddList's back (none, in the parsers).
static yaccnode* LastOf(yaccnode* list) {
  yaccnode* e = list->sons[4] ? list->sons[4] : list;
  while (e->brother) e = e->brother;
  return e;
}

yaccnode* AddList(yaccnode* list1, yaccnode* list2) {
  if (!list1) return list2;
  yaccnode* tail = LastOf(list1);
  tail->brother = list2;
  list1->sons[4] = list2 ? LastOf(list2) : tail;
  return list1;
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

static unsigned long Id(const yaccnode* n) { return n ? static_cast<unsigned long>(n->number) : 0; }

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
    if (n->ytype != YLusFile && n->ytype != YLuxFile) todo.push_back({n->brother, depth, kDumpList, 0});
    auto sons = [&](int count) {
      for (int i = count - 1; i >= 0; i--) todo.push_back({n->sons[i], depth + 1, kDumpList, 0});
    };
    auto separator = [&](bool dotsatzero) { todo.push_back({n, depth, kDumpSeparator, dotsatzero ? 1 : 0}); };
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
        label = n->ytype == YCteDecl ? "CteDecl   " : n->ytype == YTypeDecl ? "TypeDecl  " : "TypeExt  ";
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
        std::fprintf(f, "%s|%08lx|%08lx %08lx %08lx\n", n->ytype == YNodeDecl ? "NodeDecl  " : "BlocDecl  ", b,
                     Id(n->sons[0]), Id(n->sons[1]), Id(n->sons[2]));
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
        std::fprintf(f, "Header    |%08lx|%08lx %08lx %08lx %08lx \n", b, Id(n->sons[0]), Id(n->sons[1]),
                     Id(n->sons[2]), Id(n->sons[3]));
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
        std::fprintf(f, "IConst    |%08lx|%08lx \n", b, static_cast<unsigned long>(static_cast<unsigned>(n->ivalue)));
        continue;
      case YRConst:
        std::fprintf(f, "RConst    |%08lx| %s\n", b, floating2ascii(n->rvalue));
        continue;
      case YEnum:  // shown with two sons: the step is not dumped
        std::fprintf(f, "%s|%08lx|%08lx %08lx\n", TwoSonLabel(n->ytype), b, Id(n->sons[0]), Id(n->sons[1]));
        sons(2);
        continue;
      default:
        break;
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

void YPrintTo(FILE* f, yaccnode* root) {
  std::fputs("\n|prof| Number |   Type   |Brother | Value or Sons\n", f);
  Rule(f, '=');
  YPrintNode(f, root, 0);
  Rule(f, '=');
}

void YPrint(yaccnode* root) { YPrintTo(stdout, root); }

const char* YaccTypeName(int code) {
  return code >= 0 && code < kYaccTypes && YACCTYPES[code] ? YACCTYPES[code] : "??";
}
