#include "host/capture/gif/gif_frames.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "host/capture/gif/gif_unchanged.h"

namespace cloudplane {
namespace {

// giflib writes through this: bytes go to `out` unless `discard` is set.
struct Sink {
  std::string* out;
  bool discard;
};

int WriteToSink(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* sink = static_cast<Sink*>(gif->UserData);
  if (!sink->discard) sink->out->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
  return count;
}

[[noreturn]] void Fail(int code) {
  if (code == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
  throw std::runtime_error(std::string("GIF coding failed: ") + GifErrorString(code));
}

// An encoder writing into `sink`, past the screen descriptor and global
// colour table (giflib needs them before anything else).
class Encoder {
 public:
  Encoder(Sink& sink, const GifColours& colours) {
    int code = 0;
    gif_ = EGifOpen(&sink, WriteToSink, &code);
    if (gif_ == nullptr) Fail(code);
    EGifSetGifVersion(gif_, true);
    std::vector<GifColorType> entries;
    for (const Rgb8& colour : colours.table) entries.push_back(GifColorType{colour.red, colour.green, colour.blue});
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(entries.size()), entries.data());
    if (map == nullptr) Fail(E_GIF_ERR_NOT_ENOUGH_MEM);
    const int result = EGifPutScreenDesc(gif_, kScreenWidth, kScreenHeight, 8, 0, map);
    GifFreeMapObject(map);
    Check(result);
  }
  ~Encoder() { EGifCloseFile(gif_, nullptr); }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  GifFileType* get() { return gif_; }
  void Check(int result) {
    if (result != GIF_OK) Fail(gif_->Error);
  }

 private:
  GifFileType* gif_ = nullptr;
};

void CodeImage(const GifColours& colours, const ScreenRect& rect, std::vector<GifPixelType>& pixels, int transparent,
               std::string& out) {
  Sink sink{&out, true};
  Encoder encoder(sink, colours);
  sink.discard = false;
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = kGifDelayCentiseconds;
  control.TransparentColor = transparent;
  GifByteType extension[4];
  const auto length = static_cast<int>(EGifGCBToExtension(&control, extension));
  encoder.Check(EGifPutExtension(encoder.get(), GRAPHICS_EXT_FUNC_CODE, length, extension));
  encoder.Check(EGifPutImageDesc(encoder.get(), rect.left, rect.top, rect.width, rect.height, false, nullptr));
  encoder.Check(EGifPutLine(encoder.get(), pixels.data(), static_cast<int>(pixels.size())));
  // Read by WriteToSink when the encoder closes: the trailer is left out.
  // cppcheck-suppress [redundantAssignment, unreadVariable]
  sink.discard = true;
}

// The screen as table codes, on the heap: a thread's stack is no place for
// 64,000 bytes.
std::unique_ptr<IndexedScreen> Coded(const GifColours& colours, const IndexedScreen& screen) {
  auto coded = std::make_unique<IndexedScreen>();
  for (std::size_t i = 0; i < screen.size(); ++i) (*coded)[i] = colours.codeOf[screen[i]];
  return coded;
}

std::vector<GifPixelType> Crop(const IndexedScreen& screen, const ScreenRect& rect) {
  std::vector<GifPixelType> pixels(static_cast<std::size_t>(rect.width * rect.height));
  for (int y = 0; y < rect.height; ++y) {
    std::memcpy(pixels.data() + static_cast<std::size_t>(y * rect.width),
                screen.data() + (rect.top + y) * kScreenWidth + rect.left, static_cast<std::size_t>(rect.width));
  }
  return pixels;
}

}  // namespace

ScreenRect ChangedRect(const IndexedScreen& previous, const IndexedScreen& current) {
  auto rowDiffers = [&](int y) {
    return std::memcmp(previous.data() + y * kScreenWidth, current.data() + y * kScreenWidth, kScreenWidth) != 0;
  };
  int top = 0;
  while (top < kScreenHeight && !rowDiffers(top)) ++top;
  if (top == kScreenHeight) return ScreenRect{};
  int bottom = kScreenHeight - 1;
  while (!rowDiffers(bottom)) --bottom;
  int left = kScreenWidth;
  int right = -1;
  for (int y = top; y <= bottom; ++y) {
    const std::uint8_t* a = previous.data() + y * kScreenWidth;
    const std::uint8_t* b = current.data() + y * kScreenWidth;
    int x = 0;
    while (x < left && a[x] == b[x]) ++x;
    left = std::min(left, x);
    x = kScreenWidth - 1;
    while (x > right && a[x] == b[x]) --x;
    right = std::max(right, x);
  }
  return ScreenRect{left, top, right - left + 1, bottom - top + 1};
}

GifColours GifColoursFor(const Palette8& palette) {
  GifColours colours;
  colours.table.assign(palette.begin(), palette.end());
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const auto* const first = std::find(palette.begin(), palette.end(), palette[i]);
    colours.codeOf[i] = static_cast<std::uint8_t>(first - palette.begin());
    // An entry that repeats an earlier colour is never coded, so the first
    // such entry can mark unchanged pixels.
    if (colours.codeOf[i] != i && colours.transparent < 0) colours.transparent = static_cast<int>(i);
  }
  return colours;
}

