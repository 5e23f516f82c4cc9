#include "screen/presentation.h"

#include <algorithm>
#include <cstring>

#include "display/services.h"

namespace cloudplane {
namespace {

// The taps of `count` output pixels spread over `source` screen pixels that
// were each repeated `scale` times: the linear filter samples the
// intermediate row of source x scale pixels at each output pixel's centre.
std::vector<Presentation::Tap> Taps(int count, int source, int scale) {
  const std::int64_t intermediate = std::int64_t{source} * scale;
  std::vector<Presentation::Tap> taps(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // u = (i + 0.5) * intermediate / count - 0.5, as a fraction over 2 count.
    const std::int64_t numerator = (2 * std::int64_t{i} + 1) * intermediate - count;
    const std::int64_t denominator = 2 * std::int64_t{count};
    std::int64_t left = 0;
    std::int64_t weight = 0;
    if (numerator > 0) {
      left = numerator / denominator;
      weight = ((numerator % denominator) * 256 + count) / denominator;  // rounded to 1/256
      if (weight == 256) {
        ++left;
        weight = 0;
      }
    }
    if (left >= intermediate - 1) {
      left = intermediate - 1;
      weight = 0;
    }
    const std::int64_t first = left / scale;
    // Both intermediate pixels inside one screen pixel: that pixel alone.
    if ((left + 1) / scale == first) weight = 0;
    taps[static_cast<std::size_t>(i)] = {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(weight)};
  }
  return taps;
}

// `count` output pixels, each screen pixel `scale` of them: nearest only.
std::vector<Presentation::Tap> WholeTaps(int count, int scale) {
  std::vector<Presentation::Tap> taps(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) taps[static_cast<std::size_t>(i)] = {static_cast<std::uint16_t>(i / scale), 0};
  return taps;
}

bool Whole(int width, int height, Scaling scaling) {
  return scaling == Scaling::kInteger && width >= kScreenWidth && height >= kScreenHeight;
}

}  // namespace

Presentation::Presentation(int width, int height, Scaling scaling)
    : width_(width),
      height_(height),
      scaling_(scaling),
      bare_(width == kScreenWidth && height == kScreenHeight),
      picture_(bare_                            ? PictureRect{0, 0, width, height}
               : Whole(width, height, scaling) ? IntegerPicture(width, height).rect
                                                : FitPicture(width, height)) {
  if (bare_) return;
  if (Whole(width, height, scaling)) {
    const IntegerFit fit = IntegerPicture(width, height);
    columns_ = WholeTaps(fit.rect.width, fit.across);
    rows_ = WholeTaps(fit.rect.height, fit.down);
  } else {
    const int scale = IntermediateScale(picture_.width, picture_.height, 0, 0);
    columns_ = Taps(picture_.width, kScreenWidth, scale);
    rows_ = Taps(picture_.height, kScreenHeight, scale);
  }
  const std::size_t count = columns_.size();
  columnWeights_.resize(count * 4);
  for (std::size_t x = 0; x < count; ++x)
    std::fill_n(columnWeights_.begin() + static_cast<std::ptrdiff_t>(x * 4), 4, columns_[x].weight);
  rowWeights_.resize(count * 4);
  upper_.resize(count);
  lower_.resize(count);
  next_.resize(count);
}

// One screen row filtered across to the picture's width, 0x00RRGGBB.
void Presentation::ScaleRow(const std::uint32_t* source, std::uint32_t* row) const {
  const std::size_t count = columns_.size();
  // Each column's two screen pixels, then all of them blended a byte at a
  // time with the columns' weights (a loop the compiler vectorises).
  for (std::size_t x = 0; x < count; ++x) {
    const Tap tap = columns_[x];
    row[x] = source[tap.first];
    next_[x] = source[std::min<int>(tap.first + 1, kScreenWidth - 1)];
  }
  Blend(reinterpret_cast<std::uint8_t*>(row), reinterpret_cast<const std::uint8_t*>(next_.data()),
        columnWeights_.data(), count * 4, row);
}

// out = (a x (256 - w) + b x w + 128) / 256, byte by byte; `out` may be `a`.
void Presentation::Blend(const std::uint8_t* a, const std::uint8_t* b, const std::uint16_t* weights, std::size_t count,
                         std::uint32_t* outWords) {
  auto* out = reinterpret_cast<std::uint8_t*>(outWords);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned w = weights[i];
    out[i] = static_cast<std::uint8_t>((a[i] * (256u - w) + b[i] * w + 128u) >> 8);
  }
}

