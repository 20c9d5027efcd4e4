// The command line: option flags and buffers, set only by MainOptions and
// read by every pass.
#ifndef KORVAL_KORVAL_EXTVAR_H
#define KORVAL_KORVAL_EXTVAR_H

#include <cstdio>

class Net;
struct yaccnode;

// Size of the name buffers filled from the command line.
constexpr int kNameBuf = 256;

extern char mfile[kNameBuf];    // input Lustre file (ifile)
extern char qfile[kNameBuf];    // placement file (pfile)
extern char nfile[kNameBuf];    // output file (ofile)
extern char mnode[kNameBuf];    // main node (node)
extern char gname[kNameBuf];    // drawing to interpret (graphic)
extern char datadir[kNameBuf];  // support files of the generators
extern char rootname[kNameBuf]; // root name of generated C and Perle headers
extern char chip[kNameBuf];     // the two words of option -1
extern char chipck[kNameBuf];
extern FILE* outfile;  // every writer prints here
extern FILE* alifile;  // alias file, with -a and -e
extern char printbuf[4096];
extern Net* mainnet;
extern const char VERSION[4];

extern int expand, eclux, ec, pam, hard, perle0, perle1, perle9, simu, ximu, trace, draw, graphic,
    node, ifile, ofile, pfile, verif, alias, aliname, identity, nolocal, onetrue, syntax, oneclock,
    oldclock, blif, model, simpl, ccode, sep, unused, keeparray, parnil, clcks, fullname,
    forcefullname;

// Reads DATADIR and the options into the flags above.
void MainOptions(int argc, char** argv);
// Selects the node named name as the main node.
void MainNet(const char* name);
// Opens "<main node>.ali" for writing into alifile.
void OpenAliasFile();
// The whole run; returns only through KorvalExit.
[[noreturn]] void KorvalMain(int argc, char** argv);

#endif
