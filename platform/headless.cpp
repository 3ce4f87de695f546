// The headless backend: memory-bitmap screen, virtual 70 Hz clock, scripted keys, rendered music.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame_times.h"
#include "headless.h"
#include "interval_timers.h"
#include "jgmod.h"
#include "key_script.h"
#include "memory_screen.h"
#include "output_file.h"
#include "picture_fit.h"
#include "pixel_layout.h"
#include "platform.h"
#include "screen_hash.h"
#include "settings.h"

namespace {

void TheHeadlessReportClose();

class Headless : public Platform {
 public:
  void start() override {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    UseX11PixelLayout();
    ModOutput output;
    output.virtualClock = true;
    output.clockFrame = [] { return HeadlessTime() * kModSampleRate / kClockRate; };
    SetModOutput(output);
    readEnvironment();
  }

  void startTimerAndKeyboard() override {}
  int startSound() override { return 0; }

  void setGfxMode(int card, int width, int height) override {
    if (card == GFX_TEXT) {
      writeReport("# text\n");
    } else {
      writeReport("# mode %dx%dx%d\n", width, height, get_color_depth());
    }
    display.setMode(card, width, height);
  }

  void setPalette(const RGB *newPalette) override { display.setPalette(newPalette); }

  int retraceCount() override { return tick; }

  void continueClockFrom(int from) override {
    if (from > tick) advanceTo(int64_t(from) * kTickUnits);
  }

  void waitRetrace() override {
    NoteRetraceTime(tick);
    advanceTo((now / kTickUnits + 1) * kTickUnits);
  }

  void rest(unsigned milliseconds) override {
    advanceTo(now + int64_t(milliseconds) * kClockRate / 1000);
  }

  bool keyDown(int scancode) override { return keys.held(scancode, tick, MusicPosition()); }

  void installInt(void (*handler)(), int milliseconds) override {
    intervals.add(handler, int64_t(milliseconds) * kClockRate / 1000, now);
  }

  void frameDrawn() override {
    NoteFrameTime(tick);
    advanceTo(now + frameCost);
  }

  void reportScene(const char *name) override {
    NoteSceneTime(name, tick);
    writeReport("# scene %s %04x\n", name, MusicPosition());
  }

  bool setKeyScript(const std::string &script, std::string *error) {
    return keys.parse(script, error);
  }

  bool setFrameRate(int frames, int seconds) {
    if (frames < 1 || seconds < 1 || frames > int64_t(kMaxFramesPerSecond) * seconds) return false;
    frameCost = kClockRate * seconds / frames;
    return true;
  }

  void setSink(std::function<void(int)> newSink) { sink = std::move(newSink); }

  void setVideoSink(int frames, int seconds, std::function<void(int64_t)> newSink) {
    videoSink = std::move(newSink);
    videoFrames = frames;
    videoSeconds = seconds;
    // The first frame due is the first at or after the present time.
    nextVideoFrame =
        videoSink ? (now * frames + kClockRate * seconds - 1) / (kClockRate * seconds) : 0;
  }

  const RGB *shownPalette() const { return display.palette(); }
  int64_t time() const { return now; }

  uint64_t hashScreen() const {
    uint64_t hash = kScreenHashStart;
    auto mix = [&hash](const unsigned char *bytes, size_t size) {
      hash = MixScreenBytes(hash, bytes, size);
    };
    BITMAP *shown = display.bitmap();
    if (!shown) return hash;
    int depth = bitmap_color_depth(shown);
    for (int y = 0; y < shown->h; ++y) mix(shown->line[y], size_t(shown->w) * ((depth + 7) / 8));
    if (depth == 8)
      mix(reinterpret_cast<const unsigned char *>(display.palette()), sizeof(PALETTE));
    return hash;
  }

 private:
  // Moves the virtual clock on: each retrace tick passed counts the retrace
  // counter, runs the timer handlers due and shows the screen; the music is
  // rendered up to exactly the new time.
  void advanceTo(int64_t target) {
    showVideoFramesBefore(target);
    while ((now / kTickUnits + 1) * kTickUnits <= target) {
      now = (now / kTickUnits + 1) * kTickUnits;
      intervals.runDue(now);
      renderMusic();
      retrace_count = ++tick;
      if (report) {
        writeReport("%d %04x %016llx\n", tick, MusicPosition(),
                    static_cast<unsigned long long>(hashScreen()));
      }
      if (sink) sink(tick);
    }
    now = target;
    intervals.runDue(now);
    renderMusic();
  }

