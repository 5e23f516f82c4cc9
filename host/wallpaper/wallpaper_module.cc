#include "host/wallpaper/wallpaper_module.h"

#include <array>

namespace cloudplane {

bool Wallpaper::Wait(int timeoutMs, std::vector<WallpaperOutput>& wanted, std::string& error) {
  // More outputs than anyone has; the rest are told at the next call.
  constexpr int kMostOutputs = 16;
  std::array<WallpaperOutput, kMostOutputs> outputs{};
  std::array<char, 256> reason{};
  const int count = api_.wait(client_, timeoutMs, outputs.data(), kMostOutputs, reason.data(), reason.size());
  wanted.clear();
  if (count < 0) {
    error = reason.data();
    return false;
  }
  wanted.assign(outputs.begin(), outputs.begin() + count);
  return true;
}

std::unique_ptr<Wallpaper> OpenWallpaper(std::string& error) {
  const auto* api = LoadModule<WallpaperModuleApi>(kWallpaperModule, error);
  if (api == nullptr) return nullptr;
  std::array<char, 256> reason{};
  void* client = api->open(reason.data(), reason.size());
  if (client == nullptr) {
    error = reason.data();
    return nullptr;
  }
  return std::make_unique<Wallpaper>(*api, client);
}

}  // namespace cloudplane
