// The entry point: reads the command line and runs the passes in order.
#include <pthread.h>

#include <cstdlib>
#include <cstring>

#include "AbstractTree_ExtVar.h"
#include "BuildNet.h"
#include "Clock.h"
#include "Deadlock.h"
#include "Korval.h"
#include "Options.h"
#include "OutputFile.h"
#include "PrintDump.h"
#include "PrintLustre.h"
#include "LexicalAnalysis.h"
#include "MEMORY.h"
#include "Net_ExtVar.h"
#include "Expand.h"
#include "Fold.h"
#include "Interpret.h"
#include "Writers.h"
#include "Tool_ExtVar.h"
#include "Unused.h"
#include "Verif.h"
#include "Verify.h"
#include "symbols.h"

// Copies an argument into one of the name buffers; a text that does not
// fit is refused rather than cut, since a shortened file or node name
// would silently name something else.
static void SetBuffer(char* buf, const char* text, const char* what) {
  size_t n = std::strlen(text);
  if (n >= static_cast<size_t>(kNameBuf)) {
    std::snprintf(errst, sizeof errst, "%s too long (at most %d characters)", what, kNameBuf - 1);
    KorvalError(871, "MainOptions", errst);
  }
  std::memcpy(buf, text, n + 1);
}

// The option letters that take an argument, with the buffer it goes to.
// The argument is optional at the end of the command line: the flag is
// set all the same and the buffer keeps its value.
void MainOptions(int argc, char** argv) {
  const char* env = std::getenv("DATADIR");
  datadir[0] = 0;
  if (env) SetBuffer(datadir, env, "DATADIR");
  rootname[0] = chip[0] = chipck[0] = 0;

  int verifyargs = 0;  // "--verify" words met so far (not counted as positions)
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    if (std::strcmp(a, "--verify") == 0) {
      verifynets = 1;
      verifyargs++;
      continue;
    }
    if (a[0] != '-') {
      if (i - verifyargs == 1) {
        ifile = 1;
        SetBuffer(mfile, a, "input file name");
      } else if (i - verifyargs == 2) {
        node = 1;
        SetBuffer(mnode, a, "main node name");
      } else {
        KorvalError(872, "MainOptions", "Invalid option");
      }
      continue;
    }
    // Consumes the next argument into buf, when there is one.
    auto take = [&](char* buf, const char* what) {
      if (!next) return;
      SetBuffer(buf, next, what);
      i++;
      next = i + 1 < argc ? argv[i + 1] : nullptr;
    };
    switch (a[1]) {
      case '0': perle0 = 1; break;
      case '1':
        perle0 = perle1 = 1;
        take(chip, "chip name");
        take(chipck, "chip clock name");
        break;
      case '9': perle9 = 1; break;
      case 'A': aliname = 1; break;
      case 'C': oldclock = 1; break;
      case 'D': take(datadir, "data directory"); break;
      case 'E': eclux = ec = 1; break;
      case 'I': identity = 1; break;
      case 'K': clcks = 0; break;
      case 'L': nolocal = 1; break;
      case 'N': parnil = 1; break;
      case 'O': oneclock = 1; break;
      case 'P':
        if (next) {
          PathName(next);
          i++;
        }
        break;
      case 'R': take(rootname, "root name"); break;
      case 'S': sep = 1; break;
      case 'a': alias = 1; break;
      case 'b': blif = 1; break;
      case 'c': ccode = 1; break;
      case 'd': draw = 1; break;
      case 'e': expand = 1; break;
      case 'g':
        graphic = 1;
        take(gname, "drawing file name");
        break;
      case 'h': hard = 1; break;
      case 'i':
        ifile = 1;
        take(mfile, "input file name");
        break;
      case 'j':
        pfile = 1;
        take(qfile, "placement file name");
        break;
      case 'k': keeparray = 1; break;
      case 'l': eclux = 1; break;
      case 'm': model = 1; break;
      case 'n':
        node = 1;
        take(mnode, "main node name");
        break;
      case 'o':
        ofile = 1;
        take(nfile, "output file name");
        break;
      case 'p': pam = 1; break;
      case 'r': simpl = 1; break;
      case 's': simu = ximu = 1; break;
      case 't': trace = 1; break;
      case 'u': unused = 1; break;
      case 'v': verif = 1; break;
      case 'x': ximu = 1; break;
      case 'y': syntax = 1; break;
      case 'z': onetrue = 1; break;
      default: KorvalError(734, "MainOptions", "Unknown option");
    }
  }
  // Code and netlists are written only for a program that passed the
  // checks of -v: every generator of them, and the hardware encodings that
  // feed the netlist writers, imply -v.
  if (simu || ccode || blif || model || perle0 || perle9 || pam || hard) verif = 1;
}

