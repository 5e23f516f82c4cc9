# The program's own sources and the emulated PC, the same for every build
# (native, browser, DOS): paths from the top of the tree. mk/dos.mk reads
# CLOUDPLANE_PROGRAM_SOURCES from here with scripts/source_list.sh, so the
# lists hold plain file names only.

# The program's procedures as every platform compiles them.
set(CLOUDPLANE_PROGRAM_SOURCES
  display/palette.cc display/present.cc
  driver/demo.cc
  map/build.cc map/noise.cc map/smooth.cc map/subdivide.cc
  render/kernel_pairs.cc render/plane.cc)
# The renderer's other kernels (SIMD, more streams) and the choice among
# them by processor; the DOS platform renders with the pairs alone and has
# its own choice (dos/kernel_choice.cc).
set(CLOUDPLANE_PROGRAM_KERNEL_SOURCES
  render/kernel_avx2.cc render/kernel_choice.cc render/kernel_sse.cc render/kernel_streams.cc)
set(CLOUDPLANE_MACHINE_SOURCES machine/bios_keys.cc machine/virtual_pc.cc)
# What every host needs from the emulated screen; no OS.
set(CLOUDPLANE_SCREEN_SOURCES screen/dac_colours.cc screen/picture_layout.cc screen/presentation.cc
  screen/screen_pixels.cc screen/shown_frame.cc)
# The screen's part for the remastered view, which needs the remaster library.
set(CLOUDPLANE_SCREEN_REMASTER_SOURCES screen/remaster_view.cc)
# The remastered view: the continuous plane at any size; no OS.
set(CLOUDPLANE_REMASTER_SOURCES
  remaster/kernel_avx2.cc remaster/kernel_avx512.cc remaster/kernel_choice.cc remaster/kernel_portable.cc remaster/kernel_sse41.cc
  remaster/kernel_wasm.cc remaster/line_terms.cc remaster/remaster_scene.cc remaster/remaster_workers.cc
  remaster/render_remaster.cc remaster/srgb.cc)
