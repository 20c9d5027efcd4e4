// Index paths over structured types, shared by the removal of element-wise
// application, the unrolling of structured values and the static passes.
//
// A path addresses one element of a value, outermost level first: a field
// number for a structure, an element index for an array, both from 0. Paths
// are held in vectors, so any nesting depth is supported.
#ifndef KORVAL_STRUCTPATHS_H
#define KORVAL_STRUCTPATHS_H

#include <string>
#include <vector>

#include "Net_Class.h"
#include "StaticEval.h"

// Neither null nor the unknown-type marker.
inline bool KnownType(const Type* t) { return t && !IsUndetermined(t); }
// An ARRAY or a STRUCT (a LIST counts as a structure), one STATIC level
// removed.
bool StructuredType(Type* t);

// The largest array the expansion accepts, in elements.
constexpr long kMaxArrayElements = 1L << 24;

// The static length of an array type. When it is not static, negative or
// larger than kMaxArrayElements, error 897 names the equation of eqw in
// net n; without eqw the answer is then -1.
long StaticLength(Type* t, Wire* eqw, Net* n);

// Number of members of a structured level (fields or elements), and the
// type of member c.
long MemberCount(Type* t, Wire* eqw, Net* n);
Type* MemberType(Type* t, int c);

// Number of scalars of a type (a null type, a hole, counts one). Sizes are
// remembered per type until ClearLayouts.
long ScalarSize(Type* t, Wire* eqw, Net* n);
// Position of the element at path among the scalars of t, in enumeration
// order.
long ScalarLocation(Type* t, const int* path, int len, Wire* eqw, Net* n);
// Forgets the remembered sizes (types can be folded between passes).
void ClearLayouts();

// The name of element `path` of the variable named `symbol`: the name
// followed by "_%d" per component (x_1_0).
std::string ElementName(int symbol, const int* path, int len);
// The suffix of an element copy: base followed by "_%d" per component.
char* ElementSuffix(const char* base, const int* path, int len);

// Enumerates the scalar elements of a type in lexicographic order of their
// paths, the last component fastest. The first `nbs` levels may be
// constrained by segments (min, max, step): a level then visits min,
// min + step, ... up to max (downwards when max < min); a step of 0 visits
// min only. A null type or a hole is a scalar: its path ends there.
class ElementWalk {
 public:
  ElementWalk(Type* tp, Wire* eqw, Net* n, const int* mins = nullptr, const int* maxs = nullptr,
              const int* steps = nullptr, int nbs = 0);
  bool Valid() const { return valid_; }
  void Next();
  int* Path() { return comp_.data(); }
  int Size() const { return depth_; }

 private:
  bool Step(int k);
  // Moves on from level k upwards; invalid past the top.
  void Advance(int k);
  // Fills the levels from k down to a scalar; on an empty level answers
  // false with that level in `fail`.
  bool Descend(int k, int& fail);

  Wire* eqw_;
  Net* n_;
  std::vector<int> mins_, maxs_, steps_;
  int nbs_;
  std::vector<Type*> types_;
  std::vector<int> comp_;
  std::vector<long> count_;
  int depth_ = 0;
  bool valid_ = false;
};

// Evaluates the selector wire sel as a segment (min, max, step): a single
// index gives min = max and step 0. A selector that is not static, or a
// step of 0 on a segment of more than one element, is error 897 naming the
// equation of eqw.
void StaticSegment(Net* n, Wire* sel, Wire* eqw, int& min, int& max, int& step);

// The gates of the cones of the roots, in an order where every gate comes
// after the gates that produce its inputs (an explicit stack: chains of
// equations may be long). Wires and gates are marked in n's epoch; with
// liveOnly, dead wires are not walked.
void PostOrder(Net* n, const std::vector<Wire*>& roots, std::vector<Gate*>& order, bool liveOnly);

// A call that does not match its node's interface: an argument made of a
// list of several values. It is left to the check of the calls, which
// names it.
bool WrongCall(Call* cl);

#endif
