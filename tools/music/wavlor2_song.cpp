// wavlor2's song: D minor at 140 BPM, a broken electro beat, and FM voices: bass, glass pads,
// a bell lead, blips and an organ's stabs.
//
// Direction. The lights rise out of a glass pad; the arpeggio enters as the circle contracts at
// order 1, the bass as the shadows start at order 2; the darkening of order 3 thins the music
// to a roll that lands on the white flash at 0x33f. The sparks bring the broken beat (kick on
// rows 0 and 10, snare on 4 and 12, a clave on 15: the rows the panels and the wobble kick
// on), an organ riff and theme A. At 0x710 the tunnel flight strips the beat to shakers on
// rows 2 and 3 of every 4, the rows its tunnel frames take; from order 8 a stab opens on row 1
// of every 4 and closes after row 2 with the flashes, under theme B. The bump blobs bring
// theme C, a blip every 20 rows as the blobs join, and three zaps strike the white frames at
// 0xd34, 0xd38 and 0xd3c. The dot cloud breathes on a slow bell line, its order 15 marked on
// rows 2 and 3, and a riser opens with the reveal at 0x1031. The grid has theme D and its
// overlay blinks with a stab on rows 2-5 of every 8 from order 19. The panels hit on each
// stamped panel and a snare climbs the odd rows of order 23 as the light does; the wave
// landscape at order 24 is the first peak. The wobble turns to its own line over a falling
// bass, theme E comes with the second object at order 29, and all falls apart with the tiles
// at order 31. The finale is the climax, themes A and B brought back doubled and a top line
// over an odd-row strobe that rolls from 0x2231, resolving on D at 0x2300. Order 36 is the
// closing theme, a calm loop (the song restarts there) that the end scroll holds while it
// plays.
#include <algorithm>
#include <cmath>
#include <string>

#include "instruments.h"
#include "score.h"
#include "songs.h"

