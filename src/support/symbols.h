// The symbol table: every name of the system interned once as a positive
// integer. Interned texts live in a string tape of pages that are never
// freed or moved, so the text of a symbol is a stable pointer for the run.
#ifndef KORVAL_SYMBOLS_H
#define KORVAL_SYMBOLS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "MEMORY.h"

// An interned text, followed in the tape by its characters.
struct STapeHashItem {
  const char* value;  // the text (just after the item)
  int index;          // the symbol, from 1 in order of first addition
  unsigned length;
};

// Hashed storage of distinct strings. Items and their texts are laid end
// to end in one reserved range of addresses (the tape), never freed or
// moved, so that an item is named by its 32-bit position there. The index
// is an open-addressed table of (hash, position) pairs of 8 bytes, kept at
// most half full: a look-up reads one or two neighbouring pairs, then one
// item and its text, which sit together.
class StringTape {
 public:
  StringTape();
  // The item of text, adding it if asked; null when absent and not added.
  STapeHashItem* Find(const char* text, bool add);

  int nb_strings = 0;

  static unsigned HashCode(const char* text, size_t* length);

 private:
  struct Slot {
    uint32_t hash;
    uint32_t pos;  // the item's position in the tape, in 8-byte units; 0: empty
  };
  Slot* hash_table;
  uint32_t hash_size;  // a power of two
  AddressRange tape;
  size_t used = 8;  // bytes of the tape taken (position 0 stays empty)

  STapeHashItem* At(uint32_t pos) const {
    return reinterpret_cast<STapeHashItem*>(tape.base + size_t(pos) * 8);
  }
  uint32_t Store(const char* text, size_t length);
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
