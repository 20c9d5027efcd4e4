// Entry points of the output formats and of the hardware encoding.
#ifndef KORVAL_WRITERS_H
#define KORVAL_WRITERS_H

class Net;

// -p (pam = 1) and -h (pam = 0): encodes the main net as a boolean circuit.
void HardNetInit(int pam);
// -d: the main net as an Idraw PostScript drawing.
void Draw();
// -c: one C function computing one reaction of the main node.
void CCode();
// -s: a C program simulating the main node.
void Simul();
// The C generator on net n, written to `outfile`: -c's function (CCode)
// or -s's simulator (Simul). Needs: n expanded, typed and clocked; a net
// that still calls a node or has clocks is refused without -e.
void CCode(Net* n);
void Simul(Net* n);
// -m: the Model netlist.
void ModelPrint();
// -0 (nine = 0) and -9 (nine = 1): the Perle netlist.
void Prl0Print(int nine);
// -b: the BLIF netlist.
void BlifPrint();

#endif
