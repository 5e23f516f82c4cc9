/*
 * Maps one region of guard page, block and guard page, all inaccessible at first, then opens only
 * the middle. The destructor recomputes the same size from page_ to release it.
 */
#include "fuzz/guarded_block.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace cloudplane::fuzz {

GuardedBlock::GuardedBlock() : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
  static_assert(sizeof(Block) == kBlockSize);
  const std::size_t size = page_ + kBlockSize + page_;
  void* mapping = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) {
    std::perror("mmap");
    std::abort();
  }
  mapping_ = static_cast<char*>(mapping);
  // mprotect works on whole pages: with 4096-byte pages the block spans exactly 16, so the first
  // byte past it is already in the guard page.
  if (mprotect(mapping_ + page_, kBlockSize, PROT_READ | PROT_WRITE) != 0) {
    std::perror("mprotect");
    std::abort();
  }
  ASAN_POISON_MEMORY_REGION(mapping_, page_);
  ASAN_POISON_MEMORY_REGION(mapping_ + page_ + kBlockSize, page_);
  block_ = new (mapping_ + page_) Block;
}

GuardedBlock::~GuardedBlock() {
  // Unpoisoned first: a later mapping at the same addresses must not inherit it.
  const std::size_t size = page_ + kBlockSize + page_;
  ASAN_UNPOISON_MEMORY_REGION(mapping_, size);
  munmap(mapping_, size);
}

}  // namespace cloudplane::fuzz
