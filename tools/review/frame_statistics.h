// What a viewer sees of a show, measured on the screen as shown: per-frame figures (near-white,
// mean luminance, colours), a whole show's frames by scene, and the stretches where the picture
// stands still, stays black or burns out.
#pragma once

#include <allegro.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A pixel is near-white when every channel, at 8 bits, is above this.
constexpr int kNearWhiteLevel = 240;
// A pixel is lit when its luminance (0..255) is above this; a frame is black when less than
// kBlackLit of it is lit: a few stray pixels do not make a picture.
constexpr double kLitLuminance = 12.0;
constexpr double kBlackLit = 0.01;
// A frame is a white flash when at least this share of it is near-white.
constexpr double kWhiteFlash = 0.9;

// Colours are counted in 4 bits a channel: what the eye tells apart at a glance.
constexpr int kHistogramBins = 4096;
using ColourHistogram = std::array<double, kHistogramBins>;

struct FrameFigures {
  double nearWhite = 0;  // share of pixels near-white
  double luminance = 0;  // mean luminance, 0..255 (weights 0.299, 0.587, 0.114)
  double lit = 0;        // share of pixels lit
};

// The figures of an 8-bit (through `palette`, 6-bit components) or 16-bit 5-6-5 screen.
FrameFigures MeasureFrame(BITMAP *screen, const RGB *palette);
// Adds the frame's colours to a histogram (each pixel counts 1) and returns how many distinct
// colours it shows, at the depth it is drawn in.
int AddColours(BITMAP *screen, const RGB *palette, ColourHistogram &histogram);
// How much two colour distributions have in common: 0 (nothing) to 1 (the same).
double HistogramOverlap(const ColourHistogram &a, const ColourHistogram &b);

// One retrace tick of a show.
struct TickFigures {
  int tick;
  int position;  // music position, order * 256 + row
  FrameFigures figures;
  bool same;  // the screen (and palette) are those of the tick before
};

struct SceneFigures {
  std::string name;
  int firstTick = 0, lastTick = 0;  // ticks the scene owns, first..last
  int firstPosition = 0;
  double nearWhite = 0;  // mean share of near-white pixels, white flashes left out
  double luminance = 0;  // mean luminance, white flashes left out
  double colours = 0;    // mean distinct colours of the sampled frames
  int whiteFlashes = 0;  // ticks that were white flashes
  ColourHistogram histogram{};
  double Seconds() const { return (lastTick - firstTick + 1) / 70.0; }
};

// A run of consecutive ticks of one kind.
enum class StretchKind { frozen, black, whiteThird, whiteFlash };
const char *StretchName(StretchKind kind);

struct Stretch {
  StretchKind kind;
  int scene;  // index of the scene it starts in
  int firstTick, lastTick;
  int firstPosition, lastPosition;
  double Seconds() const { return (lastTick - firstTick + 1) / 70.0; }
};

// Reads the "# scene NAME POSITION" lines of a headless report and the tick lines between
// them: for each scene, its name and the first tick it owns.
struct ReportedScene {
  std::string name;
  int firstTick;
};
std::vector<ReportedScene> ScenesOfReport(const std::string &path);

// Watches a show tick by tick through the headless frame sink and sorts what it saw by scene.
class ShowWatcher {
 public:
  // Every `colourEvery`-th tick also counts colours into the scene's histogram.
  explicit ShowWatcher(int colourEvery = 7) : colourEvery_(colourEvery) {}
  // Call from the frame sink: measures `screen` as `palette` shows it.
  void Watch(int tick, int position, BITMAP *screen, const RGB *palette);
  // Sorts the ticks watched into the scenes (in order, each from its first tick on) and sums
  // each scene up.
  void Finish(const std::vector<ReportedScene> &scenes);

  const std::vector<TickFigures> &Ticks() const { return ticks_; }
  const std::vector<SceneFigures> &Scenes() const { return scenes_; }
  // Every run of the kind of at least `minimumTicks` ticks, in order.
  std::vector<Stretch> Stretches(StretchKind kind, int minimumTicks = 1) const;
  // A table of the scenes' figures, one line each, for people; the overlap is the scene's
  // colours in common with the scene before.
  std::string Table() const;

 private:
  static bool IsKind(const TickFigures &t, StretchKind kind);
  int SceneOfTick(int tick) const;

  // The colours of one sampled tick: the histogram's filled bins, kept sparse.
  struct ColourSample {
    int tick;
    int distinct;
    std::vector<std::pair<uint16_t, uint32_t>> bins;
  };

  int colourEvery_;
  std::vector<TickFigures> ticks_;
  std::vector<ColourSample> colourSamples_;
  std::vector<SceneFigures> scenes_;
  std::vector<uint8_t> previous_;
  std::array<RGB, 256> previousPalette_{};
};
