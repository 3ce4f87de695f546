// The shows' songs rendered as a listener hears them (libopenmpt at 44.1 kHz) and measured
// with libebur128: loudness, peaks, range, stereo, length, and the positions the scenes use.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "songs.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 441;  // 10 ms: many reads to a row

std::vector<char> ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<openmpt::module> Load(const char *file) {
  std::ostringstream log;
  return std::make_unique<openmpt::module>(ReadFile(std::string(ASSET_DIR) + "/" + file), log);
}

// One play-through (no repeats): the interleaved stereo audio and the position after each
// block, order * 256 + row as the scenes read it.
struct Rendering {
  std::vector<float> audio;
  std::vector<int> positions;
  double Seconds() const { return audio.size() / 2.0 / kRate; }
};

const Rendering &Render(const char *file) {
  static std::map<std::string, Rendering> cache;
  auto found = cache.find(file);
  if (found != cache.end()) return found->second;
  auto module = Load(file);
  Rendering &r = cache[file];
  std::vector<float> block(2 * kBlock);
  while (size_t got = module->read_interleaved_stereo(kRate, kBlock, block.data())) {
    r.audio.insert(r.audio.end(), block.begin(), block.begin() + 2 * got);
    r.positions.push_back(module->get_current_order() * 256 + module->get_current_row());
  }
  return r;
}

struct Loudness {
  double integrated, range, truePeak;
};