void Presentation::Present(const std::uint32_t* screen, std::uint32_t* out, std::size_t strideWords) const {
  const auto width = static_cast<std::size_t>(width_);
  if (bare_) {
    for (int y = 0; y < kScreenHeight; ++y) {
      std::memcpy(out + static_cast<std::size_t>(y) * strideWords, screen + y * kScreenWidth,
                  sizeof(std::uint32_t) * kScreenWidth);
    }
    return;
  }
  for (int y = 0; y < picture_.y; ++y) std::fill_n(out + static_cast<std::size_t>(y) * strideWords, width, 0u);
  PresentLines(screen, out, strideWords, 0, rows_.size());
  for (int y = picture_.y + picture_.height; y < height_; ++y) {
    std::fill_n(out + static_cast<std::size_t>(y) * strideWords, width, 0u);
  }
}

Presentation::LineSpan Presentation::PresentRows(const std::uint32_t* screen, std::uint32_t* out, std::size_t strideWords,
                                             int first, int last) const {
  first = std::clamp(first, 0, kScreenHeight - 1);
  last = std::clamp(last, first, kScreenHeight - 1);
  if (bare_) {
    for (int y = first; y <= last; ++y) {
      std::memcpy(out + static_cast<std::size_t>(y) * strideWords, screen + y * kScreenWidth,
                  sizeof(std::uint32_t) * kScreenWidth);
    }
    return {first, last - first + 1};
  }
  // Lines reach their tap's row and, weighted, the one below; the taps'
  // rows only grow down the picture, so the lines reached are one run.
  std::size_t begin = 0;
  while (begin < rows_.size() && rows_[begin].first + (rows_[begin].weight != 0 ? 1 : 0) < first) ++begin;
  std::size_t end = begin;
  while (end < rows_.size() && rows_[end].first <= last) ++end;
  if (begin == end) return {picture_.y, 0};
  PresentLines(screen, out, strideWords, begin, end);
  return {picture_.y + static_cast<int>(begin), static_cast<int>(end - begin)};
}

// The picture's lines [firstLine, endLine), each with its bars left and right.
void Presentation::PresentLines(const std::uint32_t* screen, std::uint32_t* out, std::size_t strideWords,
                                std::size_t firstLine, std::size_t endLine) const {
  const auto width = static_cast<std::size_t>(width_);
  const std::size_t stride = strideWords;
  const auto left = static_cast<std::size_t>(picture_.x);
  const std::size_t pictureWidth = columns_.size();
  const std::size_t right = width - left - pictureWidth;

  // The two screen rows the current output row blends, filtered across;
  // rows come in order, so each screen row is filtered once a picture.
  int upperRow = -1;
  int lowerRow = -1;
  std::uint32_t* upper = upper_.data();
  std::uint32_t* lower = lower_.data();
  for (std::size_t y = firstLine; y < endLine; ++y) {
    const Tap tap = rows_[y];
    const int first = tap.first;
    if (upperRow != first) {
      if (lowerRow == first) {
        std::swap(upper, lower);
        std::swap(upperRow, lowerRow);
      } else {
        ScaleRow(screen + first * kScreenWidth, upper);
        upperRow = first;
      }
    }
    std::uint32_t* line = out + (static_cast<std::size_t>(picture_.y) + y) * stride;
    std::fill_n(line, left, 0u);
    line += left;
    if (tap.weight == 0) {
      std::memcpy(line, upper, pictureWidth * sizeof *line);
    } else {
      const int second = std::min(first + 1, kScreenHeight - 1);
      if (lowerRow != second) {
        ScaleRow(screen + second * kScreenWidth, lower);
        lowerRow = second;
      }
      std::fill_n(rowWeights_.begin(), pictureWidth * 4, tap.weight);
      Blend(reinterpret_cast<const std::uint8_t*>(upper), reinterpret_cast<const std::uint8_t*>(lower),
            rowWeights_.data(), pictureWidth * 4, line);
    }
    std::fill_n(line + pictureWidth, right, 0u);
  }
}

}  // namespace cloudplane
