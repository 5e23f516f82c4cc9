// The writers' table: for each recording format's row (formats.h), what
// writes it, found by the row's RecordFormat. A format is written either
//
//   - by a recorder of its own, which sees every frame the run shows (the
//     GIF's coder, the raw video's writer): `frames`; or
//   - by a PictureWriter (picture_writer.h) that takes pictures of the view
//     at the recording's size, made for it by the classic view's recorder or
//     the remastered view's (PictureRecorder, RemasterRecorder): `pictures`.
//
// Both are opened the same way, from the RecordingRequest
// (recording_request.h), and return nullptr with a one-line reason in
// `error` (the file can't be created, a module or a library behind it is
// missing, the system refuses a thread).
//
//   std::unique_ptr<Recorder> recorder = OpenRecorder(RecordingRequestOf(options, threads), error);
#pragma once

#include <memory>
#include <span>
#include <string>

#include "host/capture/pictures/picture_writer.h"
#include "host/capture/recorder.h"
#include "host/capture/recording_request.h"

namespace cloudplane {

struct FormatWriter {
  RecordFormat format = RecordFormat::kNone;
  std::unique_ptr<Recorder> (*frames)(const RecordingRequest& request, std::string& error) = nullptr;
  std::unique_ptr<PictureWriter> (*pictures)(const RecordingRequest& request, std::string& error) = nullptr;
};

std::span<const FormatWriter> FormatWriters();

// The recorder of the request's format, in the request's view.
std::unique_ptr<Recorder> OpenRecorder(const RecordingRequest& request, std::string& error);

// The picture writer of the request's format; nullptr with a reason for a
// format that is not made of pictures.
std::unique_ptr<PictureWriter> OpenPictureWriter(const RecordingRequest& request, std::string& error);

}  // namespace cloudplane
