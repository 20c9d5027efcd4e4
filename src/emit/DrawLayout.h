// The layout of a drawing (-d), shared by its two halves: the layout
// (DrawLayout.cpp) places every gate on a grid and makes the texts of each
// frame; the PostScript writer (DrawPostScript.cpp) draws the shapes there.
#ifndef KORVAL_DRAWLAYOUT_H
#define KORVAL_DRAWLAYOUT_H

#include <string>
#include <vector>

#include "Net_Class.h"

// Lays out the given nets and every net they call, each once (it opens its
// own meta-mark epochs): the grid measures and places of every gate
// (aux: depth, width, xloc, yloc, yinf, ysup, times), the row of each root
// variable (aux->yloc), and each net's frame and texts (naux: xmin, ymin,
// xmax, ymax, header, locdecl). Writes nothing.
void LayoutNets(const std::vector<Net*>& nets);

// 1 while the wire being laid out or drawn is the root of its tree.
extern int firstwire;

// ---- Wire and gate classification, the same for both halves ----
// The array operators: YExtend, YSelect, YPermut.
bool IsArrayOp(const Op* op);
// Named by a variable or a constant.
bool Named(const Wire* w);
// An array operator whose first input is named, drawn as a text label.
bool Hidden(const Op* op);
// A YDeSelect or a hidden array operator: drawn as no shape.
bool HiddenGate(const Gate* g);
// Whether an operator of kind ytype (a hidden array operator) drives w.
bool DrivenBy(const Wire* w, int ytype);
bool DrivenByHidden(const Wire* w);
// The first source of w drawn as a shape, or null.
Gate* DrawnSource(const Wire* w);
// Exactly one use: no gate destination for a wire that an output names,
// else exactly one gate destination.
bool OneDest(const Wire* w);
Gate* FirstDest(const Wire* w);
// Grid rows of a gate: 2 per pin, 4 for a laid-out array operator.
int Height(const Gate* g);
// Pins laid out on the input side: 2 for an array operator, else every
// input.
int LaidInputs(const Gate* g);
// A local whose wire starts a tree of its own (shared, unused, or an array
// defined element by element).
bool RootLocal(const Var* v);

// ---- Texts ----
// Lines of a text: 0 when empty, else one more than its newlines.
int PSTextHeight(const char* s);
// The label of a variable: its global name for a local, else its name.
std::string LabelName(Var* v);
// The label of a constant (its value) or of a variable.
std::string IdentText(Ident* id);
// The text of a named wire: that of its first identifier.
std::string WireName(const Wire* w);
// Appends to s the name of w, or the small arithmetic expression that
// computes it (PostScript parentheses escaped).
void ComposeText(Wire* w, std::string& s);

#endif
