// The C generator: a stand-alone simulator of the main node (option -s)
// or one C function computing one reaction of it (option -c).
//
// Needs: the main net expanded, typed and clocked (-e); a net that still
// calls a NODE or has clocks is refused without -e. Guarantees: valid C
// (C89 to C23) that computes, each cycle, every value after the values it
// reads, updates every memory at the end of the cycle from the value its
// operand has in this cycle, and whose size is linear in the net's size.
//
//   x = a -> pre (x + 1)   ==>   x = Tst(true_init, a, V12_pre);
//                                ... V12_pre = (x + 1); ... true_init = false;
//
// Phases of both entry points:
//   1. numbering: memories and call arguments get their numbers, the
//      first-instant flags are noted (post-order from the roots);
//   2. planning: the memories in their update order, the shared wires
//      without name that go into temporaries, the updates that must go
//      through a temporary because they read a memory already updated;
//   3. the text: declarations, then the statements of the reaction in
//      dependency order (an explicit stack, no recursion per equation),
//      then the memory updates and the first-instant flags.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AbstractTree_Type.h"
#include "DataDir.h"
#include "MEMORY.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "OutputFile.h"
#include "ScopedMode.h"
#include "PrintLustre.h"
#include "StaticEval.h"
#include "Tool_ExtVar.h"
#include "Walk.h"
#include "Writers.h"
#include "symbols.h"

// The C operator of each operator code (empty where there is none).
static const char* const COPS[78] = {
    "",   "",   "",  "",   "",  "",     "",  "",  "",   "",  "",  "",  "",       "", "", "",   "",
    "",   "",   "",  // 0-19
    "",   "",   "",  "",   "",  "",     "",  "",  "#",  "",  "",  "",  "",       "", "", "if", "!",
    "^",  "|",  "&",  // 20-39
    "==", "!=", "<", "<=", ">", ">=",   "-", "*", "/",  "%", "+", "-", "",       "", "", "",   "",
    "",   "",   "",  // 40-59
    "",   "",   "",  "",   "/", "with", "",  "|", "**", "",  "",  "",  "length", "", "", "",   "??",
    "!!"  // 60-77
};

// Set when some -> runs on the base clock: the simulator then keeps the
// first-instant flag true_init.
static int true_init = 0;

namespace {

// Names that a Lustre variable must not take in the C text: C keywords,
// the macros and routines of the support files, the globals of the
// generated file and names of the standard headers it includes.
const char* const kReservedNames[] = {
    // C keywords, C89 to C23.
    "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum",
    "extern", "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict",
    "return", "short", "signed", "sizeof", "static", "struct", "switch", "typedef", "union",
    "unsigned", "void", "volatile", "while", "alignas", "alignof", "bool", "constexpr", "false",
    "nullptr", "static_assert", "thread_local", "true", "typeof", "typeof_unqual", "asm", "fortran",
    // Macros of the support files.
    "real", "then", "andt", "orel", "not", "Tst", "Power", "Length", "KorvalPower", "KORVAL_INLINE",
    "KORVAL_UNUSED", "KORVAL_NORPROG_H", "KORVAL_PREDTYPESIO_H", "KORVAL_SIMUL_H",
    // Globals and routines of the simulator.
    "chrono", "plus", "noecho", "cycle", "infile", "outfile", "tio", "tios", "finish", "INPUTS",
    "INSIZES", "inputs", "OUTPUTS", "OUTSIZES", "outputs", "valid", "true_init", "LuxPgm", "main",
    "FindOptions", "ChangeTTY", "RestoreTTY", "BeginSimul", "EndSimul", "BeginOfCycle",
    "MiddleOfCycle", "EndOfCycle", "EndOfInputs", "PreRead", "PostRead", "PreWrite", "PostWrite",
    "NoValue", "Read_bool", "Read_int", "Read_real", "Write_bool", "Write_int", "Write_real",
    "INKINDS", "OUTKINDS", "LOCALS", "LOCKINDS", "locals", "NODENAME", "INADDR", "OUTADDR",
    "LOCADDR",
    // Names of the standard headers the generated file includes.
    "FILE", "EOF", "NULL", "stdin", "stdout", "stderr", "errno", "printf", "fprintf", "sprintf",
    "snprintf", "scanf", "fscanf", "sscanf", "puts", "fputs", "putc", "fputc", "putchar", "getc",
    "fgetc", "getchar", "gets", "fgets", "ungetc", "fopen", "fclose", "fflush", "fread", "fwrite",
    "fseek", "ftell", "rewind", "remove", "rename", "tmpfile", "perror", "setbuf", "setvbuf",
    "fileno", "feof", "ferror", "clearerr", "exit", "abort", "atexit", "malloc", "calloc",
    "realloc", "free", "abs", "labs", "div", "ldiv", "atoi", "atol", "atof", "strtol", "strtoul",
    "strtod", "rand", "srand", "system", "getenv", "qsort", "bsearch", "strlen", "strcmp",
    "strncmp", "strcpy", "strncpy", "strcat", "strncat", "strchr", "strrchr", "strstr", "strtok",
    "memcpy", "memmove", "memset", "memcmp", "memchr", "strerror", "index", "rindex", "isalpha",
    "isdigit", "isalnum", "isspace", "isupper", "islower", "isprint", "ispunct", "iscntrl",
    "isxdigit", "isgraph", "toupper", "tolower", "open", "creat", "fcntl", "read", "write", "close",
    "isatty", "tcgetattr", "tcsetattr", "signal", "raise", "kill", "alarm", "pause", "sleep",
    "pipe", "fork", "dup", "dup2", "lseek", "unlink", "access", "time", "INT_MAX", "INT_MIN",
    "tcflag_t", "termios", "stat", "environ", "assert", "optarg", "optind", "opterr", "optopt",
    "getopt", "select", "link", "sync", "nice", "chdir", "getpid", "wait", "truncate", "random",
    "bool_t",
    // Functions and types of the terminal interface, declared at the end
    // of the simulator (its macros stay out of the program's way).
    "cc_t", "speed_t", "cfgetispeed", "cfgetospeed", "cfsetispeed", "cfsetospeed", "cfmakeraw",
    "cfsetspeed", "tcdrain", "tcflow", "tcflush", "tcsendbreak", "tcgetsid",
    // The same for the file interface, and the file routines of the
    // simulator.
    "fstat", "lstat", "fstatat", "chmod", "fchmod", "fchmodat", "umask", "mkdir", "mkdirat",
    "mkfifo", "mkfifoat", "mknod", "mknodat", "futimens", "utimensat", "mode_t", "dev_t", "ino_t",
    "nlink_t", "blksize_t", "blkcnt_t", "time_t", "realpath",
    // Object-like macros of the C library headers included before the
    // program's names (stdio.h, stdlib.h, ctype.h, string.h, unistd.h,
    // errno.h, limits.h with the POSIX definitions of the GNU C library).
    "AIO_PRIO_DELTA_MAX", "BC_BASE_MAX", "BC_DIM_MAX", "BC_SCALE_MAX", "BC_STRING_MAX", "BUFSIZ",
    "CHARCLASS_NAME_MAX", "CHAR_BIT", "CHAR_MAX", "CHAR_MIN", "COLL_WEIGHTS_MAX", "DELAYTIMER_MAX",
    "E2BIG", "EACCES", "EADDRINUSE", "EADDRNOTAVAIL", "EADV", "EAFNOSUPPORT", "EAGAIN", "EALREADY",
    "EBADE", "EBADF", "EBADFD", "EBADMSG", "EBADR", "EBADRQC", "EBADSLT", "EBFONT", "EBUSY",
    "ECANCELED", "ECHILD", "ECHRNG", "ECOMM", "ECONNABORTED", "ECONNREFUSED", "ECONNRESET",
    "EDEADLK", "EDEADLOCK", "EDESTADDRREQ", "EDOM", "EDOTDOT", "EDQUOT", "EEXIST", "EFAULT",
    "EFBIG", "EHOSTDOWN", "EHOSTUNREACH", "EHWPOISON", "EIDRM", "EILSEQ", "EINPROGRESS", "EINTR",
    "EINVAL", "EIO", "EISCONN", "EISDIR", "EISNAM", "EKEYEXPIRED", "EKEYREJECTED", "EKEYREVOKED",
    "EL2HLT", "EL2NSYNC", "EL3HLT", "EL3RST", "ELIBACC", "ELIBBAD", "ELIBEXEC", "ELIBMAX",
    "ELIBSCN", "ELNRNG", "ELOOP", "EMEDIUMTYPE", "EMFILE", "EMLINK", "EMSGSIZE", "EMULTIHOP",
    "ENAMETOOLONG", "ENAVAIL", "ENETDOWN", "ENETRESET", "ENETUNREACH", "ENFILE", "ENOANO",
    "ENOBUFS", "ENOCSI", "ENODATA", "ENODEV", "ENOENT", "ENOEXEC", "ENOKEY", "ENOLCK", "ENOLINK",
    "ENOMEDIUM", "ENOMEM", "ENOMSG", "ENONET", "ENOPKG", "ENOPROTOOPT", "ENOSPC", "ENOSR", "ENOSTR",
    "ENOSYS", "ENOTBLK", "ENOTCONN", "ENOTDIR", "ENOTEMPTY", "ENOTNAM", "ENOTRECOVERABLE",
    "ENOTSOCK", "ENOTSUP", "ENOTTY", "ENOTUNIQ", "ENXIO", "EOPNOTSUPP", "EOVERFLOW", "EOWNERDEAD",
    "EPERM", "EPFNOSUPPORT", "EPIPE", "EPROTO", "EPROTONOSUPPORT", "EPROTOTYPE", "ERANGE",
    "EREMCHG", "EREMOTE", "EREMOTEIO", "ERESTART", "ERFKILL", "EROFS", "ESHUTDOWN",
    "ESOCKTNOSUPPORT", "ESPIPE", "ESRCH", "ESRMNT", "ESTALE", "ESTRPIPE", "ETIME", "ETIMEDOUT",
    "ETOOMANYREFS", "ETXTBSY", "EUCLEAN", "EUNATCH", "EUSERS", "EWOULDBLOCK", "EXDEV", "EXFULL",
    "EXIT_FAILURE", "EXIT_SUCCESS", "EXPR_NEST_MAX", "FILENAME_MAX", "FOPEN_MAX", "F_OK",
    "HOST_NAME_MAX", "LINE_MAX", "LLONG_MAX", "LLONG_MIN", "LOGIN_NAME_MAX", "LONG_MAX", "LONG_MIN",
    "L_ctermid", "L_tmpnam", "MAX_CANON", "MAX_INPUT", "MB_CUR_MAX", "MB_LEN_MAX", "MQ_PRIO_MAX",
    "NAME_MAX", "NGROUPS_MAX", "PATH_MAX", "PIPE_BUF", "PTHREAD_DESTRUCTOR_ITERATIONS",
    "PTHREAD_KEYS_MAX", "PTHREAD_STACK_MIN", "RAND_MAX", "RE_DUP_MAX", "RTSIG_MAX", "R_OK",
    "SCHAR_MAX", "SCHAR_MIN", "SEEK_CUR", "SEEK_END", "SEEK_SET", "SEM_VALUE_MAX", "SHRT_MAX",
    "SHRT_MIN", "SSIZE_MAX", "STDERR_FILENO", "STDIN_FILENO", "STDOUT_FILENO", "TMP_MAX",
    "TTY_NAME_MAX", "UCHAR_MAX", "UINT_MAX", "ULLONG_MAX", "ULONG_MAX", "USHRT_MAX", "WCONTINUED",
    "WEXITED", "WNOHANG", "WNOWAIT", "WSTOPPED", "WUNTRACED", "W_OK", "XATTR_LIST_MAX",
    "XATTR_NAME_MAX", "XATTR_SIZE_MAX", "X_OK",
    // Functions and types those headers declare besides the ones above.
    "atoll", "chown", "confstr", "ctermid", "dprintf", "execl", "execle", "execlp", "execv",
    "execve", "execvp", "faccessat", "fchdir", "fchown", "fchownat", "fdatasync", "fdopen",
    "fexecve", "fgetpos", "flockfile", "fmemopen", "fpathconf", "freopen", "fseeko", "fsetpos",
    "fsync", "ftello", "ftruncate", "ftrylockfile", "funlockfile", "getc_unlocked",
    "getchar_unlocked", "getcwd", "getdelim", "getegid", "geteuid", "getgid", "getgroups",
    "gethostname", "getline", "getlogin", "getlogin_r", "getpgid", "getpgrp", "getppid", "getsid",
    "getsubopt", "getuid", "isalnum_l", "isalpha_l", "isblank", "isblank_l", "iscntrl_l",
    "isdigit_l", "isgraph_l", "islower_l", "isprint_l", "ispunct_l", "isspace_l", "isupper_l",
    "isxdigit_l", "lchown", "linkat", "llabs", "lldiv", "mblen", "mbstowcs", "mbtowc", "mkdtemp",
    "mkstemp", "open_memstream", "pathconf", "pclose", "popen", "posix_memalign", "pread",
    "putc_unlocked", "putchar_unlocked", "pwrite", "rand_r", "readlink", "readlinkat", "renameat",
    "rmdir", "setegid", "setenv", "seteuid", "setgid", "setpgid", "setsid", "setuid", "stpcpy",
    "stpncpy", "strcoll", "strcoll_l", "strcspn", "strdup", "strerror_l", "strerror_r", "strndup",
    "strnlen", "strpbrk", "strsignal", "strspn", "strtof", "strtok_r", "strtold", "strtoll",
    "strtoull", "strxfrm", "strxfrm_l", "symlink", "symlinkat", "sysconf", "tcgetpgrp", "tcsetpgrp",
    "tmpnam", "tolower_l", "toupper_l", "ttyname", "ttyname_r", "unlinkat", "unsetenv", "vdprintf",
    "vfprintf", "vfscanf", "vprintf", "vscanf", "vsnprintf", "vsprintf", "vsscanf", "wcstombs",
    "wctomb", "fpos_t", "gid_t", "intptr_t", "locale_t", "off_t", "pid_t", "size_t", "ssize_t",
    "uid_t", "useconds_t", "va_list", "wchar_t", "div_t", "ldiv_t", "lldiv_t"};

// The type of the C value of a wire: its kind, and the type itself for an
// external type (or for a structured one).
struct CKind {
  TType kind = INT;
  Type* type = nullptr;
};

bool IsClockVar(Var* c) { return c && !IsUndetermined(c); }

// The position of w among the outputs of the call, and the called node's
// output declared at that position (null when there is none).
int CallOutput(Call* call, Wire* w, Var*& out) {
  int j = 0;
  while (j < call->outarity && call->outputs[j] != w) j++;
  Iter ir;
  out = nullptr;
  int i = 0;
  call->net->outputs->Begin(ir);
  while (call->net->outputs->Next(ir, out) && i < j) i++;
  return j;
}

// The variables of a list, in their order.
std::vector<Var*> VarsOf(ItemList* l) {
  std::vector<Var*> out;
  Iter ir;
  Var* v = nullptr;
  l->Begin(ir);
  while (l->Next(ir, v)) out.push_back(v);
  return out;
}

class CGen {
 public:
  CGen(Net* n, bool function) : n_(n), function_(function) {}
  void Simul();
  void CCode();

