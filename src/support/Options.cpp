/*
 * Defines the option globals; those without an initialiser start as zero, empty or null.
 */
#include "Options.h"

char mfile[kNameBuf];
char qfile[kNameBuf];
char nfile[kNameBuf];
char mnode[kNameBuf];
char gname[kNameBuf];
char datadir[kNameBuf];
char rootname[kNameBuf];
char chip[kNameBuf];
char chipck[kNameBuf];
FILE* outfile;
FILE* alifile;
char printbuf[4096];
// The header's extern declaration gives this const external linkage.
const char VERSION[4] = "2.4";

// The initialiser applies to clcks alone.
int expand, eclux, ec, pam, hard, perle0, perle1, perle9, simu, ximu, trace, draw, graphic, node,
    ifile, ofile, pfile, verif, alias, aliname, identity, nolocal, onetrue, syntax, oneclock,
    oldclock, blif, model, simpl, ccode, sep, unused, keeparray, parnil, clcks = 1;
int verifynets = KORVAL_VERIFY_NETS;
