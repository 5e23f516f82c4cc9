// The few library functions that compiled C++ calls on its own, for a
// program with no C or C++ library: block copy and fill, the 64-bit
// division helper, the palette's rounding, and the stubs that virtual
// destructors and pure virtual functions refer to.
#include <cstddef>
#include <cstdint>

#include "dos/wide_divide.h"

extern "C" {

void* memcpy(void* to, const void* from, std::size_t count) {
  void* end = to;
  asm volatile("rep movsb (%%esi), %%es:(%%edi)" : "+D"(end), "+S"(from), "+c"(count) : : "memory");
  return to;
}

void* memmove(void* to, const void* from, std::size_t count) {
  if (to <= from) return memcpy(to, from, count);
  auto* const t = static_cast<unsigned char*>(to);
  const auto* const f = static_cast<const unsigned char*>(from);
  while (count-- > 0) t[count] = f[count];
  return to;
}

void* memset(void* to, int value, std::size_t count) {
  void* end = to;
  asm volatile("rep stosb %%al, %%es:(%%edi)" : "+D"(end), "+c"(count) : "a"(value) : "memory");
  return to;
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the compiler calls
std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) { return cloudplane::dos::DivideWide(n, d); }

// Nearest integer in the FPU's rounding mode, which start-up's FNINIT left
// at round to nearest, ties to even.
long lrint(double x) {
  long result = 0;
  asm("frndint\n\tfistpl %0" : "=m"(result) : "t"(x) : "st");
  return result;
}

// Called only if a pure virtual function were ever called; nothing to do
// but stop.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the compiler calls
void __cxa_pure_virtual() {
  for (;;) asm volatile("hlt");
}

}  // extern "C"

// Referred to by deleting destructors; the program never deletes anything,
// so there is no operator new to match.
// NOLINTBEGIN(misc-new-delete-overloads)
void operator delete(void*) noexcept {}
void operator delete(void*, std::size_t) noexcept {}
// NOLINTEND(misc-new-delete-overloads)
