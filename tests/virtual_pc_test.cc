#include "machine/virtual_pc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cloudplane {
namespace {

// What observers are told, in order.
struct Event {
  std::string kind;  // "refresh", "console" or "stdout"
  bool videoWritten = false;
  std::uint8_t mode = 0;
  std::uint8_t firstPixel = 0;  // video memory offset 0 as the observer saw it
  std::string text;
};

// Copies what it needs inside each callback. The pc passed in is live, so its mode and pixels read
// after the run would show the last state and not the one at the refresh; a string_view owns no
// text, so that is copied into a string.
class Recorder final : public PcObserver {
 public:
  void OnRefresh(const VirtualPc& pc, bool videoWritten) override {
    events.push_back({"refresh", videoWritten, pc.Mode(), pc.Video()[0], {}});
  }
  void OnConsole(std::string_view text) override { events.push_back({"console", false, 0, 0, std::string(text)}); }
  void OnStandardOutput(std::string_view text) override {
    events.push_back({"stdout", false, 0, 0, std::string(text)});
  }
  std::vector<Event> events;
};

void Poke(VirtualPc& pc, std::uint16_t offset, std::uint8_t value) { pc.WriteVideo(offset, &value, 1); }

std::string Blank() { return std::string(kTextColumns, ' '); }
// Pads to the full width because a row is compared whole: RowOf("L2") is L2 and 78 spaces, so
// leftovers to the right of the text fail the test too.
std::string RowOf(std::string start) {
  start.resize(kTextColumns, ' ');
  return start;
}

// Bit 7 is a request to the mode set and not part of the mode, so kModeGraphics | 0x80 reads back
// as plain kModeGraphics.
TEST(VirtualPcTest, VideoModesSetAndReadBack) {
  struct Case {
    std::uint8_t start, set, expected;
  };
  constexpr Case kCases[] = {
      {kModeText, kModeGraphics, kModeGraphics}, {kModeGraphics, kModeText, kModeText},
      {kModeText, kModeMono, kModeMono},         {kModeMono, kModeText, kModeText},
      {kModeMono, kModeMono, kModeMono},         {kModeText, kModeGraphics | 0x80, kModeGraphics},
  };
  for (const Case& c : kCases) {
    VirtualPc pc(VirtualPc::kDefaultFreeMemory, c.start);
    EXPECT_EQ(pc.Mode(), c.start);
    pc.SetVideoMode(c.set);
    EXPECT_EQ(pc.Mode(), c.expected) << "from " << int{c.start} << " set " << int{c.set};
  }
}

// A new pc is already in text mode, so the kModeText case also shows that setting the current mode
// again still clears.
TEST(VirtualPcTest, ModeSetClearsVideoMemoryAndTextScreenUnlessBitSevenIsSet) {
  struct Case {
    std::uint8_t mode;
    bool cleared;
  };
  constexpr Case kCases[] = {
      {kModeGraphics, true}, {kModeText, true}, {kModeMono, true}, {kModeGraphics | 0x80, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(int{c.mode});
    VirtualPc pc;
    pc.WriteConsole("Generating map...\r\n");
    Poke(pc, 0, 7);
    // The last byte of the 64 KiB window lies beyond the 64000 pixels on screen; the clear has to
    // reach it as well.
    Poke(pc, 65535, 9);
    pc.SetVideoMode(c.mode);
    if (c.cleared) {
      EXPECT_EQ(pc.Video(), VideoMemory{});
      for (int row = 0; row < kTextRows; ++row) EXPECT_EQ(pc.TextRow(row), Blank()) << "row " << row;
      EXPECT_EQ(pc.CursorRow(), 0);
      EXPECT_EQ(pc.CursorColumn(), 0);
    } else {
      EXPECT_EQ(pc.Video()[0], 7);
      EXPECT_EQ(pc.Video()[65535], 9);
      EXPECT_EQ(pc.TextRow(0), RowOf("Generating map..."));
    }
  }
}

TEST(VirtualPcTest, VideoMemoryWindowWrapsAtItsEnd) {
  VirtualPc pc;
  pc.SetVideoMode(kModeGraphics);
  Poke(pc, 199 * kScreenWidth + 319, 42);  // pixel (319, 199), the last on screen
  EXPECT_EQ(pc.Video()[63999], 42);

  const std::uint8_t run[] = {1, 2, 3, 4, 5};
  // Offsets are 16 bits wide: the first three bytes fill 65533 to 65535 and the last two go on at
  // 0 and 1. Offset 2 must stay untouched.
  pc.WriteVideo(65533, run, sizeof run);
  EXPECT_EQ(pc.Video()[65533], 1);
  EXPECT_EQ(pc.Video()[65534], 2);
  EXPECT_EQ(pc.Video()[65535], 3);
  EXPECT_EQ(pc.Video()[0], 4);
  EXPECT_EQ(pc.Video()[1], 5);
  EXPECT_EQ(pc.Video()[2], 0);
}


// Rows written in one call land where the same rows written one by one do,
// whether they stay inside the window (the program's frame, copied in one
// go) or run past its end and wrap; and they mark the video as written.
TEST(VirtualPcTest, VideoRowsInOneCallAsRowByRow) {
  struct Case {
    const char* name;
    std::uint16_t offset;
    unsigned rows;
    unsigned rowBytes;
  };
  const Case kCases[] = {
      {"the program's frame", 32, 96, 256},
      {"rows past the window's end", 65000, 4, 256},
      {"short rows", 100, 3, 7},
  };
  std::vector<std::uint8_t> source(1024 * 8);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 7 + 1);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    VirtualPc together;
    VirtualPc apart;
    Recorder recorder;
    together.AddObserver(&recorder);
    together.WriteVideoRows(c.offset, source.data(), c.rows, c.rowBytes, 80, kScreenWidth);
    for (unsigned k = 0; k < c.rows; ++k) {
      apart.WriteVideo(static_cast<std::uint16_t>(c.offset + k * kScreenWidth), source.data() + k * 80, c.rowBytes);
    }
    EXPECT_EQ(together.Video(), apart.Video());
    together.KeyWaiting();
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_TRUE(recorder.events[0].videoWritten);
  }
}
TEST(VirtualPcTest, DacTakesThreeSixBitValuesPerEntryAndAdvances) {
  struct Case {
    const char* name;
    std::uint8_t index;
    std::vector<std::uint8_t> values;
    std::vector<std::pair<int, DacEntry>> expected;
  };
  const Case kCases[] = {
      {"two entries", 5, {1, 2, 3, 4, 5, 6}, {{5, {1, 2, 3}}, {6, {4, 5, 6}}, {7, {0, 0, 0}}, {4, {0, 0, 0}}}},
      {"six bits kept", 0, {0xFF, 0x40, 0x3F}, {{0, {63, 0, 63}}}},
      {"wraps past 255", 255, {10, 11, 12, 13, 14, 15}, {{255, {10, 11, 12}}, {0, {13, 14, 15}}}},
      {"partial entry", 9, {20, 21}, {{9, {20, 21, 0}}, {10, {0, 0, 0}}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    VirtualPc pc;
    pc.OutPort(kDacWriteIndexPort, c.index);
    for (const std::uint8_t value : c.values) pc.OutPort(kDacDataPort, value);
    for (const auto& [index, entry] : c.expected) EXPECT_EQ(pc.Dac()[index], entry) << "entry " << index;
  }

  // A new index restarts the entry at red; other ports leave the DAC alone.
  VirtualPc pc;
  pc.OutPort(kDacWriteIndexPort, 1);
  pc.OutPort(kDacDataPort, 30);
  pc.OutPort(0x3C7, 2);
  pc.OutPort(0x3C8 + 2, 31);
  pc.OutPort(kDacWriteIndexPort, 2);
  for (const std::uint8_t value : {40, 41, 42}) pc.OutPort(kDacDataPort, value);
  EXPECT_EQ(pc.Dac()[1], (DacEntry{30, 0, 0}));
  EXPECT_EQ(pc.Dac()[2], (DacEntry{40, 41, 42}));
}

TEST(VirtualPcTest, TextScreenCursorLineEndsScrollAndWrap) {
  // 26 lines on 25 rows, each with a line end. The line ends of L24 and L25 both come on the
  // bottom row and scroll once each, so L0 and L1 are gone, L2 is on top, L25 is on row 23 and row
  // 24 is blank.
  std::string twentySix;
  for (int line = 0; line < 26; ++line) {
    twentySix += 'L';
    twentySix += std::to_string(line);
    twentySix += "\r\n";
  }
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<int, std::string>> rows;  // row, its start
    int cursorRow, cursorColumn;
  };
  // In the last case 24 line feeds bring the cursor to row 24 and 80 z fill that row. The y then
  // needs a new row, so the z move up to row 23 and the cursor ends at column 1 of row 24.
  const Case kCases[] = {
      {"line end", "Generating map...\r\n", {{0, "Generating map..."}, {1, ""}}, 1, 0},
      {"CR returns to column 0", "abc\rX", {{0, "Xbc"}}, 0, 1},
      {"LF keeps the column", "ab\ncd", {{0, "ab"}, {1, "  cd"}}, 1, 4},
      {"scrolls at the bottom", twentySix, {{0, "L2"}, {22, "L24"}, {23, "L25"}, {24, ""}}, 24, 0},
      {"wraps at column 80", std::string(80, 'a') + "b", {{0, std::string(80, 'a')}, {1, "b"}}, 1, 1},
      {"wraps and scrolls at the last cell",
       std::string(24, '\n') + std::string(80, 'z') + "y",
       {{22, ""}, {23, std::string(80, 'z')}, {24, "y"}},
       24,
       1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    VirtualPc pc;
    pc.WriteConsole(c.text);
    for (const auto& [row, start] : c.rows) EXPECT_EQ(pc.TextRow(row), RowOf(start)) << "row " << row;
    EXPECT_EQ(pc.CursorRow(), c.cursorRow);
    EXPECT_EQ(pc.CursorColumn(), c.cursorColumn);
    // Console text goes to the screen only and must not turn up in the captured standard output.
    EXPECT_EQ(pc.StandardOutput(), "");
  }
}

TEST(VirtualPcTest, KeyboardPollLeavesKeysQueuedAndQueueHoldsFifteen) {
  VirtualPc pc;
  EXPECT_FALSE(pc.KeyWaiting());
  EXPECT_TRUE(pc.QueueKey(0x1C0D));
  for (int poll = 0; poll < 3; ++poll) EXPECT_TRUE(pc.KeyWaiting());
  EXPECT_EQ(pc.KeysQueued(), 1u);

  // Starts at 1 because one key is already queued; 14 more make 15. The next key is refused by the
  // return value and leaves the queue as it was.
  for (std::size_t i = 1; i < VirtualPc::kKeyQueueSize; ++i) EXPECT_TRUE(pc.QueueKey(0x1E61));
  EXPECT_EQ(pc.KeysQueued(), 15u);
  EXPECT_FALSE(pc.QueueKey(0x1E61));
  EXPECT_EQ(pc.KeysQueued(), 15u);
  EXPECT_TRUE(pc.KeyWaiting());
}

// A remainder smaller than a block is never handed out: 131071 bytes give one block of 65536 and
// leave 65535 free.
TEST(VirtualPcTest, MemoryPoolGivesWholeBlocksFromItsFreeSize) {
  struct Case {
    std::uint32_t freeMemory;
    int blocks;
  };
  constexpr Case kCases[] = {{0, 0},      {65535, 0},  {65536, 1},
                             {131071, 1}, {131072, 2}, {VirtualPc::kDefaultFreeMemory, 4}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.freeMemory);
    VirtualPc pc(c.freeMemory);
    std::vector<Block*> blocks;
    while (Block* block = pc.ObtainBlock()) {
      // A different value for each block: if two overlapped, the later fill would change the first
      // or last byte of the earlier one, which is checked below.
      block->bytes.fill(static_cast<std::uint8_t>(blocks.size() + 1));  // every byte is the block's own
      blocks.push_back(block);
      // Ends the loop at nine blocks if the pool never returns null; the count check then fails
      // and the test doesn't hang.
      if (blocks.size() > 8) break;
    }
    ASSERT_EQ(static_cast<int>(blocks.size()), c.blocks);
    EXPECT_EQ(pc.FreeMemory(), c.freeMemory - static_cast<std::uint32_t>(c.blocks) * kBlockSize);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(blocks[i]->bytes.front(), i + 1);
      EXPECT_EQ(blocks[i]->bytes.back(), i + 1);
    }
    EXPECT_EQ(pc.ObtainBlock(), nullptr);
  }
}

