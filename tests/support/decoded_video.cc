#include "tests/support/decoded_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}
#include <avif/avif.h>
#include <gtest/gtest.h>
#include <webp/demux.h>

#include <cmath>
#include <cstring>

#include "tests/support/process.h"

namespace cloudplane::testing {

DecodedVideo DecodeVideo(const std::string& path, bool deep) {
  std::vector<std::vector<std::uint32_t>> pictures;
  std::vector<std::vector<std::uint32_t>> deepPictures;
  DecodedVideo video = VisitVideo(path, deep, [&](std::size_t, const auto& xrgb, const auto& fine) {
    pictures.push_back(xrgb);
    if (deep) deepPictures.push_back(fine);
  });
  video.pictures = std::move(pictures);
  video.deepPictures = std::move(deepPictures);
  return video;
}

DecodedVideo VisitVideo(const std::string& path, bool deep, const PictureVisitor& visit) {
  DecodedVideo video;
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
    ADD_FAILURE() << "cannot open " << path;
    return video;
  }
  avformat_find_stream_info(format, nullptr);
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) {
    ADD_FAILURE() << "no video stream in " << path;
    avformat_close_input(&format);
    return video;
  }
  AVStream* stream = format->streams[index];
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(codec, stream->codecpar);
  codec->thread_count = 4;
  EXPECT_EQ(avcodec_open2(codec, decoder, nullptr), 0);
  video.codec = avcodec_get_name(stream->codecpar->codec_id);
  video.width = stream->codecpar->width;
  video.height = stream->codecpar->height;
  video.pixelFormat = av_get_pix_fmt_name(static_cast<AVPixelFormat>(stream->codecpar->format));
  video.level = stream->codecpar->level;
  video.bitDepth = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(stream->codecpar->format))->comp[0].depth;
  video.frameRateNumerator = stream->avg_frame_rate.num;
  video.frameRateDenominator = stream->avg_frame_rate.den;

  SwsContext* scaler = nullptr;
  SwsContext* deepScaler = nullptr;
  std::vector<std::uint32_t> picture;
  std::vector<std::uint32_t> fine;
  std::size_t count = 0;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto drain = [&] {
    while (avcodec_receive_frame(codec, frame) == 0) {
      if (scaler == nullptr) {
        scaler = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                                frame->height, AV_PIX_FMT_0RGB32, SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                                nullptr, nullptr, nullptr);
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(scaler, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
      }
      picture.resize(static_cast<std::size_t>(frame->width) * static_cast<std::size_t>(frame->height));
      auto* out = reinterpret_cast<std::uint8_t*>(picture.data());
      const int stride = frame->width * 4;
      sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, &out, &stride);
      for (std::uint32_t& word : picture) word &= 0xFFFFFFu;  // an RGB source's padding comes out as 255
      if (deep) {
        if (deepScaler == nullptr) {
          deepScaler = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                      frame->width, frame->height, AV_PIX_FMT_X2RGB10LE,
                                      SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
          const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
          sws_setColorspaceDetails(deepScaler, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
        }
        fine.resize(picture.size());
        auto* deepOut = reinterpret_cast<std::uint8_t*>(fine.data());
        sws_scale(deepScaler, frame->data, frame->linesize, 0, frame->height, &deepOut, &stride);
      }
      visit(count++, picture, fine);
      video.seconds.push_back(static_cast<double>(frame->best_effort_timestamp) * av_q2d(stream->time_base));
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index) {
      video.end = std::max(video.end, static_cast<double>(packet->pts + packet->duration) * av_q2d(stream->time_base));
      avcodec_send_packet(codec, packet);
      drain();
    }
    av_packet_unref(packet);
  }
  avcodec_send_packet(codec, nullptr);
  drain();
  sws_freeContext(scaler);
  sws_freeContext(deepScaler);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return video;
}

DecodedVideo DecodeWebp(const std::string& path) {
  DecodedVideo video;
  video.codec = "webp";
  const std::string bytes = ReadFile(path);
  // WebPData only points into bytes, so the string must outlive the decoder.
  WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_BGRA;  // as 0xAARRGGBB words on this machine
  options.use_threads = 0;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) {
    ADD_FAILURE() << path << " does not decode as an animated WebP";
    return video;
  }
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  video.width = static_cast<int>(info.canvas_width);
  video.height = static_cast<int>(info.canvas_height);
  video.loopCount = static_cast<int>(info.loop_count);
  const std::size_t pixels = std::size_t{info.canvas_width} * info.canvas_height;
  int previous = 0;
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;  // the end of this frame, in ms
    if (WebPAnimDecoderGetNext(decoder, &canvas, &timestamp) == 0) {
      ADD_FAILURE() << "frame " << video.pictures.size() << " of " << path << " does not decode";
      break;
    }
    std::vector<std::uint32_t>& picture = video.pictures.emplace_back(pixels);
    // The canvas belongs to the decoder and is reused for the next frame, so each picture needs
    // its own copy.
    std::memcpy(picture.data(), canvas, pixels * 4);
    for (std::uint32_t& word : picture) {
      EXPECT_EQ(word >> 24, 0xFFu) << "a pixel that is not opaque";
      word &= 0xFFFFFFu;
    }
    // A frame starts where the one before it ended. End stamps of 40 and 90 ms give starts of 0
    // and 0.04 s, and video.end becomes 0.09.
    video.seconds.push_back(previous / 1000.0);
    previous = timestamp;
  }
  video.end = previous / 1000.0;
  WebPAnimDecoderDelete(decoder);
  return video;
}

