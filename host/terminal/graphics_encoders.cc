#include "host/terminal/graphics_encoders.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <new>
#include <unordered_map>

#include "host/terminal/append_number.h"

namespace cloudplane {
namespace {

constexpr std::size_t kKittyChunk = 4096;  // base64 characters a command

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void AppendBase64(const std::uint8_t* data, std::size_t size, std::string& out) {
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const std::uint32_t v = std::uint32_t{data[i]} << 16 | std::uint32_t{data[i + 1]} << 8 | data[i + 2];
    out += kBase64[v >> 18 & 63];
    out += kBase64[v >> 12 & 63];
    out += kBase64[v >> 6 & 63];
    out += kBase64[v & 63];
  }
  if (i < size) {
    const bool two = i + 1 < size;
    const std::uint32_t v = std::uint32_t{data[i]} << 16 | (two ? std::uint32_t{data[i + 1]} << 8 : 0);
    out += kBase64[v >> 18 & 63];
    out += kBase64[v >> 12 & 63];
    out += two ? kBase64[v >> 6 & 63] : '=';
    out += '=';
  }
}

}  // namespace

void AppendPassedOn(std::string_view sequence, bool tmux, std::string& out) {
  if (!tmux) {
    out += sequence;
    return;
  }
  out += "\x1bPtmux;";
  for (const char c : sequence) {
    if (c == '\x1b') out += '\x1b';
    out += c;
  }
  out += "\x1b\\";
}

void KittyEncoder::Encode(const std::uint32_t* pixels, int width, int height, std::size_t stride, bool tmux,
                          std::string& out) {
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  rgb_.resize(w * h * 3);
  std::uint8_t* rgb = rgb_.data();
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint32_t* row = pixels + y * stride;
    for (std::size_t x = 0; x < w; ++x) {
      *rgb++ = static_cast<std::uint8_t>(row[x] >> 16);
      *rgb++ = static_cast<std::uint8_t>(row[x] >> 8);
      *rgb++ = static_cast<std::uint8_t>(row[x]);
    }
  }
  uLongf compressedSize = compressBound(static_cast<uLong>(rgb_.size()));
  compressed_.resize(compressedSize);
  // The fastest level: the picture's runs and repeated rows compress well
  // at any level, and the frame has to be ready in a fraction of its time.
  const int result =
      compress2(compressed_.data(), &compressedSize, rgb_.data(), static_cast<uLong>(rgb_.size()), Z_BEST_SPEED);
  if (result == Z_MEM_ERROR) throw std::bad_alloc();
  if (result != Z_OK) return;
  std::string& payload = chunk_;
  payload.clear();
  AppendBase64(compressed_.data(), compressedSize, payload);
  // All the chunks in one passthrough inside tmux, which sends the
  // terminal's cursor elsewhere between two of them.
  std::string& commands = commands_;
  commands.clear();
  std::string command;
  for (std::size_t start = 0; start < payload.size() || start == 0; start += kKittyChunk) {
    const bool last = start + kKittyChunk >= payload.size();
    command.assign("\x1b_G");
    if (start == 0) {
      // Transmit and show, RGB, zlib; the cursor stays; no replies.
      command += "a=T,i=";
      AppendNumber(kImageId, command);
      command += ",p=1,f=24,o=z,C=1,q=2,s=";
      AppendNumber(static_cast<unsigned>(width), command);
      command += ",v=";
      AppendNumber(static_cast<unsigned>(height), command);
      command += ',';
    } else {
      command += "q=2,";
    }
    command += last ? "m=0;" : "m=1;";
    command.append(payload, start, std::min(kKittyChunk, payload.size() - start));
    command += "\x1b\\";
    commands += command;
    if (payload.empty()) break;
  }
  AppendPassedOn(commands, tmux, out);
}

void KittyEncoder::Delete(bool tmux, std::string& out) {
  std::string command = "\x1b_Ga=d,d=I,q=2,i=";
  AppendNumber(kImageId, command);
  command += "\x1b\\";
  AppendPassedOn(command, tmux, out);
}