// Each write is forwarded as an event of its own, while StandardOutput() joins the pieces. The
// text "hi" starts at column 0, so standard output neither shows on the text screen nor moves its
// cursor.
TEST(VirtualPcTest, StandardOutputIsCapturedAndForwardedApartFromTheConsole) {
  VirtualPc pc;
  Recorder recorder;
  pc.AddObserver(&recorder);
  pc.WriteStandardOutput("Runtime error ");
  pc.WriteConsole("hi");
  pc.WriteStandardOutput("203\r\n");
  EXPECT_EQ(pc.StandardOutput(), "Runtime error 203\r\n");
  EXPECT_EQ(pc.TextRow(0), RowOf("hi"));
  ASSERT_EQ(recorder.events.size(), 3u);
  EXPECT_EQ(recorder.events[0].kind, "stdout");
  EXPECT_EQ(recorder.events[0].text, "Runtime error ");
  EXPECT_EQ(recorder.events[1].kind, "console");
  EXPECT_EQ(recorder.events[1].text, "hi");
  EXPECT_EQ(recorder.events[2].kind, "stdout");
  EXPECT_EQ(recorder.events[2].text, "203\r\n");
}

// videoWritten tells whether video memory was written since the refresh before, and each refresh
// resets it. The clear done by a mode set doesn't count as a write, which is why refresh 2 expects
// false.
TEST(VirtualPcTest, RefreshAtEachPollAndBeforeEachModeSet) {
  VirtualPc pc;
  Recorder recorder;
  pc.AddObserver(&recorder);

  pc.SetVideoMode(kModeGraphics);  // refresh 1: the text screen, before the switch
  pc.KeyWaiting();                 // 2: nothing drawn yet
  Poke(pc, 0, 5);
  Poke(pc, 1, 6);
  pc.KeyWaiting();  // 3: drawn
  pc.KeyWaiting();  // 4: nothing new
  Poke(pc, 0, 8);
  // Queuing a key causes no refresh by itself; the poll on the next line does.
  pc.QueueKey(0x1C0D);
  pc.KeyWaiting();  // 5: drawn
  Poke(pc, 0, 9);
  pc.SetVideoMode(kModeText);   // 6: drawn, seen in mode 13h before the clear
  pc.OutPort(kDacDataPort, 1);  // neither ports nor console text refresh
  pc.WriteStandardOutput("");

  struct Expected {
    bool videoWritten;
    std::uint8_t mode;
    std::uint8_t firstPixel;
  };
  // One entry for each refresh numbered above. The fourth still sees pixel 5: the flag is reset,
  // the picture stays.
  constexpr Expected kRefreshes[] = {{false, kModeText, 0},     {false, kModeGraphics, 0}, {true, kModeGraphics, 5},
                                     {false, kModeGraphics, 5}, {true, kModeGraphics, 8},  {true, kModeGraphics, 9}};
  std::vector<Event> refreshes;
  for (const Event& event : recorder.events) {
    if (event.kind == "refresh") refreshes.push_back(event);
  }
  // An assertion that stops the test, since the loop below indexes kRefreshes by the number of
  // refreshes recorded.
  ASSERT_EQ(refreshes.size(), std::size(kRefreshes));
  EXPECT_EQ(pc.Refreshes(), std::size(kRefreshes));
  for (std::size_t i = 0; i < refreshes.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(refreshes[i].videoWritten, kRefreshes[i].videoWritten);
    EXPECT_EQ(refreshes[i].mode, kRefreshes[i].mode);
    EXPECT_EQ(refreshes[i].firstPixel, kRefreshes[i].firstPixel);
  }
}

}  // namespace
}  // namespace cloudplane