 private:
  Net* n_;
  bool function_;  // -c: outputs are reached through pointers
  std::unordered_map<Var*, std::string> names_;
  std::unordered_set<std::string> used_;
  std::unordered_map<Wire*, CKind> kinds_;
  std::unordered_map<Wire*, int> temps_;            // shared wires without name
  std::unordered_map<Op*, int> hoisted_;            // memory updates through a temporary
  std::unordered_set<Item*> done_;                  // calls, currents, assertions written
  std::unordered_set<Var*> coded_;                  // variables defined
  std::vector<Op*> mems_;                           // pre and current, update order
  std::vector<Wire*> pool_;                         // dependencies of the walk
  std::unordered_map<Wire*, std::string> eqnames_;  // what a division by zero names
  std::unordered_map<Type*, int> tags_;             // structures of call parameters
  std::string line_;
  // The support files of the data directory, by name, read before the
  // first line is written.
  std::unordered_map<std::string, std::string> support_;

  // ---- names ----
  void ReserveNames();
  const std::string& Name(Var* v);
  const std::string& PlainName(Var* v);
  std::string Expr(Var* v);
  std::string InitFlag(Var* c) { return PlainName(c) + "_init"; }
  bool IsPseudo(Var* v) const { return v == n_->pseudoin || v == n_->pseudoout; }
  Var* FirstVar(Wire* w);
  Var* InputVar(Wire* w);
  int Readers(Wire* w);

  // ---- types ----
  CKind Kind(Wire* w);
  static CKind KindOf(Type* t);
  static const char* CTypeName(const CKind& k);
  static const char* InitValue(const CKind& k);

  // ---- phases ----
  // Calls f on the wire of every output, then (with inputs) of every
  // input, then of every local and every assertion, the pseudo-variables
  // after their list.
  template <class F>
  void EachRoot(bool inputs, const F& f);
  void Refuse(const char* where);
  void Numbering();
  void Plan();
  bool IsLeaf(Wire* w);

  // ---- expressions ----
  void CPrintExp(Wire* w, std::string& s);
  void OpCPrintExp(Op* op, Wire* w, std::string& s);
  void CPrintConst(Cte* c, std::string& s);
  void CPrintDeStructEl(Op* op, Wire* w, std::string& s);
  bool IntegerOp(Op* op);
  void Infix(Op* op, std::string& s);
  void Helper(Op* op, const char* helper, bool division, std::string& s);
  void CountTrue(Op* op, const char* tail, std::string& s);
  std::string EquationText(Wire* w);

  // ---- statements ----
  void OpenClockTest(Var* c);
  void CloseClockTest(Var* c);
  void CPrint(Wire* root);
  void CPrintCall(Call* call);
  void EmitWire(Wire* w);
  void CPrintAff(Wire* w);
  void Identity(Wire* w, Var* first);
  void AssertCheck(const std::string& exp, Var* clock);
  void CallCPrintAff(Call* call);
  void CurrentCPrintAff(Op* op);
  void CPrintAssign(Var* clock, const CKind& k, const std::string& target, const std::string& e);
  void OpenSurTest(Wire* w, std::string& cond, int& count);
  void CPrintPreAff();
  void CPrintInitAff();

  // ---- sections ----
  void CPrintHeader();
  void CPrintGlobals();
  void CPrintInterfaceFunctions();
  void CPrintTraceTables();
  void CPrintTraceAddresses();
  std::vector<Var*> TracedLocals();
  void CPrintExternDecls();
  void CPrintDecls();
  // real: the name of the real type, the macro of the support files in
  // the C text, double where they are not included.
  std::string CPrintCallDecl(const std::string& name, Type* t, const char* real = "real");
  std::string CallTypes(const char* real);
  void CPrintPrototypes();
  void CPrintReaction();
  static std::string IoRoutine(const char* prefix, const CKind& t);
  void CPrintWrite(const char* test, Var* x, const char* table, int index);
  void CPrintLuxPgm();
  void CPrintMain();
  void CCodeHeader();
  void CPrintBody();
  bool HasExtTypes();
  void CPrintExtIncludes();
  void AffNoWrap(const std::string& s);
  void LoadSupport(const char* file, const char* where);
  void CopySupport(const char* file);
  std::string FunctionName();
  std::string Prototype(bool names);
  void WriteHeader();
};

// ---- Names -----------------------------------------------------------------

// The variable's name as the other formats write it, made a C identifier:
// characters other than letters, digits and "_" become "_", and a name
// that is reserved or taken is followed by "_" until it is free.
const std::string& CGen::PlainName(Var* v) {
  auto it = names_.find(v);
  if (it != names_.end()) return it->second;
  std::string s;
  {
    ScopedMode<int> plain(outputsbyaddress, 0);
    s = GlobalName(v);
  }
  for (char& c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) c = '_';
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) s = "_" + s;
  // Names starting with "korval_" or "KORVAL_" belong to the support
  // files (routines, macros, include guards).
  if (s.compare(0, 7, "korval_") == 0 || s.compare(0, 7, "KORVAL_") == 0) s = "L" + s;
  while (used_.count(s)) s += "_";
  used_.insert(s);
  return names_.emplace(v, s).first->second;
}

// Every name of the net is given out in a fixed order (inputs, outputs,
// locals) so that a renamed variable cannot take the name of a later one.
void CGen::ReserveNames() {
  for (const char* r : kReservedNames) used_.insert(r);
  // The C functions of the nodes that stay called keep their names.
  Iter ic;
  Call* call = nullptr;
  n_->calls->Begin(ic);
  while (n_->calls->Next(ic, call))
    if (call->net) used_.insert(GetString(call->net->symbol));
  // Generated names: memories, call arguments and temporaries are "V<n>_"
  // followed by pre, current, call or tmp; a Lustre variable cannot be
  // called pre or current, and the numbers of local names (their print
  // tags) come from the same counter, so only the plain names of inputs
  // and outputs could collide: those are checked through `used_`.
  for (ItemList* l : ItemLists{n_->inputs, n_->outputs, n_->locals}) {
    Iter ir;
    Var* v = nullptr;
    l->Begin(ir);
    while (l->Next(ir, v)) PlainName(v);
  }
}

// The name of the variable in an expression: with -c an output is reached
// through its pointer.
std::string CGen::Expr(Var* v) {
  if (function_ && v->mode == OUTPUT) return "(*" + PlainName(v) + ")";
  return PlainName(v);
}

const std::string& CGen::Name(Var* v) { return PlainName(v); }

Var* CGen::FirstVar(Wire* w) {
  Iter ir;
  Var* v = nullptr;
  w->IdfBegin(ir);
  while (w->VarIdf(ir, v))
    if (!IsPseudo(v)) return v;
  return nullptr;
}

Var* CGen::InputVar(Wire* w) {
  Iter ir;
  Var* v = nullptr;
  w->IdfBegin(ir);
  while (w->InputIdf(ir, v))
    if (!IsPseudo(v) && v->IsVar()) return v;
  return nullptr;
}

