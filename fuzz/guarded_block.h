// GuardedBlock: a 65,536-byte Block with an inaccessible page on each side.
//
// Any access just outside the block faults at once, also one the address
// sanitizer does not instrument (vector gathers, unaligned vector loads);
// the guard pages are poisoned for the sanitizer as well, so an instrumented
// access is reported with its stack. Use *guarded or guarded->bytes.
#pragma once

#include <cstddef>

#include "core/block.h"

namespace cloudplane::fuzz {

class GuardedBlock {
 public:
  GuardedBlock();
  ~GuardedBlock();
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;

  Block& operator*() const { return *block_; }
  Block* operator->() const { return block_; }

 private:
  std::size_t page_;
  char* mapping_;
  Block* block_;
};

}  // namespace cloudplane::fuzz
