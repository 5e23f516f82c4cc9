#include "host/capture/gif/gif_frames.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/capture/gif/gif_lzw.h"
#include "screen/picture_layout.h"

namespace cloudplane {
namespace {

void PutWord(std::string& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// A rectangle of the picture as table codes.
std::vector<std::uint8_t> Crop(const GifColours& colours, const IndexedPicture& picture, const ScreenRect& rect) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
  std::uint8_t* out = pixels.data();
  for (int y = 0; y < rect.height; ++y) {
    const std::uint8_t* row = picture.pixels + static_cast<std::ptrdiff_t>(rect.top + y) * picture.width + rect.left;
    for (int x = 0; x < rect.width; ++x) *out++ = colours.codeOf[row[x]];
  }
  return pixels;
}

// The longest run of unchanged pixels of one colour that keeps its colour
// rather than turn transparent: with a changed neighbour of that colour
// (it continues that colour's run), and without. A run of several colours
// keeps them up to kMixedRunKept. Longer runs go transparent, where runs of
// every colour and length share the table's strings of transparency.
// Measured on the program's run, not critical to a few pixels.
constexpr std::size_t kMatchingRunKept = 24;
constexpr std::size_t kLoneRunKept = 12;
constexpr std::size_t kMixedRunKept = 2;

// Each unchanged pixel's two codings for CodeLzw, the preferred one first:
// its own colour where its run of unchanged pixels keeps it (see above),
// else transparent. `pixels` are the colours; `unchanged[i]` is set where a
// pixel may be `mark` instead.
void ChooseCodings(const std::vector<std::uint8_t>& pixels, const std::vector<std::uint8_t>& unchanged,
                   std::uint8_t mark, std::vector<std::uint8_t>& preferred, std::vector<std::uint8_t>& alternative) {
  preferred = pixels;
  alternative = pixels;
  const std::size_t count = pixels.size();
  for (std::size_t start = 0; start < count;) {
    if (unchanged[start] == 0) {
      ++start;
      continue;
    }
    std::size_t end = start;
    bool oneColour = true;
    for (; end < count && unchanged[end] != 0; ++end) oneColour = oneColour && pixels[end] == pixels[start];
    const std::size_t length = end - start;
    const bool matches =
        (start > 0 && pixels[start - 1] == pixels[start]) || (end < count && pixels[end] == pixels[start]);
    const bool keep = oneColour ? length <= (matches ? kMatchingRunKept : kLoneRunKept) : length <= kMixedRunKept;
    for (std::size_t i = start; i < end; ++i) (keep ? alternative : preferred)[i] = mark;
    start = end;
  }
}

// The fewest bits a code may have that hold every value of `pixels`.
int BitsFor(const std::vector<std::uint8_t>& pixels) {
  const std::uint8_t largest = pixels.empty() ? 0 : *std::max_element(pixels.begin(), pixels.end());
  return std::max(2, static_cast<int>(std::bit_width(largest)));
}

// Image descriptor (no local table, not interlaced) and the LZW data, codes
// from `bits` + 1 bits.
std::string Image(const ScreenRect& rect, const std::vector<std::uint8_t>& preferred,
                  const std::vector<std::uint8_t>& alternative, int bits) {
  std::string out = ",";
  PutWord(out, rect.left);
  PutWord(out, rect.top);
  PutWord(out, rect.width);
  PutWord(out, rect.height);
  out += '\0';
  CodeLzw(preferred, alternative, bits, out);
  return out;
}

}  // namespace

ScreenRect ChangedRect(const IndexedPicture& previous, const IndexedPicture& current) {
  const int width = current.width;
  const int height = current.height;
  const auto row = [width](const IndexedPicture& picture, int y) {
    return picture.pixels + static_cast<std::ptrdiff_t>(y) * width;
  };
  auto rowDiffers = [&](int y) {
    return std::memcmp(row(previous, y), row(current, y), static_cast<std::size_t>(width)) != 0;
  };
  int top = 0;
  while (top < height && !rowDiffers(top)) ++top;
  if (top == height) return ScreenRect{};
  int bottom = height - 1;
  while (!rowDiffers(bottom)) --bottom;
  int left = width;
  int right = -1;
  for (int y = top; y <= bottom; ++y) {
    const std::uint8_t* a = row(previous, y);
    const std::uint8_t* b = row(current, y);
    int x = 0;
    while (x < left && a[x] == b[x]) ++x;
    left = std::min(left, x);
    x = width - 1;
    while (x > right && a[x] == b[x]) --x;
    right = std::max(right, x);
  }
  return ScreenRect{left, top, right - left + 1, bottom - top + 1};
}

ScaledGifScreen::ScaledGifScreen(int width, int height)
    : width_(width),
      height_(height),
      columns_(static_cast<std::size_t>(width), -1),
      rows_(static_cast<std::size_t>(height), -1) {
  const bool bare = width == kScreenWidth && height == kScreenHeight;
  const PictureRect rect = bare ? PictureRect{0, 0, width, height} : FitPicture(width, height);
  for (int x = 0; x < rect.width; ++x) {
    columns_[static_cast<std::size_t>(rect.x + x)] = x * kScreenWidth / rect.width;
  }
  for (int y = 0; y < rect.height; ++y) rows_[static_cast<std::size_t>(rect.y + y)] = y * kScreenHeight / rect.height;
}

void ScaledGifScreen::Scale(const std::uint8_t* screen, std::uint8_t* out) const {
  for (int y = 0; y < height_; ++y) {
    std::uint8_t* line = out + static_cast<std::ptrdiff_t>(y) * width_;
    const int source = rows_[static_cast<std::size_t>(y)];
    if (source < 0) {
      std::memset(line, 0, static_cast<std::size_t>(width_));
      continue;
    }
    if (y > 0 && rows_[static_cast<std::size_t>(y) - 1] == source) {
      // The same screen row as the line above.
      std::memcpy(line, line - width_, static_cast<std::size_t>(width_));
      continue;
    }
    const std::uint8_t* from = screen + static_cast<std::ptrdiff_t>(source) * kScreenWidth;
    for (int x = 0; x < width_; ++x) {
      const int column = columns_[static_cast<std::size_t>(x)];
      line[x] = column < 0 ? 0 : from[column];
    }
  }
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

std::string GifHeader(const GifColours& colours, int width, int height) {
  std::string out = "GIF89a";
  PutWord(out, width);
  PutWord(out, height);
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

GifImage CodeGifImage(const GifColours& colours, const IndexedPicture* previous, const IndexedPicture& current) {
  if (previous == nullptr) {
    const ScreenRect whole{0, 0, current.width, current.height};
    const std::vector<std::uint8_t> pixels = Crop(colours, current, whole);
    return {Image(whole, pixels, {}, BitsFor(pixels)), -1};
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
    const std::vector<std::uint8_t> pixel = Crop(colours, current, one);
    return {Image(one, pixel, {}, BitsFor(pixel)), -1};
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
  int largestChanged = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    unchanged[i] = pixels[i] == old[i];
    ++(unchanged[i] != 0 ? unchangedUses : changedUses)[pixels[i]];
    if (unchanged[i] == 0) largestChanged = std::max<int>(largestChanged, pixels[i]);
  }
  // Codes start at the fewest bits that hold every changed pixel's entry
  // and an entry that none of them needs, to mark the unchanged ones; an
  // unchanged pixel whose entry doesn't fit is coded transparent. Of the
  // entries that can mark, the colour most unchanged pixels have already is
  // the best: they then need no choice, and the image one symbol less.
  const auto unused = [&](int entry) { return changedUses[static_cast<std::size_t>(entry)] == 0; };
  int bits = std::max(2, static_cast<int>(std::bit_width(static_cast<unsigned>(largestChanged))));
  for (; bits <= colours.bitsPerCode; ++bits) {
    int any = 0;
    while (any < (1 << bits) && !unused(any)) ++any;
    if (any < (1 << bits)) break;
  }
  if (bits > colours.bitsPerCode) {
    // No entry to spare: every pixel as it is.
    return {Image(rect, pixels, {}, BitsFor(pixels)), -1};
  }
  int transparent = -1;
  for (int entry = 0; entry < (1 << bits); ++entry) {
    if (!unused(entry)) continue;
    if (transparent < 0 ||
        unchangedUses[static_cast<std::size_t>(entry)] > unchangedUses[static_cast<std::size_t>(transparent)]) {
      transparent = entry;
    }
  }
  const auto mark = static_cast<std::uint8_t>(transparent);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] >= (1 << bits)) {
      pixels[i] = mark;
      unchanged[i] = 0;
    }
  }
  std::vector<std::uint8_t> preferred;
  std::vector<std::uint8_t> alternative;
  ChooseCodings(pixels, unchanged, mark, preferred, alternative);
  return {Image(rect, preferred, alternative, bits), transparent};
}

}  // namespace cloudplane
