// The geometry of the shapes read from a drawing: bounding boxes and the
// predicates the interpretation uses (page coordinates, y upwards; every
// bound inclusive). Coordinates are within +-kCoordLimit; products are
// computed in 64 or 128 bits.
#include <algorithm>

#include "Schematic_Class.h"
#include "Tool_ExtVar.h"
#include "ZFile_Class.h"

using i64 = long long;

static i64 Abs(i64 v) { return v < 0 ? -v : v; }

// The first point seeds all four bounds and later points only widen them. An empty list leaves l,
// b, r and t as the caller passed them.
void BoundingBox(PointList* pl, int& l, int& b, int& r, int& t) {
  Iter ir;
  Point* p = nullptr;
  bool first = true;
  pl->Begin(ir);
  while (pl->Next(ir, p)) {
    if (first) {
      l = r = p->abs;
      b = t = p->ord;
      first = false;
    } else {
      l = std::min(l, p->abs);
      r = std::max(r, p->abs);
      b = std::min(b, p->ord);
      t = std::max(t, p->ord);
    }
  }
}

// Callers add in 64 bits and clamp before narrowing, so a huge radius or text saturates at four
// times kCoordLimit instead of wrapping.
static int ClampCoord(i64 v) {
  return static_cast<int>(
      std::max<i64>(-4 * i64(kCoordLimit), std::min<i64>(4 * i64(kCoordLimit), v)));
}

// Fills box, which Touch, Inside, Overlap, Near and Cut read, so it must run before them. Ellipses
// and circles extend from their first point as centre; shapes without a case of their own take the
// bounds of their points.
void Schematic::DefineBoundingBox() {
  Point* c = First();
  if (!c) KorvalError(3427, "Schematic::DefineBoundingBox", "Undefined schema");
  switch (shape) {
    case ELLI: {
      Elli* e = static_cast<Elli*>(this);
      box.left = ClampCoord(i64(c->abs) - e->hradius);
      box.right = ClampCoord(i64(c->abs) + e->hradius);
      box.bottom = ClampCoord(i64(c->ord) - e->vradius);
      box.top = ClampCoord(i64(c->ord) + e->vradius);
      return;
    }
    case CIRC: {
      int rad = static_cast<Circ*>(this)->radius;
      box.left = ClampCoord(i64(c->abs) - rad);
      box.right = ClampCoord(i64(c->abs) + rad);
      box.bottom = ClampCoord(i64(c->ord) - rad);
      box.top = ClampCoord(i64(c->ord) + rad);
      return;
    }
    case TEXT: {
      Text* tx = static_cast<Text*>(this);
      int d, w;
      switch (tx->font) {
        case Courier8: d = 6, w = 50; break;
        case Courier10: d = 8, w = 60; break;
        case CourierBold12: d = 10, w = 70; break;
        default: KorvalError(763, "DefineBoundingBox", "Use only courier fonts");
      }
      // w is the character width in tenths of a unit: 5 characters of Courier10 give (5 * 60 + 1)
      // / 10 = 30. The cap on n keeps the product within 64 bits.
      i64 n = static_cast<i64>(tx->text.size());
      box.left = c->abs;
      box.right = ClampCoord(c->abs + (std::min<i64>(n, 100000000) * w + 1) / 10);
      box.bottom = c->ord - d;
      box.top = c->ord + 1;
      return;
    }
    default: BoundingBox(&points, box.left, box.bottom, box.right, box.top); return;
  }
}

int Point::InsideBox(int l, int b, int r, int t) const {
  return l <= abs && abs <= r && b <= ord && ord <= t;
}

// The tolerance applies per axis, not to the distance: offsets (2, 2) are close, (3, 0) are not.
int Point::CloseTo(const Point* pt) const {
  return Abs(i64(abs) - pt->abs) <= 2 && Abs(i64(ord) - pt->ord) <= 2;
}

int Schematic::Touch(const Point* p) const {
  return p->InsideBox(box.left - 3, box.bottom - 3, box.right + 3, box.top + 3);
}

int Schematic::Inside(const Schematic* sc) const {
  const Box& o = sc->box;
  // Two opposite corners suffice for upright boxes. Bounds are inclusive, so equal boxes are
  // inside each other.
  Point a(box.left, box.bottom), z(box.right, box.top);
  return a.InsideBox(o.left, o.bottom, o.right, o.top) &&
         z.InsideBox(o.left, o.bottom, o.right, o.top);
}

int Schematic::InsideEpsilon(const Schematic* sc) const {
  const Box& o = sc->box;
  Point a(box.left, box.bottom), z(box.right, box.top);
  return a.InsideBox(o.left - 3, o.bottom - 3, o.right + 3, o.top + 3) &&
         z.InsideBox(o.left - 3, o.bottom - 3, o.right + 3, o.top + 3);
}

int Schematic::Overlap(const Schematic* sc) const {
  const Box& o = sc->box;
  // The corners of this box are tested against that of sc, so receiver and argument are not
  // interchangeable.
  Point c[4] = {
      {box.left, box.bottom}, {box.left, box.top}, {box.right, box.bottom}, {box.right, box.top}};
  for (const Point& p : c)
    if (p.InsideBox(o.left, o.bottom, o.right, o.top)) return 1;
  return 0;
}

// The first two points of a path (the second is the first when alone).
static void FirstTwo(const Path* p, const Point*& a, const Point*& b) {
  a = p->First();
  // With a single point b equals a, and callers need to test only the first pointer for an empty
  // path.
  b = a;
  if (p->points.first && p->points.first->next)
    b = static_cast<Point*>(p->points.first->next->pval);
}

