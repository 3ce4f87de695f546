// wavlor2's song: D minor at 140 BPM, a broken beat, FM bass, chord stabs and a bell lead.
//
// Direction. The lights rise out of a pad; the arpeggio enters as the circle contracts at
// order 1, the bass as the shadows start at order 2; the darkening of order 3 thins the music
// to a roll that lands on the white flash at 0x33f. The sparks bring the broken beat (kick on
// rows 0 and 10, snare on 4 and 12, a ghost on 15: the rows the panels and the wobble kick
// on) and the theme. At 0x710 the tunnel flight strips the beat to hats on rows 2 and 3 of
// every 4, the rows its tunnel frames take; from order 8 a stab opens on row 1 of every 4 and
// closes after row 2 with the flashes. The bump blobs add a bell every 20 rows as the blobs
// join, and three impacts strike the white frames at 0xd34, 0xd38 and 0xd3c. The dot cloud
// breathes, its order 15 marked on rows 2 and 3, and a riser opens with the reveal at
// 0x1031. The grid's overlay blinks with a stab on rows 2-5 of every 8 from order 19. The
// panels hit on each stamped panel and a snare climbs the odd rows of order 23 as the light
// does; the wave landscape at order 24 is the first climax. The wobble keeps the groove,
// turns to the second theme at order 29 and falls apart with the tiles at order 31. The
// finale is the climax, its odd-row strobe a roll from 0x2231, resolving on D at 0x2300.
// Order 36 is the closing theme, a calm loop (the song restarts there) that the end scroll
// holds while it plays.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "instruments.h"
#include "song_writer.h"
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
  kChannels
};
enum Instrument {
  kKick = 1,
  kSnare,
  kClosedHat,
  kOpenHat,
  kImpact,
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
  kRim
};

constexpr int kOrders = 37;

constexpr Chord kDm{2, true}, kBb{10, false}, kF{5, false}, kC{0, false}, kGm{7, true},
    kA{9, false};
const Bars kMain = {kDm, kBb, kF, kC};
const Bars kSecond = {kGm, kBb, kC, kDm};
const Bars kTension = {kBb, kC, kA, kA};
const Bars kHome = {kDm, kDm, kBb, kBb};

synth::Sound GlassPads(bool minor, instruments::PadSide side) {
  return instruments::GlassPad(262, minor, 0.8, side.detuneHertz);
}

std::vector<XmInstrument> Instruments() {
  using namespace instruments;
  using synth::MakeInstrument;
  const double bassRoot = synth::kRate / 674.0, arpRoot = synth::kRate / 168.0;
  // FM bass: a sine modulated at its own pitch, darkening as it holds.
  synth::Sound bass(44100);
  for (size_t i = 0; i < bass.size(); i++) {
    double t = double(i) / synth::kRate;
    double index = 0.9 + 1.6 * synth::Decay(t, 0.08);
    double phase = 2 * synth::kPi * bassRoot * t;
    bass[i] = static_cast<float>(std::sin(phase + index * std::sin(phase)));
  }
  std::vector<XmInstrument> bank;
  bank.push_back(MakeInstrument("kick", Kick(140, 52, 0.05, 0.3, 1.3), synth::kMiddleC, 64, 128, 0,
                                0, Fall(40), 0));
  bank.push_back(MakeInstrument("snare", Snare(230, 0.16, 9000, 51), synth::kMiddleC, 56, 128, 0, 0,
                                Fall(40), 0));
  bank.push_back(MakeInstrument("closed hat", Hat(0.025, 8000, 52), synth::kMiddleC, 40, 128, 0, 0,
                                Fall(12), 0));
  bank.push_back(
      MakeInstrument("open hat", Hat(0.16, 6500, 53), synth::kMiddleC, 36, 128, 0, 0, Fall(30), 0));
  bank.push_back(
      MakeInstrument("impact", Impact(3.0, 55, 54), synth::kMiddleC, 60, 128, 0, 0, Fall(160), 0));
  bank.push_back(
      MakeInstrument("riser", Riser(3.43, 400, 11000, 55), synth::kMiddleC, 40, 128, 0, 0, {}, 0));
  bank.push_back(MakeInstrument("fm bass", bass, bassRoot, 58, 128, 44100 - 674 * 30, 674 * 30,
                                Hold(1, 10, 40), 0x400));
  AppendChordPads(bank, GlassPads, {1.5, 2}, {2.5, 3}, 70, 0x80);
  bank.push_back(MakeInstrument("square arp", Pluck(arpRoot, 1.0, 0.09, 0.3), arpRoot, 40, 128, 0,
                                0, Fall(24), 0));
  bank.push_back(MakeInstrument("bell lead", Bell(262, 2.0, 3.0, 0.9, 2.0), 262, 46, 128, 0, 0,
                                Hold(1, 30, 40), 0x200));
  bank.push_back(
      MakeInstrument("blip", Bell(262, 1.41, 4.0, 0.12, 0.5), 262, 44, 128, 0, 0, Fall(20), 0));
  bank.push_back(MakeInstrument("stab minor", ChordStab(262, true, 0.2, 0.6), 262, 50, 128, 0, 0,
                                Hold(1, 6, 48), 0x800));
  bank.push_back(MakeInstrument("stab major", ChordStab(262, false, 0.2, 0.6), 262, 50, 128, 0, 0,
                                Hold(1, 6, 48), 0x800));
  bank.push_back(
      MakeInstrument("rim", Hat(0.012, 1500, 56), synth::kMiddleC, 44, 128, 0, 0, Fall(8), 0));
  return bank;
}

