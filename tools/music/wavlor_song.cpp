// wavlor's song: A minor at 125 BPM, four to the floor, arpeggios and a singing lead.
//
// Direction. The credits open in the dark: pads and a bell over an empty floor, the beat only
// hinted while the four credit pairs change (order 2 loops its first half twice, so the
// pattern starts anew at each pair). The music holds its breath while the credits fade and
// rises with the title, an impact under each caption. The particles bring the full groove and
// the theme; order 9 stabs on rows 0 and 6 of every 16 with the flashes. The tunnel turns to
// the second theme, its arpeggio swapping sides every 8 rows with the overlays. The vertex
// plasma is the breakdown (the lead melts as the object dissolves), the pulse cube the return,
// the city's hats pulse loud, medium, soft and silent as its overlay does. The eye darkens,
// four impacts step through its last overlays, and the end picture holds in near silence
// until its dissolve draws a riser into the final scene: the climax, whose last two orders
// strike on the flash rows 0, 3, 5, 9, 11 and 13, resolving on A as the picture fades at
// order 31 and dying away before the show ends at order 32.
#include <algorithm>
#include <array>
#include <string>

#include "instruments.h"
#include "song_writer.h"
#include "songs.h"

namespace {

// Everything the picture does that the song answers, gathered from the scenes.
std::vector<Cue> BuildCues() {
  std::vector<Cue> cues = {
      {0x0000, Cue::kScene, "credits: background fades in, waits for order 2"},
      {0x0200, Cue::kChange, "credits: first pair"},
      {0x0200, Cue::kChange, "credits: pattern begins anew, second pair"},
      {0x0200, Cue::kChange, "credits: pattern begins anew, third pair"},
      {0x0300, Cue::kChange, "credits: order 3, fourth pair"},
      {0x0330, Cue::kHold, "credits fade out, then black until 0x420"},
      {0x0420, Cue::kScene, "title fades in to 0x45f"},
      {0x0500, Cue::kChange, "title caption 33"},
      {0x0520, Cue::kChange, "title caption 34"},
      {0x0600, Cue::kChange, "title caption 35"},
      {0x0700, Cue::kChange, "title caption 39"},
      {0x0800, Cue::kScene, "particles"},
      {0x0900, Cue::kChange, "particles: plasma at double speed"},
      {0x0a00, Cue::kChange, "particles: plasma variant"},
      {0x0b00, Cue::kScene, "tunnel"},
      {0x0c01, Cue::kChange, "tunnel: overlays alternate every 8 rows"},
      {0x0d00, Cue::kChange, "tunnel: twisting tube and arrows"},
      {0x0e00, Cue::kScene, "vertex plasma"},
      {0x0f00, Cue::kChange, "vertex plasma: dissolve starts"},
      {0x1000, Cue::kChange, "vertex plasma: the cube"},
      {0x1100, Cue::kScene, "pulse cube"},
      {0x1200, Cue::kChange, "pulse cube: three cubes appear"},
      {0x1300, Cue::kChange, "pulse cube: four views"},
      {0x1500, Cue::kScene, "city: overlay on rows 4n, 4n+1, 4n+2"},
      {0x1700, Cue::kScene, "eye: palette every 8 rows"},
      {0x1800, Cue::kChange, "eye: overlay 14"},
      {0x1810, Cue::kChange, "eye: overlay 13"},
      {0x1820, Cue::kChange, "eye: overlay 7"},
      {0x1830, Cue::kChange, "eye: overlay 6"},
      {0x1900, Cue::kHold, "end picture, still"},
      {0x1a01, Cue::kHold, "end picture dissolves into black"},
      {0x1b00, Cue::kScene, "final"},
      {0x1c00, Cue::kChange, "final: second object"},
      {0x1f00, Cue::kChange, "final: palette fades to black"},
      {0x2000, Cue::kScene, "the show ends"},
  };
  for (int row : {0x00, 0x06, 0x10, 0x16, 0x20, 0x26, 0x30, 0x36}) {
    cues.push_back({0x0900 + row, Cue::kFlash, "particles: flash overlay"});
  }
  for (int order : {0x1e, 0x1f}) {
    for (int row = 0; row < 64; row++) {
      int beat = row % 16;
      if (beat == 0 || beat == 3 || beat == 5 || beat == 9 || beat == 11 || beat == 13) {
        if (order * 256 + row > 0x1e00)
          cues.push_back({order * 256 + row, Cue::kFlash, "final: flash"});
      }
    }
  }
  std::sort(cues.begin(), cues.end(),
            [](const Cue &a, const Cue &b) { return a.position < b.position; });
  return cues;
}

enum Channel {
  kKickCh,
  kSnareCh,
  kHatCh,
  kFxCh,
  kRiserCh,
  kBassCh,
  kPadL,
  kPadR,
  kArpCh,
  kArpEcho,
  kLeadCh,
  kLeadEcho,
  kHitCh,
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
  kPluck,
  kLead,
  kBell,
  kStabMinor,
  kStabMajor
};

constexpr int kOrders = 33;

constexpr Chord kAm{9, true}, kF{5, false}, kC{0, false}, kG{7, false}, kEm{4, true}, kDm{2, true},
    kE{4, false};

const Bars kVerse = {kAm, kF, kC, kG};
const Bars kSecond = {kF, kG, kEm, kAm};
const Bars kDark = {kDm, kAm, kF, kE};
const Bars kHome = {kAm, kAm, kF, kF};

std::vector<XmInstrument> Instruments() {
  using namespace instruments;
  using synth::MakeInstrument;
  const double bassRoot = synth::kRate / 674.0, pluckRoot = synth::kRate / 168.0;
  std::vector<XmInstrument> bank;
  bank.push_back(MakeInstrument("kick", Kick(170, 48, 0.035, 0.22, 1.6), synth::kMiddleC, 64, 128,
                                0, 0, Fall(40), 0));
  bank.push_back(MakeInstrument("snare",
                                synth::Mix(Snare(190, 0.12, 7000, 11), Clap(0.09, 12), 0.6f),
                                synth::kMiddleC, 56, 128, 0, 0, Fall(40), 0));
  bank.push_back(MakeInstrument("closed hat", Hat(0.035, 7000, 21), synth::kMiddleC, 40, 128, 0, 0,
                                Fall(12), 0));
  bank.push_back(
      MakeInstrument("open hat", Hat(0.22, 6000, 22), synth::kMiddleC, 36, 128, 0, 0, Fall(40), 0));
  bank.push_back(
      MakeInstrument("impact", Impact(3.5, 45, 31), synth::kMiddleC, 60, 128, 0, 0, Fall(180), 0));
  bank.push_back(
      MakeInstrument("riser", Riser(3.84, 300, 9000, 41), synth::kMiddleC, 40, 128, 0, 0, {}, 0));
  synth::Sound bass = Bass(bassRoot, 0.25, 420, 1.0);
  bank.push_back(MakeInstrument("bass", bass, bassRoot, 60, 128, 44100 - 674 * 30, 674 * 30,
                                Hold(1, 12, 44), 0x300));
  AppendChordPads(bank, {1.0, 3}, {2.0, 2}, 1800, 40, 0x100);
  bank.push_back(MakeInstrument("pluck", Pluck(pluckRoot, 0.5, 0.16, 0.45), pluckRoot, 44, 128, 0,
                                0, Fall(30), 0));
  bank.push_back(MakeInstrument("lead", Lead(262, 0.35, 3500), 262, 46, 128, 0, 44100,
                                Hold(2, 20, 48), 0x280));
  bank.push_back(MakeInstrument("bell", Bell(262, 3.5, 2.2, 0.7, 2.5),
                                synth::kMiddleC * 262 / synth::kMiddleC, 40, 128, 0, 0, Fall(150),
                                0));
  bank.push_back(MakeInstrument("stab minor", ChordStab(262, true, 0.12, 0.5), 262, 48, 128, 0, 0,
                                Fall(30), 0));
  bank.push_back(MakeInstrument("stab major", ChordStab(262, false, 0.12, 0.5), 262, 48, 128, 0, 0,
                                Fall(30), 0));
  return bank;
}

class Composer {
 public:
  explicit Composer(XmModule &module) : w_(module, kOrders, kChannels) {}

