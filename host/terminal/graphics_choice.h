// How a terminal run draws: the graphics protocol chosen from what the
// terminal answered, and what inside tmux takes.
//
// ChooseGraphics(asked, answers, tmux): --terminal-graphics kitty, sixel or
// cells is taken as asked. auto takes the kitty graphics protocol where the
// terminal accepted its query, else sixel where its device attributes list
// it, else cells. Inside tmux the answers are those of the terminal around
// it, through tmux's passthrough: when none came, passthrough is taken to be
// off and `passthroughHint` asks for the line that says how to turn it on.
// GraphicsName is the protocol as --stats names it.
//
// GraphicsQueries are the questions asked at the start: a kitty graphics
// query (a 1x1 image that is checked, never shown), the text area's and a
// cell's size in pixels, sixel's colour registers and largest picture, and
// last the primary device attributes, which every terminal answers; inside
// tmux each passes through to the terminal around it (tmux would answer
// the attributes itself, and its pane's size in pixels is the ioctl's).
#pragma once

#include <string>

#include "host/process/options.h"
#include "host/terminal/terminal_replies.h"

namespace cloudplane {

enum class GraphicsProtocol : unsigned char { kCells, kSixel, kKitty };

struct GraphicsChoice {
  GraphicsProtocol protocol = GraphicsProtocol::kCells;
  bool passthroughHint = false;
};

GraphicsChoice ChooseGraphics(TerminalGraphics asked, const TerminalAnswers& answers, bool tmux);

const char* GraphicsName(GraphicsProtocol protocol);

std::string GraphicsQueries(bool tmux);

// The line said at the end of a run inside tmux that drew cells for want of
// passthrough.
inline constexpr char kPassthroughHint[] =
    "inside tmux the terminal's own pixels (sixel, kitty graphics) pass only with passthrough: tmux set -g "
    "allow-passthrough on";

}  // namespace cloudplane