int Point::Near(Line* ln) const {
  const Point *A, *B;
  FirstTwo(ln, A, B);
  if (!A) return 0;
  i64 dx = i64(abs) - A->abs, dy = i64(ord) - A->ord;
  // A segment of zero length has no direction, so the plain distance to its point must be below 3.
  if (A->abs == B->abs && A->ord == B->ord) return dx * dx + dy * dy < 9;
  i64 a = i64(B->ord) - A->ord;
  i64 b = i64(A->abs) - B->abs;
  // |c| / sqrt(L) is the distance to the unbounded line; comparing squares avoids the root. For A
  // (0, 0), B (10, 0) and point (5, 2), c is -20 and L is 100: 400 < 900, near. At height 3, 900 <
  // 900 fails.
  __int128 c =
      __int128(a) * abs + __int128(b) * ord + __int128(B->abs) * A->ord - __int128(A->abs) * B->ord;
  __int128 L = __int128(a) * a + __int128(b) * b;
  if (!(c * c < 9 * L)) return 0;
  // The equation holds beyond both ends, so the widened box cuts it off: (50, 0) lies on the line
  // above but past 10 + 3.
  const Box& o = ln->box;
  return InsideBox(o.left - 3, o.bottom - 3, o.right + 3, o.top + 3);
}

int Line::Linked(Line* ln) const {
  const Point *A, *B;
  FirstTwo(this, A, B);
  if (!A) return 0;
  return A->Near(ln) || B->Near(ln);
}

int Line::Cut(const Schematic* sc) const {
  const Point *P1, *P2;
  FirstTwo(this, P1, P2);
  if (!P1) return 0;
  i64 l = i64(sc->box.left) - 8, r = i64(sc->box.right) + 8;
  i64 b = i64(sc->box.bottom) - 8, t = i64(sc->box.top) + 8;
  i64 x1 = P1->abs, y1 = P1->ord, x2 = P2->abs, y2 = P2->ord;
  // Both ends beyond the same side of the box, widened by 8, cannot cross it.
  if ((x1 < l && x2 < l) || (x1 > r && x2 > r) || (y1 < b && y2 < b) || (y1 > t && y2 > t))
    return 0;
  // An upright or level segment that passed the rejection must meet the box. Returning here also
  // keeps dx and dy nonzero for the divisions below.
  if (x1 == x2 || y1 == y2) return 1;
  i64 dx = x2 - x1, dy = y2 - y1;
  auto inx = [&](i64 x) { return l <= x && x <= r; };
  auto iny = [&](i64 y) { return b <= y && y <= t; };
  // Intersects the unbounded line with each border in turn. That is enough, because a slanted
  // segment stopping short of the box has both ends beyond one side and was rejected above.
  if (inx((t - y1) * dx / dy + x1)) return 1;
  if (inx((b - y1) * dx / dy + x1)) return 1;
  if (iny((l - x1) * dy / dx + y1)) return 1;
  if (iny((r - x1) * dy / dx + y1)) return 1;
  return 0;
}

// Returns the first live text in list order that a segment cuts, not the nearest one. A path with
// one point has no segment and finds none.
Text* Schematic::AssociatedText(SchematicList* sl) {
  if (shape != BSPL && shape != LINE && shape != MLINE) return nullptr;
  Iter ir;
  Schematic* s = nullptr;
  sl->Begin(ir);
  while (sl->Next(ir, s)) {
    if (s->shape != TEXT || s->killed) continue;
    for (eList* e = points.first; e && e->next; e = e->next) {
      Point* a = static_cast<Point*>(e->pval);
      Point* b = static_cast<Point*>(e->next->pval);
      // Cut reads the points of seg and the box of s, so the box of this temporary plays no part.
      Line seg(a->abs, a->ord, b->abs, b->ord);
      if (seg.Cut(s)) return static_cast<Text*>(s);
    }
  }
  return nullptr;
}

// One end of a wire segment (a, b) against gate sc.
static void SegmentIO(const Schematic* sc, const Point* a, const Point* b, int& mode,
                      long long& h) {
  const Point* P = a;
  const Point* Q = b;
  // Makes P the left end, or the lower one when both share abs, so the result does not depend on
  // drawing direction.
  if (b->abs < a->abs || (b->abs == a->abs && b->ord < a->ord)) std::swap(P, Q);
  if (sc->Touch(P)) {
    // Mode 0 means the gate is at the left end; a nearly vertical segment, less than 4 wide, gets
    // 1 like a gate at the right end.
    mode = i64(Q->abs) - P->abs < 4 ? 1 : 0;
    // Packs the touching point with height as the major part: ord 2, abs 5 gives 131077.
    h = i64(P->ord) * 65536 + P->abs;
  } else if (sc->Touch(Q)) {
    mode = 1;
    h = i64(Q->ord) * 65536 + Q->abs;
  } else {
    mode = -1;
    h = 0;
  }
}

int Schematic::GateIO(const Schematic* sc, int& mode1, long long& h1, int& mode2,
                      long long& h2) const {
  mode1 = mode2 = -1;
  h1 = h2 = 0;
  eList* f = points.first;
  if (!f || !f->next) return 0;
  SegmentIO(sc, static_cast<Point*>(f->pval), static_cast<Point*>(f->next->pval), mode1, h1);
  // The first call already tried both ends of a two-point wire, so only longer ones examine their
  // last segment; otherwise mode2 stays -1.
  if (nbpoints > 2) {
    eList* z = points.last;
    SegmentIO(sc, static_cast<Point*>(z->prev->pval), static_cast<Point*>(z->pval), mode2, h2);
  }
  return mode1 >= 0 || mode2 >= 0;
}
