/*
 * Gives capture tests a scratch directory and an in-process run of the demo. RunInProcess attaches
 * a FrameCallback to the machine, which turns refreshes into numbered frames and queues the key
 * that ends a limited run.
 */
#include "tests/support/capture_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "driver/demo.h"
#include "screen/frame_tracker.h"

namespace cloudplane::testing {

TempDir::TempDir() {
  std::string pattern = "/tmp/cloudplane-test.XXXXXX";
  // mkdtemp fills in the X's in place. On failure path_ stays empty, and the destructor then
  // removes nothing.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Expand(std::string arg) const {
  if (const auto at = arg.find("DIR"); at != std::string::npos) arg.replace(at, 3, path_);
  return arg;
}

std::vector<std::string> TempDir::Names() const { return NamesIn(path_); }

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

class FrameCallback final : public PcObserver {
 public:
  FrameCallback(VirtualPc& pc, int frames, const std::function<void(int, const VirtualPc&)>& onFrame)
      : pc_(pc), frames_(frames), onFrame_(onFrame) {}
  void OnRefresh(const VirtualPc& pc, bool videoWritten) override {
    if (!tracker_.Refresh(pc, videoWritten)) return;
    onFrame_(tracker_.FramesShown() - 1, pc);
    // With frames_ = 3 the key is queued right after the callback for frame 2. A one-frame run is
    // excluded because RunInProcess queued its key before the start.
    if (frames_ > 1 && tracker_.FramesShown() == frames_) pc_.QueueKey(0x1C0D);
  }

 private:
  VirtualPc& pc_;
  int frames_;
  // A reference to the caller's function, valid because RunInProcess returns only after RunDemo
  // does.
  const std::function<void(int, const VirtualPc&)>& onFrame_;
  FrameTracker tracker_;
};

}  // namespace

void RunInProcess(int frames, const std::function<void(int, const VirtualPc&)>& onFrame,
                  const std::vector<PcObserver*>& observers) {
  VirtualPc pc;
  if (frames == 1) pc.QueueKey(0x1C0D);
  FrameCallback callback(pc, frames, onFrame);
  pc.AddObserver(&callback);
  for (PcObserver* observer : observers) pc.AddObserver(observer);
  RunDemo(pc);
}

}  // namespace cloudplane::testing
