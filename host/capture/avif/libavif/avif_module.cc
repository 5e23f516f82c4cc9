// The AVIF module (cloudplane-avif.so): pictures encoded by libavif into an
// animated AVIF (an AV1 image sequence), looping, written through the host's
// ByteSink at the end. Its table is the video module's (video_module.h),
// under the name kAvifModule.
//
// Each picture is converted to 10-bit YUV: 4:2:0 with BT.709's matrix, or
// at quality 0 (lossless) 4:4:4 with the colours unconverted (identity
// matrix), full range, tagged sRGB, which is what the pictures are. A
// picture's duration is known only once the next one comes, so each is held
// until then (the slots are the host's again as soon as add returns).
// Times are in the recording's own time base (the VGA's refresh, or 1/N s):
// the timescale is its denominator, each tick its numerator.
#include <avif/avif.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "host/capture/video/video_module.h"

namespace cloudplane {
namespace {

// libavif's speed, 0 (slowest) to 10: 8 keeps a whole flight at 1280x960 to
// a few minutes on a few cores (bench/README.md).
constexpr int kSpeed = 8;
// A key picture every this many seconds, so a player can seek.
constexpr int kKeySeconds = 2;

void Say(char* error, std::size_t size, const std::string& text) {
  if (size > 0) std::snprintf(error, size, "%s", text.c_str());
}

class Avif {
 public:
  explicit Avif(const VideoSettings& settings) : settings_(settings) {}
  ~Avif() {
    for (avifImage*& image : images_) {
      if (image != nullptr) avifImageDestroy(image);
    }
    if (held_ != nullptr) avifImageDestroy(held_);
    if (spare_ != nullptr) avifImageDestroy(spare_);
    if (encoder_ != nullptr) avifEncoderDestroy(encoder_);
  }
  Avif(const Avif&) = delete;
  Avif& operator=(const Avif&) = delete;

  std::string Open() {
    if (avifCodecName(AVIF_CODEC_CHOICE_AUTO, AVIF_CODEC_FLAG_CAN_ENCODE) == nullptr) {
      return "libavif has no AV1 encoder";
    }
    encoder_ = avifEncoderCreate();
    if (encoder_ == nullptr) return "out of memory";
    const bool lossless = settings_.quality == 0;
    const int quantizer = std::clamp(settings_.quality >= 0 ? settings_.quality : kDefaultQuantizer, 0, 63);
    encoder_->maxThreads = std::max(1, settings_.threads);
    encoder_->speed = kSpeed;
    encoder_->minQuantizer = quantizer;
    encoder_->maxQuantizer = quantizer;
    encoder_->timescale = static_cast<std::uint64_t>(settings_.tickDenominator);
    const std::int64_t perSecond = std::max<std::int64_t>(1, settings_.tickDenominator / settings_.tickNumerator);
    encoder_->keyframeInterval =
        lossless ? 1 : static_cast<int>(std::min<std::int64_t>(kKeySeconds * perSecond, 1 << 20));
    encoder_->autoTiling = AVIF_TRUE;
    const int slots = std::clamp(settings_.slots, 1, kVideoMaxSlots);
    for (int slot = 0; slot <= slots; ++slot) {
      avifImage* image =
          avifImageCreate(static_cast<std::uint32_t>(settings_.width), static_cast<std::uint32_t>(settings_.height), 10,
                          lossless ? AVIF_PIXEL_FORMAT_YUV444 : AVIF_PIXEL_FORMAT_YUV420);
      if (image == nullptr) return "out of memory";
      image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
      image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
      image->matrixCoefficients = lossless ? AVIF_MATRIX_COEFFICIENTS_IDENTITY : AVIF_MATRIX_COEFFICIENTS_BT709;
      image->yuvRange = AVIF_RANGE_FULL;
      if (avifImageAllocatePlanes(image, AVIF_PLANES_YUV) != AVIF_RESULT_OK) {
        avifImageDestroy(image);
        return "out of memory";
      }
      if (slot == slots) {
        spare_ = image;
      } else {
        images_[static_cast<std::size_t>(slot)] = image;
      }
    }
    if (settings_.input == VideoInput::kXrgb10) {
      deep_.resize(std::size_t{3} * static_cast<std::size_t>(settings_.width) *
                   static_cast<std::size_t>(settings_.height));
    }
    return {};
  }

