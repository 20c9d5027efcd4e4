// The drawing reader and the geometry of shapes: the numbers the
// interpretation of a drawing depends on (closeness, cutting, transforms)
// and the reading of objects written by other tools than korval.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Schematic_Class.h"
#include "ZFile_Class.h"

namespace {

// Reads the drawing text into shapes.
std::vector<Schematic*> Read(const std::string& body) {
  // mkstemp fills in the X's in place, so the path must be a writable array. The reader takes a
  // path, not a text, hence the file.
  char path[] = "/tmp/korval-graphic-XXXXXX";
  int fd = mkstemp(path);
  // EXPECT and not ASSERT, because a failed ASSERT returns without a value and this function has a
  // result.
  EXPECT_GE(fd, 0);
  std::string text = "%!PS\n%I Idraw 10\nBegin %I Pict\n" + body + "End %I eop\n";
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  SchematicList sl;
  GetFromFile(path, &sl);
  unlink(path);
  // Bare pointers, since the tests use the shapes after sl has gone out of scope.
  std::vector<Schematic*> out;
  Iter ir;
  Schematic* s = nullptr;
  sl.Begin(ir);
  while (sl.Next(ir, s)) out.push_back(s);
  return out;
}

std::vector<std::pair<int, int>> PointsOf(const Schematic* s) {
  std::vector<std::pair<int, int>> v;
  for (eList* e = s->points.first; e; e = e->next) {
    Point* p = static_cast<Point*>(e->pval);
    v.push_back({p->abs, p->ord});
  }
  return v;
}

using Pts = std::vector<std::pair<int, int>>;

// The limit holds for each axis by itself: (12, 8) is 2 away on both and close, although its
// straight distance is about 2.8, while (13, 10) fails on one axis alone.
TEST(GraphicGeometry, CloseToWithinTwoPoints) {
  Point o(10, 10), two(12, 8), three(13, 10), diag3(7, 7);
  EXPECT_TRUE(o.CloseTo(&two));
  EXPECT_FALSE(o.CloseTo(&three));
  EXPECT_FALSE(o.CloseTo(&diag3));
}

TEST(GraphicGeometry, CutReachesEightPointsAroundTheBox) {
  // A Courier 8 text of 3 characters at (100, 100): box 100..115 x 94..101.
  Text t(Courier8, "abc", 100, 100);
  t.DefineBoundingBox();
  EXPECT_EQ(t.box.right, 115);
  EXPECT_EQ(t.box.bottom, 94);
  EXPECT_EQ(t.box.top, 101);
  // The top of the box is 101, so y 109 is exactly 8 above it and y 110 is 9.
  Line at8(50, 109, 150, 109), at9(50, 110, 150, 110);
  EXPECT_TRUE(at8.Cut(&t));
  EXPECT_FALSE(at9.Cut(&t));
  // A slanted segment passing beside the box, and one through it.
  Line beside(0, 0, 60, 200), through(80, 80, 130, 110);
  // beside never gets past x 60, 40 short of the box. through is at y 98 when x is 110, inside it.
  EXPECT_FALSE(beside.Cut(&t));
  EXPECT_TRUE(through.Cut(&t));
}

TEST(GraphicGeometry, NearAndLinked) {
  Line l(0, 0, 100, 0);
  l.DefineBoundingBox();
  Point on(50, 2), off(50, 3), past(104, 0);
  EXPECT_TRUE(on.Near(&l));
  EXPECT_FALSE(off.Near(&l));
  EXPECT_FALSE(past.Near(&l));
  // This end lies 3 past the end of l and still links, though 3 points sideways is already too far
  // for Near.
  Line end(103, 0, 103, 50);
  EXPECT_TRUE(end.Linked(&l));
  // Far coordinates do not overflow.
  Line far(-1000000, -1000000, 1000000, 1000000);
  far.DefineBoundingBox();
  // away is a corner of the bounding box of far, so a test of the box alone would accept it.
  // Coordinate differences of 2000000 give products near 4e12, too large for 32 bits.
  Point mid(1, 0), away(1000000, -1000000);
  EXPECT_TRUE(mid.Near(&far));
  EXPECT_FALSE(away.Near(&far));
}

TEST(GraphicGeometry, GateIOInputsFromTheLeftOutputsToTheRight) {
  Rect gate(100, 100, 124, 148);
  gate.DefineBoundingBox();
  Line in(50, 130, 100, 130), out(124, 120, 200, 120), down(112, 160, 112, 149);
  int m1, m2;
  long long h1, h2;
  ASSERT_TRUE(in.GateIO(&gate, m1, h1, m2, h2));
  EXPECT_EQ(m1, 1);
  // The results describe the end that touches the gate, here the second point of the line, (100,
  // 130). The key is ord * 65536 + abs, so keys order by height first. The other end touches
  // nothing, which leaves m2 at -1.
  EXPECT_EQ(h1, 130LL * 65536 + 100);
  EXPECT_EQ(m2, -1);
  ASSERT_TRUE(out.GateIO(&gate, m1, h1, m2, h2));
  EXPECT_EQ(m1, 0);
  ASSERT_TRUE(down.GateIO(&gate, m1, h1, m2, h2));
  EXPECT_EQ(m1, 1);  // a vertical end enters the gate
}

TEST(GraphicReader, TransformsAndIdentity) {
  auto s = Read(
      "Begin %I Line\n%I b 65535\n1 0 0 [] 0 SetB\n%I t u\n%I\n1 2 3 4 Line\nEnd\n"
      "Begin %I Poly\n%I b 65535\n2 0 0 [] 0 SetB\n%I t\n[ 2 0 0 -1 10.5 20 ] concat\n"
      "%I 3\n1 1\n-2 3\n12.75 0\n3 Poly\nEnd\n"
      "Begin %I Circ\n%I b 65535\n2 0 0 [] 0 SetB\n%I t\n[ 3 0 0 3 0 0 ] concat\n"
      "%I\n10 10 5 Circ\nEnd\n");
  // Stops the test on a wrong count, since the lines below index s.
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0]->shape, LINE);
  EXPECT_EQ(PointsOf(s[0]), (Pts{{1, 2}, {3, 4}}));
  EXPECT_EQ(s[1]->shape, POLY);
  // Coordinates lose their fraction before the matrix is applied and again after it: 12.75 is read
  // as 12, then 2 * 12 + 10.5 = 34.5 gives 34. Keeping the fraction would give 36.
  EXPECT_EQ(PointsOf(s[1]), (Pts{{12, 19}, {6, 17}, {34, 20}}));
  EXPECT_EQ(s[2]->shape, CIRC);
  EXPECT_EQ(PointsOf(s[2]), (Pts{{30, 30}}));
  EXPECT_EQ(static_cast<Circ*>(s[2])->radius, 5);  // as written, not scaled
}

