// cloudplane_smoke: a check of the Windows cross build's compiler and libraries.
//
//   cloudplane_smoke [--window] [--png FILE.png] [--gif FILE.gif]
//
// Runs the program on a VirtualPc, headless and unpaced on a std::thread (or,
// with --window, shown in an SDL window near 70 Hz until the end, a key or a
// close), and prints the exit code, the frames shown, zlib's CRC-32 of the
// last screen shown and of every shown screen one after another, and the
// libraries' versions. --png and --gif write that last screen, indexed, with
// libpng and giflib. This is not the program's host: it shows that threads,
// SDL2, libpng, giflib, zlib and CLI11 work in a static Windows executable,
// and its CRCs can be compared with a native run's.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <CLI/CLI.hpp>
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "driver/demo.h"
#include "machine/virtual_pc.h"

namespace {

using cloudplane::VirtualPc;
// One byte per pixel, a palette index, so this is both the pixel count and the length that goes
// into the CRCs.
constexpr int kScreenBytes = cloudplane::kScreenWidth * cloudplane::kScreenHeight;

using Colours = std::array<std::uint8_t, 3 * 256>;

// The DAC's 6-bit components widened to 8 bits, rounded.
Colours WidenDac(const cloudplane::DacTable& dac) {
  Colours colours{};
  for (std::size_t i = 0; i < dac.size(); ++i) {
    // Adding 31, just under half of 63, rounds to the nearest value: 0 stays 0, 32 gives 8191 / 63
    // = 130, and 63 gives 16096 / 63 = 255.
    const auto widen = [](std::uint8_t v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); };
    colours[3 * i] = widen(dac[i].red);
    colours[3 * i + 1] = widen(dac[i].green);
    colours[3 * i + 2] = widen(dac[i].blue);
  }
  return colours;
}

// Keeps the last screen shown and the CRC of all shown screens in order.
class ScreenKeeper final : public cloudplane::PcObserver {
 public:
  void OnRefresh(const VirtualPc& pc, bool videoWritten) override {
    // Refreshes without newly written video, or outside graphics mode, are not counted, so the
    // screen kept stays the last graphics one if the mode changes afterwards.
    if (!videoWritten || pc.Mode() != cloudplane::kModeGraphics) return;
    ++framesShown_;
    video_ = pc.Video();
    dac_ = pc.Dac();
    // Feeding the previous value back in gives the CRC of all the screens laid end to end, so
    // their order and number matter. It covers palette indices and not the DAC, so a change of
    // colours alone leaves it the same.
    runCrc_ = crc32(runCrc_, video_.data(), kScreenBytes);
  }

  int FramesShown() const { return framesShown_; }
  const cloudplane::VideoMemory& Video() const { return video_; }
  const cloudplane::DacTable& Dac() const { return dac_; }
  std::uint32_t LastCrc() const { return static_cast<std::uint32_t>(crc32(0L, video_.data(), kScreenBytes)); }
  std::uint32_t RunCrc() const { return static_cast<std::uint32_t>(runCrc_); }

 private:
  int framesShown_ = 0;
  cloudplane::VideoMemory video_{};
  cloudplane::DacTable dac_{};
  // Given a null buffer, crc32 returns the starting value that zlib wants for a new checksum.
  uLong runCrc_ = crc32(0L, nullptr, 0);
};

// Shows each new frame in an SDL window, paced to the VGA's 70.086 Hz; a key
// or closing the window queues a keystroke, which ends the program's run.
class WindowShow final : public cloudplane::PcObserver {
 public:
  WindowShow(VirtualPc& pc, SDL_Renderer* renderer, SDL_Texture* texture)
      : pc_(pc), renderer_(renderer), texture_(texture), next_(SDL_GetPerformanceCounter()) {}

