// The real number type and its text conversions.
#ifndef KORVAL_FLOATING_H
#define KORVAL_FLOATING_H

typedef double Floating;

// Reads a real with the "%lf" conversion (0 when the text holds none).
Floating ascii2floating(const char* text);
// Formats x as "%0E" into a shared buffer overwritten by the next call;
// warns on standard error when the text does not read back as x.
const char* floating2ascii(Floating x);

#endif