  SongWriter &w() { return w_; }

  // The chord sounding in a bar, as a note in the pads' octave.
  static int PadNote(Chord c) { return Pitch(c.root >= 5 ? 3 : 4, c.root); }
  static int BassNote(Chord c) { return Pitch(c.root >= 5 ? 1 : 2, c.root); }

  void Pads(int order, const Bars &bars, int volume) {
    for (int bar = 0; bar < 4; bar++) {
      Chord c = bars[bar];
      if (bar > 0 && c.root == bars[bar - 1].root && c.minor == bars[bar - 1].minor) continue;
      w_.Note(order, bar * 16, kPadL, PadNote(c), c.minor ? kPadMinorL : kPadMajorL, volume);
      w_.Note(order, bar * 16, kPadR, PadNote(c), c.minor ? kPadMinorR : kPadMajorR, volume);
    }
  }

  // Offbeat eighths under the kick, with a root on the one when the floor is empty.
  void Bass(int order, const Bars &bars, int volume, bool offbeats) {
    for (int bar = 0; bar < 4; bar++) {
      int note = BassNote(bars[bar]);
      for (int row = 0; row < 16; row += 2) {
        bool on = offbeats ? row % 4 == 2 || (row == 14 && bar % 2) : row % 8 == 0;
        if (on)
          w_.Note(order, bar * 16 + row, kBassCh, note + (offbeats && row == 14 ? 12 : 0), kBass,
                  volume);
      }
    }
  }