// The number of gate inputs and assertions that read the wire.
int CGen::Readers(Wire* w) {
  int k = 0;
  Iter ir;
  Item* it = nullptr;
  w->DstBegin(ir);
  while (w->dsts->Next(ir, it) && k < 2) k++;
  Assert* a = nullptr;
  w->IdfBegin(ir);
  while (k < 2 && w->AssertIdf(ir, a)) k++;
  return k;
}

// ---- Types -----------------------------------------------------------------

CKind CGen::KindOf(Type* t) {
  CKind k;
  t = Unstatic(t);
  if (!t || IsUndetermined(t)) return k;
  while (t->ttype == PTR && t->size > 0) t = Unstatic(t->subtypes[0]);
  k.kind = t->ttype;
  k.type = t;
  return k;
}

const char* CGen::CTypeName(const CKind& k) {
  switch (k.kind) {
    case BOOL: return "bool";
    case INT: return "int";
    case REAL: return "double";
    case EXT: return GetString(k.type->symbol);
    default: return "int";
  }
}

const char* CGen::InitValue(const CKind& k) {
  switch (k.kind) {
    case BOOL: return " = false";
    case INT: return " = 0";
    case REAL: return " = 0.0";
    default: return "";
  }
}

// The C type of a wire: the type computed by the type pass when there is
// one, else the declared type of a name, else from the operator.
CKind CGen::Kind(Wire* w) {
  auto it = kinds_.find(w);
  if (it != kinds_.end()) return it->second;
  CKind k;
  if (w->type && !IsUndetermined(w->type)) {
    k = KindOf(w->type);
  } else if (Var* v = FirstVar(w); v && v->type) {
    k = KindOf(v->type);
  } else if (Cte* c = FirstCte(w); c && c->type) {
    k = KindOf(c->type);
  } else if (Gate* g = FirstGateSrc(w)) {
    if (g->IsCall()) {
      Var* out = nullptr;
      CallOutput(static_cast<Call*>(g), w, out);
      if (out) k = KindOf(out->type);
    } else {
      Op* op = static_cast<Op*>(g);
      switch (op->ytype) {
        case YNot:
        case YXor:
        case YOr:
        case YAnd:
        case YEqual:
        case YNEqual:
        case YLT:
        case YLTE:
        case YGT:
        case YGTE:
        case YImp:
        case YOnlyOne:
        case YExactOne: k.kind = BOOL; break;
        case YInt: k.kind = INT; break;
        case YReel: k.kind = REAL; break;
        case YCond:
        case YWith:
          if (op->inarity > 1) k = Kind(op->inputs[1]);
          break;
        default:
          if (op->inarity > 0 && op->inputs[0]) k = Kind(op->inputs[0]);
      }
    }
  }
  kinds_.emplace(w, k);
  return k;
}

// ---- Phase 1: numbering ----------------------------------------------------

// Without -e, the generator takes only a node that calls no NODE and has
// no clocks: the text would otherwise call functions that do not exist or
// ignore the clocks.
void CGen::Refuse(const char* where) {
  if (expand) return;
  bool bad = false;
  Iter ir;
  Call* call = nullptr;
  n_->calls->Begin(ir);
  while (!bad && n_->calls->Next(ir, call))
    if (call->net && (call->net->ntype == NODE || call->net->ntype == BLOC)) bad = true;
  for (ItemList* l : ItemLists{n_->inputs, n_->outputs, n_->locals}) {
    Var* v = nullptr;
    l->Begin(ir);
    while (!bad && l->Next(ir, v))
      if (IsClockVar(v->vaux->clock)) bad = true;
  }
  if (!bad) {
    // when and current put values on other clocks even without declared
    // clocked variables.
    std::vector<Wire*> stack;
    std::unordered_set<Wire*> seen;
    auto root = [&](Var* v) {
      if (v && v->generator && seen.insert(v->generator).second) stack.push_back(v->generator);
    };
    for (ItemList* l : ItemLists{n_->outputs, n_->locals, n_->asserts}) {
      Ident* v = nullptr;
      l->Begin(ir);
      while (l->Next(ir, v))
        if (v->generator && seen.insert(v->generator).second) stack.push_back(v->generator);
    }
    root(n_->PseudoOut());
    while (!bad && !stack.empty()) {
      Wire* w = stack.back();
      stack.pop_back();
      Iter is;
      Gate* g = nullptr;
      w->SrcBegin(is);
      while (w->GateSrc(is, g)) {
        if (g->IsOp() &&
            (static_cast<Op*>(g)->ytype == YWhen || static_cast<Op*>(g)->ytype == YCurrent))
          bad = true;
        for (int i = 0; i < g->inarity; i++)
          if (g->inputs[i] && seen.insert(g->inputs[i]).second) stack.push_back(g->inputs[i]);
      }
    }
  }
  if (bad) {
    std::snprintf(errst, sizeof errst, "node %s calls nodes or has clocks: expand it with -e first",
                  GetString(n_->symbol));
    KorvalError(290, where, errst);
  }
}

// Post-order over the cone of every root: memories and call arguments get
// their numbers, and the clocks of -> get their first-instant flags.
void CGen::Numbering() {
  n_->NewMark();
  struct Frame {
    Gate* g;
    int i;
  };
  std::vector<Frame> stack;
  auto push_sources = [&](Wire* w) {
    if (!w || w->Marked(n_)) return;
    w->SetMark(n_);
    std::vector<Gate*> gs = w->Sources();
    for (size_t k = gs.size(); k-- > 0;) stack.push_back({gs[k], 0});
  };
  auto visit = [&](Wire* root) {
    push_sources(root);
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.i < f.g->inarity) {
        Wire* w = f.g->inputs[f.i++];
        push_sources(w);
        continue;
      }
      Gate* g = f.g;
      stack.pop_back();
      if (g->IsCall()) {
        Call* call = static_cast<Call*>(g);
        if (!call->icname) {
          call->icname = static_cast<int*>(MemAlloc(sizeof(int) * (call->inarity + 1)));
          for (int i = 0; i < call->inarity; i++) call->icname[i] = NetCounter++;
        }
        if (!call->ocname) {
          call->ocname = static_cast<int*>(MemAlloc(sizeof(int) * (call->outarity + 1)));
          for (int i = 0; i < call->outarity; i++) call->ocname[i] = NetCounter++;
        }
        continue;
      }
      Op* op = static_cast<Op*>(g);
      if ((op->ytype == YPre || op->ytype == YCurrent) && !op->aux->cname) {
        op->Aux()->cname = static_cast<int*>(MemAlloc(sizeof(int)));
        op->aux->cname[0] = NetCounter++;
      } else if (op->ytype == YArrow) {
        if (IsClockVar(op->clock))
          op->clock->init = 1;
        else
          true_init = 1;
      }
    }
  };
  EachRoot(true, visit);
  // Calls whose results nothing reads still run.
  Iter ir;
  Call* call = nullptr;
  n_->calls->Begin(ir);
  while (n_->calls->Next(ir, call))
    for (int i = 0; i < call->outarity; i++) visit(call->outputs[i]);
}

template <class F>
void CGen::EachRoot(bool inputs, const F& f) {
  auto each = [&](ItemList* l) {
    Iter ir;
    Ident* v = nullptr;
    l->Begin(ir);
    while (l->Next(ir, v)) f(v->generator);
  };
  each(n_->outputs);
  if (n_->PseudoOut()) f(n_->PseudoOut()->generator);
  if (inputs) {
    each(n_->inputs);
    if (n_->PseudoIn()) f(n_->PseudoIn()->generator);
  }
  each(n_->locals);
  each(n_->asserts);
}

// ---- Phase 2: planning -----------------------------------------------------

// A wire whose value the expressions read by a name: a variable, a
// constant, a temporary, a memory or a call argument.
bool CGen::IsLeaf(Wire* w) {
  if (FirstVar(w) || FirstCte(w) || temps_.count(w)) return true;
  Gate* g = FirstGateSrc(w);
  if (!g || g->IsCall()) return true;
  int y = static_cast<Op*>(g)->ytype;
  return y == YPre || y == YCurrent;
}

void CGen::Plan() {
  // Memories in update order: pre-order from the roots, so that a memory
  // that reads another memory's old value comes before that memory. The
  // same walk finds the shared wires without name (temporaries).
  n_->NewAffMark();
  std::vector<Wire*> stack;
  auto root = [&](Wire* w) {
    if (!w) return;
    stack.push_back(w);
    while (!stack.empty()) {
      Wire* x = stack.back();
      stack.pop_back();
      if (x->AffMarked(n_)) continue;
      x->SetAffMark(n_);
      std::vector<Gate*> gs = x->Sources();
      if (!gs.empty() && gs[0]->IsOp() && !FirstVar(x) && !FirstCte(x) && Readers(x) > 1) {
        int y = static_cast<Op*>(gs[0])->ytype;
        if (y != YPre && y != YCurrent && y != YDeStruct) temps_.emplace(x, NetCounter++);
      }
      // Pushed in reverse so that the first source and its first input
      // are taken first.
      std::vector<Wire*> next;
      for (Gate* s : gs) {
        if (s->IsOp()) {
          Op* op = static_cast<Op*>(s);
          if ((op->ytype == YPre || op->ytype == YCurrent) && !done_.count(op)) {
            done_.insert(op);
            mems_.push_back(op);
          }
        }
        for (int i = 0; i < s->inarity; i++)
          if (s->inputs[i]) next.push_back(s->inputs[i]);
      }
      for (size_t k = next.size(); k-- > 0;)
        if (!next[k]->AffMarked(n_)) stack.push_back(next[k]);
    }
  };
  EachRoot(false, root);
  Iter ir;
  Call* call = nullptr;
  n_->calls->Begin(ir);
  while (n_->calls->Next(ir, call))
    for (int i = 0; i < call->inarity; i++) root(call->inputs[i]);
  done_.clear();

  // An update that reads (in its inline expression) a memory updated
  // before it in that order goes through a temporary computed before any
  // update.
  std::unordered_map<Op*, size_t> order;
  for (size_t i = 0; i < mems_.size(); i++)
    if (mems_[i]->ytype == YPre) order.emplace(mems_[i], i);
  for (size_t i = 0; i < mems_.size(); i++) {
    Op* p = mems_[i];
    if (p->ytype != YPre || !p->inputs[0]) continue;
    bool reads_updated = false;
    std::vector<Wire*> st{p->inputs[0]};
    while (!st.empty() && !reads_updated) {
      Wire* w = st.back();
      st.pop_back();
      Gate* g = FirstGateSrc(w);
      if (g && g->IsOp() && static_cast<Op*>(g)->ytype == YPre && !FirstVar(w) && !FirstCte(w)) {
        auto o = order.find(static_cast<Op*>(g));
        if (o != order.end() && o->second < i) reads_updated = true;
        continue;
      }
      if (IsLeaf(w)) continue;
      for (int k = 0; k < g->inarity; k++)
        if (g->inputs[k]) st.push_back(g->inputs[k]);
    }
    if (reads_updated) hoisted_.emplace(p, NetCounter++);
  }
}

// ---- Expressions -----------------------------------------------------------

// A text as a C string literal: quotes and backslashes escaped, control
// characters and "?" (trigraphs) in octal.
static std::string CString(const std::string& text) {
  std::string s = "\"";
  char buf[8];
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      s += '\\';
      s += static_cast<char>(c);
    } else if (c < 32 || c == 127 || c == '?') {
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      s += buf;
    } else {
      s += static_cast<char>(c);
    }
  }
  return s + "\"";
}