namespace {

std::vector<Cue> BuildCues() {
  std::vector<Cue> cues = {
      {0x0000, Cue::kScene, "lights: ambient rises (the show starts wherever loading ends)"},
      {0x0100, Cue::kChange, "lights: circle contracts"},
      {0x0200, Cue::kChange, "lights: shadows, overlay pulses"},
      {0x0300, Cue::kHold, "lights: darkening from the top"},
      {0x033f, Cue::kFlash, "lights: white frame"},
      {0x0400, Cue::kScene, "sparks, title sprites"},
      {0x0710, Cue::kScene, "tunnel flight: sparks on a widening circle"},
      {0x0800, Cue::kChange, "tunnel flight: off-centre tunnel, ghost"},
      {0x0900, Cue::kChange, "tunnel flight: silhouette, flashes on rows 1, 2 of 4"},
      {0x0b00, Cue::kScene, "bump blobs"},
      {0x0c00, Cue::kChange, "bump blobs: two more blobs every 20 rows"},
      {0x0e00, Cue::kScene, "dot cloud"},
      {0x0f00, Cue::kChange, "dot cloud: recedes, flashes on rows 2, 3 of 4"},
      {0x1031, Cue::kChange, "dot cloud: reveal"},
      {0x1100, Cue::kScene, "object grid"},
      {0x1300, Cue::kChange, "object grid: overlay on rows 2-5 of 8"},
      {0x1400, Cue::kScene, "panels: plasma kicked on rows 4, 10, 12, 15 of 16"},
      {0x1500, Cue::kChange, "panels: lightning on rows 0, 32, 48"},
      {0x1600, Cue::kChange, "panels: city panel"},
      {0x1620, Cue::kChange, "panels: room panel"},
      {0x1630, Cue::kChange, "panels: city panel"},
      {0x1700, Cue::kChange, "panels: room panel; light rises on odd rows"},
      {0x1721, Cue::kChange, "panels: emblems gone, overlay fades"},
      {0x1800, Cue::kChange, "panels: wave landscape"},
      {0x1a00, Cue::kScene, "wobble: ripple on rows 0, 32, 48"},
      {0x1d00, Cue::kChange, "wobble: second object"},
      {0x1f00, Cue::kChange, "wobble: tiles fly, then the finale"},
      {0x1f20, Cue::kChange, "finale: texture copies"},
      {0x1f30, Cue::kChange, "finale: sliding picture"},
      {0x2000, Cue::kChange, "finale: bump light and blobs"},
      {0x2300, Cue::kScene, "finale: black; the show ends"},
      {0x2400, Cue::kScene, "end scroll holds order 36"},
  };
  for (int row : {0x34, 0x38, 0x3c})
    cues.push_back({0x0d00 + row, Cue::kFlash, "bump blobs: white frame"});
  for (int row = 0; row < 16; row += 4)
    cues.push_back({0x0801 + row, Cue::kFlash, "tunnel flight: flash picture"});
  for (int order : {9, 10}) {
    for (int row = 1; row < 64; row += 4)
      cues.push_back({order * 256 + row, Cue::kFlash, "tunnel flight: flash overlay"});
  }
  for (int row = 0; row < 64; row += 20) {
    cues.push_back({0x0c00 + row, Cue::kFlash, "bump blobs: blobs join"});
    cues.push_back({0x0d00 + row, Cue::kFlash, "bump blobs: blobs join"});
  }
  for (int row = 2; row < 64; row += 4)
    cues.push_back({0x0f00 + row, Cue::kFlash, "dot cloud: beat flash"});
  for (int row = 2; row < 64; row += 8)
    cues.push_back({0x1300 + row, Cue::kFlash, "object grid: overlay"});
  for (int row = 49; row < 64; row += 2)
    cues.push_back({0x2200 + row, Cue::kFlash, "finale: strobe"});
  std::sort(cues.begin(), cues.end(),
            [](const Cue &a, const Cue &b) { return a.position < b.position; });
  return cues;
}

const std::vector<Passage> kPassages = {
    {0, "lights: a D minor glass pad out of silence, blips", -1},
    {1, "circle contracts: the arpeggio over Dm-Bb", -1},
    {2, "shadows: Dm-Gm-Bb-A, bass and half a beat", -1},
    {3, "darkening: Bb-C-A thinning to a roll onto the white frame", -1},
    {4, "sparks: the broken beat and an organ riff over Dm-Am-Bb-F", -1},
    {5, "sparks: theme A over Dm-Bb-F-C", -1},
    {6, "sparks: theme A's answer over Bb-F-Gm-A", -1},
    {7, "tunnel flight from 0x710: shakers on rows 2 and 3, a riser over Dm-C", -1},
    {8, "off-centre tunnel: stabs on row 1 of every 4 over Gm-Bb-C-Dm, no lead", -1},
    {9, "silhouette: theme B over the stabs", -1},
    {10, "silhouette: theme B an octave up", 9},
    {11, "bump blobs: theme C over Dm-F-C-Gm", -1},
    {12, "blobs join: theme A again with a blip every 20 rows", 5},
    {13, "white frames: Gm-C-A, zaps on 0xd34, 0xd38, 0xd3c", -1},
    {14, "dot cloud: a slow bell line over Dm-Gm-Dm-A, the beat gone", -1},
    {15, "dot cloud recedes: stabs on rows 2 and 3 over F-C-Bb-A", -1},
    {16, "reveal: Dm-Bb-Gm-C, a riser and roll into 0x1031", -1},
    {17, "object grid: theme D over Gm-Bb-F-A", -1},
    {18, "object grid: theme D an octave up", 17},
    {19, "overlay blinks: stabs on rows 2-5 of 8 over Dm-Gm-C-A", -1},
    {20, "panels: theme A again on the beat the plasma kicks on", 5},
    {21, "lightning: a riff over Bb-F-C-Dm, impacts on rows 0, 32, 48", -1},
    {22, "panels stamped: stabs over Dm-F-Gm-Bb", -1},
    {23, "light rises: Gm-A-Bb-C, a snare climbing the odd rows", -1},
    {24, "wave landscape: theme B again, an octave up, the first peak", 9},
    {25, "wave landscape: a countermelody over Gm-Dm-Bb-C", -1},
    {26, "wobble: its own line over the falling Dm-C-Bb-A", -1},
    {27, "wobble: the line's answer over F-C-Dm-Bb", -1},
    {28, "wobble: the beat thinned to blips over Bb-Gm-Dm-Dm", -1},
    {29, "second object: theme E over Bb-C-Dm-A", -1},
    {30, "second object: theme E's answer over Gm-A-Dm-A, a roll", -1},
    {31, "tiles fly: Gm-Bb-C-A, stabs on 0x1f20 and 0x1f30, a riser", -1},
    {32, "finale: theme A again, doubled, the climax", 5},
    {33, "finale: theme B again, doubled", 9},
    {34, "finale: a top line over Gm-C-F-A and the strobe's roll", -1},
    {35, "resolution on D, ringing into the closing theme", -1},
    {36, "closing theme: theme A's chords, calm, a loop the end scroll holds", 5},
};

enum Channel {
  kKickCh,
  kSnareCh,
  kHatCh,
  kPercCh,
  kFxCh,
  kRiserCh,
  kBassCh,
  kPadL,
  kPadR,
  kArpCh,
  kArpEcho,
  kLeadCh,
  kLeadEcho,
  kStabCh,
  kDoubleCh,
  kChannels
};
enum Instrument {
  kKick = 1,
  kSnare,
  kClosedShaker,
  kOpenShaker,
  kZap,
  kRiser,
  kBass,
  kPadMinorL,
  kPadMinorR,
  kPadMajorL,
  kPadMajorR,
  kArp,
  kLead,
  kBlip,
  kStabMinor,
  kStabMajor,
  kClave
};

constexpr int kOrders = 37;

constexpr Chord kDm{2, true}, kBb{10, false}, kF{5, false}, kC{0, false}, kGm{7, true},
    kA{9, false}, kAm{9, true};

int PadNote(Chord c) {
  return Pitch(c.root >= 5 ? 3 : 4, c.root);
}
int BassNote(Chord c) {
  return Pitch(c.root >= 7 ? 1 : 2, c.root);
}
const PadVoices kPads = {kPadL, kPadR, kPadMinorL, kPadMinorR, kPadMajorL, kPadMajorR, PadNote};

synth::Sound GlassPads(bool minor, instruments::PadSide side) {
  return instruments::GlassPad(262, minor, 0.8, side.detuneHertz);
}

std::vector<XmInstrument> Instruments() {
  using namespace instruments;
  using synth::Driven;
  using synth::MakeInstrument;
  const double bassRoot = synth::kRate / 674.0, drum = synth::kMiddleC;
  // FM bass: a sine modulated at its own pitch, darkening as it holds.
  synth::Sound bass(44100);
  for (size_t i = 0; i < bass.size(); i++) {
    double t = double(i) / synth::kRate;
    double index = 0.9 + 1.6 * synth::Decay(t, 0.08);
    double phase = 2 * synth::kPi * bassRoot * t;
    bass[i] = static_cast<float>(std::sin(phase + index * std::sin(phase)));
  }
  std::vector<XmInstrument> bank;
  bank.push_back(
      MakeInstrument("kick", SnapKick(190, 62, 0.1, 0.8, 50), drum, 64, 128, 0, 0, Fall(30), 0));
  bank.push_back(MakeInstrument(
      "snare", Driven(synth::Mix(Knock(190, 0.5, 0.07), Shaker(0.06, 1500, 51), 1.4f), 2.5), drum,
      56, 128, 0, 0, Fall(40), 0));
  bank.push_back(MakeInstrument("closed shaker", Driven(Shaker(0.022, 3400, 52), 1.5), drum, 40,
                                128, 0, 0, Fall(12), 0));
  bank.push_back(MakeInstrument("open shaker", Driven(Shaker(0.09, 2800, 53), 1.5), drum, 36, 128,
                                0, 0, Fall(30), 0));
  bank.push_back(MakeInstrument("zap", Zap(2.0, 1800, 50, 54), drum, 60, 128, 0, 0, Fall(120), 0));
  bank.push_back(MakeInstrument("riser", Riser(3.43, 400, 11000, 55), drum, 40, 128, 0, 0, {}, 0));
  bank.push_back(MakeInstrument("fm bass", bass, bassRoot, 58, 128, 44100 - 674 * 30, 674 * 30,
                                Hold(1, 10, 40), 0x400));
  AppendChordPads(bank, GlassPads, {1.5, 2}, {2.5, 3}, 70, 0x80);
  bank.push_back(
      MakeInstrument("fm pluck", Bell(262, 1.0, 2.5, 0.14, 0.5), 262, 40, 128, 0, 0, Fall(24), 0));
  bank.push_back(MakeInstrument("bell lead", Bell(262, 2.0, 3.0, 0.9, 2.0), 262, 46, 128, 0, 0,
                                Hold(1, 30, 40), 0x200));
  bank.push_back(
      MakeInstrument("blip", Bell(262, 1.41, 4.0, 0.12, 0.5), 262, 44, 128, 0, 0, Fall(20), 0));
  bank.push_back(MakeInstrument("organ minor", OrganStab(262, true, 0.25, 0.6), 262, 50, 128, 0, 0,
                                Hold(1, 6, 48), 0x800));
  bank.push_back(MakeInstrument("organ major", OrganStab(262, false, 0.25, 0.6), 262, 50, 128, 0, 0,
                                Hold(1, 6, 48), 0x800));
  bank.push_back(MakeInstrument("clave", Knock(2200, 0.1, 0.02), drum, 44, 128, 0, 0, Fall(8), 0));
  return bank;
}

// The arpeggio's figures: rolling through the chord, rising, or falling from the third above.
enum ArpShape { kRolling, kRising, kFalling };

class Composer {
 public:
  explicit Composer(SongWriter &w) : w(w) {}
  SongWriter &w;

