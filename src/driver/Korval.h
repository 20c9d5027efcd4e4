// The driver: reads the command line and runs the passes in order.
#ifndef KORVAL_KORVAL_H
#define KORVAL_KORVAL_H

// Reads DATADIR and the options into the flags of Options.h.
void MainOptions(int argc, char** argv);
// Selects the node named name as the main node.
void MainNet(const char* name);
// Opens "<main node>.ali" for writing into alifile.
void OpenAliasFile();
// The whole run; returns only through KorvalExit.
[[noreturn]] void KorvalMain(int argc, char** argv);

#endif