  void OnRefresh(const VirtualPc& pc, bool videoWritten) override {
    SDL_Event event;
    // Events are drained before the early return below, so a key or a close is noticed during
    // refreshes that draw nothing.
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_QUIT || event.type == SDL_KEYDOWN) pc_.QueueKey(0x011B);  // Esc
    }
    if (!videoWritten || pc.Mode() != cloudplane::kModeGraphics) return;
    const Colours colours = WidenDac(pc.Dac());
    std::vector<std::uint32_t> pixels(kScreenBytes);
    for (int i = 0; i < kScreenBytes; ++i) {
      // Three bytes per palette entry: index 5 reads its red, green and blue from colours[15] to
      // colours[17], packed below as 0x00RRGGBB for the XRGB8888 texture.
      const std::size_t c = 3 * static_cast<std::size_t>(pc.Video()[static_cast<std::size_t>(i)]);
      pixels[static_cast<std::size_t>(i)] =
          (std::uint32_t{colours[c]} << 16) | (std::uint32_t{colours[c + 1]} << 8) | colours[c + 2];
    }
    SDL_UpdateTexture(texture_, nullptr, pixels.data(), cloudplane::kScreenWidth * 4);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    // 25175000 / (800 * 449) is about 70.086 frames a second. With a 10 MHz counter the step is
    // 142681 ticks, about 14.27 ms. Multiplying before dividing keeps the precision.
    next_ += SDL_GetPerformanceFrequency() * 800 * 449 / 25175000;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (next_ > now) {
      // The delay is cut to whole milliseconds, but the next deadline is counted from next_ and
      // not from the time of waking, so the lost fractions don't add up.
      SDL_Delay(static_cast<Uint32>((next_ - now) * 1000 / SDL_GetPerformanceFrequency()));
    } else {
      // After a late frame the schedule restarts from now, so the show doesn't rush through frames
      // to catch up.
      next_ = now;
    }
    SDL_RenderPresent(renderer_);
  }

 private:
  // Held as non-const because OnRefresh gets the machine as const, while QueueKey has to change
  // it. The renderer and texture are borrowed: RunInWindow creates and destroys them.
  VirtualPc& pc_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  Uint64 next_;
};

// Runs the program on the calling thread, so the observer polls events and draws on the thread
// that initialised SDL's video. Returns 1 if the window can't be set up, otherwise the program's
// exit code.
int RunInWindow(VirtualPc& pc) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "cloudplane: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("cloudplane smoke", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, 0);
  // Each step is tried only if the one before it worked, so the single check of the texture covers
  // the window and renderer too.
  SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture = renderer != nullptr
                             ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                                 cloudplane::kScreenWidth, cloudplane::kScreenHeight)
                             : nullptr;
  if (texture == nullptr) {
    std::fprintf(stderr, "cloudplane: cannot open a window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    std::printf("window: SDL video driver %s, renderer %s\n", SDL_GetCurrentVideoDriver(), info.name);
  }
  WindowShow show(pc, renderer, texture);
  pc.AddObserver(&show);
  const int exitCode = cloudplane::RunDemo(pc);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return exitCode;
}

// Writes the bytes to a temporary beside the file, then renames it over the
// file, so that a failed write leaves nothing behind.
bool WriteWhole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the check after it also catches a write that
    // fails this late. A failed open shows up there as well.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      std::fprintf(stderr, "cloudplane: cannot write %s\n", path.c_str());
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    std::fprintf(stderr, "cloudplane: cannot write %s: %s\n", path.c_str(), error.message().c_str());
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, const ScreenKeeper& screen) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = cloudplane::kScreenWidth;
  image.height = cloudplane::kScreenHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 256;
  const Colours colours = WidenDac(screen.Dac());
  png_alloc_size_t size = 0;
  // With no buffer this call just reports the size needed. The second call, with the same image
  // and colours, does the encoding.
  if (png_image_write_to_memory(&image, nullptr, &size, 0, screen.Video().data(), cloudplane::kScreenWidth,
                                colours.data()) == 0) {
    std::fprintf(stderr, "cloudplane: cannot encode %s: %s\n", path.c_str(), image.message);
    return false;
  }
  std::vector<std::uint8_t> bytes(size);
  if (png_image_write_to_memory(&image, bytes.data(), &size, 0, screen.Video().data(), cloudplane::kScreenWidth,
                                colours.data()) == 0) {
    std::fprintf(stderr, "cloudplane: cannot encode %s: %s\n", path.c_str(), image.message);
    return false;
  }
  bytes.resize(size);
  return WriteWhole(path, bytes);
}

// giflib's output callback: UserData is the vector given to EGifOpen. Returning less than count
// would tell giflib that the write failed.
int AppendGifBytes(GifFileType* gif, const GifByteType* data, int count) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  bytes->insert(bytes->end(), data, data + count);
  return count;
}