DecodedVideo DecodeAvif(const std::string& path, bool deep) {
  DecodedVideo video;
  video.codec = "avif";
  avifDecoder* decoder = avifDecoderCreate();
  decoder->maxThreads = 4;
  if (avifDecoderSetIOFile(decoder, path.c_str()) != AVIF_RESULT_OK || avifDecoderParse(decoder) != AVIF_RESULT_OK) {
    ADD_FAILURE() << path << " does not decode as an AVIF";
    avifDecoderDestroy(decoder);
    return video;
  }
  video.width = static_cast<int>(decoder->image->width);
  video.height = static_cast<int>(decoder->image->height);
  video.bitDepth = static_cast<int>(decoder->image->depth);
  video.pixelFormat = decoder->image->yuvFormat == AVIF_PIXEL_FORMAT_YUV444   ? "yuv444"
                      : decoder->image->yuvFormat == AVIF_PIXEL_FORMAT_YUV420 ? "yuv420"
                                                                              : "other";
  const std::size_t pixels = static_cast<std::size_t>(video.width) * static_cast<std::size_t>(video.height);
  std::vector<std::uint16_t> channels(3 * pixels);
  while (avifDecoderNextImage(decoder) == AVIF_RESULT_OK) {
    avifImage* image = decoder->image;
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = AVIF_RGB_FORMAT_BGRA;  // as 0xAARRGGBB words on this machine
    rgb.depth = 8;
    std::vector<std::uint32_t>& picture = video.pictures.emplace_back(pixels);
    rgb.pixels = reinterpret_cast<std::uint8_t*>(picture.data());
    rgb.rowBytes = static_cast<std::uint32_t>(video.width) * 4;
    EXPECT_EQ(avifImageYUVToRGB(image, &rgb), AVIF_RESULT_OK);
    for (std::uint32_t& word : picture) word &= 0xFFFFFFu;
    if (deep) {
      rgb.format = AVIF_RGB_FORMAT_RGB;
      rgb.depth = 10;
      rgb.pixels = reinterpret_cast<std::uint8_t*>(channels.data());
      rgb.rowBytes = static_cast<std::uint32_t>(video.width) * 6;
      EXPECT_EQ(avifImageYUVToRGB(image, &rgb), AVIF_RESULT_OK);
      std::vector<std::uint32_t>& fine = video.deepPictures.emplace_back(pixels);
      for (std::size_t i = 0; i < pixels; ++i) {
        fine[i] = std::uint32_t{channels[3 * i]} << 20 | std::uint32_t{channels[3 * i + 1]} << 10 | channels[3 * i + 2];
      }
    }
    video.seconds.push_back(decoder->imageTiming.pts);
    video.end = decoder->imageTiming.pts + decoder->imageTiming.duration;
  }
  EXPECT_EQ(static_cast<int>(video.pictures.size()), decoder->imageCount);
  avifDecoderDestroy(decoder);
  return video;
}

std::vector<std::string> Mp4Boxes(const std::string& path) {
  const std::string bytes = ReadFile(path);
  std::vector<std::string> boxes;
  std::size_t at = 0;
  while (at + 8 <= bytes.size()) {
    std::uint64_t size = 0;
    for (int i = 0; i < 4; ++i) size = size << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    boxes.push_back(bytes.substr(at + 4, 4));
    if (size == 1 && at + 16 <= bytes.size()) {
      size = 0;
      for (int i = 8; i < 16; ++i)
        size = size << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    }
    if (size < 8) break;
    at += size;
  }
  return boxes;
}

double Psnr(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  const int height = 1;
  // Treats the whole picture as one row of a.size() pixels, as the sum of squares does not depend
  // on the shape.
  return Psnr(a, b, Area{static_cast<int>(a.size()), 0, 0, static_cast<int>(a.size()), height});
}

double Psnr(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, const Area& area) {
  // Pictures that cannot be compared score 0, the bad end of the scale, so a minimum-quality check
  // fails on them.
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (int y = area.y0; y < area.y1; ++y) {
    for (int x = area.x0; x < area.x1; ++x) {
      const auto i = static_cast<std::size_t>(y) * static_cast<std::size_t>(area.width) + static_cast<std::size_t>(x);
      for (int shift = 0; shift < 24; shift += 8) {
        const double d = static_cast<double>((a[i] >> shift) & 0xFF) - static_cast<double>((b[i] >> shift) & 0xFF);
        sum += d * d;
      }
    }
  }
  // Equal pictures have no error, and the division below would give infinity.
  if (sum == 0) return 99;
  const double mse = sum / (3.0 * (area.x1 - area.x0) * (area.y1 - area.y0));
  // A difference of 1 in every channel gives a mean square error of 1 and about 48.1 dB.
  return 10 * std::log10(255.0 * 255.0 / mse);
}

double Psnr10(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, const Area& area) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (int y = area.y0; y < area.y1; ++y) {
    for (int x = area.x0; x < area.x1; ++x) {
      const auto i = static_cast<std::size_t>(y) * static_cast<std::size_t>(area.width) + static_cast<std::size_t>(x);
      for (int shift = 0; shift < 30; shift += 10) {
        const double d = static_cast<double>((a[i] >> shift) & 0x3FF) - static_cast<double>((b[i] >> shift) & 0x3FF);
        sum += d * d;
      }
    }
  }
  if (sum == 0) return 99;
  const double mse = sum / (3.0 * (area.x1 - area.x0) * (area.y1 - area.y0));
  return 10 * std::log10(1023.0 * 1023.0 / mse);
}

}  // namespace cloudplane::testing
