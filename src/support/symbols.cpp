#include "symbols.h"

#include <cstring>

#include "MEMORY.h"
#include "Tool_ExtVar.h"

SymbolTable* symboltable = nullptr;

// FNV-1a over the bytes of the text (64 bits), folded to 32 bits.
unsigned StringTape::HashCode(const char* text, size_t* length) {
  unsigned long long h = 14695981039346656037ULL;
  const char* p = text;
  for (; *p; p++) {
    h ^= static_cast<unsigned char>(*p);
    h *= 1099511628211ULL;
  }
  *length = static_cast<size_t>(p - text);
  return static_cast<unsigned>(h ^ (h >> 32));
}

StringTape::StringTape(int size) : hash_size(size) {
  hash_table = new STapeHashItem*[size]();
  cur_page = new STapePage;
  cur_page->next = nullptr;
  free_in_cur_page = STapePage::kSize;
  ruban = cur_page->tab;
}

const char* StringTape::Store(const char* text, size_t length) {
  if (length + 1 > static_cast<size_t>(STapePage::kSize)) {
    // Too long for a page: keep it in storage of its own.
    char* s = new char[length + 1];
    std::memcpy(s, text, length + 1);
    return s;
  }
  if (length >= static_cast<size_t>(free_in_cur_page)) {
    STapePage* p = new STapePage;
    p->next = cur_page;
    cur_page = p;
    ruban = p->tab;
    free_in_cur_page = STapePage::kSize;
  }
  char* s = ruban;
  std::memcpy(s, text, length + 1);
  ruban += length + 1;
  free_in_cur_page -= static_cast<int>(length + 1);
  return s;
}

// Doubles the chain array (keeping it odd) when chains grow long.
void StringTape::Grow() {
  int size = hash_size * 2 + 1;
  STapeHashItem** table = new STapeHashItem*[size]();
  for (int i = 0; i < hash_size; i++) {
    STapeHashItem* it = hash_table[i];
    while (it) {
      STapeHashItem* next = it->next;
      unsigned h = it->hash % static_cast<unsigned>(size);
      it->next = table[h];
      table[h] = it;
      it = next;
    }
  }
  delete[] hash_table;
  hash_table = table;
  hash_size = size;
}

STapeHashItem* StringTape::Find(const char* text, bool add) {
  size_t length;
  unsigned code = HashCode(text, &length);
  unsigned h = code % static_cast<unsigned>(hash_size);
  for (STapeHashItem* it = hash_table[h]; it; it = it->next)
    if (it->hash == code && it->length == length && std::memcmp(it->value, text, length) == 0) return it;
  if (!add) return nullptr;
  STapeHashItem* it = static_cast<STapeHashItem*>(MemAlloc(sizeof(STapeHashItem)));
  it->value = Store(text, length);
  it->hash = code;
  it->length = static_cast<unsigned>(length);
  it->index = ++nb_strings;
  it->next = hash_table[h];
  hash_table[h] = it;
  if (nb_strings > 2 * hash_size) Grow();
  return it;
}

StringArray::StringArray(int size, int first) : page_size(size), first_index(first) {
  page = new const char*[size]();
}

const char*& StringArray::operator[](int i) {
  size_t p = static_cast<size_t>(i / page_size);
  if (parts.empty()) parts.push_back(this);
  while (parts.size() <= p) {
    StringArray* a = parts.back();
    if (!a->next_part) a->next_part = new StringArray(a->page_size, a->first_index + a->page_size);
    parts.push_back(a->next_part);
  }
  StringArray* a = parts[p];
  i -= static_cast<int>(p) * page_size;
  if (i > a->bound) a->bound = i;
  return a->page[i];
}

SymbolTable::SymbolTable() {
  strings = new StringTape(5041);
  table = new StringArray(table_page_size);
}

void InitSymbols() {
  if (!symboltable) symboltable = new SymbolTable;
}

static int AddToTable(STapeHashItem* it) {
  SymbolTable* t = symboltable;
  if (t->nb_symbols < it->index) {
    (*t->table)[t->nb_symbols] = it->value;
    t->nb_symbols++;
  }
  return it->index;
}

int Symbol(const char* text) {
  InitSymbols();
  return AddToTable(symboltable->strings->Find(text, true));
}

int FindSymbol(const char* text) {
  InitSymbols();
  STapeHashItem* it = symboltable->strings->Find(text, false);
  return it ? it->index : 0;
}

int GetSymbol(const char* text) {
  int s = FindSymbol(text);
  if (!s) {
    snprintf(errst, sizeof errst, "String not in symbol table %s", text);
    KorvalError(3, "GetSymbol", errst);
  }
  return s;
}

const char* GetString(int sym) {
  static const char empty[512] = "";
  if (!symboltable || sym <= 0 || sym > symboltable->nb_symbols) return empty;
  return (*symboltable)[sym];
}
