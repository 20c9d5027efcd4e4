// The text of every shape of an Idraw drawing, as the drawing writer
// writes it and the drawing reader reads it back.
#include "Schematic_Class.h"

#include "Options.h"
#include "SchematicWriter.h"
#include "ScopedMode.h"
#include "Tool_ExtVar.h"

// ---- Paths -------------------------------------------------------------------

void Path::Append(int x, int y) {
  points.Append(new Point(x, y));
  nbpoints++;
}

void Path::Clear() {
  Iter ir;
  Point* p = nullptr;
  points.Begin(ir);
  while (points.Next(ir, p)) delete p;
  points.Clear();
  nbpoints = 0;
}

void Path::Remove() {
  points.Clear();
  nbpoints = 0;
}

Point* Path::First() const {
  return points.first ? static_cast<Point*>(points.first->pval) : nullptr;
}

Point* Path::Last() const { return points.last ? static_cast<Point*>(points.last->pval) : nullptr; }

// ---- Writing (drawing writer) ------------------------------------------------------

// Layout coordinates grow towards the inputs and downwards; the page's
// grow to the right and upwards.
static int PageX(const Point* p) { return 631 - p->abs; }
static int PageY(const Point* p) { return 857 - p->ord; }

static const char kDashArray[] = "[2 2 2 2 2 2 2 2] 15";

static void WriteColours(bool background) {
  Aff("%I cfg Black\n0 0 0 SetCFg\n");
  if (background) Aff("%I cbg White\n1 1 1 SetCBg\n");
}

// The brush of closed shapes: always thickness 2; only rectangles can be
// dashed (node frames).
static void WriteThickBrush(int pattern) {
  if (pattern == kDashed)
    AffPrintf("%%I b 13107\n2 0 0 %s SetB\n", kDashArray);
  else
    Aff("%I b 65535\n2 0 0 [] 0 SetB\n");
}

// The brush of lines: pattern and thickness as set.
static void WriteLineBrush(const Brush& b) {
  bool dashed = b.pattern == kDashed;
  AffPrintf("%%I b %d\n%d 0 0 %s SetB\n", dashed ? kDashed : kSolid, b.thickness == 1 ? 1 : 2,
            dashed ? kDashArray : "[] 0");
}

static void WriteUnitTransform() { Aff("%I t\n[ 1 0 0 1 0 0 ] concat\n"); }

// The point list of Poly, BSpl and MLine objects.
static void WritePointList(const Path& p, const char* kind) {
  AffPrintf("%%I %d\n", p.nbpoints);
  Iter ir;
  Point* pt = nullptr;
  p.points.Begin(ir);
  while (p.points.Next(ir, pt)) AffPrintf("%d %d\n", PageX(pt), PageY(pt));
  AffPrintf("%d %s\n", p.nbpoints, kind);
}

static void WriteMultiPoint(const Schematic& s, const char* kind) {
  AffPrintf("Begin %%I %s\n", kind);
  WriteThickBrush(kSolid);
  WriteColours(true);
  Aff("none SetP %I p n\n");
  WriteUnitTransform();
  WritePointList(s, kind);
  Aff("End\n\n");
}

void Write(Rect* r) {
  Point* a = r->First();
  Point* b = r->Last();
  Aff("Begin %I Rect\n");
  WriteThickBrush(r->brush.pattern);
  WriteColours(true);
  Aff("none SetP %I p n\n");
  WriteUnitTransform();
  AffPrintf("%%I\n%d %d %d %d Rect\n", PageX(a), PageY(a), PageX(b), PageY(b));
  Aff("End\n\n");
}

void Write(Poly* p) { WriteMultiPoint(*p, "Poly"); }

void Write(BSpl* b) { WriteMultiPoint(*b, "BSpl"); }

void Write(MLine* m) {
  Aff("Begin %I MLine\n");
  WriteLineBrush(m->brush);
  WriteColours(true);
  Aff("none SetP %I p n\n");
  WriteUnitTransform();
  WritePointList(*m, "MLine");
  Aff("End\n\n");
}

void Write(Line* l) {
  Point* a = l->First();
  Point* b = l->Last();
  Aff("Begin %I Line\n");
  WriteLineBrush(l->brush);
  WriteColours(true);
  Aff("%I p\n0 SetP\n");
  WriteUnitTransform();
  AffPrintf("%%I\n%d %d %d %d Line\n", PageX(a), PageY(a), PageX(b), PageY(b));
  Aff("End\n\n");
}

void Write(Circ* circ) {
  Point* c = circ->First();
  Aff("Begin %I Circ\n");
  WriteThickBrush(kSolid);
  WriteColours(true);
  Aff("none SetP %I p n\n");
  WriteUnitTransform();
  AffPrintf("%%I\n%d %d %d Circ\n", PageX(c), PageY(c), circ->radius);
  Aff("End\n\n");
}

static const char* FontLines(Font f) {
  switch (f) {
    case Courier8: return "%I f *-courier-medium-r-*-80-*\n/Courier 8 SetF\n";
    case Courier10: return "%I f *-courier-medium-r-*-100-*\n/Courier 10 SetF\n";
    case CourierBold12: return "%I f *-courier-bold-r-*-120-*\n/Courier-Bold 12 SetF\n";
    case TimesRoman12: return "%I f *-times-medium-r-*-120-*\n/Times-Roman 12 SetF\n";
    case TimesRoman14: return "%I f *-times-medium-r-*-140-*\n/Times-Roman 14 SetF\n";
  }
  KORVAL_INTERNAL("text of unknown font");
}

// The text goes out inside one pair of parentheses with its own newlines;
// it is written with line breaking off, since a newline added inside the
// string would become part of the text.
void Write(Text* t) {
  Point* p = t->First();
  Aff("Begin %I Text\n");
  WriteColours(false);
  Aff(FontLines(t->font));
  AffPrintf("%%I t\n[ 1 0 0 1 %d %d ] concat\n", PageX(p), PageY(p));
  Aff("%I\n[\n(");
  {
    ScopedMode<int> nowrap(wrapline, 0);
    Aff(t->text.c_str());
  }
  Aff(")\n] Text\nEnd\n\n");
}

void Write(Schematic* s) {
  switch (s->shape) {
    case RECT: Write(static_cast<Rect*>(s)); return;
    case POLY: Write(static_cast<Poly*>(s)); return;
    case BSPL: Write(static_cast<BSpl*>(s)); return;
    case MLINE: Write(static_cast<MLine*>(s)); return;
    case LINE: Write(static_cast<Line*>(s)); return;
    case CIRC: Write(static_cast<Circ*>(s)); return;
    case TEXT: Write(static_cast<Text*>(s)); return;
    case CBSPL:
    case ELLI: break;
  }
  KORVAL_INTERNAL("shape that the drawing writer does not write");
}
