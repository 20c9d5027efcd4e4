#include "MEMORY.h"

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <sys/mman.h>

#include "Tool_ExtVar.h"

namespace {

// Storage comes in large blocks; a request larger than a quarter of a
// block gets a block of its own so that little is wasted.
#ifdef KORVAL_ASAN
// Under the address sanitizer, blocks come from the heap so that the leak
// checker sees the pointers they hold.
constexpr size_t kBlockSize = size_t(1) << 20;
#else
// Blocks are mapped directly and marked for huge pages: the kernel then
// zero-fills them 2 MiB at a time instead of one small page per fault.
constexpr size_t kBlockSize = size_t(32) << 20;
constexpr size_t kHugePage = size_t(2) << 20;
#endif
constexpr size_t kAlign = alignof(std::max_align_t);

char* block_cur = nullptr;  // next free byte of the current block
size_t block_left = 0;      // bytes left in the current block
size_t total = 0;

// Pieces handed back (MemRecycle), used before fresh blocks. While the
// arena fills them, the fresh block it was cutting waits in fresh_cur.
struct Piece {
  char* p;
  size_t size;
};
std::vector<Piece> recycled;
bool cutting_recycled = false;  // block_cur lies in a recycled piece
char* fresh_cur = nullptr;
size_t fresh_left = 0;

#ifdef KORVAL_ASAN
// Every block starts with a link to the previous one, so that all blocks
// stay reachable from here until exit.
void* block_chain = nullptr;

void* FreshBlock(size_t size) {
  void* p = std::calloc(1, size + kAlign);
  if (!p) OutOfMemory();
  *static_cast<void**>(p) = block_chain;
  block_chain = p;
  return static_cast<char*>(p) + kAlign;
}
#else
void* FreshBlock(size_t size) {
  size = (size + kHugePage - 1) & ~(kHugePage - 1);
  // Mapped a huge page larger so that the block can start on a huge page.
  char* p = static_cast<char*>(
      mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (p == MAP_FAILED) OutOfMemory();
  char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + kHugePage - 1) &
                                          ~(uintptr_t(kHugePage) - 1));
  madvise(aligned, size, MADV_HUGEPAGE);
  return aligned;
}
#endif

}  // namespace

// Makes the current block one with at least size bytes left: a recycled
// piece (zero-filled here) if the next one is large enough, else the fresh block
// set aside, else a new one.
static void NextBlock(size_t size) {
  if (!cutting_recycled) {
    fresh_cur = block_cur;
    fresh_left = block_left;
  }
  if (!recycled.empty() && recycled.back().size >= size) {
    Piece piece = recycled.back();
    recycled.pop_back();
    std::memset(piece.p, 0, piece.size);
    block_cur = piece.p;
    block_left = piece.size;
    cutting_recycled = true;
    return;
  }
  cutting_recycled = false;
  if (fresh_left >= size) {
    block_cur = fresh_cur;
    block_left = fresh_left;
  } else {
    block_cur = static_cast<char*>(FreshBlock(kBlockSize));
    block_left = kBlockSize;
  }
  fresh_cur = nullptr;
  fresh_left = 0;
}

void MemRecycle(void* p, size_t size) {
  char* start = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + kAlign - 1) &
                                        ~(uintptr_t(kAlign) - 1));
  size_t skip = static_cast<size_t>(start - static_cast<char*>(p));
  if (size <= skip + kAlign) return;
  recycled.push_back({start, (size - skip) & ~(kAlign - 1)});
}

void OutOfMemory() { KorvalError(1, "MemAlloc", "out of memory"); }

void SetOutOfMemoryHandler() { std::set_new_handler(OutOfMemory); }

// A type that needs 16-byte alignment has a size that is a multiple of
// 16, so only such sizes are placed on a 16-byte boundary; other requests
// are rounded to 8 bytes and placed on an 8-byte boundary (a slot array of
// one pointer takes 8 bytes, not 16).
void* MemAlloc(size_t size) {
  if (size == 0) size = 1;
  size = (size + 7) & ~size_t(7);
  size_t pad = (size % kAlign == 0) ? (reinterpret_cast<uintptr_t>(block_cur) & (kAlign - 1)) : 0;
  total += size;
  if (size > kBlockSize / 4) return FreshBlock(size);
  if (size + pad > block_left) {
    NextBlock(size + kAlign);
    pad = (size % kAlign == 0) ? (reinterpret_cast<uintptr_t>(block_cur) & (kAlign - 1)) : 0;
  }
  void* p = block_cur + pad;
  block_cur += size + pad;
  block_left -= size + pad;
  return p;
}

size_t MemAllocated() { return total; }

void AddressRange::Reserve(size_t max, size_t min) {
  for (size_t size = max; size >= min; size /= 2) {
    void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) continue;
    base = static_cast<char*>(p);
    reserved = size;
    committed = 0;
    return;
  }
  OutOfMemory();
}

void AddressRange::CommitUpTo(size_t upto, size_t step) {
  while (committed < upto) {
    size_t more = step;
    if (committed + more > reserved ||
        mprotect(base + committed, more, PROT_READ | PROT_WRITE) != 0)
      OutOfMemory();
#if defined(MADV_HUGEPAGE) && !defined(KORVAL_ASAN)
    // Huge pages, as for the arena's blocks (the sanitizer's builds keep
    // small ones, like their heap).
    madvise(base + committed, more, MADV_HUGEPAGE);
#endif
    committed += more;
  }
}
