#include "host/capture/gif/gif_frames.h"

#include <algorithm>
#include <cstring>

#include "host/capture/gif/gif_lzw.h"

namespace cloudplane {
namespace {

void PutWord(std::string& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// A rectangle of the screen as table codes.
std::vector<std::uint8_t> Crop(const GifColours& colours, const IndexedScreen& screen, const ScreenRect& rect) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rect.width * rect.height));
  std::uint8_t* out = pixels.data();
  for (int y = 0; y < rect.height; ++y) {
    const std::uint8_t* row = screen.data() + (rect.top + y) * kScreenWidth + rect.left;
    for (int x = 0; x < rect.width; ++x) *out++ = colours.codeOf[row[x]];
  }
  return pixels;
}

// The unchanged pixels marked transparent in the runs of them that hold two
// colours or more; a run of one colour keeps it, so it may go on into the
// changed pixels next to it that have the same colour.
std::vector<std::uint8_t> MarkRuns(const std::vector<std::uint8_t>& pixels, const std::vector<std::uint8_t>& unchanged,
                                   std::uint8_t mark) {
  std::vector<std::uint8_t> marked = pixels;
  std::size_t start = 0;
  bool colours = false;  // the run so far holds more than one colour
  for (std::size_t i = 0; i <= pixels.size(); ++i) {
    if (i == pixels.size() || unchanged[i] == 0) {
      if (colours)
        std::fill(marked.begin() + static_cast<std::ptrdiff_t>(start), marked.begin() + static_cast<std::ptrdiff_t>(i),
                  mark);
      start = i + 1;
      colours = false;
    } else if (i > start && pixels[i] != pixels[i - 1]) {
      colours = true;
    }
  }
  return marked;
}

// Image descriptor (no local table, not interlaced) and the LZW data.
std::string Image(const GifColours& colours, const ScreenRect& rect, const std::vector<std::uint8_t>& pixels,
                  const std::vector<std::uint8_t>& unchanged, std::uint8_t transparent) {
  std::string out = ",";
  PutWord(out, rect.left);
  PutWord(out, rect.top);
  PutWord(out, rect.width);
  PutWord(out, rect.height);
  out += '\0';
  CodeLzw(pixels, unchanged, transparent, std::max(colours.bitsPerCode, 2), out);
  return out;
}

}  // namespace

ScreenRect ChangedRect(const IndexedScreen& previous, const IndexedScreen& current) {
  auto rowDiffers = [&](int y) {
    return std::memcmp(previous.data() + y * kScreenWidth, current.data() + y * kScreenWidth, kScreenWidth) != 0;
  };
  int top = 0;
  while (top < kScreenHeight && !rowDiffers(top)) ++top;
  if (top == kScreenHeight) return ScreenRect{};
  int bottom = kScreenHeight - 1;
  while (!rowDiffers(bottom)) --bottom;
  int left = kScreenWidth;
  int right = -1;
  for (int y = top; y <= bottom; ++y) {
    const std::uint8_t* a = previous.data() + y * kScreenWidth;
    const std::uint8_t* b = current.data() + y * kScreenWidth;
    int x = 0;
    while (x < left && a[x] == b[x]) ++x;
    left = std::min(left, x);
    x = kScreenWidth - 1;
    while (x > right && a[x] == b[x]) --x;
    right = std::max(right, x);
  }
  return ScreenRect{left, top, right - left + 1, bottom - top + 1};
}

GifColours GifColoursFor(const Palette8& palette) {
  GifColours colours;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const auto found = std::find(colours.table.begin(), colours.table.end(), palette[i]);
    colours.codeOf[i] = static_cast<std::uint8_t>(found - colours.table.begin());
    if (found == colours.table.end()) colours.table.push_back(palette[i]);
  }
  if (colours.table.size() < 256) {
    colours.transparent = static_cast<int>(colours.table.size());
    colours.table.push_back(Rgb8{0, 0, 0});
  }
  colours.bitsPerCode = 1;
  while ((std::size_t{1} << colours.bitsPerCode) < colours.table.size()) ++colours.bitsPerCode;
  colours.table.resize(std::size_t{1} << colours.bitsPerCode, Rgb8{0, 0, 0});
  return colours;
}

std::string GifHeader(const GifColours& colours) {
  std::string out = "GIF89a";
  PutWord(out, kScreenWidth);
  PutWord(out, kScreenHeight);
  // A global table of 2^bits entries, 8 bits of colour resolution.
  out += static_cast<char>(0x80 | 0x70 | (colours.bitsPerCode - 1));
  out += '\0';  // background: entry 0
  out += '\0';  // square pixels
  for (const Rgb8& colour : colours.table) {
    out += static_cast<char>(colour.red);
    out += static_cast<char>(colour.green);
    out += static_cast<char>(colour.blue);
  }
  // Repeat forever.
  out += "\x21\xFF\x0BNETSCAPE2.0";
  out += std::string("\x03\x01\x00\x00\x00", 5);
  return out;
}

