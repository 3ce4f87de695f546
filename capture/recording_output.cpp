// Where a recording goes: frames and sound muxed by ffmpeg, or PNG pictures and a WAV file.
#include "recording_output.h"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "wav_file.h"

extern char **environ;

namespace {

std::string RateText(const RecordingFormat &format) {
  return std::to_string(format.rateFrames) + "/" + std::to_string(format.rateSeconds);
}

// Starts a program with the given words; with `input` set its standard input
// is a pipe whose writing end comes back there.
bool Spawn(const std::vector<std::string> &words, pid_t *pid, FILE **input) {
  std::vector<char *> argv;
  for (const std::string &word : words) argv.push_back(const_cast<char *>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int ends[2] = {-1, -1};
  if (input) {
    if (pipe(ends) != 0) return false;
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  int failed = posix_spawn(pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (input) {
    close(ends[0]);
    if (failed) {
      close(ends[1]);
      return false;
    }
    *input = fdopen(ends[1], "wb");
  }
  return failed == 0;
}

bool Finished(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Frames go to one ffmpeg as they come and the sound to a WAV file beside the
// output; when both are done a second ffmpeg puts them into the output together.
class VideoOutput : public RecordingOutput {
 public:
  VideoOutput(std::string ffmpeg, std::string path, const RecordingFormat &format)
      : ffmpeg_(std::move(ffmpeg)),
        path_(std::move(path)),
        format_(format),
        videoPath_(path_ + ".video.mkv"),
        soundPath_(path_ + ".sound.wav") {}

  ~VideoOutput() override {
    if (encoder_) {
      std::fclose(encoder_);
      Finished(encoderPid_);
    }
  }

  bool open(std::string *error) {
    std::vector<std::string> words = {
        ffmpeg_,      "-hide_banner",
        "-loglevel",  "error",
        "-nostats",   "-y",
        "-f",         "rawvideo",
        "-pix_fmt",   format_.lossless ? "rgb24" : "yuv420p",
        "-s",         std::to_string(format_.width) + "x" + std::to_string(format_.height),
        "-framerate", RateText(format_),
        "-i",         "-",
        "-an",        "-vf",
        "setsar=1"};
    if (format_.lossless) {
      for (const char *word : {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0"}) {
        words.push_back(word);
      }
    } else {
      // The frames come as BT.709 in the limited range, as players expect of
      // high-definition video; the fastest preset keeps recording ahead of real time.
      for (const char *word :
           {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "20", "-colorspace", "bt709",
            "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv"}) {
        words.push_back(word);
      }
    }
    for (const char *word : {"-fflags", "+bitexact", "-flags:v", "+bitexact"}) {
      words.push_back(word);
    }
    words.push_back(videoPath_);
    if (!Spawn(words, &encoderPid_, &encoder_) || !encoder_) {
      *error = "cannot start " + ffmpeg_ + ": " + std::strerror(errno);
      return false;
    }
    if (!sound_.open(soundPath_, format_.sampleRate)) {
      *error = "cannot write " + soundPath_ + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }

  FrameLayout layout() const override {
    return format_.lossless ? FrameLayout::rgb24 : FrameLayout::yuv420;
  }

  bool writeFrame(const uint8_t *frame, size_t bytes) override {
    return std::fwrite(frame, 1, bytes, encoder_) == bytes;
  }

  bool writeSound(const int16_t *stereo, int64_t frames) override {
    return sound_.append(stereo, frames);
  }

  bool finish(int64_t soundFrames, std::string *error) override {
    bool encoded = std::fclose(encoder_) == 0;
    encoder_ = nullptr;
    encoded = Finished(encoderPid_) && encoded;
    if (!encoded) {
      *error = "ffmpeg could not encode the frames into " + videoPath_;
      return false;
    }
    if (!sound_.close(soundFrames)) {
      *error = "cannot write " + soundPath_ + ": " + std::strerror(errno);
      return false;
    }
    std::vector<std::string> words = {ffmpeg_, "-hide_banner", "-loglevel", "error", "-nostats",
                                      "-y",    "-i",           videoPath_,  "-i",    soundPath_,
                                      "-map",  "0:v:0",        "-map",      "1:a:0", "-c:v",
                                      "copy",  "-c:a"};
    if (format_.lossless) {
      words.push_back("flac");
    } else {
      for (const char *word : {"aac", "-b:a", "256k", "-movflags", "+faststart"}) {
        words.push_back(word);
      }
    }
    for (const char *word :
         {"-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact"}) {
      words.push_back(word);
    }
    words.push_back(path_);
    pid_t muxer;
    if (!Spawn(words, &muxer, nullptr) || !Finished(muxer)) {
      *error = "ffmpeg could not put the frames and the sound into " + path_ +
               " (they are kept in " + videoPath_ + " and " + soundPath_ + ")";
      return false;
    }
    std::remove(videoPath_.c_str());
    std::remove(soundPath_.c_str());
    return true;
  }

  std::string written() const override { return path_; }

 private:
  std::string ffmpeg_, path_;
  RecordingFormat format_;
  std::string videoPath_, soundPath_;
  pid_t encoderPid_ = -1;
  FILE *encoder_ = nullptr;
  WavFile sound_;
};

class PictureOutput : public RecordingOutput {
 public:
  PictureOutput(const std::string &path, const RecordingFormat &format) : format_(format) {
    std::filesystem::path stem = std::filesystem::path(path).replace_extension();
    folder_ = stem.string() + "-frames";
    soundPath_ = stem.string() + ".wav";
  }

  bool open(std::string *error) {
    std::error_code failure;
    std::filesystem::create_directories(folder_, failure);
    if (failure) {
      *error = "cannot make the folder " + folder_ + ": " + failure.message();
      return false;
    }
    if (!sound_.open(soundPath_, format_.sampleRate)) {
      *error = "cannot write " + soundPath_ + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }

  FrameLayout layout() const override { return FrameLayout::rgb24; }

  bool writeFrame(const uint8_t *rgb, size_t) override {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(frames_++));
    FILE *file = std::fopen((folder_ + name).c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
      png_init_io(png, file);
      // Speed over size: a show has tens of thousands of frames.
      png_set_compression_level(png, 1);
      png_set_IHDR(png, info, format_.width, format_.height, 8, PNG_COLOR_TYPE_RGB,
                   PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      png_write_info(png, info);
      for (int y = 0; y < format_.height; ++y) {
        png_write_row(png, const_cast<uint8_t *>(rgb + size_t(y) * format_.width * 3));
      }
      png_write_end(png, nullptr);
    } else {
      ok = false;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
  }

  bool writeSound(const int16_t *stereo, int64_t frames) override {
    return sound_.append(stereo, frames);
  }

  bool finish(int64_t soundFrames, std::string *error) override {
    if (!sound_.close(soundFrames)) {
      *error = "cannot write " + soundPath_ + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }

  std::string written() const override {
    return folder_ + "/frame-*.png (" + std::to_string(frames_) + " frames) and " + soundPath_;
  }

 private:
  RecordingFormat format_;
  std::string folder_, soundPath_;
  int64_t frames_ = 0;
  WavFile sound_;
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
