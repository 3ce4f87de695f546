// Where a recording goes: frames and sound muxed by ffmpeg, or PNG pictures and a WAV file.
#include "recording_output.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "child_process.h"
#include "output_file.h"
#include "settings.h"
#include "wav_file.h"

namespace {

std::string RateText(const RecordingFormat &format) {
  return std::to_string(format.rateFrames) + "/" + std::to_string(format.rateSeconds);
}

// Why a name the recording writes under until it is complete is taken, or empty: only a
// regular file (an earlier run's) may be there, and it is written over.
std::string UnfinishedRefusal(const std::string &name) {
  NameHolds holds = WhatNameHolds(name, false);
  if (holds == NameHolds::nothing || holds == NameHolds::file) return "";
  return Printable(name) + " is " + NameHoldsText(holds) +
         ", in the way of the unfinished recording: move it or name another file";
}

// Whether a name is frame-NNNNNN.png, as the picture output numbers its frames (six digits at
// least: more past a million frames).
bool IsFrameName(const std::string &name) {
  size_t digitsEnd = name.find_first_not_of("0123456789", 6);
  return name.compare(0, 6, "frame-") == 0 && digitsEnd != std::string::npos && digitsEnd >= 12 &&
         name.compare(digitsEnd, std::string::npos, ".png") == 0;
}

// Whether `folder` is a folder (not a link to one) that holds nothing but frame pictures:
// an earlier recording's, which this one may replace.
bool HoldsOnlyFrames(const std::string &folder) {
  if (WhatNameHolds(folder, false) != NameHolds::folder) return false;
  std::error_code failure;
  for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
       entry.increment(failure)) {
    if (!IsFrameName(entry->path().filename()) || !entry->is_regular_file(failure) ||
        entry->is_symlink(failure)) {
      return false;
    }
  }
  return !failure;
}

// Why a frames folder the recording makes cannot take its name, or empty: missing, or an
// earlier recording's frames.
std::string FramesFolderRefusal(const std::string &folder) {
  NameHolds holds = WhatNameHolds(folder, false);
  if (holds == NameHolds::nothing || HoldsOnlyFrames(folder)) return "";
  return Printable(folder) +
         (holds == NameHolds::folder ? std::string(" holds more than an earlier recording's frames")
                                     : std::string(" is ") + NameHoldsText(holds)) +
         ": move it or name another file";
}

// Removes an earlier recording's frames one by one, then their folder; anything else in it,
// and so the folder, stays.
bool RemoveFrames(const std::string &folder, std::string *error) {
  if (!HoldsOnlyFrames(folder)) {
    *error = FramesFolderRefusal(folder);
    return false;
  }
  std::error_code failure;
  for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
       entry.increment(failure)) {
    std::string name = entry->path().filename();
    if (IsFrameName(name) && entry->is_regular_file(failure)) unlink(entry->path().c_str());
  }
  if (rmdir(folder.c_str()) != 0) {
    *error = "cannot remove " + Printable(folder) + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Why the folder a file is made in cannot take it, or empty.
std::string FolderRefusal(const std::string &path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (access(folder.c_str(), W_OK | X_OK) == 0) return "";
  return "cannot write in " + Printable(folder) + ": " + std::strerror(errno);
}

// Removes a file the output wrote, and only a regular file: whatever else has taken its name
// is someone else's.
void RemoveOwnFile(const std::string &path) {
  if (WhatNameHolds(path, false) == NameHolds::file) unlink(path.c_str());
}

// Gives a finished file its own name with one rename, in place of an earlier file or of a
// link (the link itself, never what it leads to). Whatever else has taken the name since the
// recording began stays as it is, and the recording fails.
bool PutFileInPlace(const std::string &unfinished, const std::string &path, std::string *error) {
  NameHolds holds = WhatNameHolds(path, false);
  if (holds != NameHolds::nothing && holds != NameHolds::file && holds != NameHolds::link) {
    *error = Printable(path) + " is now " + NameHoldsText(holds) + " and is left as it is";
    return false;
  }
  if (std::rename(unfinished.c_str(), path.c_str()) == 0) return true;
  *error = "cannot name " + Printable(path) + ": " + std::strerror(errno);
  return false;
}

// The same for a finished frames folder, in place of an earlier recording's frames.
bool PutFramesInPlace(const std::string &unfinished, const std::string &folder,
                      std::string *error) {
  if (WhatNameHolds(folder, false) != NameHolds::nothing && !RemoveFrames(folder, error)) {
    return false;
  }
  if (std::rename(unfinished.c_str(), folder.c_str()) == 0) return true;
  *error = "cannot name " + Printable(folder) + ": " + std::strerror(errno);
  return false;
}

// An RGB picture as a PNG file; false with errno set when it could not be written.
bool WritePng(const std::string &path, const uint8_t *rgb, int width, int height) {
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  errno = 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    // Speed over size: a show has tens of thousands of frames.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      png_write_row(png, const_cast<uint8_t *>(rgb + size_t(y) * width * 3));
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  int failure = errno ? errno : EIO;
  if (std::fclose(file) != 0) return false;
  errno = failure;
  return ok;
}

// What ffmpeg's framecrc listing of a file with a video stream 0 and a sound stream 1 holds.
struct PacketCount {
  int64_t video = 0;
  double soundEnd = 0;  // seconds
};

PacketCount CountPackets(const std::string &listing) {
  PacketCount count;
  double soundUnit = 0;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    long long stream = 0, dts = 0, pts = 0, duration = 0, numerator = 0, denominator = 0;
    if (std::sscanf(line.c_str(), "#tb 1: %lld/%lld", &numerator, &denominator) == 2 &&
        denominator > 0) {
      soundUnit = double(numerator) / double(denominator);
    } else if (std::sscanf(line.c_str(), "%lld, %lld, %lld, %lld", &stream, &dts, &pts,
                           &duration) == 4) {
      if (stream == 0) ++count.video;
      if (stream == 1)
        count.soundEnd = std::max(count.soundEnd, double(pts + duration) * soundUnit);
    }
  }
  return count;
}