  void Pads(int order, const Bars &bars, int volume) { WriteChords(w, order, bars, kPads, volume); }
  // The broken beat: kick on 0 and 10, snare on 4 and 12, a clave on 15, sixteenth shakers.
  void Beat(int order, int energy, int fromRow = 0, int toRow = 64) {
    for (int row = fromRow; row < toRow; row++) {
      int beat = row % 16;
      if (beat == 0 || beat == 10 || (energy >= 3 && beat == 7 && row / 16 % 2))
        w.Note(order, row, kKickCh, Pitch(4, 0), kKick, 60);
      if (beat == 4 || beat == 12)
        w.Note(order, row, kSnareCh, Pitch(4, 0), kSnare, energy >= 2 ? 52 : 36);
      if (beat == 15) w.Note(order, row, kPercCh, Pitch(4, 0), kClave, 36);
      if (energy >= 2) {
        bool open = beat == 14;
        w.Note(order, row, kHatCh, Pitch(4, 0), open ? kOpenShaker : kClosedShaker,
               open ? 36 : (row % 2 ? 22 : 32));
      } else if (row % 4 == 2) {
        w.Note(order, row, kHatCh, Pitch(4, 0), kClosedShaker, 22);
      }
    }
  }
  // Bass on the kick and on the syncopations between.
  void Bass(int order, const Bars &bars, int volume, bool busy) {
    for (int bar = 0; bar < 4; bar++) {
      int note = BassNote(bars[bar]);
      for (int beat : {0, 3, 6, 10, 14}) {
        if (!busy && beat != 0 && beat != 10) continue;
        w.Note(order, bar * 16 + beat, kBassCh, note + (beat == 14 ? 12 : 0), kBass, volume);
      }
    }
  }
  void Arp(int order, const Bars &bars, int volume, int step, ArpShape shape = kRolling,
           int fromRow = 0, int toRow = 64) {
    static const std::vector<int> shapes[3] = {{0, 2, 1, 3, 2, 1}, {0, 1, 2, 3}, {5, 3, 2, 1}};
    WriteArp(w, order, bars, kArpCh, kArp, shapes[shape], step, 5, volume, 8, fromRow, toRow);
  }
  void Stab(int order, int row, Chord c, int volume, int length) {
    w.Note(order, row, kStabCh, PadNote(c) + 12, c.minor ? kStabMinor : kStabMajor, volume);
    if (row + length < 64) w.Off(order, row + length, kStabCh);
  }
  void Hit(int order, int row, int channel, int instrument, int volume) {
    w.Note(order, row, channel, Pitch(4, 0), instrument, volume);
  }
  void Zap(int order, int row, int volume) { Hit(order, row, kFxCh, kZap, volume); }
  void Riser(int order, int row, int volume) { Hit(order, row, kRiserCh, kRiser, volume); }
  void Roll(int order, int fromRow, int toRow, int step) {
    WriteRoll(w, order, kSnareCh, kSnare, fromRow, toRow, step, 20, 60);
  }
  void Lead(int order, const std::string &phrase, int volume, int transpose = 0) {
    WritePhrase(w, order, phrase, kLeadCh, kLead, volume, transpose, 3, 0x23);
  }
  void Double(int order, const std::string &phrase, int volume, int transpose) {
    WritePhrase(w, order, phrase, kDoubleCh, kLead, volume, transpose - 12, 3, 0x23);
  }
  void Blips(int order, const std::string &phrase, int volume) {
    WritePhrase(w, order, phrase, kPercCh, kBlip, volume, 0, 64);
  }
};

const char *const kThemeA =
    "d5 . . f5 . . a5 . . . g5 . f5 . . . | d5 . . . . . f5 . . . . . a#4 . . . | "
    "c5 . . f5 . . a5 . . . c6 . a5 . . . | g5 . . . . . . . e5 . . . . . . .";
const char *const kThemeA2 =
    "f5 . . d5 . . a#4 . . . d5 . f5 . . . | a5 . . . . . c6 . . . . . a5 . . . | "
    "a#5 . . . g5 . . . d5 . . . g5 . . . | a5 . . . . . . . c#6 . . . . . . .";
const char *const kThemeB =
    "a#4 . . d5 . . g5 . . . f5 . d5 . . . | f5 . . . . . d5 . . . . . a#4 . . . | "
    "c5 . . e5 . . g5 . . . a#5 . a5 . . . | a5 . . . . . . . . . . . - . . .";
const char *const kThemeC =
    "a5 . . . f5 . . . d5 . . . f5 . a5 . | c6 . . . . . a5 . . . f5 . . . . . | "
    "e5 . . . g5 . . . c6 . . . e6 . . . | d6 . . . . . . . a#5 . . . g5 . . .";
const char *const kThemeD =
    "g5 . . . a#5 . . . d6 . . . . . c6 . | a#5 . . . . . . . f5 . . . d5 . . . | "
    "c5 . . . f5 . . . a5 . . . c6 . . . | c#6 . . . . . . . e5 . . . . . . .";
const char *const kThemeE =
    "d6 . . . . . c6 . a#5 . . . a5 . . . | g5 . . . . . e5 . c5 . . . e5 . g5 . | "
    "a5 . . . . . f5 . d5 . . . f5 . a5 . | c#6 . . . . . . . a5 . . . . . . .";
const char *const kThemeE2 =
    "a#5 . . . d6 . . . g5 . . . a#5 . . . | a5 . . . e5 . . . c#5 . . . e5 . . . | "
    "f5 . . . a5 . . . d6 . . . f6 . . . | e6 . . . . . . . c#6 . . . - . . .";
const char *const kCloudLine =
    "f5 . . . . . . . . . . . . . . . | g5 . . . . . . . a#5 . . . . . . . | "
    "a5 . . . . . . . . . . . d5 . . . | e5 . . . . . . . c#5 . . . . . . .";
const char *const kRevealLine =
    "d5 . . . . . . . . . . . f5 . . . | a#5 . . . . . . . . . . . d6 . . . | "
    "c6 . . . . . . . e5 . . . . . . . | g5 . . . . . . . . . . . . . . .";
const char *const kLightning =
    "d6 . . . . . . . a#5 . d6 . f6 . d6 . | c6 . . . . . . . a5 . c6 . f6 . c6 . | "
    "c6 . . . . . . . g5 . c6 . e6 . c6 . | a5 . . . . . . . d6 . . . f5 . . .";
const char *const kCounter =
    "d6 . . . c6 . a#5 . g5 . . . . . . . | f5 . . . g5 . a#5 . d6 . . . . . . . | "
    "e6 . . . d6 . c6 . g5 . . . . . . . | a5 . . . . . . . . . . . - . . .";
const char *const kWobbleLine =
    "a5 . . . . . d6 . . . a5 . . . g5 . | g5 . . . . . c6 . . . g5 . . . f5 . | "
    "f5 . . . . . a#5 . . . f5 . . . d5 . | e5 . . . . . a5 . . . c#6 . . . . .";
const char *const kWobbleAnswer =
    "c6 . . . a5 . f5 . . . a5 . c6 . . . | e6 . . . c6 . g5 . . . c6 . e6 . . . | "
    "f6 . . . d6 . a5 . . . d6 . f6 . . . | d6 . . . a#5 . f5 . . . d5 . . . . .";
const char *const kTopLine =
    "d6 . . . . . . . f6 . . . . . . . | e6 . . . . . . . g6 . . . . . . . | "
    "f6 . . . . . . . a6 . . . . . . . | a6 . . . . . . . c#6 . . . e6 . . .";
const char *const kCalm =
    "a5 . . . . . . . f5 . . . . . . . | d5 . . . . . . . f5 . . . . . . . | "
    "a5 . . . . . . . c6 . . . . . . . | g5 . . . . . . . e5 . . . . - . .";
const char *const kLightsBlips =
    "a5 . . . . . . . . . . . . . . . | d6 . . . . . . . . . . . . . . . | "
    "f5 . . . . . . . . . . . . . . . | . . . . . . . . a5 . . . . . . .";
const char *const kOrganRiff =
    "d5 . . . . . . . . . d5 . . . . . | a4 . . . . . . . . . a4 . . . . . | "
    "a#4 . . . . . . . . . a#4 . . . . . | f4 . . . . . . . . . c5 . . . . .";

const Bars kMain = {kDm, kBb, kF, kC};
const Bars kSecond = {kGm, kBb, kC, kDm};

void Opening(Composer &c) {
  SongWriter &w = c.w;
  // Lights: the introduction.
  const Bars home = {kDm, kDm, kBb, kBb};
  c.Pads(0, home, 30);
  c.Blips(0, kLightsBlips, 30);
  c.Pads(1, home, 34);
  c.Arp(1, home, 30, 2);
  const Bars shadows = {kDm, kGm, kBb, kA};
  c.Pads(2, shadows, 36);
  c.Arp(2, shadows, 30, 2, kRising);
  c.Bass(2, shadows, 46, false);
  c.Beat(2, 1, 32, 64);
  c.Zap(2, 0, 30);
  // The darkening thins the music to a roll that lands on the white frame at 0x33f.
  const Bars tension = {kBb, kC, kA, kA};
  c.Pads(3, tension, 34);
  c.Arp(3, tension, 28, 4, kRolling, 0, 32);
  c.Riser(3, 32, 46);
  c.Roll(3, 40, 63, 2);
  c.Zap(3, 63, 60);
  w.Note(3, 63, kKickCh, Pitch(4, 0), kKick, 60);
  // Sparks: the beat, the organ riff, then theme A and its answer, until 0x70f.
  const Bars drift = {kDm, kAm, kBb, kF}, answer = {kBb, kF, kGm, kA};
  const Bars *sparks[3] = {&drift, &kMain, &answer};
  for (int order = 4; order <= 6; order++) {
    const Bars &bars = *sparks[order - 4];
    c.Pads(order, bars, 34);
    c.Bass(order, bars, 54, order > 4);
    c.Beat(order, order == 4 ? 2 : 3);
    c.Arp(order, bars, 28, order == 4 ? 4 : 2);
  }
  for (int row = 0; row < 64; row += 16) {
    c.Stab(4, row, drift[row / 16], 44, 3);
    c.Stab(4, row + 10, drift[row / 16], 36, 2);
  }
  c.Lead(5, kThemeA, 46);
  c.Lead(6, kThemeA2, 46);
  // Tunnel flight from 0x710: shakers on rows 2 and 3 of every 4, the stabs from order 8.
  const Bars flight = {kDm, kDm, kC, kC};
  c.Pads(7, flight, 34);
  c.Bass(7, flight, 50, false);
  c.Beat(7, 3, 0, 16);
  c.Arp(7, flight, 28, 2, kRolling, 0, 16);
  c.Zap(7, 16, 50);
  for (int row = 16; row < 64; row++) {
    if (row % 4 >= 2)
      w.Note(7, row, kHatCh, Pitch(4, 0), row % 4 == 2 ? kOpenShaker : kClosedShaker, 30);
  }
  c.Riser(7, 32, 50);
  for (int order = 8; order <= 10; order++) {
    c.Pads(order, kSecond, 32);
    c.Bass(order, kSecond, 56, true);
    c.Beat(order, 3);
    for (int row = 0; row < 64; row += 4) {
      if (order > 8 || row < 16)
        c.Stab(order, row + 1, kSecond[row / 16], row % 16 == 0 ? 46 : 36, 2);
    }
  }
  c.Arp(8, kSecond, 26, 4, kFalling, 16, 64);
  c.Zap(8, 0, 56);
  c.Zap(9, 0, 48);
  c.Lead(9, kThemeB, 44);
  c.Lead(10, kThemeB, 46, 12);
}

void Middle(Composer &c) {
  SongWriter &w = c.w;
  // Bump blobs: theme C; blips every 20 rows from order 12, white frames at 0xd34, 0xd38, 0xd3c.
  const Bars blobs = {kDm, kF, kC, kGm}, frames = {kGm, kC, kA, kA};
  const Bars *bump[3] = {&blobs, &kMain, &frames};
  for (int order = 11; order <= 13; order++) {
    const Bars &bars = *bump[order - 11];
    c.Pads(order, bars, 34);
    c.Bass(order, bars, 54, true);
    c.Beat(order, order == 11 ? 2 : 3, 0, order == 13 ? 48 : 64);
    c.Arp(order, bars, 28, 4);
  }
  c.Zap(11, 0, 50);
  c.Lead(11, kThemeC, 44);
  c.Lead(12, kThemeA, 44);
  for (int order : {12, 13}) {
    for (int row = 0; row < 64; row += 20)
      w.Note(order, row, kPercCh, ChordTone((*bump[order - 11])[row / 16], 3, 5), kBlip, 44);
  }
  for (int row : {0x34, 0x38, 0x3c}) {
    c.Zap(13, row, 50);
    c.Stab(13, row, kA, 54, 3);
    w.Note(13, row, kKickCh, Pitch(4, 0), kKick, 60);
  }
  // Dot cloud: it breathes; order 15 marked on rows 2 and 3; the reveal at 0x1031.
  const Bars cloud = {kDm, kGm, kDm, kA}, recede = {kF, kC, kBb, kA}, reveal = {kDm, kBb, kGm, kC};
  c.Pads(14, cloud, 38);
  c.Arp(14, cloud, 24, 4);
  c.Bass(14, cloud, 40, false);
  c.Lead(14, kCloudLine, 40);
  c.Zap(14, 0, 36);
  c.Pads(15, recede, 36);
  c.Bass(15, recede, 44, false);
  for (int row = 0; row < 64; row += 4) {
    w.Note(15, row + 2, kHatCh, Pitch(4, 0), kOpenShaker, 34);
    c.Stab(15, row + 2, recede[row / 16], 30, 2);
  }
  c.Pads(16, reveal, 38);
  c.Arp(16, reveal, 30, 2, kFalling);
  c.Bass(16, reveal, 48, true);
  c.Beat(16, 1, 0, 48);
  c.Lead(16, kRevealLine, 40);
  c.Riser(16, 49, 56);
  c.Roll(16, 52, 64, 1);
  // Object grid: theme D; its overlay blinks with a stab on rows 2-5 of every 8 from order 19.
  const Bars grid = {kGm, kBb, kF, kA}, blink = {kDm, kGm, kC, kA};
  for (int order = 17; order <= 19; order++) {
    const Bars &bars = order == 19 ? blink : grid;
    c.Pads(order, bars, 34);
    c.Bass(order, bars, 56, true);
    c.Beat(order, 3);
    c.Arp(order, bars, 28, order == 19 ? 4 : 2, order == 19 ? kFalling : kRising);
  }
  c.Zap(17, 0, 56);
  c.Lead(17, kThemeD, 44);
  c.Lead(18, kThemeD, 46, 12);
  for (int row = 2; row < 64; row += 8) c.Stab(19, row, blink[row / 16], 44, 4);
  // Panels: the beat the plasma kicks on; panels stamped at 0x1600, 0x1620, 0x1630, 0x1700.
  const Bars lightning = {kBb, kF, kC, kDm}, stamped = {kDm, kF, kGm, kBb},
             rises = {kGm, kA, kBb, kC};
  const Bars *panels[4] = {&kMain, &lightning, &stamped, &rises};
  for (int order = 20; order <= 23; order++) {
    const Bars &bars = *panels[order - 20];
    c.Pads(order, bars, 34);
    c.Bass(order, bars, 56, true);
    c.Beat(order, 3);
    c.Arp(order, bars, 30, 2);
  }
  c.Zap(20, 0, 56);
  c.Lead(20, kThemeA, 44);
  c.Lead(21, kLightning, 42);
  for (int order : {21, 22}) {
    for (int row : {0, 32, 48}) c.Zap(order, row, 36);
  }
  for (int row : {0, 32, 48}) c.Stab(22, row, stamped[row / 16], 52, 4);
  for (int row = 0; row < 64; row += 16) c.Stab(22, row + 10, stamped[row / 16], 40, 2);
  c.Stab(23, 0, kBb, 52, 4);
  for (int row = 1; row < 64; row += 2)
    w.Note(23, row, kSnareCh, Pitch(4, 0), kSnare, 12 + row * 3 / 4);
  c.Riser(23, 32, 50);
  // The wave landscape: the first peak.
  const Bars counter = {kGm, kDm, kBb, kC};
  for (int order = 24; order <= 25; order++) {
    const Bars &bars = order == 24 ? kSecond : counter;
    c.Pads(order, bars, 38);
    c.Bass(order, bars, 58, true);
    c.Beat(order, 3);
    c.Arp(order, bars, 32, order == 24 ? 2 : 4, order == 24 ? kRolling : kRising);
  }
  c.Zap(24, 0, 60);
  c.Lead(24, kThemeB, 48, 12);
  c.Lead(25, kCounter, 48);
}

void Ending(Composer &c) {
  SongWriter &w = c.w;
  // Wobble: ripples on rows 0, 32, 48; the second object at order 29; the tiles at 31.
  const Bars falling = {kDm, kC, kBb, kA}, answer = {kF, kC, kDm, kBb}, thin = {kBb, kGm, kDm, kDm},
             fifth = {kBb, kC, kDm, kA}, fifthAnswer = {kGm, kA, kDm, kA};
  const Bars *wobble[5] = {&falling, &answer, &thin, &fifth, &fifthAnswer};
  for (int order = 26; order <= 30; order++) {
    const Bars &bars = *wobble[order - 26];
    c.Pads(order, bars, 34);
    c.Bass(order, bars, 56, order != 28);
    c.Beat(order, order == 28 ? 1 : order == 26 ? 2 : 3);
    c.Arp(order, bars, 30, order % 2 ? 2 : 4, order >= 29 ? kFalling : kRolling);
    for (int row : {0, 32, 48})
      w.Note(order, row, kPercCh, ChordTone(bars[row / 16], 0, 6), kBlip, 40);
  }
  c.Lead(26, kWobbleLine, 44);
  c.Lead(27, kWobbleAnswer, 44);
  c.Zap(29, 0, 56);
  c.Lead(29, kThemeE, 46);
  c.Lead(30, kThemeE2, 46);
  c.Roll(30, 48, 64, 1);
  // Finale: the tiles fly at order 31; the texture at 0x1f20 and 0x1f30; the climax at 32.
  const Bars tiles = {kGm, kBb, kC, kA}, top = {kGm, kC, kF, kA};
  c.Zap(31, 0, 60);
  c.Pads(31, tiles, 40);
  c.Arp(31, tiles, 30, 2, kFalling, 16, 64);
  c.Bass(31, tiles, 50, false);
  c.Stab(31, 0x20, kC, 50, 4);
  c.Stab(31, 0x30, kA, 54, 4);
  c.Beat(31, 1, 32, 64);
  c.Riser(31, 32, 54);
  const Bars *finale[3] = {&kMain, &kSecond, &top};
  for (int order = 32; order <= 34; order++) {
    const Bars &bars = *finale[order - 32];
    c.Pads(order, bars, 40);
    c.Bass(order, bars, 60, true);
    c.Beat(order, 3, 0, order == 34 ? 48 : 64);
    c.Arp(order, bars, 32, 2);
    for (int row = 0; row < 64; row += 16) c.Stab(order, row + 6, bars[row / 16], 40, 2);
  }
  c.Zap(32, 0, 64);
  c.Lead(32, kThemeA, 50, 12);
  c.Double(32, kThemeA, 38, 12);
  c.Zap(33, 0, 50);
  c.Lead(33, kThemeB, 50, 12);
  c.Double(33, kThemeB, 38, 12);
  c.Lead(34, kTopLine, 50);
  c.Double(34, kTopLine, 38, 0);
  c.Roll(34, 48, 64, 1);
  for (int row = 49; row < 64; row += 2) c.Stab(34, row, kA, 30 + row - 49, 1);
  // 0x2300: the resolution on D, ringing into the closing theme.
  c.Zap(35, 0, 64);
  w.Note(35, 0, kKickCh, Pitch(4, 0), kKick, 60);
  c.Stab(35, 0, kDm, 56, 16);
  c.Pads(35, {kDm, kDm, kBb, kBb}, 40);
  w.Note(35, 0, kBassCh, BassNote(kDm), kBass, 56);
  w.Off(35, 32, kBassCh);
  c.Lead(35, "d5 . . . . . . . . . . . . . . . | . . . . . . . . . . . . - . . .", 42);
  c.Arp(35, {kDm, kDm, kBb, kBb}, 24, 4, kRolling, 32, 64);
  // Order 36: the closing theme; it loops on itself, so nothing rings across its end but
  // what its start brings back.
  c.Pads(36, kMain, 36);
  c.Arp(36, kMain, 26, 2, kRolling, 0, 60);
  c.Bass(36, kMain, 44, false);
  c.Beat(36, 1, 0, 64);
  c.Lead(36, kCalm, 40);
  w.Echo(kArpCh, kArpEcho, 3, 40, 0, kOrders - 2);
  w.Echo(kLeadCh, kLeadEcho, 3, 45, 0, kOrders - 2);
  w.Echo(kArpCh, kArpEcho, 3, 40, kOrders - 1, kOrders - 1);
}

}  // namespace