Loudness Measure(const std::vector<float> &audio) {
  ebur128_state *state =
      ebur128_init(2, kRate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
  ebur128_add_frames_float(state, audio.data(), audio.size() / 2);
  Loudness l{};
  ebur128_loudness_global(state, &l.integrated);
  ebur128_loudness_range(state, &l.range);
  double peak = 0;
  for (unsigned channel = 0; channel < 2; channel++) {
    double p;
    ebur128_true_peak(state, channel, &p);
    peak = std::max(peak, p);
  }
  l.truePeak = 20 * std::log10(peak);
  ebur128_destroy(&state);
  return l;
}

// Mastering bounds and a real stereo image: left and right differ audibly, by more than a
// mono mix with a little panning would.
void ExpectMastered(const Rendering &r) {
  Loudness l = Measure(r.audio);
  EXPECT_NEAR(l.integrated, -16.0, 1.0) << "integrated loudness, LUFS";
  EXPECT_LE(l.truePeak, -1.0) << "true peak, dBTP";
  EXPECT_GE(l.range, 6.0) << "loudness range, LU";
  double mid = 0, side = 0, lr = 0, ll = 0, rr = 0;
  for (size_t i = 0; i + 1 < r.audio.size(); i += 2) {
    double a = r.audio[i], b = r.audio[i + 1];
    mid += (a + b) * (a + b);
    side += (a - b) * (a - b);
    lr += a * b, ll += a * a, rr += b * b;
  }
  EXPECT_GT(side / mid, 0.05) << "side to mid energy";
  EXPECT_LT(lr / std::sqrt(ll * rr), 0.95) << "left-right correlation";
  std::printf("I %.1f LUFS, true peak %.1f dBTP, LRA %.1f LU, side/mid %.3f, corr %.3f, %.1f s\n",
              l.integrated, l.truePeak, l.range, side / mid, lr / std::sqrt(ll * rr), r.Seconds());
}

// Short-term loudness (3 s windows) every 100 ms, each with the position at the end of its
// window and the position at its start; windows of digital silence are left out.
struct ShortTerm {
  double lufs;
  int from, to;
};

std::vector<ShortTerm> ShortTermLoudness(const Rendering &r) {
  ebur128_state *state = ebur128_init(2, kRate, EBUR128_MODE_S);
  std::vector<ShortTerm> series;
  const size_t step = kRate / 10, window = 3 * kRate;
  for (size_t frame = 0; frame + step <= r.audio.size() / 2; frame += step) {
    ebur128_add_frames_float(state, r.audio.data() + 2 * frame, step);
    size_t end = frame + step;
    if (end < window) continue;
    double lufs;
    ebur128_loudness_shortterm(state, &lufs);
    if (lufs > -70) {
      series.push_back({lufs, r.positions[(end - window) / kBlock], r.positions[end / kBlock - 1]});
    }
  }
  ebur128_destroy(&state);
  return series;
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// The median short-term loudness of the whole song, and of the windows that lie wholly within
// the orders `first` to `last`.
struct Climax {
  double song, finale;
};

Climax MeasureClimax(const Rendering &r, int first, int last) {
  std::vector<double> all, finale;
  for (const ShortTerm &s : ShortTermLoudness(r)) {
    all.push_back(s.lufs);
    if (s.from >> 8 >= first && s.to >> 8 <= last) finale.push_back(s.lufs);
  }
  return {Median(all), finale.empty() ? -100 : Median(finale)};
}

// In-place radix-2 FFT of `re` + i `im` (size a power of two).
void Fft(std::vector<double> &re, std::vector<double> &im) {
  const size_t n = re.size();
  for (size_t i = 1, j = 0; i < n; i++) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(re[i], re[j]), std::swap(im[i], im[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    double angle = -2 * M_PI / length;
    for (size_t i = 0; i < n; i += length) {
      for (size_t k = 0; k < length / 2; k++) {
        double wr = std::cos(angle * k), wi = std::sin(angle * k);
        size_t a = i + k, b = a + length / 2;
        double xr = re[b] * wr - im[b] * wi, xi = re[b] * wi + im[b] * wr;
        re[b] = re[a] - xr, im[b] = im[a] - xi;
        re[a] += xr, im[a] += xi;
      }
    }
  }
}

// How the song's energy (both channels) spreads over frequency: the fractions below 120 Hz and
// between 2 and 6 kHz, and the spectral centroid.
struct Spectrum {
  double below120, from2to6k, centroid;
};

Spectrum MeasureSpectrum(const Rendering &r) {
  const size_t size = 8192, hop = 4096, frames = r.audio.size() / 2;
  std::vector<double> power(size / 2, 0.0), window(size);
  for (size_t i = 0; i < size; i++) window[i] = 0.5 - 0.5 * std::cos(2 * M_PI * i / size);
  std::vector<double> re(size), im(size);
  for (size_t start = 0; start + size <= frames; start += hop) {
    for (int channel = 0; channel < 2; channel++) {
      for (size_t i = 0; i < size; i++) {
        re[i] = r.audio[2 * (start + i) + channel] * window[i];
        im[i] = 0;
      }
      Fft(re, im);
      for (size_t k = 1; k < size / 2; k++) power[k] += re[k] * re[k] + im[k] * im[k];
    }
  }
  double total = 0, low = 0, presence = 0, weighted = 0;
  for (size_t k = 1; k < size / 2; k++) {
    double hertz = double(k) * kRate / size;
    total += power[k];
    weighted += power[k] * hertz;
    if (hertz < 120) low += power[k];
    if (hertz >= 2000 && hertz < 6000) presence += power[k];
  }
  return {low / total, presence / total, weighted / total};
}

// Seconds into the rendering when the position first exceeds `position`; -1 if never.
double SecondsPast(const Rendering &r, int position) {
  for (size_t i = 0; i < r.positions.size(); i++) {
    if (r.positions[i] > position) return (i + 1) * double(kBlock) / kRate;
  }
  return -1;
}

// Every cue of the cue sheet names a row its order has, and every flash has a note struck on
// its row.
void ExpectHitsOnFlashes(const char *file, const std::vector<Cue> &cues) {
  auto module = Load(file);
  int channels = module->get_num_channels(), flashes = 0;
  for (const Cue &cue : cues) {
    int order = cue.position >> 8;
    EXPECT_LT(cue.position & 255, module->get_pattern_num_rows(module->get_order_pattern(order)))
        << std::hex << cue.position << " " << cue.what;
    if (cue.kind != Cue::kFlash) continue;
    ++flashes;
    int pattern = module->get_order_pattern(cue.position >> 8), row = cue.position & 255;
    bool struck = false;
    for (int channel = 0; channel < channels; channel++) {
      int note = module->get_pattern_row_channel_command(pattern, row, channel,
                                                         openmpt::module::command_note);
      struck |= note > 0 && note < 97;
    }
    EXPECT_TRUE(struck) << std::hex << cue.position << " " << cue.what;
  }
  EXPECT_GT(flashes, 8);
}

// The climax: the finale's median short-term loudness at least 2 LU above the song's.
void ExpectClimax(const Rendering &r, int firstOrder, int lastOrder) {
  Climax c = MeasureClimax(r, firstOrder, lastOrder);
  EXPECT_GE(c.finale - c.song, 2.0) << "finale " << c.finale << " LUFS, song " << c.song;
  std::printf("short-term median %.1f LUFS, finale (orders %d-%d) %.1f LUFS\n", c.song, firstOrder,
              lastOrder, c.finale);
}

// Bright enough and not bass-heavy.
void ExpectTone(const Rendering &r) {
  Spectrum s = MeasureSpectrum(r);
  EXPECT_LE(s.below120, 0.40) << "energy below 120 Hz";
  EXPECT_GE(s.from2to6k, 0.05) << "energy from 2 to 6 kHz";
  std::printf("energy below 120 Hz %.1f%%, 2-6 kHz %.1f%%, centroid %.0f Hz\n", 100 * s.below120,
              100 * s.from2to6k, s.centroid);
}

// What an order plays, for comparing orders: the (row, pitch class) of each note of the
// instruments the song plays at more than one pitch (drums and effects always play C-4).
using Fingerprint = std::set<std::pair<int, int>>;

std::vector<Fingerprint> OrderFingerprints(const char *file) {
  auto module = Load(file);
  int channels = module->get_num_channels(), orders = module->get_num_orders();
  auto command = [&](int order, int row, int channel, openmpt::module::command_index which) {
    return module->get_pattern_row_channel_command(module->get_order_pattern(order), row, channel,
                                                   which);
  };
  auto rows = [&](int order) {
    return module->get_pattern_num_rows(module->get_order_pattern(order));
  };
  // Every note played, with the instrument last set on its channel.
  auto forEachNote = [&](const std::function<void(int order, int row, int instrument, int note)>
                             &visit) {
    std::map<int, int> current;  // channel -> instrument last set
    for (int order = 0; order < orders; order++) {
      for (int row = 0; row < rows(order); row++) {
        for (int channel = 0; channel < channels; channel++) {
          int instrument = command(order, row, channel, openmpt::module::command_instrument);
          int note = command(order, row, channel, openmpt::module::command_note);
          if (instrument) current[channel] = instrument;
          if (note > 0 && note < 97) visit(order, row, current[channel], note);
        }
      }
    }
  };
  std::map<int, std::set<int>> pitches;  // instrument -> notes played
  forEachNote([&](int, int, int instrument, int note) { pitches[instrument].insert(note); });
  std::vector<Fingerprint> prints(orders);
  forEachNote([&](int order, int row, int instrument, int note) {
    if (pitches[instrument].size() > 1) prints[order].insert({row, note % 12});
  });
  return prints;
}

// The share of two orders' notes that they have in common.
double Similarity(const Fingerprint &a, const Fingerprint &b) {
  if (a.empty() && b.empty()) return 1;
  size_t common = 0;
  for (const auto &note : a) common += b.count(note);
  return double(common) / (a.size() + b.size() - common);
}

// Every order is new material, unlike every earlier order, or a reprise the passage sheet
// names, like the order it names (and free to be like the other reprises of that order).
void ExpectPassagesAsSheeted(const char *file, const std::vector<Passage> &sheet) {
  std::vector<Fingerprint> prints = OrderFingerprints(file);
  ASSERT_EQ(sheet.size(), prints.size());
  auto source = [&](int order) {
    while (sheet[order].reprises >= 0) order = sheet[order].reprises;
    return order;
  };
  int reprises = 0;
  for (size_t order = 0; order < prints.size(); order++) {
    const Passage &passage = sheet[order];
    ASSERT_EQ(passage.order, int(order));
    ASSERT_LT(passage.reprises, int(order));
    double closest = 0;
    size_t closestOrder = 0;
    for (size_t earlier = 0; earlier < order; earlier++) {
      if (source(earlier) == source(order)) continue;
      double similarity = Similarity(prints[earlier], prints[order]);
      if (similarity > closest) closest = similarity, closestOrder = earlier;
    }
    EXPECT_LT(closest, 0.5) << "order " << order << " (" << passage.material << ") repeats order "
                            << closestOrder << " unnamed";
    if (passage.reprises >= 0) {
      ++reprises;
      EXPECT_GE(Similarity(prints[passage.reprises], prints[order]), 0.2)
          << "order " << order << " is sheeted as a reprise of " << passage.reprises;
    }
  }
  std::printf("%d of %zu orders are sheeted reprises\n", reprises, prints.size());
  EXPECT_LE(reprises * 4, int(prints.size())) << "at most a quarter of the orders are reprises";
}

// How a sound spreads over frequency: the energy in each third of an octave from 40 Hz to
// 16 kHz over its first 0.37 s, in dB against its loudest band.
std::vector<double> BandProfile(const std::vector<int16_t> &sample) {
  const size_t size = 16384;
  std::vector<double> re(size, 0.0), im(size, 0.0);
  for (size_t i = 0; i < size && i < sample.size(); i++) re[i] = sample[i] / 32768.0;
  Fft(re, im);
  std::vector<double> bands;
  for (double low = 40; low < 16000; low *= std::pow(2.0, 1.0 / 3)) {
    double energy = 1e-12, high = low * std::pow(2.0, 1.0 / 3);
    for (size_t k = size_t(low * size / kRate); k < size_t(high * size / kRate); k++)
      energy += re[k] * re[k] + im[k] * im[k];
    bands.push_back(10 * std::log10(energy));
  }
  double loudest = *std::max_element(bands.begin(), bands.end());
  for (double &band : bands) band = std::max(band - loudest, -60.0);
  return bands;
}

double ProfileDistance(const std::vector<double> &a, const std::vector<double> &b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); i++) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum / a.size());
}

