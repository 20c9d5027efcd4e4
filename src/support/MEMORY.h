// The allocator of tree and net objects.
//
// Objects of the syntax tree and of the nets are allocated zero-filled from
// an arena and are never given back during a run: a deleted object stays
// readable (its teardown only unlinks it and clears its `alive` field).
// The arena is released by the operating system at exit.
#ifndef KORVAL_MEMORY_H
#define KORVAL_MEMORY_H

#include <cstddef>

// Defined in builds with the address sanitizer, where storage is taken so
// that the sanitizer can check it (see each use).
#if defined(__SANITIZE_ADDRESS__)
#define KORVAL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVAL_ASAN 1
#endif
#endif

// Returns `size` bytes of zero-filled storage, aligned for any object.
// Never returns null: running out of memory ends the run with an error.
void* MemAlloc(size_t size);

// The one report of exhausted memory, whoever runs out (the arena, the
// list cells, or any `new` once SetOutOfMemoryHandler has run): error 1
// "out of memory" in the tool's error format, exit status 1.
[[noreturn]] void OutOfMemory();
// Makes every failed `new` report through OutOfMemory instead of throwing
// std::bad_alloc (korval is built without handlers for exceptions).
void SetOutOfMemoryHandler();

// Hands a piece of storage that is no longer used (size bytes at p,
// aligned for any object) to the arena, which fills it with objects
// before it takes fresh memory: storage already in memory costs no page
// faults. The piece must stay mapped for the rest of the run.
void MemRecycle(void* p, size_t size);

// Total bytes handed out so far (for benchmarks and tests).
size_t MemAllocated();

// A range of addresses reserved at once (no storage behind it) and made
// usable from its start as it fills, so that what is cut from it can be
// named by its position in 32 bits instead of a pointer. Running out of the
// range is running out of memory.
struct AddressRange {
  char* base = nullptr;
  size_t reserved = 0;   // bytes of addresses
  size_t committed = 0;  // bytes usable, from base
  // Reserves as large a range as the system grants, halving from max down
  // to min (OutOfMemory when not even min is granted).
  void Reserve(size_t max, size_t min);
  // Makes the first `upto` bytes usable, step bytes at a time, on huge
  // pages where the build allows.
  void CommitUpTo(size_t upto, size_t step);
};

// Base of every arena-allocated class: `new T` takes zero-filled storage
// from the arena and `delete` gives nothing back.
struct ArenaObject {
  static void* operator new(size_t size) { return MemAlloc(size); }
  static void* operator new[](size_t size) { return MemAlloc(size); }
  static void operator delete(void*) {}
  static void operator delete[](void*) {}
};

#endif