int PadNote(Chord c) {
  return Pitch(c.root >= 5 ? 3 : 4, c.root);
}
int BassNote(Chord c) {
  return Pitch(c.root >= 7 ? 1 : 2, c.root);
}

class Composer {
 public:
  explicit Composer(SongWriter &w) : w(w) {}
  SongWriter &w;

  void Pads(int order, const Bars &bars, int volume) {
    for (int bar = 0; bar < 4; bar++) {
      Chord c = bars[bar];
      if (bar > 0 && c.root == bars[bar - 1].root) continue;
      w.Note(order, bar * 16, kPadL, PadNote(c), c.minor ? kPadMinorL : kPadMajorL, volume);
      w.Note(order, bar * 16, kPadR, PadNote(c), c.minor ? kPadMinorR : kPadMajorR, volume);
    }
  }
  // The broken beat: kick on 0 and 10, snare on 4 and 12, a ghost on 15, sixteenth hats.
  void Beat(int order, int energy, int fromRow = 0, int toRow = 64) {
    for (int row = fromRow; row < toRow; row++) {
      int beat = row % 16;
      if (beat == 0 || beat == 10 || (energy >= 3 && beat == 7 && row / 16 % 2))
        w.Note(order, row, kKickCh, Pitch(4, 0), kKick, 64);
      if (beat == 4 || beat == 12)
        w.Note(order, row, kSnareCh, Pitch(4, 0), kSnare, energy >= 2 ? 58 : 40);
      if (beat == 15) w.Note(order, row, kPercCh, Pitch(4, 0), kRim, 40);
      if (energy >= 2) {
        bool open = beat == 14;
        w.Note(order, row, kHatCh, Pitch(4, 0), open ? kOpenHat : kClosedHat,
               open ? 34 : (row % 2 ? 18 : 30));
      } else if (row % 4 == 2) {
        w.Note(order, row, kHatCh, Pitch(4, 0), kClosedHat, 24);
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
  void Arp(int order, const Bars &bars, int volume, int step, int fromRow = 0, int toRow = 64) {
    static const int shape[6] = {0, 2, 1, 3, 2, 1};
    for (int row = fromRow; row < toRow; row += step) {
      Chord c = bars[row / 16];
      w.Note(order, row, kArpCh, ChordTone(c, shape[(row / step) % 6], 5), kArp,
             volume - (row % 4 ? 8 : 0));
    }
  }
  void Stab(int order, int row, Chord c, int volume, int length) {
    w.Note(order, row, kStabCh, PadNote(c) + 12, c.minor ? kStabMinor : kStabMajor, volume);
    if (row + length < 64) w.Off(order, row + length, kStabCh);
  }
  void Impact(int order, int row, int volume) {
    w.Note(order, row, kFxCh, Pitch(4, 0), kImpact, volume);
  }
  void Riser(int order, int row, int volume) {
    w.Note(order, row, kRiserCh, Pitch(4, 0), kRiser, volume);
  }
  void Roll(int order, int fromRow, int toRow, int step) {
    for (int row = fromRow; row < toRow; row += step) {
      w.Note(order, row, kSnareCh, Pitch(4, 0), kSnare,
             20 + (row - fromRow) * 40 / std::max(1, toRow - fromRow));
    }
  }
  void Lead(int order, const std::string &phrase, int volume, int transpose = 0) {
    for (const PhraseNote &n : ParsePhrase(phrase)) {
      if (n.note == kKeyOff) {
        w.Off(order, n.row, kLeadCh);
        continue;
      }
      w.Note(order, n.row, kLeadCh, n.note + transpose, kLead, volume);
      if (n.length >= 6) w.Effect(order, n.row + 3, kLeadCh, kVibrato, 0x23);
    }
  }
};

const char *const kTheme =
    "d5 . . f5 . . a5 . . . g5 . f5 . . . | d5 . . . . . f5 . . . . . a#4 . . . | "
    "c5 . . f5 . . a5 . . . c6 . a5 . . . | g5 . . . . . . . e5 . . . . . . .";
const char *const kThemeB =
    "a#4 . . d5 . . g5 . . . f5 . d5 . . . | f5 . . . . . d5 . . . . . a#4 . . . | "
    "c5 . . e5 . . g5 . . . a#5 . a5 . . . | a5 . . . . . . . . . . . - . . .";
const char *const kCalm =
    "a5 . . . . . . . f5 . . . . . . . | d5 . . . . . . . f5 . . . . . . . | "
    "a5 . . . . . . . c6 . . . . . . . | g5 . . . . . . . e5 . . . . - . .";

void Compose(Composer &c) {
  SongWriter &w = c.w;
  // Lights: the introduction.
  c.Pads(0, kHome, 30);
  c.Pads(1, kHome, 36);
  c.Arp(1, kHome, 30, 2);
  c.Pads(2, kMain, 38);
  c.Arp(2, kMain, 32, 2);
  c.Bass(2, kMain, 46, false);
  c.Beat(2, 1, 32, 64);
  c.Impact(2, 0, 30);
  // The darkening thins the music to a roll that lands on the white frame at 0x33f.
  c.Pads(3, kTension, 34);
  c.Arp(3, kTension, 28, 4, 0, 32);
  c.Riser(3, 32, 46);
  c.Roll(3, 40, 63, 2);
  c.Impact(3, 63, 60);
  w.Note(3, 63, kKickCh, Pitch(4, 0), kKick, 64);
  // Sparks: the groove and the theme, until 0x70f.
  for (int order = 4; order <= 7; order++) {
    c.Pads(order, kMain, 34);
    c.Bass(order, kMain, 54, order > 4);
    c.Beat(order, order == 4 ? 2 : 3, 0, order == 7 ? 16 : 64);
    c.Arp(order, kMain, 30, 2, 0, order == 7 ? 16 : 64);
  }
  c.Lead(5, kTheme, 46);
  c.Lead(6, kTheme, 46, 12);
  // Tunnel flight from 0x710: hats on rows 2 and 3 of every 4, the stabs from order 8.
  c.Impact(7, 16, 50);
  for (int row = 16; row < 64; row++) {
    if (row % 4 >= 2) w.Note(7, row, kHatCh, Pitch(4, 0), row % 4 == 2 ? kOpenHat : kClosedHat, 30);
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
  c.Impact(8, 0, 56);
  c.Impact(9, 0, 48);
  c.Lead(9, kThemeB, 44);
  c.Lead(10, kThemeB, 46, 12);
  // Bump blobs: blips every 20 rows from order 12, white frames at 0xd34, 0xd38, 0xd3c.
  for (int order = 11; order <= 13; order++) {
    c.Pads(order, kMain, 34);
    c.Bass(order, kMain, 54, true);
    c.Beat(order, order == 11 ? 2 : 3, 0, order == 13 ? 48 : 64);
    c.Arp(order, kMain, 28, 4);
  }
  c.Impact(11, 0, 50);
  c.Lead(12, kTheme, 44);
  for (int order : {12, 13}) {
    for (int row = 0; row < 64; row += 20)
      w.Note(order, row, kPercCh, ChordTone(kMain[row / 16], 3, 5), kBlip, 44);
  }
  for (int row : {0x34, 0x38, 0x3c}) {
    c.Impact(13, row, 50);
    c.Stab(13, row, kA, 54, 3);
    w.Note(13, row, kKickCh, Pitch(4, 0), kKick, 64);
  }
  // Dot cloud: it breathes; order 15 marked on rows 2 and 3; the reveal at 0x1031.
  c.Pads(14, kHome, 40);
  c.Arp(14, kHome, 30, 2);
  c.Bass(14, kHome, 40, false);
  c.Impact(14, 0, 40);
  c.Pads(15, kTension, 38);
  c.Bass(15, kTension, 46, false);
  for (int row = 0; row < 64; row += 4) {
    w.Note(15, row + 2, kHatCh, Pitch(4, 0), kOpenHat, 36);
    c.Stab(15, row + 2, kTension[row / 16], 30, 2);
  }
  c.Pads(16, kMain, 38);
  c.Arp(16, kMain, 30, 2);
  c.Bass(16, kMain, 48, true);
  c.Beat(16, 1, 0, 48);
  c.Riser(16, 49, 56);
  c.Roll(16, 52, 64, 1);
  // Object grid; its overlay blinks with a stab on rows 2-5 of every 8 from order 19.
  for (int order = 17; order <= 19; order++) {
    c.Pads(order, kSecond, 34);
    c.Bass(order, kSecond, 56, true);
    c.Beat(order, 3);
    c.Arp(order, kSecond, 28, order == 19 ? 4 : 2);
  }
  c.Impact(17, 0, 56);
  c.Lead(17, kThemeB, 44);
  c.Lead(18, kThemeB, 46, 12);
  for (int row = 2; row < 64; row += 8) c.Stab(19, row, kSecond[row / 16], 44, 4);
  // Panels: the beat the plasma kicks on; panels stamped at 0x1600, 0x1620, 0x1630, 0x1700.
  for (int order = 20; order <= 23; order++) {
    c.Pads(order, kMain, 34);
    c.Bass(order, kMain, 56, true);
    c.Beat(order, 3);
    c.Arp(order, kMain, 30, 2);
  }
  c.Impact(20, 0, 56);
  c.Lead(20, kTheme, 44);
  for (int order : {21, 22}) {
    for (int row : {0, 32, 48}) c.Impact(order, row, 36);
  }
  for (int row : {0, 32, 48}) c.Stab(22, row, kMain[row / 16], 52, 4);
  c.Stab(23, 0, kDm, 52, 4);
  c.Lead(22, kTheme, 46, 12);
  for (int row = 1; row < 64; row += 2)
    w.Note(23, row, kSnareCh, Pitch(4, 0), kSnare, 12 + row * 3 / 4);
  c.Riser(23, 32, 50);
  // The wave landscape: the first climax.
  for (int order = 24; order <= 25; order++) {
    c.Pads(order, kSecond, 38);
    c.Bass(order, kSecond, 58, true);
    c.Beat(order, 3);
    c.Arp(order, kSecond, 32, 2);
  }
  c.Impact(24, 0, 60);
  c.Lead(24, kThemeB, 48, 12);
  c.Lead(25, kTheme, 48, 12);
  // Wobble: ripples on rows 0, 32, 48; the second object at order 29; the tiles at 31.
  for (int order = 26; order <= 30; order++) {
    const Bars &bars = order >= 29 ? kSecond : kMain;
    c.Pads(order, bars, 34);
    c.Bass(order, bars, 56, true);
    c.Beat(order, order == 26 ? 2 : 3);
    c.Arp(order, bars, 30, order % 2 ? 2 : 4);
    for (int row : {0, 32, 48})
      w.Note(order, row, kPercCh, ChordTone(bars[row / 16], 0, 6), kBlip, 40);
  }
  c.Lead(27, kTheme, 44);
  c.Impact(29, 0, 56);
  c.Lead(29, kThemeB, 46);
  c.Lead(30, kThemeB, 46, 12);
  c.Roll(30, 48, 64, 1);
  // Finale: the tiles fly at order 31; the texture at 0x1f20 and 0x1f30; the climax at 32.
  c.Impact(31, 0, 60);
  c.Pads(31, kTension, 40);
  c.Arp(31, kTension, 30, 2, 16, 64);
  c.Bass(31, kTension, 50, false);
  c.Stab(31, 0x20, kC, 50, 4);
  c.Stab(31, 0x30, kA, 54, 4);
  c.Beat(31, 1, 32, 64);
  c.Riser(31, 32, 54);
  for (int order = 32; order <= 34; order++) {
    c.Pads(order, kMain, 38);
    c.Bass(order, kMain, 60, true);
    c.Beat(order, 3, 0, order == 34 ? 48 : 64);
    c.Arp(order, kMain, 32, 2);
  }
  c.Impact(32, 0, 64);
  c.Lead(32, kTheme, 48, 12);
  c.Lead(33, kThemeB, 48, 12);
  c.Lead(34, kTheme, 48, 12);
  c.Impact(33, 0, 50);
  c.Roll(34, 48, 64, 1);
  for (int row = 49; row < 64; row += 2) c.Stab(34, row, kA, 30 + row - 49, 1);
  // 0x2300: the resolution on D, ringing into the closing theme.
  c.Impact(35, 0, 64);
  w.Note(35, 0, kKickCh, Pitch(4, 0), kKick, 64);
  c.Stab(35, 0, kDm, 56, 16);
  c.Pads(35, kHome, 40);
  w.Note(35, 0, kBassCh, BassNote(kDm), kBass, 56);
  w.Off(35, 32, kBassCh);
  c.Lead(35, "d5 . . . . . . . . . . . . . . . | . . . . . . . . . . . . - . . .", 42);
  c.Arp(35, kHome, 24, 4, 32, 64);
  // Order 36: the closing theme; it loops on itself, so nothing rings across its end but
  // what its start brings back.
  c.Pads(36, kMain, 36);
  c.Arp(36, kMain, 26, 2, 0, 60);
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
  w.Pan(kHatCh, 88);
  w.Pan(kPercCh, 176);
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
  Composer composer(w);
  Compose(composer);
  w.Effect(0, 0, kFxCh, kGlobalVolume, 0x40);
  w.Finish(150);  // master level: -16 LUFS
  return module;
}