// The shortest text of x (at most 17 significant digits) that reads back
// as x, in plain notation below 10^17 as with 17 digits (250, not 2.5e+02).
static std::string ShortestReal(double x) {
  char buf[64];
  if (!std::isfinite(x)) {
    std::snprintf(buf, sizeof buf, "%g", x);
    return buf;
  }
  int digits = 1;
  for (; digits < 17; digits++) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, x);
    if (std::strtod(buf, nullptr) == x) break;
  }
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, x);
  int e = std::atoi(std::strchr(buf, 'e') + 1);
  if (e >= -4 && e < 17 && e + 1 > digits) digits = e + 1;
  std::snprintf(buf, sizeof buf, "%.*g", digits, x);
  return buf;
}

void CGen::CPrintConst(Cte* c, std::string& s) {
  CKind k = KindOf(c->type);
  char buf[64];
  switch (k.kind) {
    case BOOL: s += c->bval ? "true" : "false"; return;
    case REAL: {
      // The fewest digits that read back as the same double; with a point
      // or an exponent, so that C reads a double.
      std::string t = ShortestReal(static_cast<double>(c->rval));
      if (t.find_first_of(".eEn") == std::string::npos) t += ".0";
      if (t == "inf") t = "(1e308 * 10.0)";
      if (t == "-inf") t = "(-1e308 * 10.0)";
      s += t;
      return;
    }
    case EXT: s += GetString(c->symbol); return;
    default:
      // The most negative integer is no literal: 2147483648 alone does not
      // fit an int.
      if (c->ival == -2147483647 - 1) {
        s += "(-2147483647 - 1)";
        return;
      }
      std::snprintf(buf, sizeof buf, "%d", c->ival);
      s += buf;
      if (c->ival < 0) {
        s.insert(s.size() - std::strlen(buf), "(");
        s += ")";
      }
      return;
  }
}

void CGen::CPrintExp(Wire* w, std::string& s) {
  if (Cte* c = FirstCte(w)) return CPrintConst(c, s);
  if (Var* v = InputVar(w)) {
    s += Expr(v);
    return;
  }
  if (Var* v = FirstVar(w)) {
    s += Expr(v);
    return;
  }
  auto t = temps_.find(w);
  if (t != temps_.end()) {
    s += "V" + std::to_string(t->second) + "_tmp";
    return;
  }
  Gate* g = FirstGateSrc(w);
  if (!g) KORVAL_INTERNAL("a wire without name and without source reaches the C generator");
  if (g->IsOp()) return OpCPrintExp(static_cast<Op*>(g), w, s);
  Call* call = static_cast<Call*>(g);
  for (int j = 0; j < call->outarity; j++)
    if (call->outputs[j] == w) {
      s += "V" + std::to_string(call->ocname[j]) + "_call";
      return;
    }
  KORVAL_INTERNAL("a call output not found among the call's outputs");
}

// Integer arithmetic goes through the wrapping helpers of the support
// file; an operand of a real (or external) type keeps the C operator.
bool CGen::IntegerOp(Op* op) {
  for (int i = 0; i < op->inarity; i++) {
    if (!op->inputs[i]) continue;
    TType k = Kind(op->inputs[i]).kind;
    if (k == REAL || k == EXT) return false;
  }
  return true;
}

// "(a op b)" with the C operator of the operator's kind.
void CGen::Infix(Op* op, std::string& s) {
  if (op->inarity < 2 || !op->inputs[0] || !op->inputs[1])
    KORVAL_INTERNAL("binary operator without its operands");
  s += "(";
  CPrintExp(op->inputs[0], s);
  s += " ";
  s += COPS[op->ytype];
  s += " ";
  CPrintExp(op->inputs[1], s);
  s += ")";
}

// "helper(a, b)" over the operands (one or two), followed, for a division,
// by the equation that the message of a division by zero names.
void CGen::Helper(Op* op, const char* helper, bool division, std::string& s) {
  s += helper;
  int n = op->ytype == YUMinus ? 1 : 2;
  for (int i = 0; i < n; i++) {
    if (i >= op->inarity || !op->inputs[i]) KORVAL_INTERNAL("operator without its operand");
    if (i) s += ", ";
    CPrintExp(op->inputs[i], s);
  }
  if (division) s += ", " + CString(EquationText(op->outputs[0]));
  s += ")";
}

// The number of true operands, compared by tail: "((a + b + c) <= 1)" for
// at most one. An integer taken as a boolean counts as true when it is not
// 0 (the sum of the integers themselves could overflow).
void CGen::CountTrue(Op* op, const char* tail, std::string& s) {
  s += "((";
  for (int i = 0; i < op->inarity; i++) {
    if (!op->inputs[i]) KORVAL_INTERNAL("operator without its operand");
    if (i) s += " + ";
    if (Kind(op->inputs[i]).kind == INT) {
      s += "(";
      CPrintExp(op->inputs[i], s);
      s += " != 0)";
    } else {
      CPrintExp(op->inputs[i], s);
    }
  }
  s += ")";
  s += tail;
}

// What the message of a division by zero names: the equation of the first
// variable downstream of w (the variable w is, else the one the reader of
// w computes, and so on), or the assertion met first. The names found are
// kept for every wire walked, so that all the divisions of a program cost
// a time linear in its size.
std::string CGen::EquationText(Wire* w) {
  std::vector<Wire*> path;
  std::string text = "an expression without name";
  for (Wire* x = w; x;) {
    auto it = eqnames_.find(x);
    if (it != eqnames_.end()) {
      if (!it->second.empty()) text = it->second;  // empty: a wire of this walk
      break;
    }
    eqnames_.emplace(x, std::string());
    path.push_back(x);
    Iter ir;
    Var* v = nullptr;
    Var* named = nullptr;
    x->IdfBegin(ir);
    while (!named && x->VarIdf(ir, v))
      if (!IsPseudo(v) && v->mode != INPUT) named = v;
    if (named) {
      ScopedMode<int> plain(outputsbyaddress, 0);
      text = std::string("the equation of ") + GlobalName(named);
      break;
    }
    Assert* a = nullptr;
    x->IdfBegin(ir);
    if (x->AssertIdf(ir, a)) {
      text = "an assertion";
      break;
    }
    Gate* g = nullptr;
    x->DstBegin(ir);
    x = x->GateDst(ir, g) && g->outarity > 0 ? g->outputs[0] : nullptr;
  }
  for (Wire* x : path) eqnames_[x] = text;
  return text;
}

void CGen::OpCPrintExp(Op* op, Wire* w, std::string& s) {
  auto in = [&](int i) {
    if (i >= op->inarity || !op->inputs[i]) KORVAL_INTERNAL("operator without its operand");
    CPrintExp(op->inputs[i], s);
  };
  // The first operand between two texts.
  auto wrap = [&](const char* open, const char* close) {
    s += open;
    in(0);
    s += close;
  };
  switch (op->ytype) {
    case YOnlyOne: return CountTrue(op, " <= 1)", s);
    case YPre: s += "V" + std::to_string(op->aux->cname[0]) + "_pre"; return;
    case YCurrent: s += "V" + std::to_string(op->aux->cname[0]) + "_current"; return;
    case YArrow:
      s += "Tst(";
      s += IsClockVar(op->clock) ? InitFlag(op->clock) : std::string("true_init");
      s += ", ";
      in(0);
      s += ", ";
      in(1);
      s += ")";
      return;
    case YWhen: in(0); return;
    case YCond:
      s += "Tst(";
      in(0);
      s += ", ";
      in(1);
      s += ", ";
      in(2);
      s += ")";
      return;
    case YExactOne: return CountTrue(op, " == 1)", s);
    case YUMinus:
      if (IntegerOp(op)) return Helper(op, "korval_neg(", false, s);
      [[fallthrough]];
    case YNot:
      s += "(";
      s += COPS[op->ytype];
      s += " ";
      in(0);
      s += ")";
      return;
    case YSum:
    case YMinus:
    case YMul:
      if (IntegerOp(op))
        return Helper(op,
                      op->ytype == YSum     ? "korval_add("
                      : op->ytype == YMinus ? "korval_sub("
                                            : "korval_mul(",
                      false, s);
      return Infix(op, s);
    case YDiv:
    case YSlash:
      if (IntegerOp(op)) return Helper(op, "korval_div(", true, s);
      return Infix(op, s);
    case YMod:
      // The remainder of reals (left unchecked without -v) is that of their
      // integer parts.
      if (IntegerOp(op)) return Helper(op, "korval_mod(", true, s);
      s += "korval_mod(korval_int(";
      in(0);
      s += "), korval_int(";
      in(1);
      s += "), ";
      s += CString(EquationText(op->outputs[0]));
      s += ")";
      return;
    case YXor:
    case YOr:
    case YAnd:
    case YEqual:
    case YNEqual:
    case YLT:
    case YLTE:
    case YGT:
    case YGTE: return Infix(op, s);
    case YPower:
      if (!IntegerOp(op)) {
        s += "korval_rpower(";
        in(0);
        s += ", korval_int(";
        in(1);
        s += "))";
        return;
      }
      s += "Power (";
      in(0);
      s += " , ";
      in(1);
      s += ")";
      return;
    case YLength: return wrap("Length (", ")");
    case YInt: return wrap("korval_int(", ")");
    case YReel: return wrap("((double) ", ")");
    case YImp:
      s += "(!(";
      in(0);
      s += ") | ( ";
      in(1);
      s += "))";
      return;
    case YDeStruct: CPrintDeStructEl(op, w, s); return;
    default: break;
  }
  KorvalError(289, "Op::CPrintExp", "Unknown Operator");
}

// An element of a structured call output: the positions of the element
// from the call output down, then ".S<i>" for a structure level and "[i]"
// for an array level.
void CGen::CPrintDeStructEl(Op* op, Wire* w, std::string& s) {
  std::vector<int> path;
  Wire* cur = w;
  Op* d = op;
  Call* call = nullptr;
  for (;;) {
    int pos = 0;
    while (pos < d->outarity && d->outputs[pos] != cur) pos++;
    path.push_back(pos);
    cur = d->inputs[0];
    Gate* g = cur ? FirstGateSrc(cur) : nullptr;
    if (g && g->IsCall()) {
      call = static_cast<Call*>(g);
      break;
    }
    if (!g || !g->IsOp() || static_cast<Op*>(g)->ytype != YDeStruct)
      KorvalError(289, "Op::CPrintExp", "Unknown Operator");
    d = static_cast<Op*>(g);
  }
  Var* out = nullptr;
  int j = CallOutput(call, cur, out);
  Type* t = out ? Unstatic(out->type) : nullptr;
  s += "V" + std::to_string(call->ocname[j]) + "_call";
  for (size_t k = path.size(); k-- > 0;) {
    if (t && t->ttype == STRUCT) {
      s += ".S" + std::to_string(path[k]);
      t = path[k] < t->size ? Unstatic(t->subtypes[path[k]]) : nullptr;
    } else {
      s += "[" + std::to_string(path[k]) + "]";
      t = t && t->size > 0 ? Unstatic(t->subtypes[0]) : nullptr;
    }
  }
}

// ---- Statements ------------------------------------------------------------

