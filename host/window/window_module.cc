#include "host/window/window_module.h"

#include <array>

namespace cloudplane {
namespace {

// A Window that the module made, reached through its table.
class ModuleWindow final : public Window {
 public:
  ModuleWindow(const WindowModuleApi& api, void* window) : api_(api), window_(window) {}
  ~ModuleWindow() override { api_.close(window_); }
  ModuleWindow(const ModuleWindow&) = delete;
  ModuleWindow& operator=(const ModuleWindow&) = delete;

  int WaitEvents(int timeoutMs, WindowEvent* events, int capacity) override {
    return api_.waitEvents(window_, timeoutMs, events, capacity);
  }
  void Wake() override { api_.wake(window_); }
  int Scale() const override { return api_.scale(window_); }
  void Show() override { api_.show(window_); }
  bool Shown() const override { return api_.shown(window_) != 0; }
  void ToggleFullscreen() override { api_.toggleFullscreen(window_); }
  void Draw(const std::uint32_t* screen, bool whole) override { api_.draw(window_, screen, whole ? 1 : 0); }
  void SetScaling(Scaling scaling) override { api_.setScaling(window_, scaling); }
  void DrawableSize(int& width, int& height) const override { api_.drawableSize(window_, &width, &height); }
  std::uint32_t* LockPicture(int width, int height, std::size_t& strideWords) override {
    return api_.lockPicture(window_, width, height, &strideWords);
  }
  void ShowPicture() override { api_.showPicture(window_); }
  double DisplayHz() const override { return api_.displayHz(window_); }
  bool PacedByDisplay() const override { return api_.pacedByDisplay(window_) != 0; }
  std::int64_t Presents() const override { return api_.presents(window_); }
  void SetTitle(const char* title) override { api_.setTitle(window_, title); }
  void SetOverlay(const std::uint32_t* pixels, int width, int height) override {
    api_.setOverlay(window_, pixels, width, height);
  }
  bool Fullscreen() const override { return api_.fullscreen(window_) != 0; }
  void WindowedSize(int& width, int& height) const override { api_.windowedSize(window_, &width, &height); }

 private:
  const WindowModuleApi& api_;
  void* window_;
};

}  // namespace

std::unique_ptr<Window> OpenWindow(const WindowSettings& settings, std::string& error) {
  const auto* api = LoadModule<WindowModuleApi>(kWindowModule, error);
  if (api == nullptr) return nullptr;
  std::array<char, 512> reason{};
  void* window = api->open(&settings, reason.data(), reason.size());
  if (window == nullptr) {
    error = reason.data();
    return nullptr;
  }
  return std::make_unique<ModuleWindow>(*api, window);
}

}  // namespace cloudplane
