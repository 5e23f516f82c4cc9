// TerminalReplies: what a terminal answers to the terminal host's queries,
// told apart from the keys typed on it.
//
// Feed() takes bytes as read from the terminal's input and picks out the
// replies it knows: the kitty graphics protocol's answer to a query (an APC
// "G" with "OK" for the query's image id), the primary device attributes
// (CSI ? Ps ; ... c, where 4 means sixel), the text area's size in pixels
// (CSI 4 ; height ; width t) and a cell's (CSI 6 ; height ; width t), and
// the graphics attributes (CSI ? 1 ; 0 ; N S, the colour registers; CSI ? 2 ;
// 0 ; W ; H S, the largest sixel picture). Every other byte, or escape
// sequence, is a key: Feed() returns whether there was one. A reply cut by a
// read is held until the rest comes; Flush() counts what is held as a key
// (a lone Escape) and tells whether there was any. No OS calls.
//
//   TerminalReplies replies;
//   if (replies.Feed(bytes)) ...a key...
//   if (replies.Answers().deviceAttributes) ...the terminal has answered...
#pragma once

#include <string>
#include <string_view>

namespace cloudplane {

// The image id of the kitty graphics query.
inline constexpr int kKittyQueryId = 31;

struct TerminalAnswers {
  bool kittyGraphics = false;     // the query's image was accepted
  bool deviceAttributes = false;  // the primary device attributes came
  bool sixel = false;             // and they list sixel graphics
  int pixelWidth = 0;             // the text area, 0 when not told
  int pixelHeight = 0;
  int cellWidth = 0;  // one cell, 0 when not told
  int cellHeight = 0;
  int colourRegisters = 0;  // sixel colour registers, 0 when not told
  int sixelMaxWidth = 0;    // the largest sixel picture, 0 when not told
  int sixelMaxHeight = 0;
};

class TerminalReplies {
 public:
  bool Feed(std::string_view bytes);
  bool Flush();
  bool Holding() const { return !held_.empty(); }
  const TerminalAnswers& Answers() const { return answers_; }

 private:
  // Whether `sequence`, a whole escape sequence, is a reply (and notes it).
  bool TakeReply(std::string_view sequence);
  void TakeKittyReply(std::string_view body);
  void TakeCsiReply(std::string_view parameters, char final);

  TerminalAnswers answers_;
  std::string held_;  // an escape sequence not yet complete
};

}  // namespace cloudplane