// "if (cond)", without a second pair of parentheses around a condition
// that already is one group (compilers take "if ((a == b))" for a
// mistyped assignment and warn).
static std::string IfHead(const std::string& cond) {
  if (!cond.empty() && cond[0] == '(') {
    int depth = 0;
    size_t i = 0;
    for (; i < cond.size(); i++) {
      if (cond[i] == '(') depth++;
      if (cond[i] == ')' && --depth == 0) break;
    }
    if (i == cond.size() - 1) return "if " + cond;
  }
  return "if (" + cond + ")";
}

// "if ((c == true) andt (c's clock == true) ...) then" around a statement
// on clock c ("if (c == true) then" for one clock).
void CGen::OpenClockTest(Var* c) {
  if (!IsClockVar(c)) return;
  std::string cond;
  for (Var* k = c; IsClockVar(k); k = k->vaux->clock) {
    if (!cond.empty()) cond += " andt ";
    cond += "(" + Expr(k) + " == true)";
  }
  std::string s = IfHead(cond) + " then\n   ";
  Aff(s.c_str());
  SetTab();
}

void CGen::CloseClockTest(Var* c) {
  if (IsClockVar(c)) EraseTab();
}

// The warning of a failed assertion. The expression is copied into the
// format string: its "%" are doubled.
void CGen::AssertCheck(const std::string& exp, Var* clock) {
  OpenClockTest(clock);
  std::string msg;
  for (char c : exp) {
    if (c == '%')
      msg += "%%";
    else if (c == '"' || c == '\\')
      msg += std::string("\\") + c;
    else
      msg += c;
  }
  std::string s = "if (not (" + exp + ")) then\n  ";
  Aff(s.c_str());
  wrapline = 0;
  SetTab();
  s = "fprintf(stderr,\"Warning : cycle #%d, Assertion not verified : " + msg + " \\n\",cycle);";
  Aff(s.c_str());
  EraseTab();
  wrapline = 1;
  CloseClockTest(clock);
  Aff("\n");
}

// Definitions of the names of a wire whose value is known: the first
// variable from the expression, the others as copies of the input, the
// constant or the first variable; then the assertions on it.
void CGen::CPrintAff(Wire* w) {
  Cte* c = FirstCte(w);
  Var* in = InputVar(w);
  Gate* g = FirstGateSrc(w);
  Var* first = nullptr;
  if (!c && !in && g) {
    first = FirstVar(w);
    if (first && !coded_.count(first)) {
      coded_.insert(first);
      // The expression of the source, not the variable's own name.
      std::string e;
      if (g->IsOp())
        OpCPrintExp(static_cast<Op*>(g), w, e);
      else {
        Call* call = static_cast<Call*>(g);
        for (int j = 0; j < call->outarity; j++)
          if (call->outputs[j] == w) e = "V" + std::to_string(call->ocname[j]) + "_call";
      }
      OpenClockTest(first->vaux->clock);
      CKind k = Kind(w);
      std::string s = k.kind == EXT ? "Assign_" + std::string(CTypeName(k)) + "(" + e + ", &" +
                                          Expr(first) + ");"
                                    : Expr(first) + " = " + e + ";";
      Aff(s.c_str());
      CloseClockTest(first->vaux->clock);
      Aff("\n");
    }
  } else if (!c && !in && !g) {
    return;  // an undefined local: nothing to write
  }
  if (!first && !c && !in && g) {
    // No variable: a temporary, or only assertions.
    auto t = temps_.find(w);
    if (t != temps_.end()) {
      std::string e;
      OpCPrintExp(static_cast<Op*>(g), w, e);
      OpenClockTest(w->clock);
      std::string s = "V" + std::to_string(t->second) + "_tmp = " + e + ";";
      Aff(s.c_str());
      CloseClockTest(w->clock);
      Aff("\n");
    }
  }
  Identity(w, first);
}

// Copies to the further names of a computed wire, and its assertions.
void CGen::Identity(Wire* w, Var* first) {
  Cte* c = FirstCte(w);
  Var* src = c ? nullptr : InputVar(w);
  if (!c && !src) src = first;
  std::string value;
  if (c)
    CPrintConst(c, value);
  else if (src)
    value = Expr(src);
  Iter ir;
  Var* v = nullptr;
  w->IdfBegin(ir);
  while (w->VarIdf(ir, v)) {
    if (IsPseudo(v) || v == src || v->mode == INPUT || coded_.count(v)) continue;
    if (!c && !src) break;
    coded_.insert(v);
    OpenClockTest(v->vaux->clock);
    CKind k = KindOf(v->type);
    std::string s;
    if (k.kind == EXT)
      s = "Assign_" + std::string(CTypeName(k)) + "(" + value + ", &" + Expr(v) + ");";
    else
      s = Expr(v) + " = " + value + ";";
    Aff(s.c_str());
    CloseClockTest(v->vaux->clock);
    Aff("\n");
  }
  Assert* a = nullptr;
  w->IdfBegin(ir);
  while (w->AssertIdf(ir, a)) {
    if (done_.count(a)) continue;
    done_.insert(a);
    std::string e = value;
    if (e.empty()) {
      auto t = temps_.find(w);
      if (t != temps_.end())
        e = "V" + std::to_string(t->second) + "_tmp";
      else
        CPrintExp(w, e);
    }
    AssertCheck(e, IsClockVar(w->clock) ? w->clock : a->clock);
  }
}

// The memory of a current takes its operand in the cycles of the
// operand's clock.
void CGen::CurrentCPrintAff(Op* op) {
  if (done_.count(op)) return;
  done_.insert(op);
  Wire* a = op->inputs[0];
  Var* clock = a && IsClockVar(a->clock) ? a->clock : nullptr;
  if (!clock && a) {
    Gate* g = FirstGateSrc(a);
    if (g && IsClockVar(g->clock)) clock = g->clock;
  }
  std::string e;
  CPrintExp(a, e);
  CPrintAssign(clock, Kind(op->outputs[0]), "V" + std::to_string(op->aux->cname[0]) + "_current",
               e);
}

// The statement target = e under the clock's test (an external type is
// copied by its Assign_ routine).
void CGen::CPrintAssign(Var* clock, const CKind& k, const std::string& target,
                        const std::string& e) {
  OpenClockTest(clock);
  std::string s = k.kind == EXT
                      ? "Assign_" + std::string(CTypeName(k)) + "(" + e + ", &" + target + ");"
                      : target + " = " + e + ";";
  Aff(s.c_str());
  CloseClockTest(clock);
  Aff("\n");
}

// The guard of a call: the conditions under which the call's result is
// read, when it goes, without name and through single readers, into a
// branch of an if or of a ->. It stops at a memory (whose operand is
// needed in every cycle of its clock) and at a wire read by several gates.
void CGen::OpenSurTest(Wire* w, std::string& cond, int& count) {
  std::vector<std::string> conds;
  while (w && !FirstVar(w) && !FirstCte(w) && !temps_.count(w) && Readers(w) == 1) {
    Iter ir;
    Item* it = nullptr;
    w->DstBegin(ir);
    Gate* g = nullptr;
    Iter id;
    w->DstBegin(id);
    if (!w->GateDst(id, g)) break;
    (void)it;
    int slot = -1;
    for (int i = 0; i < g->inarity; i++)
      if (g->inputs[i] == w) slot = i;
    if (g->IsCall()) {
      Call* c = static_cast<Call*>(g);
      if (c->outarity != 1) break;
      w = c->outputs[0];
      continue;
    }
    Op* op = static_cast<Op*>(g);
    if (op->ytype == YPre || op->ytype == YCurrent || op->outarity != 1) break;
    if (op->ytype == YArrow && slot >= 1) {
      std::string f = IsClockVar(op->clock) ? InitFlag(op->clock) : "true_init";
      conds.push_back(slot == 1 ? "(not " + f + ")" : f);
    } else if (op->ytype == YArrow && slot == 0) {
      conds.push_back(IsClockVar(op->clock) ? InitFlag(op->clock) : "true_init");
    } else if (op->ytype == YCond && slot >= 1) {
      std::string e;
      CPrintExp(op->inputs[0], e);
      conds.push_back(slot == 2 ? "(not " + e + ")" : e);
    }
    w = op->outputs[0];
  }
  // The outermost condition first, as the nesting of the branches.
  for (size_t k = conds.size(); k-- > 0;) {
    if (count) cond += " andt ";
    cond += conds[k];
    count++;
  }
}

void CGen::CallCPrintAff(Call* call) {
  if (done_.count(call)) return;
  done_.insert(call);
  std::string guard;
  int open = 0;
  // A call with several results, or whose result is needed anyway, runs
  // in every cycle of its clock.
  if (call->outarity == 1) OpenSurTest(call->outputs[0], guard, open);
  if (open) {
    guard = IfHead(guard) + "\n{\n  ";
    Aff(guard.c_str());
    SetTab();
  }
  Iter ir;
  Var* formal = nullptr;
  call->net->inputs->Begin(ir);
  for (int i = 0; i < call->inarity; i++) {
    if (!call->net->inputs->Next(ir, formal)) formal = nullptr;
    Type* ft = formal ? Unstatic(formal->type) : nullptr;
    std::string arg = "V" + std::to_string(call->icname[i]) + "_call";
    if (!ft || ft->ttype == BOOL || ft->ttype == INT || ft->ttype == REAL || ft->ttype == EXT) {
      std::string e;
      CPrintExp(call->inputs[i], e);
      OpenClockTest(call->clock);
      std::string s = arg + " = " + e;
      Aff(s.c_str());
      CloseClockTest(call->clock);
      Aff(";\n");
      continue;
    }
    // A structured argument, element by element: the element at path P
    // is found by descending through the operators that build the value.
    struct El {
      Type* t;
      Wire* w;
      std::string sel;
    };
    std::vector<El> st{{ft, call->inputs[i], ""}};
    std::vector<El> leaves;
    while (!st.empty()) {
      El e = st.back();
      st.pop_back();
      Type* t = Unstatic(e.t);
      if (!t || (t->ttype != STRUCT && t->ttype != ARRAY)) {
        leaves.push_back(e);
        continue;
      }
      Gate* g = e.w ? FirstGateSrc(e.w) : nullptr;
      Op* op = g && g->IsOp() ? static_cast<Op*>(g) : nullptr;
      int count = t->ttype == STRUCT ? t->size : (op ? op->inarity : 0);
      if (!op || (op->ytype != YStruct && op->ytype != YRightList))
        KorvalError(289, "Op::CPrintExp", "Unknown Operator");
      for (int k = count; k-- > 0;) {
        Type* sub = t->ttype == STRUCT ? t->subtypes[k] : t->subtypes[0];
        std::string sel =
            e.sel + (t->ttype == STRUCT ? ".S" + std::to_string(k) : "[" + std::to_string(k) + "]");
        st.push_back({sub, k < op->inarity ? op->inputs[k] : nullptr, sel});
      }
    }
    for (El& e : leaves) {
      std::string x;
      if (!e.w) KORVAL_INTERNAL("structured call argument without its element");
      CPrintExp(e.w, x);
      OpenClockTest(call->clock);
      std::string s = arg + e.sel + " = " + x;
      Aff(s.c_str());
      CloseClockTest(call->clock);
      Aff(";\n");
    }
  }
  OpenClockTest(call->clock);
  std::string s = std::string(GetString(call->net->symbol)) + " (";
  bool first = true;
  for (int i = 0; i < call->inarity; i++) {
    if (!first) s += ", ";
    first = false;
    s += "V" + std::to_string(call->icname[i]) + "_call";
  }
  for (int j = 0; j < call->outarity; j++) {
    if (call->outputs[j] == n_->PseudoOut()->generator && call->outarity == 1 &&
        call->net->outputs->Empty())
      continue;
    if (!first) s += ", ";
    first = false;
    s += "&V" + std::to_string(call->ocname[j]) + "_call";
  }
  s += ");";
  Aff(s.c_str());
  CloseClockTest(call->clock);
  if (open) {
    EraseTab();
    Aff("\n};");
  }
  Aff("\n");
}