  // The screen stays as it is until the program draws again, after the clock
  // has reached the target: every video frame due before then shows it.
  void showVideoFramesBefore(int64_t target) {
    while (videoSink && nextVideoFrame * kClockRate * videoSeconds < target * videoFrames) {
      videoSink(nextVideoFrame++);
    }
  }

  void renderMusic() { ModRenderTo(now * kModSampleRate / kClockRate); }

  void readEnvironment() {
    std::string error;
    if (const char *script = std::getenv("WAVLOR_KEYS"); script && !setKeyScript(script, &error)) {
      FailStartUp(kExitBadEnvironment, "bad WAVLOR_KEYS: %s", Printable(error).c_str());
    }
    if (const char *rate = std::getenv("WAVLOR_FPS")) {
      long value = 0;
      if (!ParseSettingNumber(rate, 1, kMaxFramesPerSecond, &value) ||
          !setFrameRate(int(value), 1)) {
        FailStartUp(kExitBadEnvironment, "bad WAVLOR_FPS \"%s\": give frames per second, 1 to %d",
                    Printable(rate).c_str(), kMaxFramesPerSecond);
      }
    }
    // Live-only settings are not used here, but a bad one is refused as a live run refuses it:
    // a command that works headless must not fail on the desktop.
    AspectFromEnvironment();
    ScaleFromEnvironment();
    StartFrameTimes();
    if (const char *path = std::getenv("WAVLOR_REPORT"); path && *path) {
      reportPath = path;
      std::string refusal;
      report = OpenOutputFile(path, &refusal);
      if (!refusal.empty()) {
        FailStartUp(kExitBadEnvironment, "WAVLOR_REPORT file %s %s", Printable(path).c_str(),
                    refusal.c_str());
      }
      if (!report) failReport();
      // The last lines reach the file only as the process ends.
      std::atexit([] { TheHeadlessReportClose(); });
    }
  }

 public:
  // A report that loses lines is worse than none: a failed write or close ends the run.
  void writeReport(const char *format, ...) __attribute__((format(printf, 2, 3))) {
    if (!report) return;
    va_list arguments;
    va_start(arguments, format);
    int written = std::vfprintf(report, format, arguments);
    va_end(arguments);
    if (written < 0 || std::ferror(report)) failReport();
  }

  void closeReport() {
    if (!report) return;
    FILE *file = report;
    report = nullptr;
    bool failed = std::ferror(file) != 0;
    failed = std::fclose(file) != 0 || failed;
    if (failed) {
      FailAtExit(kExitBadEnvironment, "cannot write WAVLOR_REPORT file %s: %s",
                 Printable(reportPath).c_str(), std::strerror(errno));
    }
  }

 private:
  [[noreturn]] void failReport() {
    int error = errno;
    report = nullptr;  // FailStartUp's exit must not write to it again
    FailStartUp(kExitBadEnvironment, "cannot write WAVLOR_REPORT file %s: %s",
                Printable(reportPath).c_str(), std::strerror(error));
  }

  int64_t now = 0;
  int tick = 0;
  int64_t frameCost = kTickUnits;
  MemoryScreen display;
  KeyScript keys;
  IntervalTimers intervals;
  std::function<void(int)> sink;
  std::function<void(int64_t)> videoSink;
  int videoFrames = 1, videoSeconds = 1;
  int64_t nextVideoFrame = 0;
  FILE *report = nullptr;
  std::string reportPath;
};

Headless &TheHeadless() {
  static Headless headless;
  return headless;
}

void TheHeadlessReportClose() {
  TheHeadless().closeReport();
}

}  // namespace

Platform &HeadlessPlatform() {
  return TheHeadless();
}

bool SetKeyScript(const std::string &script, std::string *error) {
  return TheHeadless().setKeyScript(script, error);
}
bool SetHeadlessFrameRate(int frames, int seconds) {
  return TheHeadless().setFrameRate(frames, seconds);
}
void SetFrameSink(std::function<void(int)> sink) {
  TheHeadless().setSink(std::move(sink));
}
void SetVideoSink(int frames, int seconds, std::function<void(int64_t)> sink) {
  TheHeadless().setVideoSink(frames, seconds, std::move(sink));
}
const RGB *ShownPalette() {
  return TheHeadless().shownPalette();
}
int64_t HeadlessTime() {
  return TheHeadless().time();
}
uint64_t HashScreen() {
  return TheHeadless().hashScreen();
}