bool EncodeSixel(const std::uint32_t* pixels, int width, int height, std::size_t stride, bool tmux, std::string& out) {
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  // Each pixel's register, the registers in order of first appearance.
  std::vector<std::uint16_t> registers(w * h);
  std::vector<std::uint32_t> colours;
  std::unordered_map<std::uint32_t, std::uint16_t> registerOf;
  std::uint32_t lastColour = 0xFFFFFFFF;
  std::uint16_t lastRegister = 0;
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint32_t* row = pixels + y * stride;
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint32_t colour = row[x] & 0xFFFFFF;
      if (colour != lastColour) {
        const auto [entry, added] = registerOf.try_emplace(colour, static_cast<std::uint16_t>(colours.size()));
        if (added) {
          if (colours.size() == kMaxSixelColours) return false;
          colours.push_back(colour);
        }
        lastColour = colour;
        lastRegister = entry->second;
      }
      registers[y * w + x] = lastRegister;
    }
  }

  std::string sixel = "\x1bP0;1;0q\"1;1;";
  AppendNumber(static_cast<unsigned>(width), sixel);
  sixel += ';';
  AppendNumber(static_cast<unsigned>(height), sixel);
  const auto percent = [](std::uint32_t v) { return (v * 100 + 127) / 255; };
  for (std::size_t i = 0; i < colours.size(); ++i) {
    sixel += '#';
    AppendNumber(static_cast<unsigned>(i), sixel);
    sixel += ";2;";
    AppendNumber(percent(colours[i] >> 16 & 0xFF), sixel);
    sixel += ';';
    AppendNumber(percent(colours[i] >> 8 & 0xFF), sixel);
    sixel += ';';
    AppendNumber(percent(colours[i] & 0xFF), sixel);
  }

  // Band by band: the six rows' bits for each register that the band uses.
  std::vector<std::uint8_t> bits(colours.size() * w, 0);
  std::vector<std::size_t> lastColumn(colours.size(), 0);
  std::vector<std::uint16_t> used;
  const auto appendRun = [&sixel](std::uint8_t value, std::size_t count) {
    const char c = static_cast<char>('?' + value);
    if (count > 3) {
      sixel += '!';
      AppendNumber(static_cast<unsigned>(count), sixel);
      sixel += c;
    } else {
      sixel.append(count, c);
    }
  };
  for (std::size_t top = 0; top < h; top += 6) {
    used.clear();
    const std::size_t rows = std::min<std::size_t>(6, h - top);
    for (std::size_t r = 0; r < rows; ++r) {
      const std::uint16_t* row = registers.data() + (top + r) * w;
      for (std::size_t x = 0; x < w; ++x) {
        const std::uint16_t reg = row[x];
        if (lastColumn[reg] == 0) used.push_back(reg);
        std::uint8_t& cell = bits[std::size_t{reg} * w + x];
        cell = static_cast<std::uint8_t>(cell | 1u << r);
        lastColumn[reg] = std::max(lastColumn[reg], x + 1);
      }
    }
    for (std::size_t k = 0; k < used.size(); ++k) {
      const std::uint16_t reg = used[k];
      sixel += '#';
      AppendNumber(reg, sixel);
      std::uint8_t* line = bits.data() + std::size_t{reg} * w;
      const std::size_t end = lastColumn[reg];
      std::size_t x = 0;
      while (x < end) {
        const std::uint8_t value = line[x];
        std::size_t run = 1;
        while (x + run < end && line[x + run] == value) ++run;
        appendRun(value, run);
        x += run;
      }
      std::fill(line, line + end, std::uint8_t{0});
      lastColumn[reg] = 0;
      // $ back to the band's start for the next colour, - to the next band
      // (none after the last, which would move the cursor further down).
      if (k + 1 < used.size()) {
        sixel += '$';
      } else if (top + 6 < h) {
        sixel += '-';
      }
    }
  }
  sixel += "\x1b\\";
  AppendPassedOn(sixel, tmux, out);
  return true;
}

}  // namespace cloudplane
