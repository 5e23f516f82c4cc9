// The remastered view as every host shows it: where its picture goes in an
// output of any size, and the scene it is drawn from.
//
//   const RemasterView view = RemasterViewFor(1920, 1080, /*widescreen=*/true);
//   const RemasterScene scene = BuildRemasterScene(kMapSeed, pc.Dac());
//   RenderRemaster(scene, counter, view, pixels, 1920, 0, 1080);
//
// RemasterViewFor puts the 4:3 picture where the exact view puts the screen
// (FitPicture: centred, as large as fits); with `widescreen` the band runs
// over the whole width at that picture's scale; with a RemasterStyle's
// `fill` the plane fills the whole output and with its `endless` the eye is
// the endless clock's (render_remaster.h). BuildRemasterScene builds the
// map again from the seed, as the program built it before it went into
// graphics, and the scene from the DAC the program loaded; the build has a
// noise state of its own, so a host may call it on any thread at any moment
// of the run.
#pragma once

#include <cstdint>

#include "machine/virtual_pc.h"
#include "remaster/remaster_scene.h"
#include "remaster/render_remaster.h"

namespace cloudplane {

// How the remastered view is framed and clocked: --widescreen, --fill,
// --endless.
struct RemasterStyle {
  bool widescreen = false;
  bool fill = false;
  bool endless = false;
};

RemasterView RemasterViewFor(int width, int height, bool widescreen);
RemasterView RemasterViewFor(int width, int height, const RemasterStyle& style);

RemasterScene BuildRemasterScene(std::uint32_t seed, const DacTable& dac);

}  // namespace cloudplane
