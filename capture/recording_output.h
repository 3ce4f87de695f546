// Where a recording goes: frames and sound muxed by ffmpeg, or PNG pictures and a WAV file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame_scaler.h"

// H.264's settings unless a recording asks for others, chosen by measuring both whole shows at
// 1280x800 and 60 frames a second against their lossless recordings, within the CPU time a
// two-core machine has to encode as fast as the show plays. Each screen pixel is a flat square
// of whole 4x4 blocks, whose edges the deblocking filter only blurs; variance adaptive
// quantization at a lower strength and no psychovisual tuning keep the flat areas and the
// fades. (Without 8x8 transforms a quality step more gives the same SSIM for 14% fewer bytes,
// but the stream is then in the Main profile.)
constexpr int kDefaultQuality = 21;
constexpr const char *kDefaultPreset = "veryfast";
constexpr const char *kDefaultPresetTuning = "no-deblock=1:aq-mode=2:aq-strength=0.7:psy=0";
// 320x200 enlarged by a whole factor: each screen pixel a square of whole 4x4 blocks at 4 and
// up, which H.264 codes for a fraction of the bits of pixels cut by the blocks' edges.
constexpr int kDefaultScale = 4;
constexpr int kLeastScale = 2, kMostScale = 8;
// What video sites ask of an upload: 8x (2560x1600) at about their bitrate for 1440p at 60
// frames a second, closed GOPs of half a second with 2 B-frames, AAC-LC at 48 kHz.
constexpr int kUploadScale = 8;
constexpr const char *kUploadBitrate = "24M";
constexpr const char *kUploadSoundBitrate = "384k";

struct RecordingFormat {
  int width = 320 * kDefaultScale, height = 200 * kDefaultScale;
  // square: 320x200 at a whole factor with square pixels; fill: every screen fills a frame
  // shown at 4:3.
  FrameFit fit = FrameFit::square;
  // The stream's sample aspect ratio, which players show the frame by: 5/6 shows 320x200 at
  // a whole factor as a 4:3 monitor did.
  std::string sampleAspect = "1";
  int rateFrames = 60, rateSeconds = 1;  // frames per so many seconds
  bool lossless = false;                 // FFV1 and FLAC; otherwise H.264 and AAC
  bool upload = false;                   // video sites' settings: a bitrate instead of a quality
  int sampleRate = 44100;
  int quality = kDefaultQuality;        // x264's constant rate factor, 0 to 51
  std::string preset = kDefaultPreset;  // x264's preset
  // x264's own settings over the preset's: only with the default preset, so that a preset
  // asked for is x264's as it stands.
  std::string presetTuning = kDefaultPresetTuning;
};

// Every file is written under a temporary name beside its own and takes its own name only
// when it is complete: a recording that fails or is stopped leaves nothing that looks
// finished, and the file it was to replace stays as it was.
class RecordingOutput {
 public:
  virtual ~RecordingOutput() = default;
  // The layout the frames come in.
  virtual FrameLayout layout() const = 0;
  // False and a reason when the frame could not be written.
  virtual bool writeFrame(const uint8_t *frame, size_t bytes, std::string *error) = 0;
  virtual bool writeSound(const int16_t *stereo, int64_t frames) = 0;
  // Settles the sound at exactly `soundFrames` sample frames, finishes the files and gives
  // them their names; false and a reason when something could not be written.
  virtual bool finish(int64_t soundFrames, std::string *error) = 0;
  // Ends the programs the output started and removes every file it was writing. Also done
  // when an output is destroyed unfinished.
  virtual void discard() = 0;
  // The files or folders a finished recording puts in place.
  virtual std::vector<std::string> results() const = 0;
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
// Why a recording to `path` (as PNG frames and a WAV file when `pictures`) cannot be made, in
// one line naming what is in the way, or empty. Only a regular file is replaced, once the new
// one is complete: a folder, a device, a FIFO, a socket or a link that leads nowhere named for
// the output (or taking a name it writes under on the way) is refused, and so is a folder the
// files cannot be made in. Nothing is opened or changed. Opening an output looks again.
std::string RecordingRefusal(const std::string &path, bool pictures, const RecordingFormat &format);
// The name a file or folder is written under until it is complete.
std::string UnfinishedName(const std::string &path);
