#include "tests/support/terminal_graphics.h"

#include <poll.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "screen/picture_layout.h"
#include "tests/support/terminal_cells.h"

namespace cloudplane::testing {
namespace {

std::vector<int> Numbers(const std::string& text) {
  std::vector<int> numbers;
  int value = 0;
  bool any = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      numbers.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  numbers.push_back(any ? value : 0);
  return numbers;
}

std::string Base64Decode(const std::string& text) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    if (c >= '0' && c <= '9') v = c - '0' + 52;
    if (c == '+') v = 62;
    if (c == '/') v = 63;
    if (v < 0) continue;
    bits = bits << 6 | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return out;
}

// The key's value in "a=T,i=1,..."; empty when absent.
std::string Key(const std::string& keys, const std::string& key) {
  std::size_t at = 0;
  while (at < keys.size()) {
    const auto comma = keys.find(',', at);
    const std::string one = keys.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (one.rfind(key + "=", 0) == 0) return one.substr(key.size() + 1);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return {};
}

// tmux's passthrough as the terminal around it gets it: the inner sequence.
std::string Unwrapped(const std::string& body) {
  std::string inner;
  for (std::size_t i = 0; i < body.size(); ++i) {
    inner += body[i];
    if (body[i] == '\x1b' && i + 1 < body.size() && body[i + 1] == '\x1b') ++i;
  }
  return inner;
}

}  // namespace

std::optional<Picture> DecodeSixel(const std::string& sequence) {
  const auto q = sequence.find('q');
  if (sequence.rfind("\x1bP", 0) != 0 || q == std::string::npos) return std::nullopt;
  Picture picture;
  std::map<int, std::uint32_t> registers;
  std::uint32_t colour = 0;
  int x = 0;
  int band = 0;
  const auto paint = [&](int bits, int count) {
    for (int k = 0; k < count; ++k, ++x) {
      for (int r = 0; r < 6; ++r) {
        if ((bits >> r & 1) == 0) continue;
        const int y = band * 6 + r;
        if (x >= picture.width || y >= picture.height) continue;
        picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                       static_cast<std::size_t>(x)] = colour;
      }
    }
  };
  std::size_t i = q + 1;
  const auto number = [&] {
    std::string digits;
    while (i < sequence.size() && ((sequence[i] >= '0' && sequence[i] <= '9') || sequence[i] == ';')) {
      digits += sequence[i++];
    }
    return Numbers(digits);
  };
  while (i < sequence.size()) {
    const char c = sequence[i];
    if (c == '\x1b') break;
    ++i;
    if (c == '"') {
      const std::vector<int> raster = number();
      if (raster.size() < 4) return std::nullopt;
      picture.width = raster[2];
      picture.height = raster[3];
      picture.pixels.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height),
                            kUnpainted);
    } else if (c == '#') {
      const std::vector<int> values = number();
      if (values.size() >= 5 && values[1] == 2) {
        const auto channel = [](int percent) { return static_cast<std::uint32_t>((percent * 255 + 50) / 100); };
        registers[values[0]] = channel(values[2]) << 16 | channel(values[3]) << 8 | channel(values[4]);
      } else if (values.size() == 1) {
        if (!registers.contains(values[0])) return std::nullopt;
        colour = registers[values[0]];
      } else {
        return std::nullopt;
      }
    } else if (c == '!') {
      const std::vector<int> count = number();
      if (i >= sequence.size() || sequence[i] < '?' || sequence[i] > '~') return std::nullopt;
      paint(sequence[i++] - '?', count[0]);
    } else if (c == '$') {
      x = 0;
    } else if (c == '-') {
      x = 0;
      ++band;
    } else if (c >= '?' && c <= '~') {
      paint(c - '?', 1);
    } else {
      return std::nullopt;
    }
  }
  if (picture.width == 0) return std::nullopt;
  return picture;
}

std::vector<std::uint32_t> NearestPicture(const std::vector<std::uint32_t>& screen, int width, int height) {
  const PictureRect fit = FitPicture(width, height);
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < fit.height; ++y) {
    const int row = static_cast<int>((2 * static_cast<long>(y) + 1) * 200 / (2 * static_cast<long>(fit.height)));
    for (int x = 0; x < fit.width; ++x) {
      const int column = static_cast<int>((2 * static_cast<long>(x) + 1) * 320 / (2 * static_cast<long>(fit.width)));
      picture[static_cast<std::size_t>(fit.y + y) * static_cast<std::size_t>(width) +
              static_cast<std::size_t>(fit.x + x)] =
          screen[static_cast<std::size_t>(row) * 320 + static_cast<std::size_t>(column)];
    }
  }
  return picture;
}