bool WriteGif(const std::string& path, const ScreenKeeper& screen) {
  std::vector<std::uint8_t> bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, AppendGifBytes, &error);
  if (gif == nullptr) {
    std::fprintf(stderr, "cloudplane: cannot encode %s: %s\n", path.c_str(), GifErrorString(error));
    return false;
  }
  const Colours colours = WidenDac(screen.Dac());
  std::array<GifColorType, 256> entries{};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i] = GifColorType{colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]};
  }
  ColorMapObject* map = GifMakeMapObject(256, entries.data());
  bool ok = map != nullptr &&
            EGifPutScreenDesc(gif, cloudplane::kScreenWidth, cloudplane::kScreenHeight, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, cloudplane::kScreenWidth, cloudplane::kScreenHeight, false, nullptr) == GIF_OK;
  // EGifPutLine takes a non-const row, so each line is copied out of the const video memory first.
  std::array<GifPixelType, cloudplane::kScreenWidth> row{};
  for (int y = 0; ok && y < cloudplane::kScreenHeight; ++y) {
    for (int x = 0; x < cloudplane::kScreenWidth; ++x) {
      row[static_cast<std::size_t>(x)] = screen.Video()[static_cast<std::size_t>(y * cloudplane::kScreenWidth + x)];
    }
    ok = EGifPutLine(gif, row.data(), cloudplane::kScreenWidth) == GIF_OK;
  }
  if (!ok) error = gif->Error;
  GifFreeMapObject(map);
  // Closing writes the GIF's trailer through AppendGifBytes, so the bytes are complete only after
  // it. It also frees gif, and so runs after a failure too.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (!ok) {
    std::fprintf(stderr, "cloudplane: cannot encode %s: %s\n", path.c_str(), GifErrorString(error));
    return false;
  }
  return WriteWhole(path, bytes);
}

int Smoke(int argc, char** argv) {
  CLI::App app{"cloudplane_smoke: the program on the Windows build's compiler and libraries."};
  bool window = false;
  std::string pngPath;
  std::string gifPath;
  app.add_flag("--window", window, "Show the run in an SDL window");
  app.add_option("--png", pngPath, "Write the last screen shown as an indexed PNG")->type_name("FILE.png");
  app.add_option("--gif", gifPath, "Write the last screen shown as a GIF")->type_name("FILE.gif");
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "cloudplane: %s (try --help)\n", e.what());
    return 2;
  }

  VirtualPc pc;
  ScreenKeeper screen;
  pc.AddObserver(&screen);
  int exitCode = 0;
  if (window) {
    // SDL_MAIN_HANDLED keeps SDL from replacing main, so SDL must be told that main is ready
    // before SDL_Init runs.
    SDL_SetMainReady();
    exitCode = RunInWindow(pc);
    if (screen.FramesShown() == 0) return exitCode;
  } else {
    std::thread run([&pc, &exitCode] { exitCode = cloudplane::RunDemo(pc); });
    // The join makes exitCode and the kept screen, both written on the other thread, ready to read
    // here.
    run.join();
  }

  SDL_version sdl;
  SDL_GetVersion(&sdl);
  std::printf("exit code %d, %d frames shown\n", exitCode, screen.FramesShown());
  std::printf("last screen CRC-32 %08x, all shown screens CRC-32 %08x\n", screen.LastCrc(), screen.RunCrc());
  // The SDL, libpng and zlib versions come from the linked libraries at run time, those of giflib
  // and CLI11 from the headers compiled against.
  std::printf("SDL %d.%d.%d, libpng %s, zlib %s, giflib %d.%d.%d, CLI11 %s\n", sdl.major, sdl.minor, sdl.patch,
              png_get_libpng_ver(nullptr), zlibVersion(), GIFLIB_MAJOR, GIFLIB_MINOR, GIFLIB_RELEASE, CLI11_VERSION);
  // The report is printed before the files are written, so a failed write doesn't lose the CRCs.
  // If the PNG fails, the GIF isn't tried.
  if (!pngPath.empty() && !WritePng(pngPath, screen)) return 1;
  if (!gifPath.empty() && !WriteGif(gifPath, screen)) return 1;
  // Buffered output may fail only when flushed, and that turns the exit code into 1.
  return std::fflush(stdout) == 0 ? exitCode : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Smoke(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cloudplane: %s\n", error.what());
    return 1;
  }
}
