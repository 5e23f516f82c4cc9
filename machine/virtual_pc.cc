#include "machine/virtual_pc.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace cloudplane {
namespace {

constexpr std::size_t kRowBytes = 256;

void CopyRowsPlain(std::uint8_t* to, const std::uint8_t* from, unsigned rows, unsigned sourceStride,
                   unsigned videoStride) {
  for (unsigned k = 0; k < rows; ++k) {
    std::memcpy(to, from, kRowBytes);
    to += videoStride;
    from += sourceStride;
  }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void CopyRowsAvx2(std::uint8_t* to, const std::uint8_t* from, unsigned rows,
                                                  unsigned sourceStride, unsigned videoStride) {
  for (unsigned k = 0; k < rows; ++k) {
    for (std::size_t i = 0; i < kRowBytes; i += 32) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
    }
    to += videoStride;
    from += sourceStride;
  }
}
#endif

void CopyRows(std::uint8_t* to, const std::uint8_t* from, unsigned rows, unsigned sourceStride, unsigned videoStride) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) {
    CopyRowsAvx2(to, from, rows, sourceStride, videoStride);
    return;
  }
#endif
  CopyRowsPlain(to, from, rows, sourceStride, videoStride);
}

}  // namespace

VirtualPc::VirtualPc(std::uint32_t freeMemory, std::uint8_t mode) : mode_(mode), freeMemory_(freeMemory) {
  ClearText();
}

Block* VirtualPc::ObtainBlock() {
  if (freeMemory_ < kBlockSize) return nullptr;
  freeMemory_ -= kBlockSize;
  blocks_.push_back(std::make_unique<Block>());
  return blocks_.back().get();
}

void VirtualPc::ReleaseBlocks() {
  // Counted before the clear, which frees every block, so pointers from ObtainBlock dangle
  // afterwards.
  freeMemory_ += static_cast<std::uint32_t>(blocks_.size()) * kBlockSize;
  blocks_.clear();
}

void VirtualPc::SetVideoMode(std::uint8_t mode) {
  // Observers see the old mode and its picture before anything changes, even when the requested
  // mode is then ignored.
  Refresh();
  // Bit 7 asks to keep the contents: 0x93 selects mode 0x13 and skips the clearing below.
  const std::uint8_t number = mode & 0x7F;
  if (number != kModeText && number != kModeMono && number != kModeGraphics) return;
  mode_ = number;
  if ((mode & 0x80) == 0) {
    video_.fill(0);
    ClearText();
  }
}

void VirtualPc::OutPort(std::uint16_t port, std::uint8_t value) {
  if (port == kDacWriteIndexPort) {
    dacIndex_ = value;
    dacComponent_ = 0;
  } else if (port == kDacDataPort) {
    DacEntry& entry = dac_[dacIndex_];
    const auto six = static_cast<std::uint8_t>(value & 0x3F);
    if (dacComponent_ == 0) entry.red = six;
    if (dacComponent_ == 1) entry.green = six;
    if (dacComponent_ == 2) entry.blue = six;
    if (++dacComponent_ == 3) {
      dacComponent_ = 0;
      // The 8-bit index wraps from 255 to 0, so a palette can be sent as one run of 768 bytes.
      ++dacIndex_;
    }
  }
}

void VirtualPc::WriteVideo(std::uint16_t offset, const std::uint8_t* bytes, std::size_t count) {
  if (count == 0) return;
  videoWritten_ = true;
  while (count > 0) {
    // Splits a write at the end of the 64 KiB window: 10 bytes at offset 65530 go as 6 there, then
    // 4 at offset 0.
    const std::size_t run = std::min<std::size_t>(count, kBlockSize - offset);
    std::memcpy(video_.data() + offset, bytes, run);
    bytes += run;
    count -= run;
    offset = static_cast<std::uint16_t>(offset + run);
  }
}

void VirtualPc::WriteVideoRows(std::uint16_t offset, const std::uint8_t* bytes, unsigned rows, unsigned rowBytes,
                               unsigned sourceStride, unsigned videoStride) {
  const std::size_t end = offset + static_cast<std::size_t>(videoStride) * (rows - 1) + rowBytes;
  if (rows == 0 || rowBytes != kPresentedRowBytes || end > kBlockSize) {
    Services::WriteVideoRows(offset, bytes, rows, rowBytes, sourceStride, videoStride);
    return;
  }
  // The program's frame, every frame: rows of a known size that stay inside
  // the window, copied inline, 32 bytes a move where the processor has AVX2.
  videoWritten_ = true;
  CopyRows(video_.data() + offset, bytes, rows, sourceStride, videoStride);
}

bool VirtualPc::KeyWaiting() {
  // Refresh comes first, so a key an observer queues during this poll is already counted.
  Refresh();
  return keyCount_ > 0;
}

bool VirtualPc::QueueKey(std::uint16_t keystroke) {
  if (keyCount_ == kKeyQueueSize) return false;
  keys_[keyCount_++] = keystroke;
  return true;
}

void VirtualPc::WriteConsole(std::string_view text) {
  for (const char ch : text) {
    if (ch == '\r') {
      cursorColumn_ = 0;
    } else if (ch == '\n') {
      NewLine();
    } else {
      text_[static_cast<std::size_t>(cursorRow_ * kTextColumns + cursorColumn_)] = ch;
      if (++cursorColumn_ == kTextColumns) {
        cursorColumn_ = 0;
        NewLine();
      }
    }
  }
  for (PcObserver* observer : observers_) observer->OnConsole(text);
}

void VirtualPc::WriteStandardOutput(std::string_view text) {
  standardOutput_ += text;
  for (PcObserver* observer : observers_) observer->OnStandardOutput(text);
}

std::string VirtualPc::TextRow(int row) const { return std::string(text_.data() + row * kTextColumns, kTextColumns); }

void VirtualPc::Refresh() {
  ++refreshes_;
  const bool written = videoWritten_;
  // Cleared before the observers run; `written` holds the answer for this refresh.
  videoWritten_ = false;
  for (PcObserver* observer : observers_) observer->OnRefresh(*this, written);
}

void VirtualPc::ClearText() {
  text_.fill(' ');
  cursorRow_ = 0;
  cursorColumn_ = 0;
}

void VirtualPc::NewLine() {
  if (cursorRow_ + 1 < kTextRows) {
    ++cursorRow_;
    return;
  }
  // On the last row the text moves up one row and the cursor stays; the regions overlap, hence
  // memmove.
  std::memmove(text_.data(), text_.data() + kTextColumns, (kTextRows - 1) * kTextColumns);
  std::memset(text_.data() + (kTextRows - 1) * kTextColumns, ' ', kTextColumns);
}

}  // namespace cloudplane
