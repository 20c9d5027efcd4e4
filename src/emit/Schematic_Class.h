// The shapes of an Idraw drawing: what the drawing writer (-d) writes and
// what the drawing reader (-g) reads back.
//
// A shape is a `Schematic`: a path of points with a brush, a kind
// (`shape`), a bounding box and a removal flag. The kinds that carry more
// than points (circles, ellipses, texts) are subclasses with extra fields;
// there are no virtual methods: code switches on `shape`.
//
// The writer builds shapes on the stack, writes them (SchematicWriter.h)
// and drops them; the reader allocates them (arena) and keeps them in a
// `SchematicList`.
// Points are ordinary heap objects owned by their path.
#ifndef KORVAL_SCHEMATIC_CLASS_H
#define KORVAL_SCHEMATIC_CLASS_H

#include <string>

#include "List_Class.h"
#include "MEMORY.h"

class Line;
class Text;

enum Shape { RECT, POLY, BSPL, CBSPL, LINE, MLINE, CIRC, ELLI, TEXT };
enum Font { Courier8, Courier10, CourierBold12, TimesRoman12, TimesRoman14 };

// Dash pattern values of a brush.
constexpr int kSolid = 65535;
constexpr int kDashed = 13107;

class Point {
 public:
  int abs, ord;  // x, y

  Point(int x, int y) : abs(x), ord(y) {}

  // ---- Geometry (drawing reader) ----
  int InsideBox(int l, int b, int r, int t) const;
  int CloseTo(const Point* pt) const;
  int Near(Line* ln) const;
};

class Path : public ArenaObject {
 public:
  int nbpoints = 0;
  PointList points;  // owned Point*

  Path() = default;
  Path(int x, int y) { Append(x, y); }
  Path(int x1, int y1, int x2, int y2) {
    Append(x1, y1);
    Append(x2, y2);
  }
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;
  ~Path() { Clear(); }

  void Append(int x, int y);
  void Add(const Point* p) { Append(p->abs, p->ord); }
  // Deletes every point.
  void Clear();
  // Empties the list without deleting the points.
  void Remove();
  // The first / last point (null when there is none).
  Point* First() const;
  Point* Last() const;
};

class Brush {
 public:
  int pattern = kSolid;  // kSolid or kDashed
  int thickness = 2;     // 1 or 2
  int leftarrow = 0, rightarrow = 0;
};

class Box {
 public:
  int left = 0, right = 0, bottom = 0, top = 0;
};

class Schematic : public Path {
 public:
  Brush brush;
  Shape shape;
  Box box;
  int killed = 0;  // removed by the reader's clean-up steps

  explicit Schematic(Shape s) : shape(s) {}
  Schematic(Shape s, int x, int y) : Path(x, y), shape(s) {}
  Schematic(Shape s, int x1, int y1, int x2, int y2) : Path(x1, y1, x2, y2), shape(s) {}

  // ---- Geometry (drawing reader; page coordinates, y upwards) ----
  void DefineBoundingBox();
  int Overlap(const Schematic* sc) const;
  int Inside(const Schematic* sc) const;
  int InsideEpsilon(const Schematic* sc) const;
  int Touch(const Point* pt) const;
  Text* AssociatedText(SchematicList* sl);
  // h1, h2: pin keys (y * 65536 + x), wider than int for far coordinates.
  int GateIO(const Schematic* sc, int& mode1, long long& h1, int& mode2, long long& h2) const;
};

class Rect : public Schematic {
 public:
  Rect(int left, int bottom, int right, int top) : Schematic(RECT, left, bottom, right, top) {}
};

class Poly : public Schematic {
 public:
  Poly() : Schematic(POLY) {}
};

class BSpl : public Schematic {
 public:
  BSpl() : Schematic(BSPL) {}
};

class CBSpl : public Schematic {
 public:
  CBSpl() : Schematic(CBSPL) {}
};

class MLine : public Schematic {
 public:
  MLine() : Schematic(MLINE) {}
};

class Line : public Schematic {
 public:
  Line(int x1, int y1, int x2, int y2) : Schematic(LINE, x1, y1, x2, y2) {}

  // ---- Geometry (drawing reader) ----
  int Linked(Line* ln) const;
  int Cut(const Schematic* sc) const;
};

class Circ : public Schematic {
 public:
  int radius = 0;
  Circ(int x, int y, int r) : Schematic(CIRC, x, y), radius(r) {}
};

class Elli : public Schematic {
 public:
  int hradius = 0, vradius = 0;
  Elli(int x, int y, int h, int v) : Schematic(ELLI, x, y), hradius(h), vradius(v) {}
};

class Text : public Schematic {
 public:
  Font font;
  std::string text;
  Text(Font f, const char* s, int x, int y) : Schematic(TEXT, x, y), font(f), text(s) {}

  // ---- Drawing reader ----
  // 1 and the operator code in yt when the whole text names an operator.
  int Operator(int& yt) const;
};

#endif