TEST(GraphicReader, TextsFontsLinesAndEscapes) {
  auto s = Read(
      "Begin %I Text\n%I cfg Black\n0 0 0 SetCFg\n/Courier-Bold 12 SetF\n%I t\n"
      "[ 1 0 0 1 43.9 -833.2 ] concat\n%I\n[\n(first \\(line\\))\n(second)\n] Text\nEnd\n"
      "Begin %I Text\n/Courier 10 SetF\n%I t\n[ 1 0 0 1 1 2 ] concat\n%I\n[\n(one\ntwo)\n] "
      "Text\nEnd\n");
  ASSERT_EQ(s.size(), 2u);
  Text* a = static_cast<Text*>(s[0]);
  EXPECT_EQ(a->font, CourierBold12);
  EXPECT_EQ(a->text, "first (line)\nsecond");
  // Cut towards zero on both axes: -833.2 becomes -833, where rounding down would give -834.
  EXPECT_EQ(PointsOf(a), (Pts{{43, -833}}));
  Text* b = static_cast<Text*>(s[1]);
  EXPECT_EQ(b->font, Courier10);
  // A line break inside one string is kept, and gives the same text as two strings would, which
  // are joined by a newline.
  EXPECT_EQ(b->text, "one\ntwo");
}

TEST(GraphicReader, NumbersAreKeptWithinTheCoordinateRange) {
  EXPECT_EQ(Transform(3, 4, 1.0, 0.0, -0.5), 2);  // truncated towards zero
  EXPECT_EQ(Transform(-3, 4, 1.0, 0.0, 0.5), -2);
  // A value this large fits no integer type, so it is held at the limit of its sign.
  EXPECT_EQ(Transform(1, 0, 1e300, 0.0, 0.0), kCoordLimit);
  EXPECT_EQ(Transform(1, 0, -1e300, 0.0, 0.0), -kCoordLimit);
  auto s = Read(
      "Begin %I Line\n%I b 65535\n1 0 0 [] 0 SetB\n%I t u\n%I\n"
      "99999999999999 -99999999999999 0 0 Line\nEnd\n");
  ASSERT_EQ(s.size(), 1u);
  // The limit also applies to numbers read from a drawing without a matrix.
  EXPECT_EQ(PointsOf(s[0]), (Pts{{kCoordLimit, -kCoordLimit}, {0, 0}}));
}

}  // namespace
