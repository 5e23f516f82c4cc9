#include "host/terminal/terminal_replies.h"

#include <charconv>
#include <vector>

namespace cloudplane {
namespace {

constexpr char kEscape = '\x1b';

// The numbers of a CSI sequence's parameters ("62;4;22"); an empty one is 0.
std::vector<int> Numbers(std::string_view parameters) {
  std::vector<int> numbers;
  for (;;) {
    const auto semicolon = parameters.find(';');
    const std::string_view one = parameters.substr(0, semicolon);
    int value = 0;
    std::from_chars(one.data(), one.data() + one.size(), value);
    numbers.push_back(value);
    if (semicolon == std::string_view::npos) break;
    parameters.remove_prefix(semicolon + 1);
  }
  return numbers;
}

// How long the escape sequence at the start of `bytes` is: 0 while it is
// incomplete. `bytes` starts with ESC.
std::size_t SequenceLength(std::string_view bytes) {
  if (bytes.size() < 2) return 0;
  const char kind = bytes[1];
  if (kind == '[') {
    // CSI: parameter and intermediate bytes, then a final byte in @ to ~.
    for (std::size_t i = 2; i < bytes.size(); ++i) {
      if (bytes[i] >= '@' && bytes[i] <= '~') return i + 1;
    }
    return 0;
  }
  if (kind == '_' || kind == 'P' || kind == ']') {
    // APC, DCS, OSC: up to the string terminator (ESC \, or BEL for OSC).
    for (std::size_t i = 2; i < bytes.size(); ++i) {
      if (bytes[i] == '\a' && kind == ']') return i + 1;
      if (bytes[i] == kEscape && i + 1 < bytes.size() && bytes[i + 1] == '\\') return i + 2;
    }
    return 0;
  }
  if (kind == 'O') return bytes.size() >= 3 ? 3 : 0;  // SS3: a function key
  return 2;                                           // ESC and one byte: Alt and a key
}

}  // namespace

bool TerminalReplies::Feed(std::string_view bytes) {
  bool key = false;
  std::string buffer;
  if (!held_.empty()) {
    buffer = std::move(held_) + std::string(bytes);
    held_.clear();
    bytes = buffer;
  }
  while (!bytes.empty()) {
    if (bytes[0] != kEscape) {
      key = true;
      bytes.remove_prefix(1);
      continue;
    }
    const std::size_t length = SequenceLength(bytes);
    if (length == 0) {
      held_ = std::string(bytes);
      break;
    }
    if (!TakeReply(bytes.substr(0, length))) key = true;
    bytes.remove_prefix(length);
  }
  return key;
}

bool TerminalReplies::Flush() {
  const bool key = !held_.empty();
  held_.clear();
  return key;
}

bool TerminalReplies::TakeReply(std::string_view sequence) {
  if (sequence.size() > 4 && sequence[1] == '_' && sequence[2] == 'G') {
    TakeKittyReply(sequence.substr(3, sequence.size() - 5));
    return true;
  }
  if (sequence[1] != '[' || sequence.size() < 3) return false;
  std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  const char final = sequence.back();
  const bool privateMarker = !parameters.empty() && parameters[0] == '?';
  if (privateMarker) parameters.remove_prefix(1);
  for (const char c : parameters) {
    if ((c < '0' || c > '9') && c != ';') return false;
  }
  if (final == 'c' && privateMarker) {
    TakeCsiReply(parameters, final);
    return true;
  }
  if ((final == 't' && !privateMarker && (parameters.starts_with("4;") || parameters.starts_with("6;"))) ||
      (final == 'S' && privateMarker)) {
    TakeCsiReply(parameters, final);
    return true;
  }
  return false;
}

void TerminalReplies::TakeKittyReply(std::string_view body) {
  // "i=31;OK", or "i=31;ENOTSUPPORTED:..." from a terminal that refuses it.
  const auto semicolon = body.find(';');
  if (semicolon == std::string_view::npos) return;
  const std::string_view keys = body.substr(0, semicolon);
  const std::string_view message = body.substr(semicolon + 1);
  const std::string id = "i=" + std::to_string(kKittyQueryId);
  bool ours = false;
  std::string_view rest = keys;
  for (;;) {
    const auto comma = rest.find(',');
    if (rest.substr(0, comma) == id) ours = true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (ours && message == "OK") answers_.kittyGraphics = true;
}

void TerminalReplies::TakeCsiReply(std::string_view parameters, char final) {
  const std::vector<int> numbers = Numbers(parameters);
  if (final == 'c') {
    answers_.deviceAttributes = true;
    // The first number is the terminal's class; the rest are its features.
    for (std::size_t i = 1; i < numbers.size(); ++i) {
      if (numbers[i] == 4) answers_.sixel = true;
    }
    return;
  }
  if (final == 't') {
    if (numbers.size() != 3 || numbers[1] <= 0 || numbers[2] <= 0) return;
    if (numbers[0] == 4) {
      answers_.pixelHeight = numbers[1];
      answers_.pixelWidth = numbers[2];
    } else {
      answers_.cellHeight = numbers[1];
      answers_.cellWidth = numbers[2];
    }
    return;
  }
  // XTSMGRAPHICS: item ; status (0 is success) ; values.
  if (numbers.size() >= 3 && numbers[1] == 0) {
    if (numbers[0] == 1) answers_.colourRegisters = numbers[2];
    if (numbers[0] == 2 && numbers.size() >= 4) {
      answers_.sixelMaxWidth = numbers[2];
      answers_.sixelMaxHeight = numbers[3];
    }
  }
}

}  // namespace cloudplane
