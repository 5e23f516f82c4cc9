// ShownFrame and FrameObserver: what one refresh of the emulated display
// shows, worked out once for everything that watches a run.
//
// A FrameFeed is the VirtualPc's observer for all of them: at each refresh
// it tells (with a FrameTracker) whether a newly drawn frame is shown and
// which, and hands each of its FrameObservers, in the order they were added,
// the same ShownFrame; the screen through the DAC (Xrgb()) is converted at
// most once a refresh, for the first observer that asks. The console's and
// standard output's text reach them through the feed too.
//
//   FrameFeed feed;
//   feed.Add(&recorder);    // a FrameObserver: OnFrame(const ShownFrame&)
//   pc.AddObserver(&feed);
//
// A FrameObserver is a PcObserver as well: attached to a VirtualPc on its
// own (a test, a tool), it works the frames out for itself.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/virtual_pc.h"
#include "screen/frame_tracker.h"

namespace cloudplane {

class ShownFrame {
 public:
  ShownFrame(const VirtualPc& pc, bool videoWritten, bool isNew, const FrameTracker& tracker,
             std::vector<std::uint32_t>& xrgb)
      : pc_(pc), videoWritten_(videoWritten), isNew_(isNew), tracker_(tracker), xrgb_(xrgb) {}

  const VirtualPc& Pc() const { return pc_; }
  // Whether video memory was written since the refresh before.
  bool VideoWritten() const { return videoWritten_; }
  // Whether this refresh shows a newly drawn frame (in mode 13h).
  bool IsNew() const { return isNew_; }
  // The frames shown so far, this one included, and the last one's
  // FrameCounter and pass (FrameTracker); the counter means nothing before
  // the first.
  int FramesShown() const { return tracker_.FramesShown(); }
  std::int32_t FrameCounter() const { return tracker_.FrameCounter(); }
  int Pass() const { return tracker_.Pass(); }
  // The screen as it stands, 320x200 0x00RRGGBB words (ScreenToXrgb).
  const std::uint32_t* Xrgb() const;

 private:
  const VirtualPc& pc_;
  bool videoWritten_;
  bool isNew_;
  const FrameTracker& tracker_;
  std::vector<std::uint32_t>& xrgb_;
  mutable bool converted_ = false;
};

class FrameObserver : public PcObserver {
 public:
  virtual void OnFrame(const ShownFrame& frame) = 0;

  // On its own on a VirtualPc: the frames worked out here.
  void OnRefresh(const VirtualPc& pc, bool videoWritten) final;

 private:
  FrameTracker tracker_;
  std::vector<std::uint32_t> xrgb_;
};

class FrameFeed final : public PcObserver {
 public:
  void Add(FrameObserver* observer) { observers_.push_back(observer); }

  void OnRefresh(const VirtualPc& pc, bool videoWritten) override;
  void OnConsole(std::string_view text) override;
  void OnStandardOutput(std::string_view text) override;

 private:
  std::vector<FrameObserver*> observers_;
  FrameTracker tracker_;
  std::vector<std::uint32_t> xrgb_;
};

}  // namespace cloudplane