// Frames go to one ffmpeg as they come and the sound to a WAV file beside the
// output; when both are done a second ffmpeg puts them into the output together.
class VideoOutput : public RecordingOutput {
 public:
  VideoOutput(std::string ffmpeg, std::string path, const RecordingFormat &format)
      : ffmpeg_(std::move(ffmpeg)),
        path_(std::move(path)),
        format_(format),
        unfinishedPath_(UnfinishedName(path_)),
        videoPath_(UnfinishedName(path_ + ".video")),
        soundPath_(UnfinishedName(path_ + ".sound")) {}

  ~VideoOutput() override {
    if (!finished_) discard();
  }

  // Why the files cannot be written, or empty; only looks.
  std::string refusal() const {
    if (std::string refusal = OutputRefusal(path_); !refusal.empty()) {
      return Printable(path_) + " " + refusal;
    }
    for (const std::string *name : {&unfinishedPath_, &videoPath_, &soundPath_}) {
      if (std::string refusal = UnfinishedRefusal(*name); !refusal.empty()) return refusal;
    }
    return FolderRefusal(path_);
  }

  bool open(std::string *error) {
    *error = refusal();
    if (!error->empty()) return false;
    opened_ = true;
    // Each file's format is named: their unfinished names say nothing of it.
    std::vector<std::string> words = {
        ffmpeg_,
        "-hide_banner",
        "-loglevel",
        "error",
        "-nostats",
        "-y",
        "-f",
        "rawvideo",
        "-pix_fmt",
        format_.lossless ? "rgb24" : "yuv420p",
        "-s",
        std::to_string(format_.width) + "x" + std::to_string(format_.height),
        "-framerate",
        RateText(format_),
        "-i",
        "-",
        "-an",
        "-vf",
        "setsar=" + format_.sampleAspect};
    if (format_.lossless) {
      for (const char *word : {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0"}) {
        words.push_back(word);
      }
    } else {
      // The frames come as BT.709 in the limited range, as players expect of
      // high-definition video.
      // Quality 0 is x264's lossless coding, which only the High 4:4:4 Predictive profile
      // allows (with the 4:2:0 frames as they come).
      for (const char *word : {"-c:v", "libx264", "-profile:v",
                               format_.quality == 0 ? "high444" : "high", "-preset"}) {
        words.push_back(word);
      }
      words.push_back(format_.preset);
      if (!format_.presetTuning.empty()) {
        words.push_back("-x264-params");
        words.push_back(format_.presetTuning);
      }
      if (format_.upload) {
        // A closed GOP (x264's own) of half a second.
        int gop = (format_.rateFrames + format_.rateSeconds) / (2 * format_.rateSeconds);
        for (const std::string &word :
             {std::string("-b:v"), std::string(kUploadBitrate), std::string("-g"),
              std::to_string(gop), std::string("-bf"), std::string("2")}) {
          words.push_back(word);
        }
      } else {
        words.push_back("-crf");
        words.push_back(std::to_string(format_.quality));
      }
      for (const char *word : {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                               "bt709", "-color_range", "tv"}) {
        words.push_back(word);
      }
    }
    for (const char *word : {"-fflags", "+bitexact", "-flags:v", "+bitexact", "-f", "matroska"}) {
      words.push_back(word);
    }
    words.push_back(videoPath_);
    if (!encoder_.start(words, true, false, error)) return false;
    if (!sound_.open(soundPath_, format_.sampleRate)) {
      *error = "cannot write " + soundPath_ + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }

  FrameLayout layout() const override {
    return format_.lossless ? FrameLayout::rgb24 : FrameLayout::yuv420;
  }

  bool writeFrame(const uint8_t *frame, size_t bytes, std::string *error) override {
    if (std::fwrite(frame, 1, bytes, encoder_.input()) == bytes) {
      ++frames_;
      return true;
    }
    // Most often ffmpeg has given up: its last words say why.
    encoder_.closeInput();
    encoder_.finished();
    *error = "ffmpeg stopped taking frames: " + encoder_.lastWords();
    return false;
  }

  bool writeSound(const int16_t *stereo, int64_t frames) override {
    return sound_.append(stereo, frames);
  }

  bool finish(int64_t soundFrames, std::string *error) override {
    bool encoded = encoder_.closeInput();
    encoded = encoder_.finished() && encoded;
    if (!encoded) {
      *error = "ffmpeg could not encode the frames: " + encoder_.lastWords();
      return false;
    }
    if (!sound_.close(soundFrames)) {
      *error = "cannot write " + soundPath_ + ": " + std::strerror(errno);
      return false;
    }
    soundSeconds_ = double(soundFrames) / format_.sampleRate;
    std::vector<std::string> words = {
        ffmpeg_,    "-hide_banner", "-loglevel", "error", "-nostats", "-y",   "-f",
        "matroska", "-i",           videoPath_,  "-f",    "wav",      "-i",   soundPath_,
        "-map",     "0:v:0",        "-map",      "1:a:0", "-c:v",     "copy", "-c:a"};
    if (format_.lossless) {
      for (const char *word : {"flac", "-f", "matroska"}) words.push_back(word);
    } else if (format_.upload) {
      for (const char *word : {"aac", "-profile:a", "aac_low", "-ar", "48000", "-b:a",
                               kUploadSoundBitrate, "-movflags", "+faststart", "-f", "mp4"}) {
        words.push_back(word);
      }
    } else {
      for (const char *word : {"aac", "-b:a", "256k", "-movflags", "+faststart", "-f", "mp4"}) {
        words.push_back(word);
      }
    }
    for (const char *word :
         {"-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact"}) {
      words.push_back(word);
    }
    words.push_back(unfinishedPath_);
    if (!muxer_.start(words, false, false, error)) return false;
    if (!muxer_.finished()) {
      *error = "ffmpeg could not put the frames and the sound together: " + muxer_.lastWords();
      return false;
    }
    if (!complete(error)) return false;
    if (!PutFileInPlace(unfinishedPath_, path_, error)) return false;
    finished_ = true;
    RemoveOwnFile(videoPath_);
    RemoveOwnFile(soundPath_);
    return true;
  }

  void discard() override {
    if (!opened_) return;
    encoder_.kill();
    muxer_.kill();
    reader_.kill();
    sound_.abandon();
    for (const std::string *file : {&unfinishedPath_, &videoPath_, &soundPath_}) {
      RemoveOwnFile(*file);
    }
  }

  std::vector<std::string> results() const override { return {path_}; }

  std::string written() const override { return path_; }

 private:
  // Whether the finished file holds every frame and the sound to its end, as ffmpeg reads it
  // back: a write that fails (a full disk) can leave ffmpeg's status at 0 and the file short.
  bool complete(std::string *error) {
    std::vector<std::string> words = {
        ffmpeg_, "-hide_banner", "-loglevel", "error", "-nostats", "-i", unfinishedPath_, "-map",
        "0",     "-c",           "copy",      "-f",    "framecrc", "-"};
    if (!reader_.start(words, false, true, error)) return false;
    bool read = reader_.finished();
    std::string complaint = reader_.lastWords();
    PacketCount packets = CountPackets(reader_.output());
    // Sound packets hold up to a tenth of a second.
    if (read && complaint.empty() && packets.video == frames_ &&
        packets.soundEnd > soundSeconds_ - 0.15) {
      return true;
    }
    *error = "the finished file is short (" + std::to_string(packets.video) + " of " +
             std::to_string(frames_) + " frames" + (complaint.empty() ? "" : ", " + complaint) +
             ")";
    return false;
  }

  std::string ffmpeg_, path_;
  RecordingFormat format_;
  std::string unfinishedPath_, videoPath_, soundPath_;
  ChildProcess encoder_, muxer_, reader_;
  WavFile sound_;
  int64_t frames_ = 0;
  double soundSeconds_ = 0;
  bool opened_ = false, finished_ = false;
};

class PictureOutput : public RecordingOutput {
 public:
  PictureOutput(const std::string &path, const RecordingFormat &format)
      : path_(path), format_(format) {
    std::filesystem::path stem = std::filesystem::path(path).replace_extension();
    folder_ = stem.string() + "-frames";
    soundPath_ = stem.string() + ".wav";
    unfinishedFolder_ = UnfinishedName(folder_);
    unfinishedSound_ = UnfinishedName(soundPath_);
  }

  ~PictureOutput() override {
    if (!finished_) discard();
  }

  // Why the files cannot be written, or empty; only looks. The name given is no file of
  // the output's, but a folder named there is a mistake all the same.
  std::string refusal() const {
    for (const std::string *name : {&path_, &soundPath_}) {
      if (std::string refusal = OutputRefusal(*name); !refusal.empty()) {
        return Printable(*name) + " " + refusal;
      }
    }
    for (const std::string *name : {&folder_, &unfinishedFolder_}) {
      if (std::string refusal = FramesFolderRefusal(*name); !refusal.empty()) return refusal;
    }
    if (std::string refusal = UnfinishedRefusal(unfinishedSound_); !refusal.empty()) {
      return refusal;
    }
    return FolderRefusal(soundPath_);
  }

  bool open(std::string *error) {
    *error = refusal();
    if (!error->empty()) return false;
    // Frames left by a run that ended without a word must not join this one's.
    if (WhatNameHolds(unfinishedFolder_, false) != NameHolds::nothing &&
        !RemoveFrames(unfinishedFolder_, error)) {
      return false;
    }
    opened_ = true;
    std::error_code failure;
    std::filesystem::create_directory(unfinishedFolder_, failure);
    if (failure) {
      *error = "cannot make the folder " + unfinishedFolder_ + ": " + failure.message();
      return false;
    }
    if (!sound_.open(unfinishedSound_, format_.sampleRate)) {
      *error = "cannot write " + unfinishedSound_ + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }

  FrameLayout layout() const override { return FrameLayout::rgb24; }

  bool writeFrame(const uint8_t *rgb, size_t, std::string *error) override {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(frames_++));
    std::string path = unfinishedFolder_ + name;
    if (WritePng(path, rgb, format_.width, format_.height)) return true;
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }

  bool writeSound(const int16_t *stereo, int64_t frames) override {
    return sound_.append(stereo, frames);
  }

  bool finish(int64_t soundFrames, std::string *error) override {
    if (!sound_.close(soundFrames)) {
      *error = "cannot write " + unfinishedSound_ + ": " + std::strerror(errno);
      return false;
    }
    if (!PutFramesInPlace(unfinishedFolder_, folder_, error) ||
        !PutFileInPlace(unfinishedSound_, soundPath_, error)) {
      return false;
    }
    finished_ = true;
    return true;
  }

  void discard() override {
    if (!opened_) return;
    sound_.abandon();
    std::string ignored;
    RemoveFrames(unfinishedFolder_, &ignored);
    RemoveOwnFile(unfinishedSound_);
  }

  std::vector<std::string> results() const override { return {folder_, soundPath_}; }

  std::string written() const override {
    return folder_ + "/frame-*.png (" + std::to_string(frames_) + " frames) and " + soundPath_;
  }

 private:
  std::string path_;
  RecordingFormat format_;
  std::string folder_, soundPath_, unfinishedFolder_, unfinishedSound_;
  int64_t frames_ = 0;
  WavFile sound_;
  bool opened_ = false, finished_ = false;
};

}  // namespace

std::string FindFfmpeg() {
  const char *path = std::getenv("PATH");
  std::string folders = path ? path : "";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    std::string candidate = (folder.empty() ? "." : folder) + "/ffmpeg";
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return "";
}

std::unique_ptr<RecordingOutput> OpenVideoOutput(const std::string &ffmpeg, const std::string &path,
                                                 const RecordingFormat &format,
                                                 std::string *error) {
  auto output = std::make_unique<VideoOutput>(ffmpeg, path, format);
  if (!output->open(error)) return nullptr;
  return output;
}

std::unique_ptr<RecordingOutput> OpenPictureOutput(const std::string &path,
                                                   const RecordingFormat &format,
                                                   std::string *error) {
  auto output = std::make_unique<PictureOutput>(path, format);
  if (!output->open(error)) return nullptr;
  return output;
}

std::string RecordingRefusal(const std::string &path, bool pictures,
                             const RecordingFormat &format) {
  return pictures ? PictureOutput(path, format).refusal() : VideoOutput("", path, format).refusal();
}

std::string UnfinishedName(const std::string &path) {
  return path + ".part";
}