TEST(WavlorSong, IsMasteredAndEndsWithTheShow) {
  const Rendering &r = Render("wavlor.xm");
  ExpectMastered(r);
  // The final scene leaves once the position passes 0x2000: it must get there, and the song
  // must stop soon after, with no unheard tail.
  double showEnd = SecondsPast(r, 0x2000);
  ASSERT_GT(showEnd, 0);
  EXPECT_LT(r.Seconds() - showEnd, 3.0);
  // The order index never falls back (only the credits' loop repeats rows within order 2):
  // every scene's cue comes once.
  for (size_t i = 1; i < r.positions.size() && r.positions[i - 1] <= 0x2001; i++) {
    ASSERT_GE(r.positions[i] >> 8, r.positions[i - 1] >> 8);
  }
}

TEST(WavlorSong, BuildsToItsFinaleWithABrightTone) {
  const Rendering &r = Render("wavlor.xm");
  ExpectClimax(r, 0x1c, 0x1e);  // the final scene's second phase and its flashes
  ExpectTone(r);
}

TEST(WavlorSong, PlaysNewMaterialOrNamedReprises) {
  ExpectPassagesAsSheeted("wavlor.xm", WavlorPassages());
}

// The picture's own clock: fades and dissolves count retrace ticks, 70 a second.
constexpr double kTick = 1.0 / 70;

