// Where the generators find their support files (C headers and routines,
// PostScript prologues).
#ifndef KORVAL_DATADIR_H
#define KORVAL_DATADIR_H

#include <string>

// The data directory: the one given by DATADIR or -D when there is one;
// else the share/korval folder installed beside the program
// (<prefix>/bin/korval -> <prefix>/share/korval); else the data/ folder of
// the source tree the program was built from. Never ends with "/".
std::string DataDir();

#endif