std::string GifControl(int delayCentiseconds, int transparent) {
  std::string out = "\x21\xF9\x04";
  // Disposal 1: leave the image in place; bit 0: a transparent entry.
  out += static_cast<char>(1 << 2 | (transparent >= 0 ? 1 : 0));
  PutWord(out, delayCentiseconds);
  out += static_cast<char>(std::max(transparent, 0));
  out += '\0';
  return out;
}

GifImage CodeGifImage(const GifColours& colours, const IndexedScreen* previous, const IndexedScreen& current) {
  if (previous == nullptr) {
    const ScreenRect whole{0, 0, kScreenWidth, kScreenHeight};
    return {Image(colours, whole, Crop(colours, current, whole), {}, 0), -1};
  }
  // The pixels whose index changed, as table codes; of those, the ones
  // whose colour changed too, and the rectangle around them.
  const ScreenRect indices = ChangedRect(*previous, current);
  std::vector<std::uint8_t> pixels = Crop(colours, current, indices);
  std::vector<std::uint8_t> old = Crop(colours, *previous, indices);
  ScreenRect rect{indices.width, indices.height, -1, -1};  // left, top, right, bottom while found
  for (int y = 0; y < indices.height; ++y) {
    for (int x = 0; x < indices.width; ++x) {
      const auto i = static_cast<std::size_t>(y * indices.width + x);
      if (pixels[i] == old[i]) continue;
      rect =
          ScreenRect{std::min(rect.left, x), std::min(rect.top, y), std::max(rect.width, x), std::max(rect.height, y)};
    }
  }
  if (rect.width < 0) {
    // An unchanged screen still takes its time: one pixel, as it was.
    const ScreenRect one{0, 0, 1, 1};
    return {Image(colours, one, Crop(colours, current, one), {}, 0), -1};
  }
  rect = ScreenRect{rect.left, rect.top, rect.width - rect.left + 1, rect.height - rect.top + 1};
  if (rect.width != indices.width || rect.height != indices.height) {
    std::vector<std::uint8_t> inner(static_cast<std::size_t>(rect.width * rect.height));
    std::vector<std::uint8_t> innerOld(inner.size());
    for (int y = 0; y < rect.height; ++y) {
      const auto from = static_cast<std::ptrdiff_t>((rect.top + y) * indices.width + rect.left);
      std::copy_n(pixels.begin() + from, rect.width, inner.begin() + y * rect.width);
      std::copy_n(old.begin() + from, rect.width, innerOld.begin() + y * rect.width);
    }
    pixels = std::move(inner);
    old = std::move(innerOld);
  }
  rect.left += indices.left;
  rect.top += indices.top;
  std::vector<std::uint8_t> unchanged(pixels.size());
  // How often each entry is drawn where the picture changes, and where it
  // does not.
  std::array<int, 256> changedUses{};
  std::array<int, 256> unchangedUses{};
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    unchanged[i] = pixels[i] == old[i];
    ++(unchanged[i] != 0 ? unchangedUses : changedUses)[pixels[i]];
  }
  // Any entry that no changed pixel needs can mark the unchanged ones, and
  // the best is the colour most unchanged pixels have already: they then
  // need no choice, and the image one symbol less. The spare entry always
  // qualifies.
  int transparent = -1;
  const int entries = 1 << colours.bitsPerCode;
  for (int entry = 0; entry < entries; ++entry) {
    if (changedUses[static_cast<std::size_t>(entry)] != 0) continue;
    if (transparent < 0 ||
        unchangedUses[static_cast<std::size_t>(entry)] > unchangedUses[static_cast<std::size_t>(transparent)]) {
      transparent = entry;
    }
  }
  if (transparent < 0) return {Image(colours, rect, pixels, {}, 0), -1};
  // Three ways to code the pixels that kept their colour, and the shortest
  // wins: each as CodeLzw picks, all of them transparent, or MarkRuns.
  const auto mark = static_cast<std::uint8_t>(transparent);
  std::vector<std::uint8_t> marked = pixels;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (unchanged[i] != 0) marked[i] = mark;
  }
  GifImage chosen{Image(colours, rect, pixels, unchanged, mark), transparent};
  std::string allMarked = Image(colours, rect, marked, {}, mark);
  if (allMarked.size() < chosen.bytes.size()) chosen.bytes = std::move(allMarked);
  std::string runs = Image(colours, rect, MarkRuns(pixels, unchanged, mark), {}, mark);
  if (runs.size() < chosen.bytes.size()) chosen.bytes = std::move(runs);
  return chosen;
}

}  // namespace cloudplane
