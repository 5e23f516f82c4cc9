#include "host/terminal/sixel_palette.h"

#include <algorithm>
#include <array>
#include <limits>

namespace cloudplane {
namespace {

constexpr int kCells = 1 << 15;  // 5 bits a channel

int CellOf(std::uint32_t pixel) {
  return static_cast<int>((pixel >> 19 & 31) << 10 | (pixel >> 11 & 31) << 5 | (pixel >> 3 & 31));
}

int Channel(int cell, int channel) { return cell >> (10 - 5 * channel) & 31; }

// A box of occupied cells, cut until there are enough.
struct Box {
  std::vector<int> cells;
  std::uint64_t count = 0;
  int widest = 0;  // channel
  int range = 0;
};

void Measure(Box& box) {
  std::array<int, 3> low{31, 31, 31};
  std::array<int, 3> high{0, 0, 0};
  for (const int cell : box.cells) {
    for (int c = 0; c < 3; ++c) {
      low[static_cast<std::size_t>(c)] = std::min(low[static_cast<std::size_t>(c)], Channel(cell, c));
      high[static_cast<std::size_t>(c)] = std::max(high[static_cast<std::size_t>(c)], Channel(cell, c));
    }
  }
  box.range = -1;
  for (int c = 0; c < 3; ++c) {
    const int range = high[static_cast<std::size_t>(c)] - low[static_cast<std::size_t>(c)];
    if (range > box.range) {
      box.range = range;
      box.widest = c;
    }
  }
}

}  // namespace

void SixelPalette::Choose(const std::uint32_t* pixels, std::size_t count) {
  // Each occupied cell's count and the sums of its colours, for the means.
  std::vector<std::uint64_t> counts(kCells, 0);
  std::vector<std::array<std::uint64_t, 3>> sums(kCells, {0, 0, 0});
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t pixel = pixels[i];
    const auto cell = static_cast<std::size_t>(CellOf(pixel));
    ++counts[cell];
    sums[cell][0] += pixel >> 16 & 0xFF;
    sums[cell][1] += pixel >> 8 & 0xFF;
    sums[cell][2] += pixel & 0xFF;
  }
  std::vector<Box> boxes(1);
  for (int cell = 0; cell < kCells; ++cell) {
    if (counts[static_cast<std::size_t>(cell)] == 0) continue;
    boxes[0].cells.push_back(cell);
    boxes[0].count += counts[static_cast<std::size_t>(cell)];
  }
  Measure(boxes[0]);
  while (static_cast<int>(boxes.size()) < kEntries) {
    // The box with the most pixels among those that can still be cut.
    Box* widest = nullptr;
    for (Box& box : boxes) {
      if (box.range > 0 && (widest == nullptr || box.count > widest->count)) widest = &box;
    }
    if (widest == nullptr) break;
    const int channel = widest->widest;
    std::sort(widest->cells.begin(), widest->cells.end(),
              [channel](int a, int b) { return Channel(a, channel) < Channel(b, channel); });
    // Cut where half the pixels lie below, between two channel values.
    std::uint64_t below = 0;
    std::size_t cut = 0;
    while (cut + 1 < widest->cells.size() &&
           below + counts[static_cast<std::size_t>(widest->cells[cut])] <= widest->count / 2) {
      below += counts[static_cast<std::size_t>(widest->cells[cut])];
      ++cut;
    }
    cut = std::max<std::size_t>(cut, 1);
    while (cut < widest->cells.size() &&
           Channel(widest->cells[cut], channel) == Channel(widest->cells[cut - 1], channel)) {
      ++cut;
    }
    if (cut == widest->cells.size()) {
      cut = 1;
      while (Channel(widest->cells[cut], channel) == Channel(widest->cells[0], channel)) ++cut;
    }
    Box upper;
    upper.cells.assign(widest->cells.begin() + static_cast<std::ptrdiff_t>(cut), widest->cells.end());
    widest->cells.resize(cut);
    widest->count = 0;
    for (const int cell : widest->cells) widest->count += counts[static_cast<std::size_t>(cell)];
    for (const int cell : upper.cells) upper.count += counts[static_cast<std::size_t>(cell)];
    Measure(*widest);
    Measure(upper);
    boxes.push_back(std::move(upper));
  }
  entries_.clear();
  for (const Box& box : boxes) {
    std::array<std::uint64_t, 3> total{0, 0, 0};
    for (const int cell : box.cells) {
      for (std::size_t c = 0; c < 3; ++c) total[c] += sums[static_cast<std::size_t>(cell)][c];
    }
    if (box.count == 0) continue;
    const auto mean = [&](std::size_t c) { return static_cast<std::uint32_t>((total[c] + box.count / 2) / box.count); };
    entries_.push_back(mean(0) << 16 | mean(1) << 8 | mean(2));
  }
  if (entries_.empty()) entries_.push_back(0);
  // Each 5-bit colour's nearest entry, from the cell's centre.
  nearest_.assign(kCells, 0);
  for (int cell = 0; cell < kCells; ++cell) {
    const int r = Channel(cell, 0) * 8 + 4;
    const int g = Channel(cell, 1) * 8 + 4;
    const int b = Channel(cell, 2) * 8 + 4;
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t e = 0; e < entries_.size(); ++e) {
      const int dr = r - static_cast<int>(entries_[e] >> 16 & 0xFF);
      const int dg = g - static_cast<int>(entries_[e] >> 8 & 0xFF);
      const int db = b - static_cast<int>(entries_[e] & 0xFF);
      const int distance = dr * dr + dg * dg + db * db;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = static_cast<int>(e);
      }
    }
    nearest_[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(best);
  }
}

void SixelPalette::Reduce(std::uint32_t* pixels, std::size_t count) const {
  for (std::size_t i = 0; i < count; ++i) {
    pixels[i] = entries_[nearest_[static_cast<std::size_t>(CellOf(pixels[i]))]];
  }
}

}  // namespace cloudplane
