// The icon file of the Windows build: the directory points at each entry's
// data, sides of 256 are written as 0, and bitmap entries have the layout
// Windows reads (double height for the mask, bottom row first, BGRA).
#include "windows/ico_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cloudplane {
namespace {

std::uint32_t Field(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

TEST(IcoFileTest, DirectoryPointsAtEachEntry) {
  const std::vector<IconImage> images = {{256, "\x89PNG and the rest"}, {48, std::string(300, 'b')}, {16, "small"}};
  const std::string file = IcoFile(images);
  EXPECT_EQ(Field(file, 0, 2), 0u);
  EXPECT_EQ(Field(file, 2, 2), 1u);  // an icon
  ASSERT_EQ(Field(file, 4, 2), images.size());
  std::size_t next = 6 + 16 * images.size();
  for (std::size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(images[i].side);
    const std::size_t entry = 6 + 16 * i;
    const std::uint32_t side = images[i].side == 256 ? 0 : static_cast<std::uint32_t>(images[i].side);
    EXPECT_EQ(Field(file, entry, 1), side);
    EXPECT_EQ(Field(file, entry + 1, 1), side);
    EXPECT_EQ(Field(file, entry + 6, 2), 32u);
    const std::uint32_t size = Field(file, entry + 8, 4);
    const std::uint32_t offset = Field(file, entry + 12, 4);
    EXPECT_EQ(offset, next);
    EXPECT_EQ(file.substr(offset, size), images[i].data);
    next = offset + size;
  }
  EXPECT_EQ(file.size(), next);
}

TEST(IcoFileTest, BitmapIsBottomUpBgraWithAClearMask) {
  // 3x3 (mask rows pad to 4 bytes): each pixel tells its row and column.
  std::vector<std::uint32_t> pixels;
  for (std::uint32_t y = 0; y < 3; ++y) {
    for (std::uint32_t x = 0; x < 3; ++x) pixels.push_back(0x80000000u | y << 16 | x << 8 | 0x42);
  }
  const std::string bitmap = IconBitmap(3, pixels);
  ASSERT_EQ(bitmap.size(), 40u + 3 * 3 * 4 + 3 * 4);
  EXPECT_EQ(Field(bitmap, 0, 4), 40u);
  EXPECT_EQ(Field(bitmap, 4, 4), 3u);
  EXPECT_EQ(Field(bitmap, 8, 4), 6u);  // colours and mask
  EXPECT_EQ(Field(bitmap, 14, 2), 32u);
  for (std::uint32_t row = 0; row < 3; ++row) {
    for (std::uint32_t x = 0; x < 3; ++x) {
      SCOPED_TRACE(testing::Message() << "stored row " << row << ", column " << x);
      const std::size_t at = 40 + (row * 3 + x) * 4;
      EXPECT_EQ(Field(bitmap, at, 4), pixels[(2 - row) * 3 + x]);  // B, G, R, A in that order
    }
  }
  EXPECT_EQ(bitmap.substr(40 + 36), std::string(12, '\0'));
}

}  // namespace
}  // namespace cloudplane
