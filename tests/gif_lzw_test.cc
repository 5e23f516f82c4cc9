// CodeLzw: its data wrapped in a one-image GIF and decoded by giflib. Every
// pixel decodes to one of its two values whatever the input: strings that
// run on into the entry just added, inputs that fill the table many times
// over, a choice on every pixel, codes of 2 to 8 bits; and the choices are
// used where they shorten the data.
#include "host/capture/gif/gif_lzw.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/gif_memory.h"

namespace cloudplane {
namespace {

void PutWord(std::string& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

// The pixels giflib decodes from `lzw`, an image of `width` x `height`
// with codes of `bits`; empty if it doesn't decode.
std::vector<int> Decode(const std::string& lzw, int width, int height, int bits) {
  std::string gif = "GIF89a";
  PutWord(gif, width);
  PutWord(gif, height);
  gif += static_cast<char>(0x80 | 0x70 | (bits - 1));
  gif += std::string(2, '\0');
  for (int i = 0; i < (1 << bits); ++i) gif += std::string(3, static_cast<char>(i));
  gif += ',';
  PutWord(gif, 0);
  PutWord(gif, 0);
  PutWord(gif, width);
  PutWord(gif, height);
  gif += '\0';
  gif += lzw;
  gif += ';';
  int error = 0;
  const testing::GifPtr file = testing::DecodeGif(gif, error);
  if (file == nullptr || file->ImageCount != 1) return {};
  const SavedImage& image = file->SavedImages[0];
  return {image.RasterBits, image.RasterBits + width * height};
}

TEST(GifLzwTest, EveryPixelDecodesToOneOfItsValues) {
  struct Case {
    const char* name;
    int bits;
    int width;
    int height;
    int values;     // preferred values are drawn from 0 .. values - 1
    int runLength;  // each drawn value repeated this often
    bool choices;   // an alternative (another drawn value) on every second pixel
  };
  const Case kCases[] = {
      {"one pixel", 2, 1, 1, 4, 1, false},
      {"one value throughout: each string the one just added", 6, 256, 40, 1, 1, false},
      {"one value, an alternative on every second pixel", 6, 256, 40, 1, 1, true},
      {"noise filling the table again and again", 6, 320, 200, 64, 1, false},
      {"noise with choices", 6, 320, 200, 64, 1, true},
      {"short runs with choices", 5, 256, 96, 32, 5, true},
      {"eight-bit codes", 8, 320, 100, 256, 2, true},
      {"two-bit codes", 2, 200, 50, 4, 3, true},
  };
  std::mt19937 random(11);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto count = static_cast<std::size_t>(c.width * c.height);
    std::vector<std::uint8_t> preferred(count);
    std::vector<std::uint8_t> alternative(count);
    for (std::size_t i = 0; i < count; ++i) {
      preferred[i] = i % static_cast<std::size_t>(c.runLength) == 0
                         ? static_cast<std::uint8_t>(random() % static_cast<unsigned>(c.values))
                         : preferred[i - 1];
      alternative[i] = c.choices && i % 2 == 1 ? static_cast<std::uint8_t>(random() % (1u << c.bits)) : preferred[i];
    }
    std::string lzw;
    CodeLzw(preferred, alternative, c.bits, lzw);
    EXPECT_EQ(lzw[0], c.bits);
    const std::vector<int> pixels = Decode(lzw, c.width, c.height, c.bits);
    ASSERT_EQ(pixels.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_TRUE(pixels[i] == preferred[i] || pixels[i] == alternative[i])
          << "pixel " << i << ": " << pixels[i] << ", not " << int{preferred[i]} << " or " << int{alternative[i]};
    }
  }
}

// Noise whose every pixel may also be 0: the coder switches pixels to make
// long strings of zeros, where the noise alone codes at several bits a pixel.
TEST(GifLzwTest, ChoicesShortenTheData) {
  std::mt19937 random(5);
  std::vector<std::uint8_t> noise(256 * 96);
  for (std::uint8_t& pixel : noise) pixel = static_cast<std::uint8_t>(random() % 32);
  std::string alone;
  CodeLzw(noise, {}, 5, alone);
  std::string chosen;
  CodeLzw(noise, std::vector<std::uint8_t>(noise.size(), 0), 5, chosen);
  EXPECT_LT(chosen.size() * 4, alone.size()) << chosen.size() << " against " << alone.size();
  const std::vector<int> pixels = Decode(chosen, 256, 96, 5);
  ASSERT_EQ(pixels.size(), noise.size());
  EXPECT_GT(std::count(pixels.begin(), pixels.end(), 0), static_cast<long>(noise.size() / 2));
}

}  // namespace
}  // namespace cloudplane