  void Arp(int order, const Bars &bars, int volume, int step, int fromRow = 0, int toRow = 64) {
    static const int shape[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (int row = fromRow; row < toRow; row += step) {
      Chord c = bars[row / 16];
      int tone = shape[(row / step) % 8];
      int accent = row % 4 == 0 ? 0 : -10;
      w_.Note(order, row, kArpCh, ChordTone(c, tone, 5), kPluck, volume + accent);
    }
  }

  void Drums(int order, int energy, int fromRow = 0, int toRow = 64) {
    for (int row = fromRow; row < toRow; row++) {
      int beat = row % 16;
      if (energy >= 2 && row % 4 == 0) w_.Note(order, row, kKickCh, Pitch(4, 0), kKick, 64);
      if (energy >= 3 && (beat == 4 || beat == 12))
        w_.Note(order, row, kSnareCh, Pitch(4, 0), kSnare, 60);
      if (energy >= 2 && row % 4 == 2)
        w_.Note(order, row, kHatCh, Pitch(4, 0), kOpenHat, energy >= 3 ? 44 : 30);
      else if (energy >= 3 && row % 2 == 1)
        w_.Note(order, row, kHatCh, Pitch(4, 0), kClosedHat, row % 4 == 3 ? 36 : 24);
      else if (energy == 1 && row % 4 == 2)
        w_.Note(order, row, kHatCh, Pitch(4, 0), kClosedHat, 22);
    }
  }

  void SnareRoll(int order, int fromRow) {
    for (int row = fromRow; row < 64; row += row >= 56 ? 1 : 2) {
      w_.Note(order, row, kSnareCh, Pitch(4, 0), kSnare,
              24 + (row - fromRow) * 40 / (64 - fromRow));
    }
  }

  void Impact(int order, int row, int volume) {
    w_.Note(order, row, kFxCh, Pitch(4, 0), kImpact, volume);
  }
  void Riser(int order, int row, int volume) {
    w_.Note(order, row, kRiserCh, Pitch(4, 0), kRiser, volume);
  }

  void Lead(int order, const std::string &phrase, int volume, int transpose = 0,
            int vibrato = 0x34) {
    for (const PhraseNote &n : ParsePhrase(phrase)) {
      if (n.note == kKeyOff) {
        w_.Off(order, n.row, kLeadCh);
        continue;
      }
      w_.Note(order, n.row, kLeadCh, n.note + transpose, kLead, volume);
      // Long notes sing: vibrato from their second beat.
      for (int row = n.row + 4; row < n.row + n.length && row < 64; row++)
        w_.Effect(order, row, kLeadCh, kVibrato, vibrato);
    }
  }

 private:
  SongWriter w_;
};

const char *const kThemeA =
    "e5 . . . a5 . . . g5 . e5 . . . d5 . | c5 . . . . . a4 . c5 . d5 . c5 . . . | "
    "e5 . . . g5 . . . e5 . d5 . c5 . . . | d5 . . . . . . . b4 . . . g4 . . .";
const char *const kThemeB =
    "a4 . c5 . f5 . . . e5 . . . c5 . . . | d5 . . . b4 . . . d5 . g5 . . . f5 . | "
    "e5 . . . . . . . g5 . . . b5 . . . | a5 . . . . . . . . . . . - . . .";
const char *const kThemeStabs =
    "a5 . . . . . e5 . . . . . . . . . | f5 . . . . . c5 . . . . . . . . . | "
    "g5 . . . . . e5 . . . . . . . . . | g5 . . . . . b5 . . . . . . . . .";
const char *const kMelt =
    "e5 . . . . . . . . . . . . . . . | c5 . . . . . . . . . . . . . . . | "
    "a4 . . . . . . . . . . . . . . . | b4 . . . . . . . g#4 . . . . . . .";
const char *const kEnding =
    "e5 . . . d5 . . . c5 . . . b4 . . . | c5 . . . . . . . b4 . . . . . . . | "
    "a4 . . . . . . . . . . . . . . . | . . . . . . . . . . . . - . . .";

void Compose(Composer &c) {
  SongWriter &w = c.w();
  // Introduction: the credits.
  c.Pads(0, kHome, 30);
  for (int row : {0, 24, 32, 56})
    w.Note(0, row, kHitCh, ChordTone(kAm, row % 16 ? 2 : 0, 5), kBell, 36);
  c.Pads(1, kHome, 36);
  c.Arp(1, kHome, 26, 4);
  c.Bass(1, kHome, 40, false);
  // Order 2: rows 0-31 play three times, a fresh pattern start for each credit pair.
  w.Effect(2, 0, kRiserCh, kExtended, 0x60);
  w.Effect(2, 31, kRiserCh, kExtended, 0x62);
  c.Pads(2, kVerse, 38);
  c.Arp(2, kVerse, 30, 2);
  c.Bass(2, kVerse, 44, false);
  c.Drums(2, 1);
  w.Note(2, 0, kHitCh, ChordTone(kAm, 3, 5), kBell, 40);
  c.Impact(2, 0, 24);
  // Order 3: the fourth pair, then the credits fade and the music breathes.
  c.Pads(3, kVerse, 38);
  c.Arp(3, kVerse, 30, 2, 0, 48);
  c.Bass(3, kVerse, 44, false);
  c.Drums(3, 1, 0, 48);
  c.Impact(3, 0, 28);
  w.Note(3, 0, kHitCh, ChordTone(kAm, 3, 5), kBell, 40);
  w.Effect(3, 48, kPadL, kVolumeSlide, 0x02);
  w.Effect(3, 48, kPadR, kVolumeSlide, 0x02);
  w.Off(3, 48, kBassCh);
  // Order 4: black, then the title fades in over a riser.
  c.Pads(4, kHome, 24);
  w.Note(4, 16, kHitCh, ChordTone(kAm, 2, 5), kBell, 24);
  c.Riser(4, 32, 50);
  // Build: a caption and an impact at 0x500, 0x520, 0x600 and 0x700.
  for (int order : {5, 6, 7}) {
    c.Pads(order, kVerse, 36);
    c.Bass(order, kVerse, 50, order >= 6);
    c.Drums(order, order == 5 ? 2 : 3);
    c.Impact(order, 0, 44);
    if (order >= 6) c.Arp(order, kVerse, 32, order == 6 ? 4 : 2);
  }
  c.Impact(5, 32, 36);
  c.SnareRoll(7, 48);
  c.Riser(7, 32, 44);
  // Particles: the groove and the first theme; order 9 stabs on the flash rows.
  for (int order = 8; order <= 10; order++) {
    c.Pads(order, kVerse, 34);
    c.Bass(order, kVerse, 54, true);
    c.Drums(order, 3);
    c.Arp(order, kVerse, 30, 2);
  }
  c.Impact(8, 0, 48);
  c.Lead(8, kThemeA, 44);
  c.Lead(9, kThemeStabs, 46);
  for (int row : {0x00, 0x06, 0x10, 0x16, 0x20, 0x26, 0x30, 0x36}) {
    Chord chord = kVerse[row / 16];
    w.Note(9, row, kHitCh, c.PadNote(chord) + 12, chord.minor ? kStabMinor : kStabMajor, 50);
  }
  c.Lead(10, kThemeA, 46, 12);
  // Tunnel: the second theme; from 0xc01 the arpeggio swaps sides every 8 rows.
  for (int order = 11; order <= 13; order++) {
    c.Pads(order, kSecond, 34);
    c.Bass(order, kSecond, 54, true);
    c.Drums(order, order == 11 ? 2 : 3);
    c.Arp(order, kSecond, 30, 2);
  }
  c.Impact(11, 0, 40);
  c.Lead(11, kThemeB, 40);
  for (int row = 0; row < 64; row += 8) {
    for (int r = row; r < row + 8; r += 2)
      w.Effect(12, r, kArpCh, kPanning, (row / 8) % 2 ? 0xd0 : 0x30);
  }
  c.Impact(13, 0, 50);
  c.Lead(13, kThemeB, 46, 12);
  c.SnareRoll(13, 56);
  // Vertex plasma: the breakdown; the lead melts with the dissolve from 0xf00.
  c.Pads(14, kDark, 40);
  c.Arp(14, kDark, 28, 2);
  c.Bass(14, kDark, 40, false);
  c.Impact(14, 0, 40);
  c.Pads(15, kDark, 40);
  c.Arp(15, kDark, 24, 4);
  c.Lead(15, kMelt, 40, 0, 0x48);
  for (int row : {8, 24, 40}) w.Effect(15, row, kLeadCh, kPortaDown, 0x02);
  c.Impact(15, 0, 36);
  c.Pads(16, kDark, 40);
  c.Arp(16, kDark, 30, 2);
  c.Bass(16, kDark, 48, true);
  c.Drums(16, 2, 32, 64);
  c.Riser(16, 32, 50);
  c.SnareRoll(16, 48);
  // Pulse cube: the return; the three cubes at 0x1200; four views from 0x1300.
  for (int order = 17; order <= 20; order++) {
    c.Pads(order, kVerse, 34);
    c.Bass(order, kVerse, 56, true);
    c.Drums(order, 3);
    c.Arp(order, kVerse, 30, 2);
  }
  c.Impact(17, 0, 52);
  c.Impact(18, 0, 48);
  c.Lead(18, kThemeA, 42);
  c.Impact(19, 0, 48);
  c.Lead(19, kThemeB, 44, 12);
  c.Lead(20, kThemeA, 46, 12);
  // City: hats loud, medium, soft and silent on rows 4n..4n+3 with the flashing overlay.
  for (int order = 21; order <= 22; order++) {
    c.Pads(order, kSecond, 34);
    c.Bass(order, kSecond, 56, true);
    c.Drums(order, 3);
    c.Arp(order, kSecond, 28, 4);
    for (int row = 0; row < 64; row++) {
      static const int level[4] = {44, 30, 18, 0};
      if (row % 4 == 3) {
        w.Cell(order, row, kHatCh) = XmCell{};
      } else if (row % 4 != 2) {
        w.Note(order, row, kHatCh, Pitch(4, 0), kClosedHat, level[row % 4]);
      }
    }
  }
  c.Impact(21, 0, 50);
  c.Lead(22, kThemeB, 44, 12);
  // Eye: darker; bell answers lead every 4 rows; four impacts at 0x1800..0x1830.
  c.Pads(23, kDark, 38);
  c.Bass(23, kDark, 54, true);
  c.Drums(23, 3);
  for (int row = 0; row < 64; row += 8)
    w.Note(23, row + 4, kHitCh, ChordTone(kDark[row / 16], 3, 5), kBell, 34);
  c.Arp(23, kDark, 28, 4);
  c.Pads(24, kDark, 38);
  c.Bass(24, kDark, 54, true);
  c.Drums(24, 3, 0, 48);
  for (int row : {0, 16, 32, 48}) c.Impact(24, row, 40 + row / 4);
  c.Arp(24, kDark, 30, 2);
  c.SnareRoll(24, 48);
  // The end picture holds: near silence, then its dissolve draws a riser.
  w.Note(25, 0, kPadL, c.PadNote(kAm), kPadMinorL, 30);
  w.Note(25, 0, kPadR, c.PadNote(kAm), kPadMinorR, 30);
  for (int row : {0, 20, 40}) w.Note(25, row, kHitCh, ChordTone(kAm, row / 20, 5), kBell, 26);
  c.Pads(26, {kF, kF, kG, kG}, 34);
  c.Riser(26, 32, 56);
  c.Arp(26, {kF, kF, kG, kG}, 24, 4, 32, 64);
  // Final: the climax.
  for (int order = 27; order <= 30; order++) {
    c.Pads(order, kVerse, 36);
    c.Bass(order, kVerse, 58, true);
    c.Drums(order, order == 27 ? 3 : 4);
    c.Arp(order, kVerse, 32, 2);
  }
  c.Impact(27, 0, 60);
  c.Lead(27, kThemeA, 46, 12);
  c.Impact(28, 0, 52);
  c.Lead(28, kThemeB, 46, 12);
  c.Lead(29, kThemeA, 48, 12);
  c.Lead(30, kThemeStabs, 48);
  // Orders 30 and 31 strike on the final's flash rows.
  for (int order : {30, 31}) {
    for (int row = 0; row < 64; row++) {
      int beat = row % 16;
      if (beat == 0 || beat == 3 || beat == 5 || beat == 9 || beat == 11 || beat == 13) {
        Chord chord = order == 30 ? kVerse[row / 16] : kAm;
        int volume =
            order == 30 ? (beat == 0 || beat == 9 ? 52 : 40) : std::max(8, 44 - row * 2 / 3);
        w.Note(order, row, kHitCh, c.PadNote(chord) + 12, chord.minor ? kStabMinor : kStabMajor,
               volume);
      }
    }
  }
  // Order 31: resolution on A, everything dies away before 0x2000.
  c.Impact(31, 0, 60);
  w.Note(31, 0, kPadL, c.PadNote(kAm), kPadMinorL, 40);
  w.Note(31, 0, kPadR, c.PadNote(kAm), kPadMinorR, 40);
  w.Note(31, 0, kBassCh, c.BassNote(kAm), kBass, 56);
  w.Note(31, 0, kKickCh, Pitch(4, 0), kKick, 64);
  c.Lead(31, kEnding, 44);
  w.Effect(31, 16, kBassCh, kVolumeSlide, 0x02);
  for (int row = 32; row < 64; row += 4) {
    w.Effect(31, row, kPadL, kVolumeSlide, 0x01);
    w.Effect(31, row, kPadR, kVolumeSlide, 0x01);
  }
  w.Off(31, 44, kLeadCh);
  w.Off(31, 60, kBassCh);
  w.Off(31, 60, kPadL);
  w.Off(31, 60, kPadR);
  // Echoes in the spare channels, a dotted eighth later on the other side.
  w.Echo(kArpCh, kArpEcho, 3, 40, 0, kOrders - 2);
  w.Echo(kLeadCh, kLeadEcho, 3, 45, 0, kOrders - 2);
}

}  // namespace

const std::vector<Cue> &WavlorCues() {
  static const std::vector<Cue> cues = BuildCues();
  return cues;
}

XmModule ComposeWavlorSong() {
  XmModule module;
  module.name = "wavlor";
  module.speed = 6;
  module.bpm = 125;
  module.instruments = Instruments();
  Composer composer(module);
  SongWriter &w = composer.w();
  // Order 32 is the short tail after the show's last position (it needs a row past 0x2000).
  w.SetRows(32, 8);
  w.Pan(kKickCh, 128);
  w.Pan(kSnareCh, 120);
  w.Pan(kHatCh, 184);
  w.Pan(kFxCh, 128);
  w.Pan(kRiserCh, 100);
  w.Pan(kBassCh, 128);
  w.Pan(kPadL, 16);
  w.Pan(kPadR, 240);
  w.Pan(kArpCh, 56);
  w.Pan(kArpEcho, 216);
  w.Pan(kLeadCh, 110);
  w.Pan(kLeadEcho, 200);
  w.Pan(kHitCh, 150);
  Compose(composer);
  w.Effect(0, 0, kFxCh, kGlobalVolume, 0x40);
  w.Finish(136);  // master level: -16 LUFS
  return module;
}