// Writes whatever a wire needs once the statements it depends on are
// written: the call or current that drives it, the definitions of its
// names or its temporary, its assertions.
void CGen::EmitWire(Wire* w) {
  Iter ir;
  Gate* g = nullptr;
  w->SrcBegin(ir);
  while (w->GateSrc(ir, g)) {
    if (g->IsCall())
      CallCPrintAff(static_cast<Call*>(g));
    else if (static_cast<Op*>(g)->ytype == YCurrent)
      CurrentCPrintAff(static_cast<Op*>(g));
  }
  if (n_->PseudoOut() && w == n_->PseudoOut()->generator) return;
  CPrintAff(w);
}

// Statements for a wire and everything it depends on, in dependency
// order, with an explicit stack (chains of equations can be very long).
void CGen::CPrint(Wire* root) {
  if (!root || root->Marked(n_)) return;
  struct Frame {
    Wire* w;
    size_t begin, end, k;
  };
  std::vector<Frame> stack;
  auto push = [&](Wire* w) {
    w->SetMark(n_);
    size_t begin = pool_.size();
    Iter ir;
    Gate* g = nullptr;
    w->SrcBegin(ir);
    while (w->GateSrc(ir, g)) {
      // A memory reads its operand at the end of the cycle.
      if (g->IsOp() && static_cast<Op*>(g)->ytype == YPre) continue;
      for (int i = 0; i < g->inarity; i++)
        if (g->inputs[i]) pool_.push_back(g->inputs[i]);
    }
    stack.push_back({w, begin, pool_.size(), begin});
  };
  push(root);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.k < f.end) {
      Wire* d = pool_[f.k++];
      if (!d->Marked(n_)) push(d);
      continue;
    }
    Wire* w = f.w;
    pool_.resize(f.begin);
    stack.pop_back();
    EmitWire(w);
  }
}

void CGen::CPrintCall(Call* call) {
  if (done_.count(call)) return;
  for (int i = 0; i < call->inarity; i++) CPrint(call->inputs[i]);
  CallCPrintAff(call);
}

// End of the cycle: every memory takes the value its operand has in this
// cycle. The operands are computed first; the updates that read a memory
// already updated go through temporaries set before any update.
void CGen::CPrintPreAff() {
  for (Op* p : mems_)
    if (p->ytype == YPre) CPrint(p->inputs[0]);
  auto assign = [&](Op* p, const std::string& target, const std::string& e) {
    CPrintAssign(IsClockVar(p->clock) ? p->clock : nullptr, Kind(p->outputs[0]), target, e);
  };
  for (Op* p : mems_) {
    auto h = hoisted_.find(p);
    if (p->ytype != YPre || h == hoisted_.end()) continue;
    std::string e;
    CPrintExp(p->inputs[0], e);
    assign(p, "V" + std::to_string(h->second) + "_tmp", e);
  }
  for (Op* p : mems_) {
    if (p->ytype != YPre) continue;
    auto h = hoisted_.find(p);
    std::string e;
    if (h != hoisted_.end())
      e = "V" + std::to_string(h->second) + "_tmp";
    else
      CPrintExp(p->inputs[0], e);
    assign(p, "V" + std::to_string(p->aux->cname[0]) + "_pre", e);
  }
}

// The first-instant flags fall at the end of the first cycle of their
// clock.
void CGen::CPrintInitAff() {
  if (true_init) Aff("\ntrue_init = false;");
  for (ItemList* l : ItemLists{n_->inputs, n_->outputs, n_->locals}) {
    Iter ir;
    Var* v = nullptr;
    l->Begin(ir);
    while (l->Next(ir, v)) {
      if (!v->init) continue;
      Aff("\n");
      OpenClockTest(v);
      std::string s = InitFlag(v) + " = false;";
      Aff(s.c_str());
      CloseClockTest(v);
    }
  }
}

// ---- Sections --------------------------------------------------------------

// Text that must stay on one line (preprocessor lines, strings).
void CGen::AffNoWrap(const std::string& s) {
  ScopedMode<int> keep(wrapline, 0);
  Aff(s.c_str());
}

bool CGen::HasExtTypes() {
  Iter ir;
  Type* t = nullptr;
  n_->types->Begin(ir);
  while (n_->types->Next(ir, t))
    if (t->ttype == EXT) return true;
  return false;
}

// The support files go into the generated text as they are, so that it
// compiles without the data directory: every file is read before the
// first line is written, and a missing one stops the run with no output.
void CGen::LoadSupport(const char* file, const char* where) {
  if (support_.count(file)) return;
  std::string path = DataDir() + "/" + file;
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) {
    std::snprintf(errst, sizeof errst, "Unable to open %s", file);
    KorvalError(856, where, errst);
  }
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    std::snprintf(errst, sizeof errst, "Unable to open %s", file);
    KorvalError(856, where, errst);
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  support_.emplace(file, text);
}

// A support file's text, unwrapped (preprocessor lines and strings must
// stay whole).
void CGen::CopySupport(const char* file) {
  auto it = support_.find(file);
  if (it == support_.end()) KORVAL_INTERNAL("support file copied before it was read");
  AffNoWrap(it->second);
}

// The user's files of external types and constants, when the net has any.
void CGen::CPrintExtIncludes() {
  if (HasExtTypes()) Aff("#include \"exttypes.h\"\n");
  Iter ir;
  Cte* c = nullptr;
  n_->consts->Begin(ir);
  while (n_->consts->Next(ir, c))
    if (KindOf(c->type).kind == EXT) {
      Aff("#include \"extctes.h\"\n");
      break;
    }
}

void CGen::CPrintHeader() {
  Aff("    /* Simulation d'un programme LUSTRE V4 Produite par KORVAL */\n\n");
  // The terminal and file routines of the simulator are POSIX ones.
  Aff("#ifndef _POSIX_C_SOURCE\n#define _POSIX_C_SOURCE 200809L\n#endif\n");
  Aff("#include <stdio.h>\n");
  Aff("#include <stdlib.h>\n");
  Aff("#include <ctype.h>\n");
  Aff("#include <string.h>\n");
  Aff("#include <unistd.h>\n");
  // The terminal interface (whose macros B0, ECHO, ... would meet the
  // program's names) comes in with its routines at the end of the file.
  CopySupport("norprog.H");
  CPrintExtIncludes();
  Aff("\n");
}

void CGen::CPrintGlobals() {
  Aff("bool chrono = false;\n");
  Aff("bool plus = true;\n");
  Aff("bool noecho = false;\n");
  Aff("static int cycle = 0;\n");
  // stdin and stdout are not constant expressions: BeginSimul sets them.
  Aff("static FILE* infile = NULL;\n");
  Aff("static FILE* outfile = NULL;\n");
  Aff("static bool finish = false;\n\n");
  auto table = [&](ItemList* l, const char* names, const char* sizes, const char* count) {
    AffPrintf("static char* %s[] =\n{\n   ", names);
    SetTab();
    Iter ir;
    Var* v = nullptr;
    int n = 0;
    l->Begin(ir);
    while (l->Next(ir, v)) {
      if (n++) Aff(",\n");
      // The Lustre name, as the user wrote it, in a C string.
      ScopedMode<int> plain(outputsbyaddress, 0);
      AffNoWrap(CString(GlobalName(v)));
    }
    // C has no empty initialiser before C23, nor arrays without elements:
    // an empty table holds one element that its count leaves out.
    if (!n) Aff("NULL");
    EraseTab();
    Aff("\n};\n");
    AffPrintf("static int %s[] =\n{\n   ", sizes);
    SetTab();
    n = 0;
    l->Begin(ir);
    while (l->Next(ir, v)) {
      if (n++) Aff(",\n");
      Aff(v->type && !IsUndetermined(v->type) && v->type->ttype == BOOL ? "1" : "0");
    }
    if (!n) Aff("0");
    EraseTab();
    Aff("\n};\n");
    AffPrintf("static int %s = %d;\n", count, n);
  };
  table(n_->inputs, "INPUTS", "INSIZES", "inputs");
  table(n_->outputs, "OUTPUTS", "OUTSIZES", "outputs");
  CPrintTraceTables();
  Aff("static bool valid = true;\n\n");
}

// The locals a waveform may show: those declared with a scalar type.
std::vector<Var*> CGen::TracedLocals() {
  std::vector<Var*> out;
  Iter ir;
  Var* v = nullptr;
  n_->locals->Begin(ir);
  while (n_->locals->Next(ir, v)) {
    CKind k = KindOf(v->type);
    if ((v->generator || v->init) && (k.kind == BOOL || k.kind == INT || k.kind == REAL))
      out.push_back(v);
  }
  return out;
}

// Tables of the waveform writer of the simulator: the kind of every input
// and output (0 bool, 1 int, 2 real, 3 other), the locals' names and
// kinds, the node's name, and the addresses of the values (declared here,
// defined after the variables by CPrintTraceAddresses).
void CGen::CPrintTraceTables() {
  auto kinds = [&](const char* name, const std::vector<Var*>& vars) {
    AffPrintf("static int %s[] =\n{\n   ", name);
    SetTab();
    for (size_t i = 0; i < vars.size(); i++) {
      if (i) Aff(",\n");
      CKind k = KindOf(vars[i]->type);
      Aff(k.kind == BOOL ? "0" : k.kind == INT ? "1" : k.kind == REAL ? "2" : "3");
    }
    if (vars.empty()) Aff("0");
    EraseTab();
    Aff("\n};\n");
  };
  std::vector<Var*> ins = VarsOf(n_->inputs), outs = VarsOf(n_->outputs), locs = TracedLocals();
  kinds("INKINDS", ins);
  kinds("OUTKINDS", outs);
  Aff("static char* LOCALS[] =\n{\n   ");
  SetTab();
  for (size_t i = 0; i < locs.size(); i++) {
    if (i) Aff(",\n");
    ScopedMode<int> plain(outputsbyaddress, 0);
    AffNoWrap(CString(GlobalName(locs[i])));
  }
  if (locs.empty()) Aff("NULL");
  EraseTab();
  Aff("\n};\n");
  kinds("LOCKINDS", locs);
  AffPrintf("static int locals = %d;\n", static_cast<int>(locs.size()));
  AffNoWrap("static char* NODENAME = " + CString(GetString(n_->symbol)) + ";\n");
  AffPrintf("static void* INADDR[%d];\n", static_cast<int>(ins.size()) + 1);
  AffPrintf("static void* OUTADDR[%d];\n", static_cast<int>(outs.size()) + 1);
  AffPrintf("static void* LOCADDR[%d];\n", static_cast<int>(locs.size()) + 1);
}

