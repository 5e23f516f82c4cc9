// The two ways to put pixels on a terminal, as bytes: the kitty graphics
// protocol and sixel. No OS calls; the caller writes the bytes.
//
// KittyEncoder::Encode puts `width` x `height` 0x00RRGGBB pixels (rows
// `stride` pixels apart) at the cursor as image `kImageId`, placement 1:
// RGB, compressed with zlib, base64 in chunks of 4096, the cursor left where
// it is and the terminal's replies turned off. Sent again, the picture
// replaces the one shown in place (the same image and placement ids), so
// the terminal holds one picture however long the run; Delete() removes it
// and frees its memory.
//
// EncodeSixel puts the pixels at the cursor as a sixel picture of 1:1
// pixels with one colour register for each colour the picture has, in the
// order they first appear (at most kMaxSixelColours: reduce the picture
// first), run-length encoded; rows that fall past the last sixel band's
// picture are left as they are. A sixel colour is given in percent, so each
// channel comes out within half a percent (1.3 of 255) of the picture's.
//
// With `tmux`, a picture's sequences are wrapped in tmux's passthrough, all
// in one (ESC P tmux; ... ESC \, the sequences' ESCs doubled), which tmux
// hands on to the terminal around it when its allow-passthrough option is
// on.
//
//   KittyEncoder kitty;
//   kitty.Encode(pixels, width, height, stride, tmux, bytes);
//   EncodeSixel(pixels, width, height, stride, tmux, bytes);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cloudplane {

inline constexpr int kMaxSixelColours = 256;

// `sequence`, as it reaches the terminal from inside tmux or not.
void AppendPassedOn(std::string_view sequence, bool tmux, std::string& out);

class KittyEncoder {
 public:
  static constexpr int kImageId = 1;

  void Encode(const std::uint32_t* pixels, int width, int height, std::size_t stride, bool tmux, std::string& out);
  static void Delete(bool tmux, std::string& out);

 private:
  std::vector<std::uint8_t> rgb_;
  std::vector<std::uint8_t> compressed_;
  std::string chunk_;
  std::string commands_;
};

// False, writing nothing, when the picture has more than kMaxSixelColours
// colours.
bool EncodeSixel(const std::uint32_t* pixels, int width, int height, std::size_t stride, bool tmux, std::string& out);

}  // namespace cloudplane
