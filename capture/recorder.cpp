// Records a headless show: each video frame of the virtual screen and the music of the same
// clock, from the start (or the scene of the start position) to the end position or the end.
#include "recorder.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame_scaler.h"
#include "headless.h"
#include "jgmod.h"
#include "recording_output.h"
#include "recording_stop.h"
#include "settings.h"

namespace {

constexpr int kExitRecordingFailed = 5;

using WallClock = std::chrono::steady_clock;

struct Settings {
  std::string path;
  std::string ffmpeg;      // empty: PNG frames and a WAV file
  int startPosition = -1;  // WAVLOR_START, or -1
  RecordingFormat format;
  int endPosition = -1;
  // What the frame size costs when it enlarges 320x200 by no whole factor, said as the
  // recording begins (a refused run says only why it is refused).
  std::string sizeNote;
};

enum class State { waiting, recording, done };

struct Recorder {
  Settings settings;
  State state = State::waiting;
  std::unique_ptr<FrameScaler> scaler;
  std::unique_ptr<RecordingOutput> output;
  std::vector<uint8_t> frame;
  int64_t firstFrame = 0;  // the first video frame recorded
  int64_t nextFrame = 0;   // the next video frame the clock will show
  int64_t firstSound = 0;  // the clock's sample frame at the first video frame
  int64_t soundWritten = 0;
  // Progress: wall time, and where the music was and will be in seconds.
  WallClock::time_point began, lastShown;
  double musicFrom = 0, musicTo = 0;
  bool terminal = false;
  bool lineOpen = false;  // a progress line waits for its end on a terminal
  int tenthsShown = -1;
  bool showEnded = false;
};

Recorder recorder;

// Ends the run after one line on standard error, below the progress line, with nothing of
// the recording left behind.
[[noreturn]] void Leave(int status, const std::string &line) {
  if (recorder.output) recorder.output->discard();
  std::fflush(stdout);
  std::fprintf(stderr, "%s%s: %s\n", recorder.lineOpen ? "\n" : "", ProgramName(), line.c_str());
  std::_Exit(status);
}

[[noreturn]] void Stopped() {
  Leave(128 + RecordingStopSignal(), "recording stopped");
}

[[noreturn]] void Fail(const std::string &reason) {
  // A stop interrupts what it finds under way: that is no failure.
  if (RecordingStopSignal()) Stopped();
  Leave(kExitRecordingFailed, "recording failed: " + reason + "; the unfinished files are removed");
}

int64_t SoundFrameOf(int64_t videoFrame) {
  const RecordingFormat &f = recorder.settings.format;
  return videoFrame * f.rateSeconds * f.sampleRate / f.rateFrames;
}

std::string Clock(double seconds) {
  if (seconds < 0) seconds = 0;
  int whole = int(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
  return text;
}

double VideoSeconds(int64_t frames) {
  const RecordingFormat &f = recorder.settings.format;
  return double(frames) * f.rateSeconds / f.rateFrames;
}

// One line: a bar of the music to go, the show's time, frames, speed and time left.
void ShowProgress(int64_t frames, bool last) {
  Recorder &r = recorder;
  // A whole show's recording begins before the music is loaded.
  if (r.musicTo <= 0) {
    r.musicTo = ModSecondsAt(r.settings.endPosition >= 0 ? r.settings.endPosition : 0xffff);
  }
  auto now = WallClock::now();
  double wall = std::chrono::duration<double>(now - r.began).count();
  double share =
      r.musicTo > r.musicFrom ? (ModSeconds() - r.musicFrom) / (r.musicTo - r.musicFrom) : 0;
  if (last) share = 1;
  share = share < 0 ? 0 : share > 1 ? 1 : share;
  if (!last && !r.terminal) {
    // Into a log, a line at each tenth of the way.
    if (int(share * 10) <= r.tenthsShown) return;
    r.tenthsShown = int(share * 10);
  } else if (!last && now - r.lastShown < std::chrono::milliseconds(250)) {
    return;
  }
  r.lastShown = now;
  double speed = wall > 0 ? VideoSeconds(frames) / wall : 0;
  constexpr int kBar = 24;
  std::string bar(size_t(share * kBar), '#');
  bar.resize(kBar, '.');
  // The show's time: where the recording began in the song, and the frames since.
  double showSeconds = r.musicFrom + VideoSeconds(frames);
  std::fprintf(stderr, "%s%s [%s] %s  %lld frames  %.2fx real time  %s left%s",
               r.terminal ? "\r" : "", ProgramName(), bar.c_str(),
               Clock(double(int64_t(showSeconds))).c_str(), static_cast<long long>(frames), speed,
               share > 0 ? Clock(wall * (1 - share) / share).c_str() : "?:??",
               r.terminal && !last ? "  " : "\n");
  r.lineOpen = r.terminal && !last;
  std::fflush(stderr);
}

void Begin(int64_t videoFrame) {
  Recorder &r = recorder;
  const RecordingFormat &format = r.settings.format;
  std::string error;
  if (!r.settings.sizeNote.empty()) {
    std::fprintf(stderr, "%s: %s\n", ProgramName(), r.settings.sizeNote.c_str());
  }
  if (!r.settings.ffmpeg.empty()) {
    r.output = OpenVideoOutput(r.settings.ffmpeg, r.settings.path, format, &error);
  } else {
    std::fprintf(stderr,
                 "%s: ffmpeg is not installed (apt-get install ffmpeg): writing PNG frames and a "
                 "WAV file instead of %s\n",
                 ProgramName(), r.settings.path.c_str());
    r.output = OpenPictureOutput(r.settings.path, format, &error);
  }
  if (!r.output) Fail(error);
  for (const std::string &result : r.output->results()) {
    if (std::filesystem::exists(result)) {
      std::fprintf(stderr, "%s: %s is there already: this recording replaces it once complete\n",
                   ProgramName(), result.c_str());
    }
  }
  r.scaler =
      std::make_unique<FrameScaler>(format.width, format.height, r.output->layout(), format.fit);
  r.frame.resize(r.scaler->frameBytes());
  r.firstFrame = videoFrame;
  r.firstSound = SoundFrameOf(videoFrame);
  r.state = State::recording;
  r.began = r.lastShown = WallClock::now();
  r.terminal = isatty(STDERR_FILENO);
  r.musicFrom = ModSeconds();
}

void Finish(int64_t endFrame) {
  Recorder &r = recorder;
  r.state = State::done;
  if (endFrame == r.firstFrame) {
    r.output->discard();
    r.output.reset();
    return;
  }
  ShowProgress(endFrame - r.firstFrame, true);
  std::string error;
  if (!r.output->finish(SoundFrameOf(endFrame) - r.firstSound, &error)) Fail(error);
  const RecordingFormat &f = r.settings.format;
  double seconds = VideoSeconds(endFrame - r.firstFrame);
  std::fprintf(stderr, "%s: recorded %s.%02d (%lld frames, %dx%d%s at %g frames a second): %s\n",
               ProgramName(), Clock(double(int(seconds))).c_str(),
               int((seconds - int(seconds)) * 100), static_cast<long long>(endFrame - r.firstFrame),
               f.width, f.height, f.sampleAspect == "1" ? "" : " shown at 4:3",
               double(f.rateFrames) / f.rateSeconds, r.output->written().c_str());
  std::fflush(stderr);
  r.output.reset();
}

void OnVideoFrame(int64_t videoFrame) {
  Recorder &r = recorder;
  if (RecordingStopSignal()) Stopped();
  r.nextFrame = videoFrame + 1;
  if (r.state != State::recording) return;
  if (r.settings.endPosition >= 0 && MusicPosition() >= r.settings.endPosition) {
    // The sound up to this frame, then the end of the run.
    ModRenderTo(SoundFrameOf(videoFrame));
    Finish(videoFrame);
    std::exit(0);
  }
  r.scaler->scale(screen, ShownPalette(), r.frame.data());
  std::string error;
  if (!r.output->writeFrame(r.frame.data(), r.frame.size(), &error)) {
    Fail("frame " + std::to_string(videoFrame - r.firstFrame) + ": " + error);
  }
  ShowProgress(videoFrame + 1 - r.firstFrame, false);
}

void OnSound(const int16_t *stereo, size_t frames) {
  Recorder &r = recorder;
  if (r.state != State::recording) return;
  int64_t start = ModClockFrame() - int64_t(frames);
  int64_t expected = r.firstSound + r.soundWritten;
  bool ok = true;
  if (start > expected) {
    // Before the music starts: silence.
    std::vector<int16_t> silence(size_t(2 * (start - expected)), 0);
    ok = r.output->writeSound(silence.data(), start - expected);
    r.soundWritten += start - expected;
    expected = start;
  }
  int64_t skip = expected - start;
  if (skip < int64_t(frames)) {
    ok = ok && r.output->writeSound(stereo + 2 * skip, int64_t(frames) - skip);
    r.soundWritten += int64_t(frames) - skip;
  }
  if (!ok) Fail(std::string("cannot write the sound: ") + std::strerror(errno));
}

void FinishAtExit() {
  Recorder &r = recorder;
  if (r.state == State::recording && r.showEnded) Finish(r.nextFrame);
  if (r.state == State::recording) {
    // A show that fails on the way keeps its own message and status; what was recorded
    // of it is no recording of the show.
    r.output->discard();
    if (r.nextFrame > r.firstFrame) {
      std::fprintf(stderr, "%s%s: nothing recorded: the show did not reach its end\n",
                   r.lineOpen ? "\n" : "", ProgramName());
    }
  }
  if (r.state == State::waiting && r.showEnded) {
    // On standard output, where the show's other refusals are; no exit() inside exit().
    std::printf("%s: nothing recorded: WAVLOR_START 0x%04x lies past the show's last scene\n",
                ProgramName(), r.settings.startPosition);
    std::fflush(stdout);
    std::_Exit(kExitBadEnvironment);
  }
}

// WIDTHxHEIGHT in decimal: 4:3, the width a multiple of 8 from 64 to 7680. Each number is
// held to five digits and its range checked before they are multiplied.
bool ParseFrameSize(const std::string &text, int *width, int *height) {
  size_t cross = text.find('x');
  if (cross == std::string::npos) return false;
  std::string across = text.substr(0, cross), down = text.substr(cross + 1);
  for (const std::string *number : {&across, &down}) {
    if (number->empty() || number->size() > 5 ||
        number->find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
  }
  int w = std::stoi(across, nullptr, 10), h = std::stoi(down, nullptr, 10);
  if (w < 64 || w > 7680 || w % 8 != 0 || w * 3 != h * 4) return false;
  *width = w;
  *height = h;
  return true;
}

constexpr const char *kFrameSizeRule =
    "give WIDTHxHEIGHT in 4:3, the width a multiple of 8 from 64 to 7680 (1440x1080); a size "
    "that enlarges 320x200 by no whole factor takes about twice the bytes for the same look "
    "(WAVLOR_RECORD_SCALE=4 is 1280x800)";

// What a frame size that enlarges 320x200 by no whole factor costs, in one line.
std::string SizeCost(int width, int height, double across, double down) {
  char line[320];
  std::snprintf(line, sizeof line,
                "%dx%d enlarges 320x200 by %g across and %g down: pixel edges fall inside "
                "H.264's blocks, which takes about twice the bytes for the same look "
                "(WAVLOR_RECORD_SCALE=4 is 1280x800)",
                width, height, across, down);
  return line;
}

[[noreturn]] void Refuse(const char *name, const char *value, const char *expected) {
  FailStartUp(kExitBadEnvironment, "bad %s \"%s\": %s", name, Printable(value).c_str(), expected);
}

Settings ReadSettings(const char *path, int startPosition) {
  Settings settings;
  settings.path = path;
  settings.startPosition = startPosition;
  if (const char *rate = std::getenv("WAVLOR_RECORD_RATE"); rate && *rate) {
    std::string text = rate;
    if (text == "60" || text == "70") {
      settings.format.rateFrames = std::stoi(text);
    } else if (text == "60000/1001") {
      settings.format.rateFrames = 60000;
      settings.format.rateSeconds = 1001;
    } else {
      Refuse("WAVLOR_RECORD_RATE", rate, "give 60, 70 or 60000/1001 frames a second");
    }
  }
  // The frame: 320x200 at a whole factor, or a size given exactly.
  const char *forWhat = std::getenv("WAVLOR_RECORD_FOR");
  if (forWhat && *forWhat) {
    if (std::strcmp(forWhat, "upload") != 0) Refuse("WAVLOR_RECORD_FOR", forWhat, "give upload");
    settings.format.upload = true;
    settings.format.width = 320 * kUploadScale;
    settings.format.height = 200 * kUploadScale;
  }
  const char *size = std::getenv("WAVLOR_RECORD_SIZE");
  const char *scale = std::getenv("WAVLOR_RECORD_SCALE");
  if (scale && *scale) {
    long value = 0;
    if (!ParseSettingNumber(scale, kLeastScale, kMostScale, &value) || (size && *size) ||
        settings.format.upload) {
      Refuse("WAVLOR_RECORD_SCALE", scale,
             "give a whole factor, 2 to 8, without WAVLOR_RECORD_SIZE or WAVLOR_RECORD_FOR");
    }
    settings.format.width = 320 * int(value);
    settings.format.height = 200 * int(value);
  }
  if (size && *size) {
    if (!ParseFrameSize(size, &settings.format.width, &settings.format.height) ||
        settings.format.upload) {
      Refuse("WAVLOR_RECORD_SIZE", size, kFrameSizeRule);
    }
  }
  if (const char *aspect = std::getenv("WAVLOR_RECORD_ASPECT"); aspect && *aspect) {
    if (std::strcmp(aspect, "4:3") == 0) {
      settings.format.fit = FrameFit::fill;
      // A size given exactly is 4:3 already.
      if (!size || !*size) settings.format.sampleAspect = "5/6";
    } else if (std::strcmp(aspect, "1:1") != 0) {
      Refuse("WAVLOR_RECORD_ASPECT", aspect, "give 4:3 or 1:1");
    }
  } else if (size && *size) {
    // A 4:3 frame filled as a 4:3 monitor was, as it always was.
    settings.format.fit = FrameFit::fill;
  }
  if (const char *codec = std::getenv("WAVLOR_RECORD_CODEC"); codec && *codec) {
    if (std::strcmp(codec, "lossless") == 0) {
      settings.format.lossless = true;
    } else if (std::strcmp(codec, "h264") != 0) {
      Refuse("WAVLOR_RECORD_CODEC", codec, "give h264 or lossless");
    }
  }
  if (settings.format.lossless && settings.format.upload) {
    Refuse("WAVLOR_RECORD_FOR", forWhat, "an upload is H.264: leave out WAVLOR_RECORD_CODEC");
  }
  if (const char *quality = std::getenv("WAVLOR_RECORD_QUALITY"); quality && *quality) {
    long value = 0;
    if (settings.format.lossless || settings.format.upload ||
        !ParseSettingNumber(quality, 0, 51, &value)) {
      Refuse("WAVLOR_RECORD_QUALITY", quality,
             "give H.264's quality, 0 (lossless) to 51 (worst), for an h264 recording not "
             "for upload");
    }
    settings.format.quality = int(value);
  }
  if (const char *preset = std::getenv("WAVLOR_RECORD_PRESET"); preset && *preset) {
    const char *presets[] = {"ultrafast", "superfast", "veryfast", "faster",  "fast",
                             "medium",    "slow",      "slower",   "veryslow"};
    bool known = false;
    for (const char *name : presets) known = known || std::strcmp(preset, name) == 0;
    if (settings.format.lossless || !known) {
      Refuse("WAVLOR_RECORD_PRESET", preset,
             "give ultrafast, superfast, veryfast, faster, fast, medium, slow, slower or "
             "veryslow, for an h264 recording");
    }
    settings.format.preset = preset;
    settings.format.presetTuning.clear();
  }
  if (settings.format.lossless && settings.path.size() >= 4 &&
      settings.path.compare(settings.path.size() - 4, 4, ".mp4") == 0) {
    Refuse("WAVLOR_RECORD", path, "a lossless recording is a Matroska file: name it .mkv");
  }
  if (const char *end = std::getenv("WAVLOR_RECORD_END"); end && *end) {
    long value = 0;
    if (!ParseSettingNumber(end, 1, kLastMusicPosition, &value) || value <= startPosition) {
      Refuse("WAVLOR_RECORD_END", end,
             "give a music position, order * 256 + row, after WAVLOR_START");
    }
    settings.endPosition = int(value);
  }
  // The factors 320x200 is enlarged by: square pixels take the smaller.
  const RecordingFormat &f = settings.format;
  double across = f.width / 320.0, down = f.height / 200.0;
  if (f.fit == FrameFit::square) across = down = std::min(across, down);
  if (across != down || across != int(across)) {
    settings.sizeNote = SizeCost(f.width, f.height, across, down);
  }
  // What the recording would replace or write on its way is looked at before the show, and
  // again as the recording begins.
  settings.ffmpeg = FindFfmpeg();
  std::string refusal = RecordingRefusal(path, settings.ffmpeg.empty(), settings.format);
  if (!refusal.empty()) FailStartUp(kExitBadEnvironment, "%s", refusal.c_str());
  return settings;
}

}  // namespace

void StartRecorderFromEnvironment(int startPosition) {
  const char *path = std::getenv("WAVLOR_RECORD");
  if (!path || !*path) return;
  recorder.settings = ReadSettings(path, startPosition);
  const RecordingFormat &format = recorder.settings.format;
  // One drawn frame for each video frame, unless the machine's rate is set apart.
  if (const char *rate = std::getenv("WAVLOR_FPS"); !rate || !*rate) {
    SetHeadlessFrameRate(format.rateFrames, format.rateSeconds);
  }
  // A failed write to ffmpeg is reported where it happens.
  std::signal(SIGPIPE, SIG_IGN);
  // Ctrl+C and SIGTERM end ffmpeg and remove the unfinished files.
  InstallRecordingStopHandlers();
  SetVideoSink(format.rateFrames, format.rateSeconds, OnVideoFrame);
  SetModAudioSink(OnSound);
  std::atexit(FinishAtExit);
  if (startPosition < 0) Begin(0);
}

void RecordShowEnded() {
  recorder.showEnded = true;
}

void RecordFromScene() {
  if (recorder.state != State::waiting || recorder.settings.path.empty()) return;
  // The first frame at or after now: the one the clock shows next.
  const RecordingFormat &f = recorder.settings.format;
  int64_t now = HeadlessTime();
  Begin((now * f.rateFrames + kClockRate * f.rateSeconds - 1) / (kClockRate * f.rateSeconds));
}
