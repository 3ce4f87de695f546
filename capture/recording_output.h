// Where a recording goes: frames and sound muxed by ffmpeg, or PNG pictures and a WAV file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frame_scaler.h"

struct RecordingFormat {
  int width, height;
  int rateFrames, rateSeconds;  // frames per so many seconds
  bool lossless;                // FFV1 and FLAC; otherwise H.264 and AAC
  int sampleRate;
};

class RecordingOutput {
 public:
  virtual ~RecordingOutput() = default;
  // The layout the frames come in.
  virtual FrameLayout layout() const = 0;
  virtual bool writeFrame(const uint8_t *frame, size_t bytes) = 0;
  virtual bool writeSound(const int16_t *stereo, int64_t frames) = 0;
  // Settles the sound at exactly `soundFrames` sample frames and finishes the
  // files; false and a reason when something could not be written.
  virtual bool finish(int64_t soundFrames, std::string *error) = 0;
  // What was written, for the closing message.
  virtual std::string written() const = 0;
};

// The ffmpeg program on the PATH, or an empty string.
std::string FindFfmpeg();
// A video file at `path` through the given ffmpeg.
std::unique_ptr<RecordingOutput> OpenVideoOutput(const std::string &ffmpeg, const std::string &path,
                                                 const RecordingFormat &format, std::string *error);
// PATH minus its extension: a folder of numbered PNG frames beside a WAV file.
std::unique_ptr<RecordingOutput> OpenPictureOutput(const std::string &path,
                                                   const RecordingFormat &format,
                                                   std::string *error);