void MainNet(const char* name) {
  mainnet = rootnet->GetNet(GetSymbol(name), nullptr);
  if (!mainnet) KorvalError(19, "MainNet", "can't find main node");
}

void OpenAliasFile() {
  std::snprintf(printbuf, sizeof printbuf, "%s.ali", mnode);
  alifile = OpenOutputFile(printbuf, 746, "OpenAliasFile", "Can't open alias file");
}

// Makes the directory part of path (the text before its last "/") the
// directory against which the lexer resolves relative includes.
static void SetCurDir(const char* path) {
  curdir[0] = 0;
  const char* slash = std::strrchr(path, '/');
  if (slash) std::snprintf(curdir, sizeof curdir, "%.*s", static_cast<int>(slash - path), path);
}

// Reads one source file with the given parser; a file with syntax errors
// ends the run with their count as exit status (at most 255, so that a
// count never wraps to success).
static void ParseFile(const char* path, const char* cantopen, int (*parse)(), yaccnode** root) {
  SetCurDir(path);
  infile = OpenReadFile(path, 0);
  if (!infile) KorvalError(0, "main", cantopen);
  // The file read at level 0 names the nodes built from it and the syntax
  // errors found in it (a placement file whose base name was read before
  // keeps that file's number).
  lexmainfile = LuxFile(path);
  if (!lexmainfile) lexmainfile = LuxFileNumber(path);
  lexluxfile = lexmainfile;
  LexInit();
  lexerrors = 0;
  parse();
  LexReleaseTexts();
  if (syntax) YPrint(*root);
  if (lexerrors > 0) {
    ErrPrintf("\n%d KorvalErrors found\n", lexerrors);
    KorvalExit(lexerrors > 255 ? 255 : lexerrors);
  }
  std::fclose(infile);
  infile = nullptr;
}

// The clock calculus of the main node (-C: the former one).
static void ClockCalculus() {
  NewMetaMark();
  if (oldclock)
    ClockInit(mainnet);
  else
    NewClockInit(mainnet);
  VerifyAfter(oldclock ? "ClockInit" : "NewClockInit");
}