TEST(WavlorSong, KeepsThePictureMovingBetweenScenes) {
  const Rendering &r = Render("wavlor.xm");
  // The credits fade in over 63 ticks and then wait, still, for order 2.
  double firstPair = SecondsPast(r, 0x1ff);
  EXPECT_LE(firstPair - 63 * kTick, 3.0) << "credits background still";
  // The credits fade out over 63 ticks once 0x32f has passed; the title is black until
  // 0x420 and an eighth of its brightness at 0x428.
  double creditsGone = SecondsPast(r, 0x32f) + 63 * kTick;
  double titleSeen = SecondsPast(r, 0x427);
  EXPECT_LE(titleSeen - creditsGone, 2.0) << "black between credits and title";
  // The end picture dissolves from 0x1a01 for 266 ticks; the final starts past 0x1aff.
  double dissolve = SecondsPast(r, 0x1a00), finalScene = SecondsPast(r, 0x1aff);
  EXPECT_LE(finalScene - (dissolve + 266 * kTick), 2.0) << "black before the final";
  EXPECT_GE(finalScene - dissolve, 268 * kTick) << "the dissolve is cut short of black";
  // The final's palette fades for 64 frames from 0x1f00; the show ends past 0x2000.
  double faded = SecondsPast(r, 0x1eff) + 64 * kTick, showEnd = SecondsPast(r, 0x2000);
  EXPECT_LE(r.Seconds() - faded, 2.0) << "music after the last picture";
  EXPECT_LE(showEnd - faded, 2.0) << "black at the end";
  // The music has died away when the show stops it.
  double sum = 0;
  size_t end = size_t(showEnd * kRate) * 2, from = end - kRate / 5;
  for (size_t i = from; i < end; i++) sum += r.audio[i] * r.audio[i];
  EXPECT_LT(10 * std::log10(sum / (end - from) + 1e-12), -50) << "dBFS as the show ends";
  std::printf("credits still %.2f s, black %.2f s and %.2f s, music after the fade %.2f s\n",
              firstPair - 63 * kTick, titleSeen - creditsGone,
              finalScene - (dissolve + 266 * kTick), r.Seconds() - faded);
}

