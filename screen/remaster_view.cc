#include "screen/remaster_view.h"

#include <memory>

#include "core/block.h"
#include "map/build.h"
#include "screen/picture_layout.h"

namespace cloudplane {

RemasterView RemasterViewFor(int width, int height, bool widescreen) {
  const PictureRect fit = FitPicture(width, height);
  return RemasterView{width, height, widescreen, RemasterRect{fit.x, fit.y, fit.width, fit.height}};
}

RemasterView RemasterViewFor(int width, int height, const RemasterStyle& style) {
  RemasterView view = RemasterViewFor(width, height, style.widescreen);
  view.fill = style.fill;
  view.endless = style.endless;
  return view;
}

RemasterScene BuildRemasterScene(std::uint32_t seed, const DacTable& dac) {
  const auto map = std::make_unique<Block>();
  BuildMapFromSeed(*map, seed);
  return RemasterScene::Build(*map, dac);
}

}  // namespace cloudplane
