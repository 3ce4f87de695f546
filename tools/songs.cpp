// The two placeholder modules: generated instruments and short repeating chord songs.
//
// Four channels: bass, lead, kick, snare and hi-hat. Every pattern is four bars of 16 rows,
// one chord a bar; at speed 6 and 125 BPM an order lasts 7.68 seconds.
#include "songs.h"

#include <algorithm>
#include <vector>

#include "pictures.h"

namespace {

enum Channel { kBass, kLead, kKick, kSnare, kChannels };
enum Instrument { kSquare = 1, kSaw, kKickDrum, kNoise };

constexpr uint8_t kC4 = 49;
constexpr int kRows = 64;

struct Chord {
  int root;  // semitones above the song's key
  bool minor;
};

struct SongStyle {
  const char *name;
  int key;  // semitones above C
  Chord verse[4], chorus[4];
  std::vector<uint8_t> cycle;  // patterns repeated after the two intro orders
};

// One cycle of 32 samples sounds C-4 at the 8363 Hz of an untransposed XM sample.
std::vector<int8_t> Cycles(int count, int (*wave)(int)) {
  std::vector<int8_t> sample;
  for (int i = 0; i < 32 * count; i++) sample.push_back(static_cast<int8_t>(wave(i % 32)));
  return sample;
}

int SquareWave(int i) {
  return i < 16 ? 40 : -40;
}
int SawWave(int i) {
  return -48 + 3 * i;
}

std::vector<int8_t> KickSample() {
  std::vector<int8_t> sample;
  const int length = 2400;
  fixed phase = 0;
  for (int i = 0; i < length; i++) {
    // Pitch falls from about 160 Hz to 45 Hz; angle units per sample = 256 * Hz / 8363.
    int hertz = 160 - 115 * i / length;
    phase += itofix(256 * hertz) / 8363;
    int level = 110 * (length - i) / length;
    sample.push_back(static_cast<int8_t>(fixtoi(fixsin(phase) * level)));
  }
  return sample;
}

std::vector<int8_t> NoiseSample() {
  std::vector<int8_t> sample;
  Rng rng(0x7a11);
  const int length = 1800;
  for (int i = 0; i < length; i++) {
    int left = length - i;
    int level = 90 * left / length * left / length;
    sample.push_back(static_cast<int8_t>(rng.Below(2 * level + 1) - level));
  }
  return sample;
}

std::vector<XmInstrument> Instruments() {
  std::vector<XmInstrument> instruments(4);
  instruments[0] = {"square", Cycles(8, SquareWave), 0, 256, 40, 0, 128};
  instruments[1] = {"saw", Cycles(8, SawWave), 0, 256, 56, 0, 128};
  instruments[2] = {"kick", KickSample(), 0, 0, 64, 0, 128};
  instruments[3] = {"noise", NoiseSample(), 0, 0, 48, 0, 128};
  return instruments;
}

// `volume` 1..64 goes into the volume column; 0 leaves the instrument's own volume.
void Put(XmPattern &pattern, int row, int channel, int note, int instrument, int volume = 0) {
  XmCell &cell = pattern.cells[row * kChannels + channel];
  cell.note = static_cast<uint8_t>(note);
  cell.instrument = static_cast<uint8_t>(instrument);
  cell.volume = static_cast<uint8_t>(volume ? 0x10 + volume : 0);
}

// Root, third, fifth and octave of a chord, placed from C-4 upwards.
int ChordTone(const SongStyle &style, Chord chord, int tone) {
  static const int steps[4] = {0, 4, 7, 12};
  int flatThird = tone % 4 == 1 && chord.minor ? 1 : 0;
  return kC4 + (style.key + chord.root) % 12 + steps[tone % 4] - flatThird;
}

enum class Section { kIntro, kVerse, kChorus, kBreak, kMelody };

XmPattern MakePattern(const SongStyle &style, Section section) {
  XmPattern pattern;
  pattern.cells.resize(kRows * kChannels);
  bool drums =
      section == Section::kVerse || section == Section::kChorus || section == Section::kMelody;
  const Chord *chords =
      section == Section::kChorus || section == Section::kBreak ? style.chorus : style.verse;
  for (int bar = 0; bar < 4; bar++) {
    Chord chord = chords[bar];
    int first = bar * 16;
    int bass = ChordTone(style, chord, 0) - 24;
    int bassStep = section == Section::kIntro || section == Section::kBreak ? 8 : 4;
    for (int row = 0; row < 16; row += bassStep) {
      Put(pattern, first + row, kBass, bass + (row % 8 == 4 ? 12 : 0), kSaw);
    }
    if (section == Section::kMelody) {
      static const int rhythm[7] = {0, 3, 6, 8, 10, 12, 14};
      static const int shape[7] = {3, 2, 1, 2, 0, 1, 2};
      for (int k = 0; k < 7; k++) {
        Put(pattern, first + rhythm[k], kLead, ChordTone(style, chord, shape[(k + bar) % 7]) + 12,
            kSquare);
      }
    } else {
      int volume = section == Section::kIntro ? 40 : 52;
      for (int row = 0; row < 16; row += 2) {
        Put(pattern, first + row, kLead, ChordTone(style, chord, row / 2), kSquare, volume);
      }
    }
    for (int row = 0; row < 16; row += 2) {
      bool backbeat = row == 4 || row == 12;
      if (drums && (row == 0 || row == 8 || (bar == 3 && row == 10))) {
        Put(pattern, first + row, kKick, kC4, kKickDrum);
      }
      if (drums && backbeat) {
        Put(pattern, first + row, kSnare, kC4, kNoise);
      } else if (section != Section::kIntro || bar >= 2) {
        Put(pattern, first + row, kSnare, kC4 + 24, kNoise, 24);  // hi-hat: noise, faster
      }
    }
  }
  return pattern;
}

XmModule Compose(const SongStyle &style) {
  XmModule module;
  module.name = style.name;
  module.channels = kChannels;
  for (Section section :
       {Section::kIntro, Section::kVerse, Section::kChorus, Section::kBreak, Section::kMelody}) {
    module.patterns.push_back(MakePattern(style, section));
  }
  module.orders = {0, 0};
  for (int repeat = 0; repeat < 5; repeat++) {
    module.orders.insert(module.orders.end(), style.cycle.begin(), style.cycle.end());
  }
  module.instruments = Instruments();
  return module;
}

}  // namespace

XmModule ComposeWavlorSong() {
  // A minor: i VI III VII, then iv i v VII.
  return Compose({"wavlor placeholder",
                  9,
                  {{0, true}, {8, false}, {3, false}, {10, false}},
                  {{5, true}, {0, true}, {7, true}, {10, false}},
                  {1, 1, 2, 2, 4, 4, 2, 3}});
}

XmModule ComposeWavlor2Song() {
  // D minor: i VII VI VII, then i iv VI v.
  return Compose({"wavlor2 placeholder",
                  2,
                  {{0, true}, {10, false}, {8, false}, {10, false}},
                  {{0, true}, {5, true}, {8, false}, {7, true}},
                  {1, 2, 1, 2, 4, 3, 4, 2}});
}