TEST(WavlorSong, StartsThePatternAnewThreeTimesWhileTheCreditsDraw) {
  // The credits count a new pattern whenever the row comes back to 0..4 after passing 4,
  // while the position is inside 0x200..0x32f; the count starts with the row latch set.
  const Rendering &r = Render("wavlor.xm");
  int freshStarts = 0;
  bool latch = true;
  double firstChange = -1, lastChange = -1, shortest = 1e9;
  for (size_t i = 0; i < r.positions.size(); i++) {
    int position = r.positions[i];
    if (position < 0x200 || position > 0x32f) continue;
    int row = position & 255;
    double now = i * double(kBlock) / kRate;
    if (row <= 4 && !latch) {
      ++freshStarts;
      latch = true;
      if (lastChange >= 0) shortest = std::min(shortest, now - lastChange);
      lastChange = now;
    } else if (row > 4) {
      latch = false;
    }
    if (firstChange < 0) firstChange = lastChange = now;
  }
  EXPECT_EQ(freshStarts, 3);
  // Each credit pair stays a few seconds.
  EXPECT_GT(shortest, 3.0);
}

TEST(WavlorSong, StrikesOnEveryFlashOfItsCueSheet) {
  ExpectHitsOnFlashes("wavlor.xm", WavlorCues());
}

TEST(Wavlor2Song, IsMasteredAndCoversTheNineScenes) {
  const Rendering &r = Render("wavlor2.xm");
  ExpectMastered(r);
  ASSERT_GT(SecondsPast(r, 0x2300), 0) << "the finale ends once the position passes 0x2300";
  // Up to the closing theme the position only grows.
  for (size_t i = 1; i < r.positions.size() && r.positions[i] < 0x2400; i++) {
    ASSERT_GE(r.positions[i], r.positions[i - 1]);
  }
}

