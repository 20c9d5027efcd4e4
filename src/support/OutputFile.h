// The files korval writes (-o, the alias file): never lost by a failed run.
//
// A regular file (or a new path) is written under a temporary name in the
// same directory and renamed over its own name only when the run ends with
// status 0; a failing run removes the temporary file and leaves an existing
// file byte for byte as it was. A device, a FIFO or a terminal is written
// in place. Files read as input are remembered, so that an output naming
// one of them is refused before anything is opened.
#ifndef KORVAL_OUTPUTFILE_H
#define KORVAL_OUTPUTFILE_H

#include <cstdio>

// Remembers the file behind f as an input of the run.
void NoteInputFile(FILE* f);
// Opens path for writing. On failure reports KorvalError(number, where,
// cantopen); an input of the run is refused with the same number.
FILE* OpenOutputFile(const char* path, int number, const char* where, const char* cantopen);
// Ends every output file and standard output, as the run ends with the
// given status: with 0, each file is flushed, closed and renamed into
// place; a failed write, close or rename is reported in the tool's error
// format and the status becomes 1. With any other status the temporary
// files are removed. Returns the status to exit with.
int FinishOutputFiles(int status);

#endif