GraphicsScreen::GraphicsScreen(int columns, int rows, int cellWidth, int cellHeight)
    : columns_(columns), rows_(rows), cellWidth_(cellWidth), cellHeight_(cellHeight) {
  screen_.width = columns * cellWidth;
  screen_.height = rows * cellHeight;
  screen_.pixels.assign(static_cast<std::size_t>(screen_.width) * static_cast<std::size_t>(screen_.height), kUnpainted);
}

bool GraphicsScreen::Feed(const std::string& input) {
  // A tmux passthrough is replaced in place by what it passes on.
  std::string bytes = input;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != '\x1b') {
      if (bytes[i] == ' ' && row_ < rows_ && column_ < columns_) {
        for (int y = 0; y < cellHeight_; ++y) {
          for (int x = 0; x < cellWidth_; ++x) {
            screen_.pixels[static_cast<std::size_t>(row_ * cellHeight_ + y) * static_cast<std::size_t>(screen_.width) +
                           static_cast<std::size_t>(column_ * cellWidth_ + x)] = background_;
          }
        }
        ++blanks_;
        ++column_;
      }
      ++i;
      continue;
    }
    if (i + 1 >= bytes.size()) break;
    std::size_t end = 0;
    const char kind = bytes[i + 1];
    if (kind == '[') {
      end = i + 2;
      while (end < bytes.size() && (bytes[end] < '@' || bytes[end] > '~')) ++end;
      ++end;
    } else if (kind == 'P' || kind == '_') {
      // To the string terminator; a passthrough's doubled ESCs are inside.
      end = i + 2;
      for (;;) {
        end = bytes.find("\x1b\\", end);
        if (end == std::string::npos) return false;
        if (kind == 'P' && bytes.compare(i, 7, "\x1bPtmux;") == 0 && end > i && bytes[end - 1] == '\x1b') {
          // ESC ESC \ inside the passthrough: an inner terminator.
          std::size_t escapes = 0;
          for (std::size_t k = end; k > i && bytes[k - 1] == '\x1b'; --k) ++escapes;
          if (escapes % 2 == 1) {
            end += 2;
            continue;
          }
        }
        end += 2;
        break;
      }
    } else {
      end = i + 2;
    }
    if (end > bytes.size()) return false;
    if (bytes.compare(i, 7, "\x1bPtmux;") == 0) {
      bytes.replace(i, end - i, Unwrapped(bytes.substr(i + 7, end - i - 9)));
      continue;
    }
    if (!Sequence(bytes.substr(i, end - i))) return false;
    i = end;
  }
  return true;
}

bool GraphicsScreen::Sequence(const std::string& sequence) {
  if (sequence.rfind("\x1b_G", 0) == 0) return Kitty(sequence.substr(3, sequence.size() - 5));
  if (sequence.rfind("\x1bP", 0) == 0) {
    // Sixel: parameters, then q; any other device control string is
    // skipped.
    const auto q = sequence.find_first_not_of("0123456789;", 2);
    if (q == std::string::npos || sequence[q] != 'q') return true;
    const std::optional<Picture> picture = DecodeSixel(sequence);
    if (!picture) return false;
    ++sixelPictures_;
    Place(*picture);
    return true;
  }
  if (sequence.size() >= 3 && sequence[1] == '[') {
    const char final = sequence.back();
    const std::string parameters = sequence.substr(2, sequence.size() - 3);
    if (final == 'H') {
      const std::vector<int> at = Numbers(parameters);
      row_ = std::max(at[0], 1) - 1;
      column_ = at.size() > 1 ? std::max(at[1], 1) - 1 : 0;
    } else if (final == 'm') {
      const std::vector<int> codes = Numbers(parameters);
      for (std::size_t k = 0; k < codes.size(); ++k) {
        if (codes[k] == 48 && k + 4 < codes.size() + 0 && codes[k + 1] == 2) {
          background_ = static_cast<std::uint32_t>(codes[k + 2] << 16 | codes[k + 3] << 8 | codes[k + 4]);
          k += 4;
        } else if (codes[k] == 48 && k + 2 < codes.size() && codes[k + 1] == 5) {
          background_ = XtermColour(codes[k + 2]);
          k += 2;
        }
      }
    }
  }
  return true;
}