TEST(Wavlor2Song, Order36LoopsSeamlessly) {
  auto module = Load("wavlor2.xm");
  module->set_repeat_count(-1);
  module->set_position_order_row(36, 0);
  // Three passes of the order, rendered on from the seek. Near each expected seam (64 rows
  // of `speed` ticks of 2.5 / tempo seconds) the reads go frame by frame, to find the frame
  // where the row wraps.
  std::vector<float> audio, block(2 * kBlock);
  ASSERT_EQ(module->read_interleaved_stereo(kRate, kBlock, block.data()), size_t(kBlock));
  audio.insert(audio.end(), block.begin(), block.end());
  const size_t pass =
      size_t(64 * module->get_current_speed() * 2.5 / module->get_current_tempo() * kRate);
  std::vector<size_t> seams = {0};
  int previousRow = 0;
  while (seams.size() < 4) {
    size_t frames = audio.size() / 2;
    size_t expected = seams.back() + pass;
    size_t count = frames + 2 * kBlock > expected && frames < expected + 2 * kBlock ? 1 : kBlock;
    size_t got = module->read_interleaved_stereo(kRate, count, block.data());
    ASSERT_EQ(got, count) << "the song stopped";
    ASSERT_EQ(module->get_current_order(), 36);
    audio.insert(audio.end(), block.begin(), block.begin() + 2 * count);
    int row = module->get_current_row();
    if (row < previousRow) {
      EXPECT_EQ(previousRow, 63);
      EXPECT_EQ(row, 0);
      seams.push_back(audio.size() / 2 - 1);
    }
    previousRow = row;
  }
  std::vector<std::vector<float>> passes;
  for (size_t i = 0; i < 3; i++) {
    passes.emplace_back(audio.begin() + 2 * seams[i], audio.begin() + 2 * seams[i + 1]);
  }
  ASSERT_EQ(passes[1].size(), passes[2].size());
  // From the second pass on, each pass sounds the same: what rings across the seam is what
  // the loop brings back each time.
  double difference = 0, energy = 0;
  for (size_t i = 0; i < passes[1].size(); i++) {
    difference += std::pow(passes[1][i] - passes[2][i], 2);
    energy += std::pow(passes[1][i], 2);
  }
  EXPECT_LT(difference / energy, 1e-3);
  // No gap at the seam: the last and the first half second are both well heard.
  auto rms = [](const std::vector<float> &audio, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; i++) sum += audio[i] * audio[i];
    return std::sqrt(sum / count);
  };
  size_t half = kRate;  // half a second of stereo samples
  double whole = rms(passes[1], 0, passes[1].size());
  EXPECT_GT(rms(passes[1], passes[1].size() - half, half), whole / 4);
  EXPECT_GT(rms(passes[2], 0, half), whole / 4);
}

TEST(Wavlor2Song, BuildsToItsFinaleWithABrightTone) {
  const Rendering &r = Render("wavlor2.xm");
  ExpectClimax(r, 0x20, 0x22);  // the finale's bump light and blobs
  ExpectTone(r);
}

TEST(Wavlor2Song, PlaysNewMaterialOrNamedReprises) {
  ExpectPassagesAsSheeted("wavlor2.xm", Wavlor2Passages());
}

TEST(Songs, SoundLikeTwoBandsNotOne) {
  // No instrument of one song has the spectrum of one of the other's: its own drums, pads,
  // stabs and leads. Two takes of one family with other settings (a kick of another pitch, a
  // hat of another decay) measure 1 to 5 dB a band apart.
  XmModule first = ComposeWavlorSong(), second = ComposeWavlor2Song();
  double closest = 1e9;
  std::string pair;
  for (const XmInstrument &a : first.instruments) {
    for (const XmInstrument &b : second.instruments) {
      double distance = ProfileDistance(BandProfile(a.wide), BandProfile(b.wide));
      EXPECT_GT(distance, 6.0) << a.name << " and " << b.name;
      if (distance < closest) closest = distance, pair = a.name + " / " + b.name;
    }
  }
  std::printf("closest pair of instruments: %s, %.1f dB a band apart\n", pair.c_str(), closest);
}

TEST(Wavlor2Song, StrikesOnEveryFlashOfItsCueSheet) {
  ExpectHitsOnFlashes("wavlor2.xm", Wavlor2Cues());
}

}  // namespace
