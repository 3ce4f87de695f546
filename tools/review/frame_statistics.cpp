// What a viewer sees of a show, measured on the screen as shown.
#include "frame_statistics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// A colour at 8 bits a channel, and what it counts for.
struct Shown {
  uint8_t r, g, b;
  // Weighted sum of the channels, 0 for black to 255 for white; it decides whether the pixel is
  // lit and feeds the frame's mean.
  float luminance;
  bool nearWhite;
  // Index into a ColourHistogram: the top 4 bits of each channel, red highest. (255, 128, 16)
  // gives 15, 8 and 1, so bin 0xF81 = 3969 of 4096.
  uint16_t bin;
};

// Expects channels already scaled to 0..255 and does not clamp them: a larger value would wrap in
// the bytes and could push the bin past the histogram's end.
Shown Describe(int r, int g, int b) {
  Shown s;
  s.r = uint8_t(r);
  s.g = uint8_t(g);
  s.b = uint8_t(b);
  s.luminance = float(0.299 * r + 0.587 * g + 0.114 * b);
  // The test is strict, so 240 itself fails. On a 16-bit screen red and blue pass from 30 of 31
  // (246) and green from 60 of 63 (242).
  s.nearWhite = r > kNearWhiteLevel && g > kNearWhiteLevel && b > kNearWhiteLevel;
  s.bin = uint16_t((r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
  return s;
}

// Every 16-bit colour as the screen shows it, worked out once.
const std::vector<Shown> &HicolorTable() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. With 65536 entries a 16-bit pixel can index it without a range check.
  static const std::vector<Shown> table = [] {
    std::vector<Shown> t(65536);
    for (int p = 0; p < 65536; p++) {
      // Multiplying before dividing makes full scale exactly 255: 31 * 255 / 31. In between the
      // result is cut off, so red 16 becomes 131.
      t[p] = Describe(((p >> 11) & 31) * 255 / 31, ((p >> 5) & 63) * 255 / 63, (p & 31) * 255 / 31);
    }
    return t;
  }();
  return table;
}

// Built anew for each frame, because the same index can show another colour as soon as the palette
// changes. The 6-bit components must stay within 0..63.
std::array<Shown, 256> PaletteTable(const RGB *palette) {
  std::array<Shown, 256> t;
  for (int i = 0; i < 256; i++) {
    t[i] = Describe(palette[i].r * 255 / 63, palette[i].g * 255 / 63, palette[i].b * 255 / 63);
  }
  return t;
}

// Calls `visit` with the description of every pixel of the screen, row by row.
template <typename Visit>
void ForEachPixel(BITMAP *screen, const RGB *palette, Visit visit) {
  // Depths other than 8 take the branch that reads two bytes a pixel as 5-6-5, so callers must
  // pass an 8-bit or 16-bit screen.
  if (bitmap_color_depth(screen) == 8) {
    const std::array<Shown, 256> table = PaletteTable(palette);
    for (int y = 0; y < screen->h; y++) {
      const uint8_t *row = screen->line[y];
      for (int x = 0; x < screen->w; x++) visit(table[row[x]], row[x]);
    }
  } else {
    const std::vector<Shown> &table = HicolorTable();
    for (int y = 0; y < screen->h; y++) {
      const uint16_t *row = reinterpret_cast<const uint16_t *>(screen->line[y]);
      for (int x = 0; x < screen->w; x++) visit(table[row[x]], row[x]);
    }
  }
}

}  // namespace

FrameFigures MeasureFrame(BITMAP *screen, const RGB *palette) {
  double luminance = 0;
  long white = 0, lit = 0;
  ForEachPixel(screen, palette, [&](const Shown &s, int) {
    luminance += s.luminance;
    white += s.nearWhite;
    lit += s.luminance > kLitLuminance;
  });
  // A double, so the pixel counts below divide to fractions rather than to 0 or 1. On 320x200, 640
  // lit pixels give exactly 0.01, which IsKind does not call black.
  double pixels = double(screen->w) * screen->h;
  return {white / pixels, luminance / pixels, lit / pixels};
}

// Adds to what the histogram already holds, so the caller zeroes it first if it wants one frame
// alone. The distinct count starts afresh on each call.
int AddColours(BITMAP *screen, const RGB *palette, ColourHistogram &histogram) {
  // Distinct colours at the screen's own depth: 8-bit indices that show the same colour count
  // once, so a palette with repeated entries does not count twice.
  std::vector<bool> seen(1 << 24);
  int distinct = 0;
  ForEachPixel(screen, palette, [&](const Shown &s, int) {
    histogram[s.bin] += 1;
    int key = s.r << 16 | s.g << 8 | s.b;
    if (!seen[key]) {
      seen[key] = true;
      distinct++;
    }
  });
  return distinct;
}