const std::vector<Cue> &Wavlor2Cues() {
  static const std::vector<Cue> cues = BuildCues();
  return cues;
}

const std::vector<Passage> &Wavlor2Passages() {
  return kPassages;
}

XmModule ComposeWavlor2Song() {
  XmModule module;
  module.name = "wavlor2";
  module.speed = 6;
  module.bpm = 140;
  module.restart = 36;
  module.instruments = Instruments();
  SongWriter w(module, kOrders, kChannels);
  w.Pan(kKickCh, 128);
  w.Pan(kSnareCh, 136);
  w.Pan(kHatCh, 64);
  w.Pan(kPercCh, 196);
  w.Pan(kFxCh, 128);
  w.Pan(kRiserCh, 150);
  w.Pan(kBassCh, 128);
  w.Pan(kPadL, 32);
  w.Pan(kPadR, 224);
  w.Pan(kArpCh, 184);
  w.Pan(kArpEcho, 64);
  w.Pan(kLeadCh, 120);
  w.Pan(kLeadEcho, 200);
  w.Pan(kStabCh, 100);
  w.Pan(kDoubleCh, 160);
  Composer composer(w);
  Opening(composer);
  Middle(composer);
  Ending(composer);
  // The dynamics: each order's level, the climax at full.
  const int levels[kOrders] = {56, 60, 66, 64, 72, 76, 76,  72,  74,  78, 80, 74, 78,
                               76, 58, 60, 68, 78, 80, 76,  78,  78,  80, 76, 84, 82,
                               76, 78, 66, 80, 82, 80, 100, 100, 100, 90, 72};
  for (int order = 0; order < kOrders; order++) w.Level(order, levels[order]);
  w.Effect(0, 0, kFxCh, kGlobalVolume, 0x40);
  w.Finish(186);  // master level: -16 LUFS
  return module;
}
