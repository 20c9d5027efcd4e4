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

namespace {
// Every 32-bit position of 8 bytes can be reached; the range is taken as
// large as the system grants, down to kTapeStep.
constexpr size_t kTapeMax = (size_t(1) << 32) * 8;
constexpr size_t kTapeStep = size_t(4) << 20;
constexpr uint32_t kFirstSlots = 4096;
}  // namespace

// Tables come from the arena (zero-filled, on huge pages when large, so
// that a look-up's one random read rarely misses the address translation
// too), and a table outgrown is handed back to it for the objects that
// follow.
StringTape::StringTape()
    : hash_table(static_cast<Slot*>(MemAlloc(kFirstSlots * sizeof(Slot)))), hash_size(kFirstSlots) {
  tape.Reserve(kTapeMax, kTapeStep);
}

uint32_t StringTape::Store(const char* text, size_t length) {
  size_t need = (sizeof(STapeHashItem) + length + 1 + 7) & ~size_t(7);
  if ((used + need) / 8 > UINT32_MAX) OutOfMemory();
  tape.CommitUpTo(used + need, kTapeStep);
  uint32_t pos = static_cast<uint32_t>(used / 8);
  STapeHashItem* it = At(pos);
  char* chars = reinterpret_cast<char*>(it + 1);
  std::memcpy(chars, text, length);
  chars[length] = 0;
  it->value = chars;
  it->index = ++nb_strings;
  it->length = static_cast<unsigned>(length);
  used += need;
  return pos;
}

// Doubles the table, placing every pair again from its kept hash (the
// items themselves are not read).
void StringTape::Grow() {
  uint32_t size = hash_size * 2;
  if (size == 0) OutOfMemory();
  Slot* table = static_cast<Slot*>(MemAlloc(size_t(size) * sizeof(Slot)));
  uint32_t mask = size - 1;
  for (uint32_t i = 0; i < hash_size; i++) {
    if (!hash_table[i].pos) continue;
    uint32_t j = hash_table[i].hash & mask;
    while (table[j].pos) j = (j + 1) & mask;
    table[j] = hash_table[i];
  }
  MemRecycle(hash_table, size_t(hash_size) * sizeof(Slot));
  hash_table = table;
  hash_size = size;
}

STapeHashItem* StringTape::Find(const char* text, bool add) {
  size_t length;
  unsigned code = HashCode(text, &length);
  uint32_t mask = hash_size - 1;
  uint32_t i = code & mask;
  for (; hash_table[i].pos; i = (i + 1) & mask) {
    if (hash_table[i].hash != code) continue;
    STapeHashItem* it = At(hash_table[i].pos);
    if (it->length == length && std::memcmp(it->value, text, length) == 0) return it;
  }
  if (!add) return nullptr;
  uint32_t pos = Store(text, length);
  hash_table[i] = {code, pos};
  if (uint64_t(nb_strings) * 2 > hash_size) Grow();
  return At(pos);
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
  strings = new StringTape();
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