void CGen::CPrintTraceAddresses() {
  auto table = [&](const char* name, const std::vector<Var*>& vars) {
    AffPrintf("static void* %s[%d] =\n{\n   ", name, static_cast<int>(vars.size()) + 1);
    SetTab();
    for (Var* v : vars) {
      CKind k = KindOf(v->type);
      std::string s = k.kind == BOOL || k.kind == INT || k.kind == REAL ? "&" + Name(v) : "NULL";
      Aff((s + ",\n").c_str());
    }
    Aff("NULL");
    EraseTab();
    Aff("\n};\n");
  };
  table("INADDR", VarsOf(n_->inputs));
  table("OUTADDR", VarsOf(n_->outputs));
  table("LOCADDR", TracedLocals());
}

// The routines of the simulator, copied as they are.
void CGen::CPrintInterfaceFunctions() {
  CopySupport("simul.c");
  Aff("\n");
}

void CGen::CPrintExternDecls() {
  CopySupport("predtypesio.h");
  // Before the user's declarations, which may define the functions (or
  // macros of their names).
  AffNoWrap(CallTypes("real"));
  CPrintPrototypes();
  bool ext = HasExtTypes();
  Iter ir;
  Call* call = nullptr;
  n_->calls->Begin(ir);
  while (!ext && n_->calls->Next(ir, call))
    // A bloc stays a call too: its C function is the user's, as an
    // external node's.
    if (call->net &&
        (call->net->ntype == EXTBLOC || call->net->ntype == FUNC || call->net->ntype == BLOC))
      ext = true;
  if (ext) Aff("#include \"extfcts.h\"\n");
  Aff("\n");
}

std::string CGen::CPrintCallDecl(const std::string& name, Type* t, const char* real) {
  // The declarator after the type; an abstract one (in a prototype) with
  // no blank before it.
  std::string d = name.empty() || name[0] == '[' || name[0] == '*' ? name : " " + name;
  t = Unstatic(t);
  if (!t || IsUndetermined(t)) return "int" + d;
  switch (t->ttype) {
    case BOOL: return "bool" + d;
    case INT: return "int" + d;
    case REAL: return real + d;
    case EXT: return std::string(GetString(t->symbol)) + d;
    case STRUCT: {
      auto tag = tags_.find(t);
      if (tag == tags_.end()) KORVAL_INTERNAL("a structure of a call without its declaration");
      return "struct korval_s" + std::to_string(tag->second) + d;
    }
    case ARRAY: {
      std::string dims;
      Type* e = t;
      while (e && e->ttype == ARRAY) {
        int size = 0;
        if (e->aux->wsize) {
          Iter ir;
          Cte* c = nullptr;
          e->aux->wsize->IdfBegin(ir);
          if (e->aux->wsize->CteIdf(ir, c)) size = c->ival;
        }
        dims += "[" + std::to_string(size) + "]";
        e = Unstatic(e->subtypes[0]);
      }
      return CPrintCallDecl(name + dims, e, real);
    }
    default: return "int" + d;
  }
}

// The structure types of the called nodes' parameters, each declared once
// under a tag of its own ("struct korval_s<n>", numbered at the first
// call), the types of its fields before it, so that the arguments, the
// prototypes and the step function's header share their types. real names
// the real type.
std::string CGen::CallTypes(const char* real) {
  std::string text;
  std::unordered_set<Type*> done;
  std::vector<std::pair<Type*, bool>> stack;  // (type, fields declared)
  auto declare = [&](Type* root) {
    stack.push_back({root, false});
    while (!stack.empty()) {
      auto [t, ready] = stack.back();
      stack.pop_back();
      t = Unstatic(t);
      if (!t || IsUndetermined(t) || done.count(t)) continue;
      if (t->ttype == ARRAY && t->size > 0) {
        stack.push_back({t->subtypes[0], false});
        continue;
      }
      if (t->ttype != STRUCT) continue;
      if (!ready) {
        stack.push_back({t, true});
        for (int i = t->size; i-- > 0;) stack.push_back({t->subtypes[i], false});
        continue;
      }
      done.insert(t);
      int tag = static_cast<int>(tags_.size()) + 1;
      tag = tags_.emplace(t, tag).first->second;
      text += "struct korval_s" + std::to_string(tag) + "\n{\n   ";
      for (int i = 0; i < t->size; i++) {
        if (i) text += ";\n   ";
        text += CPrintCallDecl("S" + std::to_string(i), t->subtypes[i], real);
      }
      text += ";\n};\n";
    }
  };
  Iter ir;
  Call* call = nullptr;
  n_->calls->Begin(ir);
  while (n_->calls->Next(ir, call)) {
    if (!call->net) continue;
    for (ItemList* l : ItemLists{call->net->inputs, call->net->outputs}) {
      Iter it;
      Var* f = nullptr;
      l->Begin(it);
      while (l->Next(it, f)) declare(f->type);
    }
  }
  return text;
}

// A prototype for every node that stays called (bloc, external node,
// function): the inputs by value, the outputs by address, as the calls
// pass them.
void CGen::CPrintPrototypes() {
  std::unordered_set<Net*> seen;
  Iter ir;
  Call* call = nullptr;
  n_->calls->Begin(ir);
  while (n_->calls->Next(ir, call)) {
    if (!call->net || !seen.insert(call->net).second) continue;
    // A name the headers already declare (read, write, ...) keeps their
    // declaration: the user's code can only make it a macro.
    const char* name = GetString(call->net->symbol);
    if (std::find_if(std::begin(kReservedNames), std::end(kReservedNames), [&](const char* r) {
          return std::strcmp(r, name) == 0;
        }) != std::end(kReservedNames))
      continue;
    std::string s = "void " + std::string(name) + " (";
    bool first = true;
    for (ItemList* l : ItemLists{call->net->inputs, call->net->outputs}) {
      Iter it;
      Var* f = nullptr;
      l->Begin(it);
      while (l->Next(it, f)) {
        if (!first) s += ", ";
        first = false;
        Type* t = Unstatic(f->type);
        bool array = t && !IsUndetermined(t) && t->ttype == ARRAY;
        s += CPrintCallDecl(l == call->net->inputs ? "" : array ? "(*)" : "*", f->type);
      }
    }
    if (first) s += "void";
    s += ");\n";
    Aff(s.c_str());
  }
}

void CGen::CPrintDecls() {
  if (true_init && !function_) Aff("static bool true_init = true;\n");
  auto decl = [&](Var* v, bool always) {
    if (always || !function_) {
      CKind k = KindOf(v->type);
      if (k.kind == BOOL || k.kind == INT || k.kind == REAL || k.kind == EXT) {
        std::string s =
            "static " + std::string(CTypeName(k)) + " " + Name(v) + InitValue(k) + ";\n";
        Aff(s.c_str());
      }
    }
    if (v->init) {
      std::string s = "static bool " + InitFlag(v) + " = true;\n";
      Aff(s.c_str());
    }
  };
  Iter ir;
  Var* v = nullptr;
  for (ItemList* l : ItemLists{n_->inputs, n_->outputs}) {
    l->Begin(ir);
    while (l->Next(ir, v)) decl(v, false);
  }
  n_->locals->Begin(ir);
  while (n_->locals->Next(ir, v))
    if (v->generator || v->init) decl(v, true);
  for (Op* p : mems_) {
    CKind k = Kind(p->outputs[0]);
    std::string s = "static " + std::string(CTypeName(k)) + " V" +
                    std::to_string(p->aux->cname[0]) + (p->ytype == YPre ? "_pre" : "_current") +
                    InitValue(k) + ";\n";
    Aff(s.c_str());
  }
  // Temporaries, in a fixed order.
  std::vector<std::pair<int, Wire*>> temps;
  for (auto& t : temps_) temps.push_back({t.second, t.first});
  for (auto& h : hoisted_) temps.push_back({h.second, h.first->outputs[0]});
  std::sort(temps.begin(), temps.end(),
            [](const std::pair<int, Wire*>& a, const std::pair<int, Wire*>& b) {
              return a.first < b.first;
            });
  for (auto& t : temps) {
    CKind k = Kind(t.second);
    std::string s = "static " + std::string(CTypeName(k)) + " V" + std::to_string(t.first) +
                    "_tmp" + InitValue(k) + ";\n";
    Aff(s.c_str());
  }
  Call* call = nullptr;
  n_->calls->Begin(ir);
  while (n_->calls->Next(ir, call)) {
    if (!call->icname || !call->ocname) continue;
    auto args = [&](ItemList* formals, int count, int* numbers) {
      Iter it;
      Var* f = nullptr;
      formals->Begin(it);
      for (int i = 0; i < count; i++) {
        if (!formals->Next(it, f)) break;
        CKind k = KindOf(f->type);
        std::string s = "static " +
                        CPrintCallDecl("V" + std::to_string(numbers[i]) + "_call", f->type) +
                        InitValue(k) + ";\n";
        Aff(s.c_str());
      }
    };
    args(call->net->inputs, call->inarity, call->icname);
    args(call->net->outputs, call->outarity, call->ocname);
  }
}

// The reaction: statements for the outputs, the locals, the assertions and
// the calls, then the memories.
void CGen::CPrintBody() {
  n_->NewMark();
  done_.clear();
  Iter ir;
  Var* v = nullptr;
  n_->inputs->Begin(ir);
  while (n_->inputs->Next(ir, v)) coded_.insert(v);
  EachRoot(false, [&](Wire* w) { CPrint(w); });
  Call* call = nullptr;
  n_->calls->Begin(ir);
  while (n_->calls->Next(ir, call)) CPrintCall(call);
  CPrintPreAff();
}

// The name of the simulator's routine that reads or writes (prefix
// "Read_" or "Write_") a value of the kind.
std::string CGen::IoRoutine(const char* prefix, const CKind& t) {
  const char* base = t.kind == BOOL   ? "bool"
                     : t.kind == INT  ? "int"
                     : t.kind == REAL ? "real"
                                      : CTypeName(t);
  return std::string(prefix) + base;
}

// The write of x's value, position index of the table, under the test
// text (which opens a brace).
void CGen::CPrintWrite(const char* test, Var* x, const char* table, int index) {
  Aff(test);
  SetTab();
  AffPrintf("PreWrite(%s[%d],outfile);\n", table, index);
  std::string s = IoRoutine("Write_", KindOf(x->type)) + "(outfile, " + Expr(x) + ");";
  Aff(s.c_str());
  Aff("\nPostWrite(outfile);");
  EraseTab();
  Aff("\n};");
}

