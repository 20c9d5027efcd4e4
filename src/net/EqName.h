// Checks over the nets; for now the naming of equations in messages.
#ifndef KORVAL_VERIF_H
#define KORVAL_VERIF_H

#include <string>

class Wire;
class Net;

// printf-style formatting into a string of any length, for messages that
// hold names (names are not bounded by the shared error buffer).
std::string StrPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reports error number at where with the message format, whose two %s are
// the equation of w (Wire::WhichEq) and the name of net n, in this order.
[[noreturn]] void EqError(int number, const char* where, const char* format, Wire* w, Net* n);

#endif
