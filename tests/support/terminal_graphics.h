// Terminal pixels as the terminal tests read them back: a small decoder of
// the kitty graphics protocol and of sixel, a screen that places the
// decoded pictures where the program put them, and a model terminal that
// answers a program's questions as a chosen terminal would.
//
// DecodeSixel reads one sixel sequence (from ESC P to ESC \): raster
// attributes, colour registers in RGB percent, bands, repeats, $ and -.
// GraphicsScreen plays what a program wrote on a terminal of columns x rows
// cells of cellWidth x cellHeight pixels: cursor moves (CUP), blanks with a
// 24-bit or 256-colour background, kitty commands (a=T with f=24, o=z,
// chunked; a=d) and sixel pictures at the cursor, and tmux's passthrough
// unwrapped; everything else is skipped. Pixels() is the screen as the
// terminal would show it; the counts tell what came.
//
// ModelTerminal is the terminal side of a pseudo-terminal a program runs
// on: Pump() reads what the program writes (kept in Seen()) and answers the
// questions it finds, as `answers` says: the kitty graphics query (OK), the
// primary device attributes (with 4 for sixel, or without), the text area's
// size in pixels; a terminal that answers nothing is `silent`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cloudplane::testing {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB; kUnpainted where a sixel left a pixel as it was
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

inline constexpr std::uint32_t kUnpainted = 0xFF000000u;

std::optional<Picture> DecodeSixel(const std::string& sequence);

// The 320x200 screen as a 4:3 picture of width x height in real pixels, each
// the screen pixel under its centre, black around (FitPicture's place).
std::vector<std::uint32_t> NearestPicture(const std::vector<std::uint32_t>& screen, int width, int height);

class GraphicsScreen {
 public:
  GraphicsScreen(int columns, int rows, int cellWidth, int cellHeight);
  // False at a picture it can't decode.
  bool Feed(const std::string& input);
  const Picture& Pixels() const { return screen_; }
  int KittyPictures() const { return kittyPictures_; }
  int SixelPictures() const { return sixelPictures_; }
  int KittyDeletes() const { return kittyDeletes_; }
  // The kitty image and placement ids that pictures were sent with.
  const std::vector<std::string>& KittyIds() const { return kittyIds_; }
  int Blanks() const { return blanks_; }

 private:
  bool Sequence(const std::string& sequence);
  bool Kitty(const std::string& body);
  void Place(const Picture& picture);

  int columns_;
  int rows_;
  int cellWidth_;
  int cellHeight_;
  Picture screen_;
  int row_ = 0;
  int column_ = 0;
  std::uint32_t background_ = 0;
  std::string kittyKeys_;  // the first chunk's keys of the image being sent
  std::string kittyPayload_;
  int kittyPictures_ = 0;
  int sixelPictures_ = 0;
  int kittyDeletes_ = 0;
  int blanks_ = 0;
  std::vector<std::string> kittyIds_;
};

struct TerminalAnswersModel {
  bool silent = false;
  bool kitty = false;
  bool sixel = false;
  int pixelWidth = 0;  // the answer to CSI 14 t; 0: none
  int pixelHeight = 0;
};

class ModelTerminal {
 public:
  ModelTerminal(int fd, TerminalAnswersModel answers) : fd_(fd), answers_(answers) {}
  // Reads and answers until `done` holds or `seconds` pass (then false), or
  // the program has gone (EOF: true only if `done` holds then).
  bool Pump(const std::function<bool()>& done, double seconds = 60);
  const std::string& Seen() const { return seen_; }

 private:
  void Answer();

  int fd_;
  TerminalAnswersModel answers_;
  std::string seen_;
  std::size_t answered_ = 0;  // Seen() is answered up to here
};

}  // namespace cloudplane::testing
