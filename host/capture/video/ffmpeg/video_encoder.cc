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
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/capture/video/video_module.h"
#include "host/process/h264_levels.h"

namespace cloudplane {
namespace {

constexpr int kIoBufferSize = 1 << 16;
// SVT-AV1's processors and the bytes its buffers then take for each pixel
// of the picture (10 bits, measured on the whole flight at 1440x1080; from
// 8 on it runs no faster, and below its most it looks no pictures ahead).
struct SvtTier {
  int processors;
  std::int64_t bytesPerPixel;
};
constexpr SvtTier kSvtTiers[] = {{8, 1350}, {4, 640}, {2, 350}, {1, 280}};
// About the bytes an encoder holds for each picture in flight, per pixel:
// its planes with their borders and half-size copies, motion data.
constexpr std::int64_t kEncoderBytesPerPixel = 6;
// The most bytes of a .mp4's index for each picture, and for the rest: a
// sample's size, time, composition offset, key mark and chunk offset.
constexpr std::int64_t kIndexBytesPerPicture = 48;
constexpr std::int64_t kIndexBytes = 16384;

// What each codec is, where it goes and how it is tuned.
struct CodecChoice {
  const char* encoder;
  const char* container;
  AVPixelFormat pixels;
  // Used when the settings give a negative quality; -1 marks a codec that gets no crf option.
  int defaultQuality;
};

CodecChoice ChoiceFor(const VideoSettings& settings) {
  CodecChoice choice{"libx264", "mp4", AV_PIX_FMT_YUV420P, 18};
  switch (settings.codec) {
    case VideoCodec::kAv1:
      choice = {"libsvtav1", "webm", AV_PIX_FMT_YUV420P10LE, 30};
      break;
    case VideoCodec::kFfv1:
      choice = {"ffv1", "matroska", AV_PIX_FMT_0RGB32, -1};
      break;
    case VideoCodec::kH264:
      // Lossless on the RGB pixels themselves (High 4:4:4 Predictive).
      if (settings.quality == 0) choice = {"libx264rgb", "mp4", AV_PIX_FMT_0RGB32, 0};
      break;
  }
  switch (settings.container) {
    case VideoContainer::kMp4:
      choice.container = "mp4";
      break;
    case VideoContainer::kWebm:
      choice.container = "webm";
      break;
    case VideoContainer::kMatroska:
      choice.container = "matroska";
      break;
  }
  return choice;
}

AVPixelFormat InputPixels(const VideoSettings& settings) {
  return settings.input == VideoInput::kXrgb10 ? AV_PIX_FMT_X2RGB10LE : AV_PIX_FMT_0RGB32;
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
  explicit Video(const VideoSettings& settings) : settings_(settings), choice_(ChoiceFor(settings)) {}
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
    // A pipe or a FIFO is only appended to: the muxers then leave out what
    // they would go back for.
    const bool seekable = settings_.seekable != 0;
    io_ = avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, &Video::WritePacket,
                             seekable ? &Video::Seek : nullptr);
    if (io_ == nullptr) {
      av_free(buffer);
      return "out of memory";
    }
    io_->seekable = seekable ? AVIO_SEEKABLE_NORMAL : 0;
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
    if (choice_.pixels != AV_PIX_FMT_0RGB32) {
      // The screen's colours as HD video signals them: BT.709, limited range.
      codec_->colorspace = AVCOL_SPC_BT709;
      codec_->color_primaries = AVCOL_PRI_BT709;
      codec_->color_trc = AVCOL_TRC_BT709;
      codec_->color_range = AVCOL_RANGE_MPEG;
      codec_->gop_size = 2 * (codec_->framerate.num / std::max(1, codec_->framerate.den)) + 1;
    }
    // Pictures the encoder may hold in flight within the memory budget.
    const std::int64_t pictureBytes = kEncoderBytesPerPixel * settings_.width * settings_.height;
    const std::int64_t inFlight =
        settings_.memoryBudget > 0 ? std::max<std::int64_t>(1, settings_.memoryBudget / pictureBytes) : 1000;
    const int threads = std::max(1, settings_.threads);
    switch (settings_.codec) {
      case VideoCodec::kH264: {
        av_dict_set(&options, "preset", "fast", 0);
        if (quality == 0) {
          av_dict_set(&options, "qp", "0", 0);
        } else {
          av_dict_set(&options, "crf", crf.c_str(), 0);
          av_dict_set(&options, "profile", "high", 0);
        }
        // The level its size and rate need (the options refused a video
        // past every level), so players can trust it.
        const double rate =
            static_cast<double>(settings_.tickDenominator) / static_cast<double>(settings_.tickNumerator);
        const int level = H264LevelFor(settings_.width, settings_.height, rate);
        if (level > 0) {
          const std::string levelText = std::to_string(level / 10) + "." + std::to_string(level % 10);
          av_dict_set(&options, "level", levelText.c_str(), 0);
        }
        // x264 holds its look-ahead (30 pictures at preset fast) and about
        // one and a half pictures per frame thread; where that passes the
        // budget, fewer ahead, and threads that share each picture (slices)
        // instead of each taking one.
        const std::int64_t frameThreadPictures = 30 + threads * 3 / 2 + 4;
        if (frameThreadPictures > inFlight) {
          const std::int64_t ahead = std::clamp<std::int64_t>(inFlight - 6, 0, 30);
          const std::string params = "sliced-threads=1:rc-lookahead=" + std::to_string(ahead) +
                                     ":sync-lookahead=0:bframes=" + std::to_string(std::min<std::int64_t>(3, ahead));
          av_dict_set(&options, "x264-params", params.c_str(), 0);
        }
        break;
      }
      case VideoCodec::kAv1: {
        // SVT-AV1 writes its settings, and a complaint when a run is
        // abandoned mid-stream, on stderr unless told otherwise; failures
        // reach this module through FFmpeg anyway. A value the user set
        // stays.
        setenv("SVT_LOG", "0", 0);
        av_dict_set(&options, "crf", crf.c_str(), 0);
        av_dict_set(&options, "preset", "10", 0);
        // SVT-AV1 ignores the thread count and takes every processor of the
        // machine, with buffers for each that grow with them (2.2 GB at
        // 1440x1080 in 10 bits on 15): it is given the most processors
        // whose buffers fit the budget (kSvtTiers), and no look-ahead below
        // its most. Fewer cost speed (bench/README.md says how much); the
        // file is the same but for the look-ahead's choices.
        const std::int64_t pixels = std::int64_t{settings_.width} * settings_.height;
        const SvtTier* tier = &kSvtTiers[std::size(kSvtTiers) - 1];
        for (const SvtTier& candidate : kSvtTiers) {
          if (candidate.processors <= threads &&
              (settings_.memoryBudget <= 0 || candidate.bytesPerPixel * pixels <= settings_.memoryBudget)) {
            tier = &candidate;
            break;
          }
        }
        std::string params = "lp=" + std::to_string(tier->processors);
        if (tier != &kSvtTiers[0]) params += ":lookahead=0";
        av_dict_set(&options, "svtav1-params", params.c_str(), 0);
        break;
      }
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
    AVDictionary* muxing = nullptr;
    if (settings_.container == VideoContainer::kMp4) {
      if (seekable) {
        // The index first, so the video plays while it downloads: its room
        // reserved at the start (what it does not take stays a free box),
        // the index written there at the end. One pass, nothing held.
        const std::int64_t room =
            kIndexBytes + kIndexBytesPerPicture * std::max<std::int64_t>(1, settings_.maxPictures);
        av_dict_set(&muxing, "moov_size", std::to_string(std::min<std::int64_t>(room, INT32_MAX)).c_str(), 0);
      } else {
        // Into a pipe: fragments, each with its own index, that play as
        // they come; the first index waits for the first pictures, so that
        // its edit list can start the video at 0 despite the encoder's
        // reordering delay.
        av_dict_set(&muxing, "movflags", "frag_keyframe+empty_moov+default_base_moof+delay_moov", 0);
        av_dict_set(&muxing, "use_editlist", "1", 0);
      }
    }
    result = avformat_write_header(format_, &muxing);
    av_dict_free(&muxing);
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
    const AVPixelFormat input = InputPixels(settings_);
    if (choice_.pixels != input) {
      // Area-averaged chroma from the RGB picture, BT.709 limited range
      // (the RGB pixels of a lossless H.264 as they are).
      scaler_ =
          sws_getContext(settings_.width, settings_.height, input, settings_.width, settings_.height, choice_.pixels,
                         SWS_AREA | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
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
    // Set before the encoder is flushed, because Drain needs it to stretch the last picture.
    endTick_ = endTick;
    // A null frame ends the input and makes the encoder release the pictures it has held back.
    int result = avcodec_send_frame(codec_, nullptr);
    if (result < 0) return Reason(result);
    std::string problem = Drain();
    if (!problem.empty()) return problem;
    result = av_write_trailer(format_);
    if (result < 0) return WriteFailure(result);
    avio_flush(io_);
    // avio_flush returns no result, so a failure in the final bytes shows only here.
    if (writeErrno_ != 0) return WriteFailure(AVERROR(writeErrno_));
    return {};
  }

 private:
  // Passes on the packets that are ready, which may be none: EAGAIN means the encoder wants more
  // input first, and EOF that a flush is complete.
  std::string Drain() {
    for (;;) {
      int result = avcodec_receive_packet(codec_, packet_);
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return {};
      if (result < 0) return "the " + std::string(choice_.encoder) + " encoder failed: " + Reason(result);
      // Each picture lasts until the next tick; the last one to the end.
      if (packet_->duration <= 0) packet_->duration = 1;
      // With the last picture at tick 9 and the end at 15 it lasts 6 ticks. endTick_ is above 0
      // only once Finish has set it.
      if (endTick_ > 0 && packet_->pts == lastTick_)
        packet_->duration = std::max<std::int64_t>(1, endTick_ - lastTick_);
      // avformat_write_header may have replaced the stream's time base with one the container
      // prefers, so ticks can't be written as they are.
      av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
      packet_->stream_index = stream_->index;
      // Takes over the packet's data and leaves packet_ blank, so the loop can reuse it without an
      // unref.
      result = av_interleaved_write_frame(format_, packet_);
      if (result < 0) return WriteFailure(result);
    }
  }

  // The host's sink keeps the errno of a failed write and says it in its
  // own words; this is for the rest.
  static std::string WriteFailure(int result) { return "cannot write the video: " + Reason(result); }

  // The sink answers 0 or an errno. The errno is kept for Finish and returned negated, as FFmpeg
  // expects.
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
    // A question about the file's size, not a move; -1 says it isn't known. The force bit is
    // stripped below so that the sink sees a plain whence.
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

// Returns the Video as an opaque handle that the caller gives back to CloseVideo. On failure
// nothing is left to close: the partly opened object is deleted here. The log level applies to
// FFmpeg in the whole process.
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

// Without a FinishVideo before it, the output stays without its trailer.
void CloseVideo(void* video) { delete static_cast<Video*>(video); }

constexpr VideoModuleApi kApi{
    ModuleHeaderOf<VideoModuleApi>(kVideoModule), OpenVideo, ConvertPicture, AddPicture, FinishVideo, CloseVideo};

}  // namespace
}  // namespace cloudplane

CLOUDPLANE_MODULE_EXPORT const void* cloudplane_video_module() { return &cloudplane::kApi; }
