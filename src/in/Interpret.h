// Reading an Idraw drawing back as a Lustre program.
#ifndef KORVAL_INTERPRET_H
#define KORVAL_INTERPRET_H

// -g: reads the drawing in file name and prints the node it shows as Lustre.
void PSInterpret(const char* name);

#endif
