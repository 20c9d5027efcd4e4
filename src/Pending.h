// Entry points of passes that this build does not provide yet. Each one
// ends the run with a clear error when the option that needs it is given.
#ifndef KORVAL_PENDING_H
#define KORVAL_PENDING_H

#include <cstdio>

class Net;
struct yaccnode;

// Passes and writers.
void FullExpansion();
void HardNetInit(int pam);
void EvalStaticExprInit();
void OptimizeLogicInit();
void Draw();
void CCode();
void Simul();
void ModelPrint();
void Prl0Print(int nine);
void BlifPrint();
void PSInterpret(const char* name);

#endif
