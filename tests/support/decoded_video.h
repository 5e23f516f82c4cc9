// The recordings decoded again with the libraries that wrote them: a video
// file through FFmpeg's (each picture as 0x00RRGGBB words, converted from
// yuv420p with the BT.709 limited-range coefficients the recorder signals,
// and on request also in 10 bits a channel), an animated WebP through
// libwebpdemux's WebPAnimDecoder, an animated AVIF through libavif's decoder.
// Fails the calling test on a file that does not decode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cloudplane::testing {

struct DecodedVideo {
  std::string codec;  // FFmpeg's name of the stream's codec, "webp" for WebP
  std::string pixelFormat;
  int width = 0;
  int height = 0;
  std::vector<std::vector<std::uint32_t>> pictures;
  // The same in 10 bits a channel, 0b00 then R, G, B (with `deep` only).
  std::vector<std::vector<std::uint32_t>> deepPictures;
  int bitDepth = 0;  // of the coded samples (FFmpeg and AVIF)
  int level = 0;     // the level the stream declares (FFmpeg; H.264's times ten)
  // Each picture's moment in seconds (for WebP, its start; the end of the
  // last one is `end`).
  std::vector<double> seconds;
  double end = 0;
  int frameRateNumerator = 0;  // the stream's average rate (FFmpeg only)
  int frameRateDenominator = 0;
  int loopCount = -1;  // WebP only
};

DecodedVideo DecodeVideo(const std::string& path, bool deep = false);

// The same one picture at a time, none kept: `visit` gets each picture's
// index, its 0x00RRGGBB words and (with `deep`) its 10-bit ones. The
// returned video has no pictures.
using PictureVisitor =
    std::function<void(std::size_t index, const std::vector<std::uint32_t>& xrgb, const std::vector<std::uint32_t>& deep)>;
DecodedVideo VisitVideo(const std::string& path, bool deep, const PictureVisitor& visit);
DecodedVideo DecodeWebp(const std::string& path);
DecodedVideo DecodeAvif(const std::string& path, bool deep = false);

// The types of an MP4's top-level boxes in file order ("ftyp", "moov", ...).
std::vector<std::string> Mp4Boxes(const std::string& path);

// Peak signal-to-noise ratio of two pictures of the same size over their
// three colour channels, in dB (99 for equal pictures): over the whole
// pictures, or over columns x0 ... x1 - 1 of rows y0 ... y1 - 1 of pictures
// `width` pixels wide.
double Psnr(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);
struct Area {
  int width;
  int x0, y0, x1, y1;
};
double Psnr(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, const Area& area);
// The same for pictures of 10 bits a channel (peak 1023).
double Psnr10(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, const Area& area);

}  // namespace cloudplane::testing
