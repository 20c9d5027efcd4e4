#include "MEMORY.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Storage comes in blocks of kBlockSize bytes; a request larger than a
// quarter of a block gets a block of its own so that little is wasted.
constexpr size_t kBlockSize = size_t(1) << 20;
constexpr size_t kAlign = alignof(std::max_align_t);

char* block_cur = nullptr;  // next free byte of the current block
size_t block_left = 0;      // bytes left in the current block
size_t total = 0;
// Every block starts with a link to the previous one, so that all blocks
// stay reachable from here until exit.
void* block_chain = nullptr;

void* FreshBlock(size_t size) {
  void* p = std::calloc(1, size + kAlign);
  if (!p) {
    std::fflush(stdout);
    std::fprintf(stderr, "\nKorvalError 1 in MemAlloc:\n out of memory \n");
    std::exit(1);
  }
  *static_cast<void**>(p) = block_chain;
  block_chain = p;
  return static_cast<char*>(p) + kAlign;
}

}  // namespace

void* MemAlloc(size_t size) {
  if (size == 0) size = 1;
  size = (size + kAlign - 1) & ~(kAlign - 1);
  total += size;
  if (size > kBlockSize / 4) return FreshBlock(size);
  if (size > block_left) {
    block_cur = static_cast<char*>(FreshBlock(kBlockSize));
    block_left = kBlockSize;
  }
  void* p = block_cur;
  block_cur += size;
  block_left -= size;
  return p;
}

size_t MemAllocated() { return total; }
