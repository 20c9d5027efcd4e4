// Static conditionals and static parameters: `with` chooses one operand at
// compile time, and every call that passes values to `const` inputs gets
// an instance of its node made for those values.
#ifndef KORVAL_STATIC_H
#define KORVAL_STATIC_H

class Net;

// Every `with` of net n is replaced by the operand its condition chooses.
// Needs: the conditions static (error 928 otherwise).
//   -- x = with c then a else b  ==>  x = a (c true) or x = b
void SuppressWithInit(Net* n);
// Every call of net n gets its shape (polym); a call passing static values
// gets an instance of its node for those values (in polnets, one per
// element, for a structured shape), shared between calls with equal
// values, and its static inputs leave the call. Errors 928 (a value not
// static, a recursion too deep), 273.
//   -- x = f(3, a)  ==>  x = f_3(a), f_3 a copy of f with its input bound to 3
void EvalStaticInputs(Net* n);

#endif