// Both histograms are scaled to a total of 1 and the smaller share of each bin is summed, so
// scenes with different numbers of samples compare fairly. All in one bin against half there and
// half elsewhere gives 0.5.
double HistogramOverlap(const ColourHistogram &a, const ColourHistogram &b) {
  double totalA = 0, totalB = 0;
  for (int i = 0; i < kHistogramBins; i++) {
    totalA += a[i];
    totalB += b[i];
  }
  if (totalA == 0 || totalB == 0) return 0;
  double common = 0;
  for (int i = 0; i < kHistogramBins; i++) common += std::min(a[i] / totalA, b[i] / totalB);
  return common;
}

const char *StretchName(StretchKind kind) {
  switch (kind) {
    case StretchKind::frozen:
      return "frozen";
    case StretchKind::black:
      return "black";
    case StretchKind::whiteThird:
      return "more than a third near-white";
    case StretchKind::whiteFlash:
      return "white flash";
  }
  return "?";
}

// A scene owns the ticks after the last tick line above it: after tick 350 it starts at 351, and
// before any tick line at 1. A file that cannot be opened gives an empty list.
std::vector<ReportedScene> ScenesOfReport(const std::string &path) {
  std::vector<ReportedScene> scenes;
  std::ifstream in(path);
  std::string line;
  int lastTick = 0;
  while (std::getline(in, line)) {
    if (line.rfind("# scene ", 0) == 0) {
      // The prefix is 8 characters long; the first word after it is the name, and the rest of the
      // line is ignored.
      std::istringstream words(line.substr(8));
      std::string name;
      words >> name;
      scenes.push_back({name, lastTick + 1});
    } else if (!line.empty() && line[0] != '#') {
      lastTick = std::atoi(line.c_str());
    }
  }
  return scenes;
}

// Ticks must arrive in rising order: Finish takes the last one seen as a scene's end, and
// Stretches treats neighbours in the list as consecutive.
void ShowWatcher::Watch(int tick, int position, BITMAP *screen, const RGB *palette) {
  TickFigures t{tick, position, MeasureFrame(screen, palette), false};
  // The same picture: the same pixels and, at 8 bits, the same palette.
  size_t rowBytes = size_t(screen->w) * ((bitmap_color_depth(screen) + 7) / 8);
  size_t bytes = rowBytes * screen->h;
  bool samePalette = bitmap_color_depth(screen) != 8 ||
                     std::memcmp(previousPalette_.data(), palette, sizeof(RGB) * 256) == 0;
  // Decided before the buffer is resized and the tick is stored, so the first tick and a change of
  // screen size both count as a new picture.
  bool same = samePalette && previous_.size() == bytes && !ticks_.empty();
  if (previous_.size() != bytes) previous_.assign(bytes, 0);
  for (int y = 0; y < screen->h; y++) {
    uint8_t *kept = previous_.data() + y * rowBytes;
    // The old row is compared before the new one overwrites it. After a difference the remaining
    // rows are still copied, since the next tick compares against this whole frame.
    if (same && std::memcmp(kept, screen->line[y], rowBytes) != 0) same = false;
    std::memcpy(kept, screen->line[y], rowBytes);
  }
  if (bitmap_color_depth(screen) == 8)
    std::memcpy(previousPalette_.data(), palette, sizeof(RGB) * 256);
  t.same = same;
  ticks_.push_back(t);

  if (tick % colourEvery_ == 0) {
    ColourHistogram histogram{};
    ColourSample sample{tick, AddColours(screen, palette, histogram), {}};
    for (int i = 0; i < kHistogramBins; i++) {
      if (histogram[i] > 0) sample.bins.emplace_back(uint16_t(i), uint32_t(histogram[i]));
    }
    colourSamples_.push_back(std::move(sample));
  }
}

// Takes the last scene that has begun, so scenes must be in rising order. With starts at 1 and
// 351, tick 350 belongs to scene 0 and 351 to scene 1; earlier ticks fall to scene 0.
int ShowWatcher::SceneOfTick(int tick) const {
  int scene = 0;
  for (size_t i = 0; i < scenes_.size(); i++) {
    if (scenes_[i].firstTick <= tick) scene = int(i);
  }
  return scene;
}

