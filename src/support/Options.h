// The command line: option flags and buffers. The driver fills them once
// (MainOptions); every pass reads them. They live here, below every pass,
// so that the passes depend on the options and never on the driver.
#ifndef KORVAL_OPTIONS_H
#define KORVAL_OPTIONS_H

#include <cstdio>

// Size of the name buffers filled from the command line.
constexpr int kNameBuf = 256;

extern char mfile[kNameBuf];     // input Lustre file (ifile)
extern char qfile[kNameBuf];     // placement file (pfile)
extern char nfile[kNameBuf];     // output file (ofile)
extern char mnode[kNameBuf];     // main node (node)
extern char gname[kNameBuf];     // drawing to interpret (graphic)
extern char datadir[kNameBuf];   // support files of the generators
extern char rootname[kNameBuf];  // root name of generated C and Perle headers
extern char chip[kNameBuf];      // the two words of option -1
extern char chipck[kNameBuf];
extern FILE* outfile;  // every writer prints here
extern FILE* alifile;  // alias file, with -a and -e
extern char printbuf[4096];
extern const char VERSION[4];

extern int expand, eclux, ec, pam, hard, perle0, perle1, perle9, simu, ximu, trace, draw, graphic,
    node, ifile, ofile, pfile, verif, alias, aliname, identity, nolocal, onetrue, syntax, oneclock,
    oldclock, blif, model, simpl, ccode, sep, unused, keeparray, parnil, clcks;
// Whether the net verifier runs after every pass (--verify).
extern int verifynets;

#endif
