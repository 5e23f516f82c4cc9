// Writes the window's overlay font (host/window/overlay_font.cc): the
// printable ASCII characters of DejaVu Sans Mono rendered by FreeType at one
// pixel size, each an 8-bit coverage bitmap in a cell of the font's advance
// by its line height. The window scales the cells by whole numbers.
//
//   cloudplane_overlay_font FONT.ttf > host/window/overlay_font.cc
//
// `make overlay-font` runs it with Debian's fonts-dejavu-core.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <vector>

namespace {

constexpr int kPixelHeight = 15;
constexpr int kFirst = 32;
constexpr int kLast = 126;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FONT.ttf\n", argv[0]);
    return 2;
  }
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0 ||
      FT_Set_Pixel_Sizes(face, 0, kPixelHeight) != 0) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  const int descender = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  const int height = ascender + descender;
  FT_Load_Char(face, 'M', FT_LOAD_DEFAULT);
  const int width = static_cast<int>((face->glyph->advance.x + 63) >> 6);
  std::vector<unsigned char> cells(static_cast<std::size_t>((kLast - kFirst + 1) * width * height));
  for (int c = kFirst; c <= kLast; ++c) {
    if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
    const FT_GlyphSlot glyph = face->glyph;
    unsigned char* cell = cells.data() + static_cast<std::size_t>((c - kFirst) * width * height);
    for (unsigned row = 0; row < glyph->bitmap.rows; ++row) {
      for (unsigned column = 0; column < glyph->bitmap.width; ++column) {
        const int x = glyph->bitmap_left + static_cast<int>(column);
        const int y = ascender - glyph->bitmap_top + static_cast<int>(row);
        if (x < 0 || x >= width || y < 0 || y >= height) continue;
        cell[y * width + x] = glyph->bitmap.buffer[row * static_cast<unsigned>(glyph->bitmap.pitch) + column];
      }
    }
  }
  std::printf(
      "// The overlay's font (overlay_font.h), written by packaging/overlay_font.cc\n"
      "// from DejaVu Sans Mono (Bitstream Vera and DejaVu licence: see the\n"
      "// copyright file) at %d pixels: do not edit; `make overlay-font` writes it.\n"
      "#include \"host/window/overlay_font.h\"\n\nnamespace cloudplane {\n\n"
      "namespace {\n\nconstexpr unsigned char kCells[] = {\n",
      kPixelHeight);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    std::printf("%s%u,%s", i % 24 == 0 ? "    " : "", cells[i], i % 24 == 23 || i + 1 == cells.size() ? "\n" : "");
  }
  std::printf("};\n\n}  // namespace\n\nconst OverlayFont kOverlayFont{%d, %d, %d, %d, kCells};\n\n}  // namespace cloudplane\n",
              width, height, kFirst, kLast);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 0;
}