std::string GifHeader(const GifColours& colours) {
  std::string out;
  Sink sink{&out, false};
  Encoder encoder(sink, colours);
  static constexpr char kLooping[] = "NETSCAPE2.0";
  static constexpr GifByteType kForever[] = {1, 0, 0};  // sub-block 1, loop count 0
  encoder.Check(EGifPutExtensionLeader(encoder.get(), APPLICATION_EXT_FUNC_CODE));
  encoder.Check(EGifPutExtensionBlock(encoder.get(), 11, kLooping));
  encoder.Check(EGifPutExtensionBlock(encoder.get(), 3, kForever));
  encoder.Check(EGifPutExtensionTrailer(encoder.get()));
  // Read by WriteToSink when the encoder closes: the trailer is left out.
  // cppcheck-suppress unreadVariable
  sink.discard = true;
  return out;
}

void AppendGifFrame(const GifColours& colours, const IndexedScreen* previous, const IndexedScreen& current,
                    std::string& out) {
  const std::unique_ptr<IndexedScreen> now = Coded(colours, current);
  if (previous == nullptr) {
    const ScreenRect whole{0, 0, kScreenWidth, kScreenHeight};
    std::vector<GifPixelType> pixels = Crop(*now, whole);
    CodeImage(colours, whole, pixels, NO_TRANSPARENT_COLOR, out);
    return;
  }
  const std::unique_ptr<IndexedScreen> before = Coded(colours, *previous);
  ScreenRect rect = ChangedRect(*before, *now);
  if (rect.width == 0) rect = ScreenRect{0, 0, 1, 1};  // an unchanged screen still takes its 2 cs
  std::vector<GifPixelType> pixels = Crop(*now, rect);
  if (colours.transparent < 0) {
    CodeImage(colours, rect, pixels, NO_TRANSPARENT_COLOR, out);
    return;
  }
  // Two ways to code the pixels that kept their colour, and the smaller
  // wins: all of them transparent, or each as ChooseUnchanged picks.
  const auto transparent = static_cast<GifPixelType>(colours.transparent);
  const std::vector<GifPixelType> old = Crop(*before, rect);
  std::vector<std::uint8_t> unchanged(pixels.size());
  std::vector<GifPixelType> marked = pixels;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    unchanged[i] = pixels[i] == old[i];
    if (unchanged[i]) marked[i] = transparent;
  }
  ChooseUnchanged(pixels, unchanged, transparent, colours.bitsPerCode);
  std::string chosen;
  CodeImage(colours, rect, pixels, colours.transparent, chosen);
  std::string allMarked;
  CodeImage(colours, rect, marked, colours.transparent, allMarked);
  out += allMarked.size() < chosen.size() ? allMarked : chosen;
}

}  // namespace cloudplane
