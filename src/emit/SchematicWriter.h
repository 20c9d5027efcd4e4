// The drawing writer's half of the shapes (-d): each shape as an Idraw
// object.
#ifndef KORVAL_SCHEMATICWRITER_H
#define KORVAL_SCHEMATICWRITER_H

#include "Schematic_Class.h"

// Writes the shape as an Idraw object through the wrapped writer to
// `outfile`, with page coordinates (631 - x, 857 - y). The shape needs its
// points (a rectangle and a line: two corners or ends; a circle and a
// text: one). On a Schematic, the kind is chosen by `shape`; the kinds
// the writer never makes (CBSPL, ELLI) are an internal error.
void Write(Schematic* s);
void Write(Rect* r);
void Write(Poly* p);
void Write(BSpl* b);
void Write(MLine* m);
void Write(Line* l);
void Write(Circ* c);
void Write(Text* t);

#endif
