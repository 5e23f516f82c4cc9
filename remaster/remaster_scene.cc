#include "remaster/remaster_scene.h"

#include <array>
#include <cstdint>

#include "remaster/srgb.h"

namespace cloudplane {

RemasterScene RemasterScene::Build(const Block& map, const DacTable& dac) {
  std::array<std::array<float, 3>, 256> linear{};
  auto decode = [](std::uint8_t v) { return static_cast<float>(SrgbToLinear(DacTo8Bits(v) / 255.0)); };
  for (std::size_t i = 0; i < dac.size(); ++i) {
    linear[i] = {decode(dac[i].red), decode(dac[i].green), decode(dac[i].blue)};
  }
  RemasterScene scene;
  scene.table_.assign(static_cast<std::size_t>(kTableRows) * kTableRowFloats, 0.0f);
  auto at = [&scene](int row, int channel, int column) -> float& {
    return scene.table_[static_cast<std::size_t>(row) * kTableRowFloats + channel * kMapCells + column];
  };
  for (int y = 0; y < kMapCells; ++y) {
    for (int x = 0; x < kMapCells; ++x) {
      const auto& colour = linear[map[static_cast<std::uint16_t>(y * kMapCells + x)]];
      for (int channel = 0; channel < 3; ++channel) at(kKnotRows + y, channel, x) = colour[channel];
    }
  }
  // The prefix integrals are summed in double and rounded once.
  for (int channel = 0; channel < 3; ++channel) {
    for (int x = 0; x < kMapCells; ++x) {
      double sum = 0.0;
      for (int y = 0; y < kMapCells; ++y) {
        at(kPrefixRows + y, channel, x) = static_cast<float>(sum);
        const double next = at(kKnotRows + (y + 1) % kMapCells, channel, x);
        sum += 0.5 * (at(kKnotRows + y, channel, x) + next);
      }
      at(kTotalsRow, channel, x) = static_cast<float>(sum);
    }
  }
  for (int channel = 0; channel < 3; ++channel) {
    double sum = 0.0;
    for (int x = 0; x < kMapCells; ++x) sum += at(kTotalsRow, channel, x);
    const auto mean = static_cast<float>(sum / (kMapCells * kMapCells));
    for (int x = 0; x < kMapCells; ++x) at(kMeanRow, channel, x) = mean;
  }
  return scene;
}

}  // namespace cloudplane
