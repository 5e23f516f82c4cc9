#include "host/terminal/graphics_choice.h"

#include "host/terminal/graphics_encoders.h"

namespace cloudplane {

GraphicsChoice ChooseGraphics(TerminalGraphics asked, const TerminalAnswers& answers, bool tmux) {
  GraphicsChoice choice;
  switch (asked) {
    case TerminalGraphics::kKitty:
      choice.protocol = GraphicsProtocol::kKitty;
      return choice;
    case TerminalGraphics::kSixel:
      choice.protocol = GraphicsProtocol::kSixel;
      return choice;
    case TerminalGraphics::kCells:
      return choice;
    case TerminalGraphics::kAuto:
      break;
  }
  if (answers.kittyGraphics) {
    choice.protocol = GraphicsProtocol::kKitty;
  } else if (answers.sixel) {
    choice.protocol = GraphicsProtocol::kSixel;
  } else if (tmux && !answers.deviceAttributes) {
    choice.passthroughHint = true;
  }
  return choice;
}

std::string GraphicsQueries(bool tmux) {
  std::string queries;
  AppendPassedOn("\x1b_Gi=" + std::to_string(kKittyQueryId) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\", tmux, queries);
  if (!tmux) AppendPassedOn("\x1b[14t", tmux, queries);
  AppendPassedOn("\x1b[16t", tmux, queries);
  AppendPassedOn("\x1b[?1;1;0S", tmux, queries);
  AppendPassedOn("\x1b[?2;1;0S", tmux, queries);
  AppendPassedOn("\x1b[c", tmux, queries);
  return queries;
}

const char* GraphicsName(GraphicsProtocol protocol) {
  switch (protocol) {
    case GraphicsProtocol::kKitty:
      return "kitty graphics";
    case GraphicsProtocol::kSixel:
      return "sixel";
    case GraphicsProtocol::kCells:
      break;
  }
  return "cells";
}

}  // namespace cloudplane