// The compiler: every pass in the order it runs, each under the option
// that turns it on. Returns only through KorvalExit.
[[noreturn]] static void RunPipeline() {
  // Front end: the source file, then the placement file.
  curdir[0] = 0;
  if (!ifile) KorvalError(648, "main", "no input file name given");
  ParseFile(mfile, "Can't open input file", yyparse, &yaccroot);
  curdir[0] = 0;
  if (pfile) ParseFile(qfile, "Can't open placement file", zzparse, &zaccroot);

  // One net per node; the main node.
  BuildNet();
  VerifyAfter("BuildNet");
  if (!node) KorvalError(82, "main", "no main node name given");
  MainNet(mnode);
  // The net dumps and the Lustre printer read the position wires that exist;
  // every other pass expects one on each variable.
  if (expand || pam || hard || simpl || unused || draw || ccode || simu || model || perle9 ||
      perle0 || blif) {
    GivePositionWires();
    VerifyAfter("GivePositionWires");
  }

  // Without expansion the checks of -v take the main node as it stands;
  // what only the expansion can check is refused (error 640).
  if (verif && !expand) {
    CheckableAsItStands(mainnet);
    TypeCheckingInit(mainnet);
    DefinedOnce(mainnet);
    VerifyAfter("TypeCheckingInit");
    ClockCalculus();
    Deadlock(mainnet);
  }

  // Expansion: the main node and everything it calls become one flat net.
  if (expand) {
    if (alias) OpenAliasFile();
    CheckMainNode(mainnet);
    // Static conditionals and static parameters.
    ResolveStatics(mainnet);
    VerifyAfter("ResolveStatics");
    // Per node: array sizes; with -v types and single definitions; removal
    // of element-wise application; constant folding.
    CheckAndSimplify(mainnet, verif == 1);
    VerifyAfter("CheckAndSimplify");
    CleanNets();
    VerifyAfter("CleanNets");
    // Structured values become scalars (-k: arrays kept whole).
    UnrollNodes(mainnet, keeparray != 0);
    VerifyAfter("UnrollNodes");
    CheckCallGraph(mainnet);
    ClockCalculus();
    PrefixNames(mainnet);
    VerifyAfter("PrefixNames");
    if (sep) SeparateMain(mainnet);
    // Inlining, bottom-up.
    InlineCalls(mainnet);
    VerifyAfter("InlineCalls");
    if (alias) FillAliasFile(mainnet);
    Prl0ExtendPlacement(mainnet);
    VerifyAfter("Prl0ExtendPlacement");
    // Causality of the values (-v) and of the placements.
    if (verif) Deadlock(mainnet);
    PlaceDeadlock(mainnet);
    if (nolocal) {
      LocalsToOutputs(mainnet);
      VerifyAfter("LocalsToOutputs");
    }
    CleanNets();
    // From here on every clock and type of the main node is known.
    VerifyAfter("expansion");
  }

  // Hardware encodings, folding and unused logic on the main node.
  if (pam) {
    NewMetaMark();
    HardNetInit(1);
    VerifyAfter("HardNetInit");
  }
  if (hard) {
    NewMetaMark();
    HardNetInit(0);
    VerifyAfter("HardNetInit");
  }
  if (simpl) {
    EvalStaticExprInit(mainnet);
    VerifyAfter("EvalStaticExprInit");
  }
  if (unused) {
    NewMetaMark();
    OptimizeLogicInit(mainnet);
    VerifyAfter("OptimizeLogicInit");
  }

  // Generators, all to the one output stream.
  if (ofile) outfile = OpenOutputFile(nfile, 0, "main", "Can't open output file");
  if (draw) {
    if (!expand) fullnames = 0;
    Draw();
  }
  if (ccode) CCode();
  if (simu) Simul();
  if (trace) {
    NewMetaMark();
    FullDataPrintInit(mainnet);
  }
  if (model) ModelPrint();
  if (eclux) {
    NewMetaMark();
    LuxPrint(mainnet);
  }
  if (perle9) Prl0Print(1);
  if (perle0) Prl0Print(0);
  if (blif) {
    InitAff(78, "\\\n");
    NewMetaMark();
    BlifPrint();
  }
  KorvalExit(0);
}

void KorvalMain(int argc, char** argv) {
  SetOutOfMemoryHandler();
  InitSymbols();
  // Standard output is buffered for speed; every write to standard error
  // flushes it first, and so does every exit.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  outfile = stdout;
  if (argc > 1 && std::strcmp(argv[1], "-version") == 0) {
    std::printf("%s", VERSION);
    KorvalExit(0);
  }
  std::printf("--Korval Version %s\n", VERSION);
  MainOptions(argc, argv);
  // From here on the options are only read. The writers' naming modes start
  // from them: under -c every writer names the outputs as the step function
  // does, by address.
  outputsbyaddress = ccode;
  InitAff(80, "\n");
  if (graphic) {
    PSInterpret(gname);
    KorvalExit(0);
  }
  RunPipeline();
}