bool GraphicsScreen::Kitty(const std::string& body) {
  const auto semicolon = body.find(';');
  const std::string keys = body.substr(0, semicolon);
  const std::string payload = semicolon == std::string::npos ? std::string() : body.substr(semicolon + 1);
  if (Key(keys, "a") == "d") {
    ++kittyDeletes_;
    return true;
  }
  if (!Key(keys, "a").empty()) {
    kittyKeys_ = keys;
    kittyPayload_.clear();
  }
  kittyPayload_ += payload;
  if (Key(keys, "m") == "1") return true;
  if (Key(kittyKeys_, "a") != "T" || Key(kittyKeys_, "f") != "24" || Key(kittyKeys_, "o") != "z") return false;
  Picture picture;
  picture.width = std::stoi(Key(kittyKeys_, "s"));
  picture.height = std::stoi(Key(kittyKeys_, "v"));
  const std::string compressed = Base64Decode(kittyPayload_);
  std::vector<unsigned char> rgb(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) *
                                 3);
  auto size = static_cast<uLongf>(rgb.size());
  if (uncompress(rgb.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size())) != Z_OK ||
      size != rgb.size()) {
    return false;
  }
  picture.pixels.resize(rgb.size() / 3);
  for (std::size_t p = 0; p < picture.pixels.size(); ++p) {
    picture.pixels[p] = std::uint32_t{rgb[3 * p]} << 16 | std::uint32_t{rgb[3 * p + 1]} << 8 | rgb[3 * p + 2];
  }
  ++kittyPictures_;
  kittyIds_.push_back("i=" + Key(kittyKeys_, "i") + ",p=" + Key(kittyKeys_, "p"));
  Place(picture);
  return true;
}

void GraphicsScreen::Place(const Picture& picture) {
  const int left = column_ * cellWidth_;
  const int top = row_ * cellHeight_;
  for (int y = 0; y < picture.height && top + y < screen_.height; ++y) {
    for (int x = 0; x < picture.width && left + x < screen_.width; ++x) {
      const std::uint32_t pixel = picture.At(x, y);
      if (pixel == kUnpainted) continue;
      screen_.pixels[static_cast<std::size_t>(top + y) * static_cast<std::size_t>(screen_.width) +
                     static_cast<std::size_t>(left + x)] = pixel;
    }
  }
}

bool ModelTerminal::Pump(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  char buffer[65536];
  while (!done()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd readable{fd_, POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(std::min<long long>(left.count(), 100))) <= 0) continue;
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) return done();  // the program has gone
    seen_.append(buffer, static_cast<std::size_t>(n));
    Answer();
  }
  return true;
}

void ModelTerminal::Answer() {
  if (answers_.silent) {
    answered_ = seen_.size();
    return;
  }
  std::string replies;
  // Each question once, in the order asked; a question cut by a read waits
  // for its end.
  for (;;) {
    const auto at = seen_.find('\x1b', answered_);
    if (at == std::string::npos || at + 1 >= seen_.size()) break;
    const std::string rest = seen_.substr(at);
    std::size_t length = 0;
    if (rest.rfind("\x1b_Gi=31,", 0) == 0) {
      const auto end = rest.find("\x1b\\");
      if (end == std::string::npos) break;
      length = end + 2;
      if (answers_.kitty) replies += "\x1b_Gi=31;OK\x1b\\";
    } else if (rest.rfind("\x1b[14t", 0) == 0) {
      length = 5;
      if (answers_.pixelWidth > 0) {
        replies += "\x1b[4;" + std::to_string(answers_.pixelHeight) + ";" + std::to_string(answers_.pixelWidth) + "t";
      }
    } else if (rest.rfind("\x1b[c", 0) == 0) {
      length = 3;
      replies += answers_.sixel ? "\x1b[?62;4;22c" : "\x1b[?62;22c";
    } else {
      length = 1;
    }
    answered_ = at + length;
  }
  if (!replies.empty()) {
    const ssize_t written = write(fd_, replies.data(), replies.size());
    (void)written;
  }
}

}  // namespace cloudplane::testing
