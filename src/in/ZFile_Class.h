// Reading an Idraw drawing: a character reader with one character of
// look-ahead, and the reading of the drawing's objects into shapes.
#ifndef KORVAL_ZFILE_CLASS_H
#define KORVAL_ZFILE_CLASS_H

#include <cstdio>
#include <string>

#include "Schematic_Class.h"

// Coordinates read from a drawing are kept within this range, so that no
// computation on them overflows.
constexpr int kCoordLimit = 1000000;

class ZFile {
 public:
  std::string name;
  FILE* descriptor = nullptr;
  int carcour = EOF;  // the look-ahead character
  char motcour[256];  // the last characters read by ReadUntil

  // 1 when the file is open; reads the first character.
  int OpenRead(const char* nm);
  void Close();

  void Skip();
  int ReadChar(char& c);
  int SkipReadChar(char& c);
  // A run of letters, digits and "_", or else one character; at most
  // size - 1 characters are kept, the rest of the run is read all the same.
  int ReadWord(char* w, size_t size);
  int SkipReadWord(char* w, size_t size);
  int ReadUntil(const char* w);
  int ReadInt();
  double ReadReal();
  void ReadTrailer(double& t0, double& t1, double& t2, double& t3, double& t4, double& t5);
};

// ta * x + tb * y + tc, truncated towards zero and kept within the range.
int Transform(int x, int y, double ta, double tb, double tc);

// Appends every object of the drawing nm to sl, in file order.
void GetFromFile(const char* nm, SchematicList* sl);

#endif