  // Touches only images_[slot] and the 10-bit scratch picture, which only
  // Convert uses.
  std::string Convert(int slot, const std::uint32_t* xrgb) {
    avifImage* image = images_[static_cast<std::size_t>(slot)];
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.ignoreAlpha = AVIF_TRUE;
    if (settings_.input == VideoInput::kXrgb10) {
      // 10 bits a channel as 16-bit R, G, B.
      rgb.format = AVIF_RGB_FORMAT_RGB;
      rgb.depth = 10;
      const std::size_t count = static_cast<std::size_t>(settings_.width) * static_cast<std::size_t>(settings_.height);
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t word = xrgb[i];
        deep_[3 * i] = static_cast<std::uint16_t>(word >> 20 & 0x3FF);
        deep_[3 * i + 1] = static_cast<std::uint16_t>(word >> 10 & 0x3FF);
        deep_[3 * i + 2] = static_cast<std::uint16_t>(word & 0x3FF);
      }
      rgb.pixels = reinterpret_cast<std::uint8_t*>(deep_.data());
      rgb.rowBytes = static_cast<std::uint32_t>(settings_.width) * 6;
    } else {
      // 0x00RRGGBB words are the bytes B, G, R, 0.
      rgb.format = AVIF_RGB_FORMAT_BGRA;
      rgb.depth = 8;
      // libavif reads the pixels only (its structure has one pointer for
      // reading and writing).
      rgb.pixels = const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>(xrgb));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
      rgb.rowBytes = static_cast<std::uint32_t>(settings_.width) * 4;
    }
    const avifResult result = avifImageRGBToYUV(image, &rgb);
    if (result != AVIF_RESULT_OK) return std::string("cannot convert a picture: ") + avifResultToString(result);
    return {};
  }

  std::string Add(int slot, std::int64_t tick) {
    // The picture held so far lasts until this one; this one is held in
    // its stead, and its slot takes the spare image.
    std::string problem = Encode(tick);
    if (!problem.empty()) return problem;
    avifImage* freed = held_;
    if (freed == nullptr) std::swap(freed, spare_);
    held_ = images_[static_cast<std::size_t>(slot)];
    images_[static_cast<std::size_t>(slot)] = freed;
    heldTick_ = tick;
    return {};
  }

  std::string Finish(std::int64_t endTick) {
    std::string problem = Encode(endTick);
    if (!problem.empty()) return problem;
    avifRWData data = AVIF_DATA_EMPTY;
    const avifResult result = avifEncoderFinish(encoder_, &data);
    if (result != AVIF_RESULT_OK) {
      avifRWDataFree(&data);
      return std::string("the AVIF encoder failed: ") + avifResultToString(result);
    }
    const ByteSink& out = settings_.output;
    const int failure = out.write(out.context, data.data, data.size);
    avifRWDataFree(&data);
    if (failure != 0) return "cannot write the AVIF";
    return {};
  }

 private:
  // The .avif row's default (formats.cc), for a caller that leaves it to the module.
  static constexpr int kDefaultQuantizer = 16;

  // The held picture, lasting until `untilTick`.
  std::string Encode(std::int64_t untilTick) {
    if (held_ == nullptr) return {};
    const std::int64_t ticks = std::max<std::int64_t>(1, untilTick - heldTick_);
    const avifResult result = avifEncoderAddImage(
        encoder_, held_, static_cast<std::uint64_t>(ticks * settings_.tickNumerator), AVIF_ADD_IMAGE_FLAG_NONE);
    if (result != AVIF_RESULT_OK) return std::string("the AVIF encoder failed: ") + avifResultToString(result);
    return {};
  }

  VideoSettings settings_;
  avifEncoder* encoder_ = nullptr;
  std::array<avifImage*, kVideoMaxSlots> images_{};
  avifImage* spare_ = nullptr;  // an image no slot holds
  avifImage* held_ = nullptr;   // the picture whose duration is not known yet
  std::int64_t heldTick_ = 0;
  std::vector<std::uint16_t> deep_;  // a 10-bit picture's channels, for the conversion
};

void* OpenAvif(const VideoSettings* settings, char* error, std::size_t errorSize) {
  auto* avif = new (std::nothrow) Avif(*settings);
  if (avif == nullptr) {
    Say(error, errorSize, "out of memory");
    return nullptr;
  }
  const std::string problem = avif->Open();
  if (!problem.empty()) {
    Say(error, errorSize, problem);
    delete avif;
    return nullptr;
  }
  return avif;
}

int ConvertPicture(void* avif, std::int32_t slot, const std::uint32_t* xrgb, char* error, std::size_t errorSize) {
  const std::string problem = static_cast<Avif*>(avif)->Convert(slot, xrgb);
  if (problem.empty()) return 0;
  Say(error, errorSize, problem);
  return -1;
}

int AddPicture(void* avif, std::int32_t slot, std::int64_t tick, char* error, std::size_t errorSize) {
  const std::string problem = static_cast<Avif*>(avif)->Add(slot, tick);
  if (problem.empty()) return 0;
  Say(error, errorSize, problem);
  return -1;
}

int FinishAvif(void* avif, std::int64_t endTick, char* error, std::size_t errorSize) {
  const std::string problem = static_cast<Avif*>(avif)->Finish(endTick);
  if (problem.empty()) return 0;
  Say(error, errorSize, problem);
  return -1;
}

void CloseAvif(void* avif) { delete static_cast<Avif*>(avif); }

constexpr VideoModuleApi kApi{
    ModuleHeaderOf<VideoModuleApi>(kAvifModule), OpenAvif, ConvertPicture, AddPicture, FinishAvif, CloseAvif};

}  // namespace
}  // namespace cloudplane

CLOUDPLANE_MODULE_EXPORT const void* cloudplane_avif_module() { return &cloudplane::kApi; }