void CGen::CPrintReaction() {
  Aff("BeginOfCycle(valid);\n");
  Iter ir;
  Var* v = nullptr;
  int k = 0;
  n_->inputs->Begin(ir);
  while (n_->inputs->Next(ir, v)) {
    CKind t = KindOf(v->type);
    OpenClockTest(v->vaux->clock);
    Aff("if (*valid) then\n{\n  ");
    SetTab();
    AffPrintf("PreRead(INPUTS[%d],infile,outfile);\n", k++);
    std::string s = "*valid = " + IoRoutine("Read_", t) + "(infile, &" + Expr(v) + ");";
    Aff(s.c_str());
    Aff("\nPostRead(infile,outfile);");
    EraseTab();
    Aff("\n};");
    CloseClockTest(v->vaux->clock);
    Aff("\n");
  }
  // A line holding more words than the cycle's inputs stops the run; at
  // the end of the input the run stops before computing anything from
  // inputs that were not read.
  Aff("EndOfInputs(valid);\n");
  Aff("if (not *valid) then\n   return;\n");
  CPrintBody();
  Aff("MiddleOfCycle(valid);\n");
  auto write = [&](Var* x, const char* table, int index, bool novalue) {
    OpenClockTest(x->vaux->clock);
    CPrintWrite("if (*valid) then\n{\n  ", x, table, index);
    CloseClockTest(x->vaux->clock);
    if (novalue && IsClockVar(x->vaux->clock))
      AffPrintf("\nelse\n   NoValue(%d);\n", index);
    else
      Aff("\n");
  };
  k = 0;
  n_->inputs->Begin(ir);
  while (n_->inputs->Next(ir, v)) {
    if (IsClockVar(v->vaux->clock)) {
      // The input's statement in braces, so that nothing else attaches to
      // its clock test.
      Aff("{\n   ");
      SetTab();
    }
    OpenClockTest(v->vaux->clock);
    CPrintWrite("if (*valid andt (chrono orel (plus andt (infile != stdin)))) then\n{\n  ", v,
                "INPUTS", k++);
    CloseClockTest(v->vaux->clock);
    if (IsClockVar(v->vaux->clock)) {
      EraseTab();
      Aff("\n}");
    }
    Aff("\n");
  }
  k = 0;
  n_->outputs->Begin(ir);
  while (n_->outputs->Next(ir, v)) {
    if (IsClockVar(v->vaux->clock)) {
      // Braces: the else below belongs to the clock test, not to the
      // inner test of validity.
      OpenClockTest(v->vaux->clock);
      Aff("{\n  ");
      SetTab();
      CPrintWrite("if (*valid) then\n{\n  ", v, "OUTPUTS", k);
      EraseTab();
      Aff("\n}");
      CloseClockTest(v->vaux->clock);
      AffPrintf("\nelse\n   NoValue(%d);\n", k);
    } else {
      write(v, "OUTPUTS", k, true);
    }
    k++;
  }
  Aff("EndOfCycle(valid);");
}

void CGen::CPrintLuxPgm() {
  Aff("\nvoid LuxPgm(bool* valid)\n{\n   ");
  SetTab();
  CPrintReaction();
  CPrintInitAff();
  EraseTab();
  Aff("\n}\n");
}

void CGen::CPrintMain() {
  Aff("\nint main(int argc, char* argv[])\n{\n   ");
  SetTab();
  Aff("setbuf(stdout,NULL);\n");
  Aff("korval_cycle = &cycle;\n");
  Aff("FindOptions(argc,argv);\n");
  Aff("if (noecho) then\n  ");
  SetTab();
  Aff("ChangeTTY();");
  EraseTab();
  Aff("\n");
  Aff("BeginSimul();\n");
  Aff("while (valid)\n");
  Aff("   LuxPgm(&valid);\n");
  Aff("EndSimul();\n");
  Aff("if (noecho) then\n  ");
  SetTab();
  Aff("RestoreTTY();");
  EraseTab();
  Aff("\nreturn 0;");
  EraseTab();
  Aff("\n}\n\n");
  CopySupport("simultty.h");
}

void CGen::Simul() {
  Refuse("Net::Simul");
  LoadSupport("simul.c", "Net::CPrintInterfaceFunctions");
  LoadSupport("norprog.H", "Net::CPrintHeader");
  LoadSupport("predtypesio.h", "Net::CPrintExternDecls");
  LoadSupport("simultty.h", "Net::CPrintMain");
  ReserveNames();
  Numbering();
  Plan();
  CPrintHeader();
  CPrintGlobals();
  CPrintInterfaceFunctions();
  CPrintExternDecls();
  CPrintDecls();
  CPrintTraceAddresses();
  CPrintLuxPgm();
  CPrintMain();
}

// The function's name: the node's, after the root name of -R.
std::string CGen::FunctionName() {
  std::string name = GetString(n_->symbol);
  if (rootname[0]) {
    // The root name starts a C name: a letter or "_", then letters, digits
    // and "_".
    bool ident = !std::isdigit(static_cast<unsigned char>(rootname[0]));
    for (const char* p = rootname; *p && ident; p++)
      ident = *p == '_' || std::isalnum(static_cast<unsigned char>(*p));
    if (!ident) {
      std::string m = std::string("Root name ") + rootname + " is not a C identifier";
      KorvalError(963, "Net::CCode", m.c_str());
    }
    name = std::string(rootname) + "__" + name;
  } else {
    for (const char* r : kReservedNames)
      if (name == r) {
        name += "_";
        break;
      }
  }
  return name;
}

// "void NAME (PARAMETERS)": the inputs by value and the outputs by
// address, in the order of the node's interface.
std::string CGen::Prototype(bool names) {
  std::string s = "void " + FunctionName() + " (";
  bool first = true;
  Iter ir;
  Var* v = nullptr;
  for (ItemList* l : ItemLists{n_->inputs, n_->outputs}) {
    l->Begin(ir);
    while (l->Next(ir, v)) {
      if (!first) s += ", ";
      first = false;
      CKind k = KindOf(v->type);
      s += std::string(CTypeName(k)) + (v->mode == OUTPUT ? "*" : "");
      if (names) s += " " + Name(v);
    }
  }
  if (first) s += "void";
  return s + ")";
}

// The function's header.
void CGen::CCodeHeader() {
  std::string s = "\n" + Prototype(true) + "\n{\n\n  ";
  Aff(s.c_str());
  SetTab();
}

// A name made a C identifier that no support file or C keyword uses.
static std::string ParamName(const std::string& name) {
  static const std::unordered_set<std::string> reserved(std::begin(kReservedNames),
                                                        std::end(kReservedNames));
  std::string s = name;
  for (char& c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) c = '_';
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) s = "_" + s;
  while (reserved.count(s)) s += "_";
  return s;
}

// The header of the function, beside the -o file with the extension .h
// (step.c: step.h): the prototype of the function and of every external
// node or C function it calls, which the user provides, for C and C++.
// The C text written to standard output or to a device has no header.
void CGen::WriteHeader() {
  if (!ofile || !nfile[0]) return;
  struct stat st;
  if (stat(nfile, &st) == 0 && !S_ISREG(st.st_mode)) return;
  std::string out = nfile;
  size_t slash = out.rfind('/');
  size_t base = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = out.rfind('.');
  std::string path = (dot != std::string::npos && dot > base ? out.substr(0, dot) : out) + ".h";
  if (path == out) {
    std::snprintf(errst, sizeof errst, "Output file %.160s is also the name of its header", nfile);
    KorvalError(0, "Net::CCode", errst);
  }
  // The include guard, from the header's own name.
  std::string guard = "KORVAL_STEP_";
  for (char c : path.substr(base))
    guard += std::isalnum(static_cast<unsigned char>(c))
                 ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                 : '_';
  std::string body;
  bool ext = HasExtTypes();
  // The called nodes, once each, in the order of their first call.
  std::unordered_set<Net*> seen;
  std::string typedefs, calls;
  Iter ir;
  Call* call = nullptr;
  n_->calls->Begin(ir);
  while (n_->calls->Next(ir, call)) {
    Net* callee = call->net;
    if (!callee || !seen.insert(callee).second) continue;
    std::string callname = GetString(callee->symbol);
    std::string s = "void " + callname + " (";
    bool first = true;
    for (ItemList* l : ItemLists{callee->inputs, callee->outputs}) {
      Iter it;
      Var* f = nullptr;
      l->Begin(it);
      while (l->Next(it, f)) {
        if (!first) s += ", ";
        first = false;
        std::string pname = ParamName(GetString(f->symbol));
        Type* t = Unstatic(f->type);
        std::string tname;
        if (t && !IsUndetermined(t) && (t->ttype == STRUCT || t->ttype == ARRAY)) {
          // A structured argument: a type of its own, the same members as
          // the call's argument variable.
          tname = callname + "_" + pname;
          typedefs += "typedef " + CPrintCallDecl(tname, t, "double") + ";\n";
          std::vector<Type*> parts{t};
          while (!parts.empty()) {
            Type* p = Unstatic(parts.back());
            parts.pop_back();
            if (!p || IsUndetermined(p)) continue;
            if (p->ttype == EXT) ext = true;
            if (p->ttype == STRUCT || p->ttype == ARRAY)
              for (int i = 0; i < (p->ttype == STRUCT ? p->size : 1); i++)
                parts.push_back(p->subtypes[i]);
          }
        } else {
          CKind k = KindOf(f->type);
          if (k.kind == EXT) ext = true;
          tname = CTypeName(k);
        }
        s += tname + (f->mode == OUTPUT ? "* " : " ") + pname;
      }
    }
    if (first) s += "void";
    calls += s + ");\n";
  }
  body += "/* Node " + std::string(GetString(n_->symbol)) + ": the step function of " +
          out.substr(base) +
          ", written by korval -c.\n"
          "   Call it once per reaction, with the inputs by value and the outputs by\n"
          "   address; its memories are kept from one call to the next. */\n";
  body += "#ifndef " + guard + "\n#define " + guard + "\n\n";
  body +=
      "#if !defined(__cplusplus) && defined(__STDC_VERSION__) \\\n"
      "    && __STDC_VERSION__ >= 199901L && __STDC_VERSION__ < 202311L\n"
      "#include <stdbool.h>\n#endif\n";
  if (ext) body += "#include \"exttypes.h\"\n";
  body += "\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n";
  body += Prototype(true) + ";\n";
  if (!calls.empty()) {
    body += "\n/* Called by the step function: provided by the program that uses it. */\n";
    body += CallTypes("double") + typedefs + calls;
  }
  body += "\n#ifdef __cplusplus\n}\n#endif\n\n#endif\n";
  FILE* f = OpenOutputFile(path.c_str(), 0, "Net::CCode", "Can't open header file");
  std::fputs(body.c_str(), f);
}

void CGen::CCode() {
  Refuse("Net::CCode");
  LoadSupport("norprog.H", "Net::CCode");
  LoadSupport("simul.H", "Net::CCode");
  ReserveNames();
  Numbering();
  Plan();
  CopySupport("norprog.H");
  CopySupport("simul.H");
  CPrintExtIncludes();
  AffNoWrap(CallTypes("real"));
  CPrintPrototypes();
  if (true_init) Aff("\nstatic bool true_init = true;\n");
  CCodeHeader();
  CPrintDecls();
  CPrintBody();
  CPrintInitAff();
  EraseTab();
  Aff("\n}\n\n");
  WriteHeader();
}

}  // namespace

void Simul(Net* n) {
  ScopedMode<int> plain(outputsbyaddress, 0);
  CGen(n, false).Simul();
}
void CCode(Net* n) {
  ScopedMode<int> byaddress(outputsbyaddress, 1);
  CGen(n, true).CCode();
}

void CCode() { CCode(mainnet); }
void Simul() { Simul(mainnet); }
