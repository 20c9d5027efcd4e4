// The symbol table: every name of the system interned once as a positive
// integer. Interned texts live in a string tape of pages that are never
// freed or moved, so the text of a symbol is a stable pointer for the run.
#ifndef KORVAL_SYMBOLS_H
#define KORVAL_SYMBOLS_H

#include <cstddef>
#include <vector>

// A page of the tape.
struct STapePage {
  static constexpr int kSize = 16380;
  STapePage* next;  // older page
  char tab[kSize];
};

struct STapeHashItem {
  const char* value;  // the text, in a page of the tape
  int index;          // the symbol, from 1 in order of first addition
  unsigned length;
  unsigned hash;        // HashCode of the text
  STapeHashItem* next;  // next item of the same chain
};

// Hashed storage of distinct strings. The chain array grows with the
// number of strings so that a look-up stays constant time on average.
class StringTape {
 public:
  explicit StringTape(int size);
  // The item of text, adding it if asked; null when absent and not added.
  STapeHashItem* Find(const char* text, bool add);

  STapeHashItem** hash_table;
  int hash_size;
  int nb_strings = 0;
  STapePage* cur_page = nullptr;
  int free_in_cur_page = 0;
  char* ruban = nullptr;

  static unsigned HashCode(const char* text, size_t* length);

 private:
  const char* Store(const char* text, size_t length);
  void Grow();
};

// A growable array of text pointers made of fixed pages; existing
// elements never move.
class StringArray {
 public:
  explicit StringArray(int page_size, int first_index = 0);
  const char*& operator[](int i);

  const char** page;
  int page_size;
  StringArray* next_part = nullptr;
  int bound = -1;  // highest index written in this page
  int first_index;

 private:
  // This array and its following parts in order, so that a look-up goes
  // straight to its page instead of walking the chain.
  std::vector<StringArray*> parts;
};

class SymbolTable {
 public:
  SymbolTable();
  int card() const { return nb_symbols; }
  const char* operator[](int i) { return (*table)[i - 1]; }

  int nb_symbols = 0;
  int iterate_index = 0;
  StringTape* strings;
  int table_page_size = 1000;
  StringArray* table;
};

extern SymbolTable* symboltable;

void InitSymbols();
// The symbol of text, adding it if new.
int Symbol(const char* text);
// The symbol of a text already interned; error 3 when it is not.
int GetSymbol(const char* text);
// The symbol of a text if interned, else 0 (no error).
int FindSymbol(const char* text);
// The text of a symbol; "" for a symbol out of range.
const char* GetString(int sym);

#endif