void ShowWatcher::Finish(const std::vector<ReportedScene> &reported) {
  scenes_.clear();
  for (const ReportedScene &r : reported) {
    SceneFigures s;
    s.name = r.name;
    s.firstTick = r.firstTick;
    scenes_.push_back(s);
  }
  // At least one scene must exist, since SceneOfTick answers 0 even for an empty list and the
  // loops below index with it.
  if (scenes_.empty()) scenes_.push_back({.name = "show", .firstTick = 1});
  std::vector<int> counted(scenes_.size(), 0), colourSamples(scenes_.size(), 0);
  std::vector<bool> started(scenes_.size(), false);
  for (const TickFigures &t : ticks_) {
    int k = SceneOfTick(t.tick);
    SceneFigures &s = scenes_[k];
    if (!started[k]) {
      s.firstPosition = t.position;
      started[k] = true;
    }
    // Set before flashes are skipped, so a flash still lengthens its scene though it stays out of
    // the means. Ninety ticks at 0.1 and ten flashes average 0.1, not about 0.19.
    s.lastTick = t.tick;
    if (t.figures.nearWhite >= kWhiteFlash) {
      s.whiteFlashes++;
      continue;
    }
    s.nearWhite += t.figures.nearWhite;
    s.luminance += t.figures.luminance;
    counted[k]++;
  }
  for (const ColourSample &sample : colourSamples_) {
    int k = SceneOfTick(sample.tick);
    scenes_[k].colours += sample.distinct;
    colourSamples[k]++;
    for (auto [bin, count] : sample.bins) scenes_[k].histogram[bin] += count;
  }
  for (size_t k = 0; k < scenes_.size(); k++) {
    // A scene made up of flashes alone has nothing to divide by and keeps its zero means.
    if (counted[k]) {
      scenes_[k].nearWhite /= counted[k];
      scenes_[k].luminance /= counted[k];
    }
    if (colourSamples[k]) scenes_[k].colours /= colourSamples[k];
    // A scene without watched ticks ends one tick before it starts, which makes Seconds() 0.
    if (!started[k]) scenes_[k].lastTick = scenes_[k].firstTick - 1;
  }
}

bool ShowWatcher::IsKind(const TickFigures &t, StretchKind kind) {
  switch (kind) {
    case StretchKind::frozen:
      return t.same;
    case StretchKind::black:
      return t.figures.lit < kBlackLit;
    case StretchKind::whiteThird:
      return t.figures.nearWhite > 1.0 / 3;
    case StretchKind::whiteFlash:
      return t.figures.nearWhite >= kWhiteFlash;
  }
  return false;
}

// Call after Finish, which supplies the scene numbers. Runs are split by kind alone, not at scene
// borders, and a white flash also belongs to a whiteThird run.
std::vector<Stretch> ShowWatcher::Stretches(StretchKind kind, int minimumTicks) const {
  std::vector<Stretch> stretches;
  size_t i = 0;
  while (i < ticks_.size()) {
    if (!IsKind(ticks_[i], kind)) {
      i++;
      continue;
    }
    size_t j = i;
    while (j + 1 < ticks_.size() && IsKind(ticks_[j + 1], kind)) j++;
    // A frozen tick is the same as the one before: the picture has stood since that one.
    size_t first = kind == StretchKind::frozen && i > 0 ? i - 1 : i;
    // If ticks 11 to 14 repeat tick 10, the frozen stretch is 10 to 14 and counts as 5 ticks.
    Stretch s{kind,           SceneOfTick(ticks_[first].tick), ticks_[first].tick,
              ticks_[j].tick, ticks_[first].position,          ticks_[j].position};
    if (s.lastTick - s.firstTick + 1 >= minimumTicks) stretches.push_back(s);
    i = j + 1;
  }
  return stretches;
}

std::string ShowWatcher::Table() const {
  std::string table;
  char line[200];
  std::snprintf(line, sizeof line, "%-18s %6s %7s %7s %9s %8s %7s %8s\n", "scene", "from",
                "seconds", "white%", "luminance", "colours", "flashes", "overlap");
  table += line;
  for (size_t k = 0; k < scenes_.size(); k++) {
    const SceneFigures &s = scenes_[k];
    double overlap = k ? HistogramOverlap(scenes_[k - 1].histogram, s.histogram) : 0;
    // Ticks run at 70 a second and the first is number 1, so a scene starting at tick 351 is
    // listed from 5.0 seconds. The widths must match the heading's.
    std::snprintf(line, sizeof line, "%-18s %6.1f %7.1f %7.2f %9.1f %8.0f %7d %8.2f\n",
                  s.name.c_str(), (s.firstTick - 1) / 70.0, s.Seconds(), 100 * s.nearWhite,
                  s.luminance, s.colours, s.whiteFlashes, overlap);
    table += line;
  }
  return table;
}
