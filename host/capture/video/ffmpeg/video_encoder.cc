// The video module (cloudplane-video.so): pictures encoded by FFmpeg's
// libraries into MP4 (H.264), WebM (AV1) or Matroska (FFV1), written
// through the host's ByteSink. See video_module.h for the interface.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/capture/video/video_module.h"

namespace cloudplane {
namespace {

constexpr int kIoBufferSize = 1 << 16;

// What each codec is, where it goes and how it is tuned.
struct CodecChoice {
  const char* encoder;
  const char* container;
  AVPixelFormat pixels;
  int defaultQuality;
};

CodecChoice ChoiceFor(VideoCodec codec) {
  switch (codec) {
    case VideoCodec::kAv1:
      return {"libsvtav1", "webm", AV_PIX_FMT_YUV420P, 30};
    case VideoCodec::kFfv1:
      return {"ffv1", "matroska", AV_PIX_FMT_0RGB32, -1};
    case VideoCodec::kH264:
      break;
  }
  return {"libx264", "mp4", AV_PIX_FMT_YUV420P, 18};
}

void Say(char* error, std::size_t size, const std::string& text) {
  if (size == 0) return;
  std::snprintf(error, size, "%s", text.c_str());
}

std::string Reason(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

class Video {
 public:
  explicit Video(const VideoSettings& settings) : settings_(settings), choice_(ChoiceFor(settings.codec)) {}
  ~Video() {
    sws_freeContext(scaler_);
    for (AVFrame*& frame : frames_) av_frame_free(&frame);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    if (format_ != nullptr) {
      if (io_ != nullptr) av_freep(&io_->buffer);
      avio_context_free(&io_);
      avformat_free_context(format_);
    }
  }
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  // An empty string, or what went wrong.
  std::string Open() {
    const AVCodec* encoder = avcodec_find_encoder_by_name(choice_.encoder);
    if (encoder == nullptr) return std::string("FFmpeg has no ") + choice_.encoder + " encoder";
    int result = avformat_alloc_output_context2(&format_, nullptr, choice_.container, nullptr);
    if (result < 0) return "cannot make a " + std::string(choice_.container) + " file: " + Reason(result);
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    io_ = avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, &Video::WritePacket, &Video::Seek);
    if (io_ == nullptr) {
      av_free(buffer);
      return "out of memory";
    }
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;

    codec_ = avcodec_alloc_context3(encoder);
    for (int slot = 0; slot < std::clamp(settings_.slots, 1, kVideoMaxSlots); ++slot) {
      AVFrame* frame = av_frame_alloc();
      if (frame == nullptr) return "out of memory";
      frames_[static_cast<std::size_t>(slot)] = frame;
    }
    packet_ = av_packet_alloc();
    if (codec_ == nullptr || packet_ == nullptr) return "out of memory";
    codec_->width = settings_.width;
    codec_->height = settings_.height;
    codec_->pix_fmt = choice_.pixels;
    codec_->time_base =
        AVRational{static_cast<int>(settings_.tickNumerator), static_cast<int>(settings_.tickDenominator)};
    codec_->framerate = AVRational{codec_->time_base.den, codec_->time_base.num};
    codec_->sample_aspect_ratio = AVRational{1, 1};
    codec_->thread_count = std::max(1, settings_.threads);
    codec_->flags |= AV_CODEC_FLAG_BITEXACT;
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    const int quality = settings_.quality >= 0 ? settings_.quality : choice_.defaultQuality;
    const std::string crf = std::to_string(quality);
    if (choice_.pixels == AV_PIX_FMT_YUV420P) {
      // The screen's colours as HD video signals them: BT.709, limited range.
      codec_->colorspace = AVCOL_SPC_BT709;
      codec_->color_primaries = AVCOL_PRI_BT709;
      codec_->color_trc = AVCOL_TRC_BT709;
      codec_->color_range = AVCOL_RANGE_MPEG;
      codec_->gop_size = 2 * (codec_->framerate.num / std::max(1, codec_->framerate.den)) + 1;
    }
    switch (settings_.codec) {
      case VideoCodec::kH264:
        av_dict_set(&options, "preset", "fast", 0);
        av_dict_set(&options, "crf", crf.c_str(), 0);
        av_dict_set(&options, "profile", "high", 0);
        break;
      case VideoCodec::kAv1:
        // SVT-AV1 writes its settings, and a complaint when a run is
        // abandoned mid-stream, on stderr unless told otherwise; failures
        // reach this module through FFmpeg anyway. A value the user set
        // stays.
        setenv("SVT_LOG", "0", 0);
        av_dict_set(&options, "crf", crf.c_str(), 0);
        av_dict_set(&options, "preset", "10", 0);
        // SVT-AV1 ignores the thread count and takes every processor of the
        // machine, with about 100 MB of buffers for each (1.3 GB and 587
        // threads on 15): it is held to the run's threads, and to 8, which
        // at 1440x1080 costs it about 5 % against 15 and keeps the process
        // small enough to end promptly on a stop signal (the kernel frees
        // 1.3 GB in about 100 ms, 0.9 GB in 70). The file is the same.
        av_dict_set(&options, "svtav1-params", ("lp=" + std::to_string(std::clamp(settings_.threads, 1, 8))).c_str(),
                    0);
        break;
      case VideoCodec::kFfv1:
        av_dict_set(&options, "level", "3", 0);
        av_dict_set(&options, "slices", "16", 0);
        av_dict_set(&options, "slicecrc", "1", 0);
        codec_->gop_size = 1;
        break;
    }
    result = avcodec_open2(codec_, encoder, &options);
    av_dict_free(&options);
    if (result < 0) return std::string("cannot start the ") + choice_.encoder + " encoder: " + Reason(result);

    stream_ = avformat_new_stream(format_, nullptr);
    if (stream_ == nullptr) return "out of memory";
    stream_->time_base = codec_->time_base;
    stream_->avg_frame_rate = codec_->framerate;
    stream_->sample_aspect_ratio = codec_->sample_aspect_ratio;
    result = avcodec_parameters_from_context(stream_->codecpar, codec_);
    if (result < 0) return Reason(result);
    result = avformat_write_header(format_, nullptr);
    if (result < 0) return WriteFailure(result);

    for (AVFrame* frame : frames_) {
      if (frame == nullptr) break;
      frame->format = codec_->pix_fmt;
      frame->width = codec_->width;
      frame->height = codec_->height;
      frame->color_range = codec_->color_range;
      frame->colorspace = codec_->colorspace;
      result = av_frame_get_buffer(frame, 0);
      if (result < 0) return Reason(result);
    }
    if (choice_.pixels != AV_PIX_FMT_0RGB32) {
      // Area-averaged chroma from the RGB picture, BT.709 limited range.
      scaler_ =
          sws_getContext(settings_.width, settings_.height, AV_PIX_FMT_0RGB32, settings_.width, settings_.height,
                         choice_.pixels, SWS_AREA | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
      if (scaler_ == nullptr)
        return "cannot convert the pictures to " + std::string(av_get_pix_fmt_name(choice_.pixels));
      const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
      sws_setColorspaceDetails(scaler_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }
    return {};
  }

  // Touches only frames_[slot] and the scaler, so it may run beside Add()
  // of another slot.
  std::string Convert(int slot, const std::uint32_t* xrgb) {
    AVFrame* frame = frames_[static_cast<std::size_t>(slot)];
    // Exclusively this slot's again (a copy if the encoder still holds it).
    const int result = av_frame_make_writable(frame);
    if (result < 0) return Reason(result);
    const int stride = settings_.width * 4;
    if (scaler_ != nullptr) {
      const auto* source = reinterpret_cast<const std::uint8_t*>(xrgb);
      sws_scale(scaler_, &source, &stride, 0, settings_.height, frame->data, frame->linesize);
    } else {
      av_image_copy_plane(frame->data[0], frame->linesize[0], reinterpret_cast<const std::uint8_t*>(xrgb), stride,
                          stride, settings_.height);
    }
    return {};
  }

  std::string Add(int slot, std::int64_t tick) {
    AVFrame* frame = frames_[static_cast<std::size_t>(slot)];
    frame->pts = tick;
    frame->pkt_duration = 1;
    lastTick_ = tick;
    const int result = avcodec_send_frame(codec_, frame);
    if (result < 0) return "the " + std::string(choice_.encoder) + " encoder failed: " + Reason(result);
    return Drain();
  }

  std::string Finish(std::int64_t endTick) {
    endTick_ = endTick;
    int result = avcodec_send_frame(codec_, nullptr);
    if (result < 0) return Reason(result);
    std::string problem = Drain();
    if (!problem.empty()) return problem;
    result = av_write_trailer(format_);
    if (result < 0) return WriteFailure(result);
    avio_flush(io_);
    if (writeErrno_ != 0) return WriteFailure(AVERROR(writeErrno_));
    return {};
  }

 private:
  std::string Drain() {
    for (;;) {
      int result = avcodec_receive_packet(codec_, packet_);
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return {};
      if (result < 0) return "the " + std::string(choice_.encoder) + " encoder failed: " + Reason(result);
      // Each picture lasts until the next tick; the last one to the end.
      if (packet_->duration <= 0) packet_->duration = 1;
      if (endTick_ > 0 && packet_->pts == lastTick_)
        packet_->duration = std::max<std::int64_t>(1, endTick_ - lastTick_);
      av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
      packet_->stream_index = stream_->index;
      result = av_interleaved_write_frame(format_, packet_);
      if (result < 0) return WriteFailure(result);
    }
  }

  // The host's sink keeps the errno of a failed write and says it in its
  // own words; this is for the rest.
  static std::string WriteFailure(int result) { return "cannot write the video: " + Reason(result); }

  static int WritePacket(void* opaque, std::uint8_t* bytes, int size) {
    auto* video = static_cast<Video*>(opaque);
    const ByteSink& out = video->settings_.output;
    const int failure = out.write(out.context, bytes, static_cast<std::size_t>(size));
    if (failure != 0) {
      video->writeErrno_ = failure;
      return AVERROR(failure);
    }
    return size;
  }

  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* video = static_cast<Video*>(opaque);
    const ByteSink& out = video->settings_.output;
    if (whence == AVSEEK_SIZE) return -1;
    const std::int64_t position = out.seek(out.context, offset, whence & ~AVSEEK_FORCE);
    if (position < 0) {
      video->writeErrno_ = static_cast<int>(-position);
      return AVERROR(static_cast<int>(-position));
    }
    return position;
  }

  VideoSettings settings_;
  CodecChoice choice_;
  AVFormatContext* format_ = nullptr;
  AVIOContext* io_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  std::array<AVFrame*, kVideoMaxSlots> frames_{};  // `slots` of them
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  std::int64_t lastTick_ = -1;
  std::int64_t endTick_ = 0;
  int writeErrno_ = 0;
};

void* OpenVideo(const VideoSettings* settings, char* error, std::size_t errorSize) {
  av_log_set_level(AV_LOG_ERROR);
  auto* video = new (std::nothrow) Video(*settings);
  if (video == nullptr) {
    Say(error, errorSize, "out of memory");
    return nullptr;
  }
  const std::string problem = video->Open();
  if (!problem.empty()) {
    Say(error, errorSize, problem);
    delete video;
    return nullptr;
  }
  return video;
}

int ConvertPicture(void* video, std::int32_t slot, const std::uint32_t* xrgb, char* error, std::size_t errorSize) {
  const std::string problem = static_cast<Video*>(video)->Convert(slot, xrgb);
  if (problem.empty()) return 0;
  Say(error, errorSize, problem);
  return -1;
}

int AddPicture(void* video, std::int32_t slot, std::int64_t tick, char* error, std::size_t errorSize) {
  const std::string problem = static_cast<Video*>(video)->Add(slot, tick);
  if (problem.empty()) return 0;
  Say(error, errorSize, problem);
  return -1;
}

int FinishVideo(void* video, std::int64_t endTick, char* error, std::size_t errorSize) {
  const std::string problem = static_cast<Video*>(video)->Finish(endTick);
  if (problem.empty()) return 0;
  Say(error, errorSize, problem);
  return -1;
}

void CloseVideo(void* video) { delete static_cast<Video*>(video); }

constexpr VideoModuleApi kApi{
    ModuleHeaderOf<VideoModuleApi>(kVideoModule), OpenVideo, ConvertPicture, AddPicture, FinishVideo, CloseVideo};

}  // namespace
}  // namespace cloudplane

CLOUDPLANE_MODULE_EXPORT const void* cloudplane_video_module() { return &cloudplane::kApi; }
