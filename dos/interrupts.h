// Every BIOS and DOS interrupt and every I/O port the DOS programs use, each
// as one small inline function over its register interface.
//
// Buffers and names passed to DOS are 16-bit offsets in DS (the program's
// own segment), so they must lie in its first 64 KiB: the image, its BSS and
// its stack. Functions that can fail return false (or 0) on DOS's carry flag.
#pragma once

#include <cstdint>

namespace cloudplane::dos {

// The 16-bit offset of an object in the program's own segment.
inline std::uint16_t NearOffset(const void* object) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(object));
}

// The segment in DS: the program's PSP.
inline std::uint16_t DataSegment() {
  std::uint16_t segment = 0;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

// BIOS video service, int 10h AH=00h: the mode in AL, bit 7 clear clears
// the screen.
inline void SetVideoMode(std::uint8_t mode) {
  std::uint16_t ax = mode;
  asm volatile("int $0x10" : "+a"(ax) : : "cc", "memory");
}

// BIOS teletype, int 10h AH=0Eh: one character on the active page at the
// cursor, with CR, LF and scrolling; always the screen, never a redirect.
inline void Teletype(char c) {
  std::uint16_t ax = 0x0E00 | static_cast<std::uint8_t>(c);
  asm volatile("int $0x10" : "+a"(ax) : "b"(std::uint16_t{0x0007}) : "cc");
}

// BIOS keyboard service, int 16h AH=01h: zero flag clear when a keystroke is
// waiting; it stays in the queue.
inline bool KeystrokeWaiting() {
  std::uint16_t ax = 0x0100;
  bool waiting = false;
  asm volatile("int $0x16" : "+a"(ax), "=@ccnz"(waiting) : : "memory");
  return waiting;
}

// BIOS keyboard service, int 16h AH=05h: puts a keystroke (scan code in the
// high byte, character in the low) at the end of the queue, as if typed;
// false when the queue is full.
inline bool StoreKeystroke(std::uint16_t keystroke) {
  std::uint16_t ax = 0x0500;
  asm volatile("int $0x16" : "+a"(ax) : "c"(keystroke) : "cc", "memory");
  return (ax & 0xFF) == 0;
}

// VGA ports: OUT and IN of one byte.
inline void PortOut(std::uint16_t port, std::uint8_t value) { asm volatile("outb %0, %1" : : "a"(value), "Nd"(port)); }
inline std::uint8_t PortIn(std::uint16_t port) {
  std::uint8_t value = 0;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

// DOS int 21h AH=4Ah: resize the memory block at `segment` (the PSP) to
// `paragraphs` of 16 bytes.
inline bool ResizeBlock(std::uint16_t segment, std::uint16_t paragraphs) {
  bool failed = false;
  std::uint16_t ax = 0x4A00;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w3, %%es\n\t"
      "int $0x21\n\t"
      "popw %%es"
      : "+a"(ax), "=@ccc"(failed), "+b"(paragraphs)
      : "r"(segment)
      : "memory");
  return !failed;
}

// DOS int 21h AH=48h: a block of `paragraphs`; its segment, or 0 when DOS
// refuses, with the largest block it could give in `largest`.
inline std::uint16_t AllocateBlock(std::uint16_t paragraphs, std::uint16_t& largest) {
  bool failed = false;
  std::uint16_t ax = 0x4800;
  std::uint16_t bx = paragraphs;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed), "+b"(bx) : : "memory");
  // DOS sets BX only when it refuses.
  // cppcheck-suppress duplicateExpressionTernary
  largest = failed ? bx : paragraphs;
  return failed ? 0 : ax;
}

// DOS int 21h AH=40h: `count` bytes at `data` to a file handle (1 standard
// output, 2 standard error); false unless all of them were written.
inline bool WriteHandle(std::uint16_t handle, const void* data, std::uint16_t count) {
  bool failed = false;
  std::uint16_t ax = 0x4000;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "b"(handle), "c"(count), "d"(NearOffset(data)) : "memory");
  return !failed && ax == count;
}

// DOS int 21h AH=3Ch: creates (or truncates) the file of the zero-ended
// `name`; its handle, or 0 on failure.
inline std::uint16_t CreateFile(const char* name) {
  bool failed = false;
  std::uint16_t ax = 0x3C00;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "c"(std::uint16_t{0}), "d"(NearOffset(name)) : "memory");
  return failed ? 0 : ax;
}

// DOS int 21h AH=3Eh: closes a handle, flushing it.
inline bool CloseHandle(std::uint16_t handle) {
  bool failed = false;
  std::uint16_t ax = 0x3E00;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "b"(handle) : "memory");
  return !failed;
}

// DOS int 21h AH=41h: deletes a file.
inline bool DeleteFile(const char* name) {
  bool failed = false;
  std::uint16_t ax = 0x4100;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "d"(NearOffset(name)) : "memory");
  return !failed;
}

// DOS int 21h AH=56h: renames a file (DS:DX old name, ES:DI new name).
inline bool RenameFile(const char* from, const char* to) {
  bool failed = false;
  std::uint16_t ax = 0x5600;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "d"(NearOffset(from)), "D"(static_cast<std::uint32_t>(NearOffset(to)))
               : "memory");
  return !failed;
}

}  // namespace cloudplane::dos
