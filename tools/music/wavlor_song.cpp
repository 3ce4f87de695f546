// wavlor's song: A minor at 125 BPM, a drum machine's four to the floor, saw chords, a
// plucked arpeggio and a singing saw lead.
//
// Direction. The credits open on a pad and a chime that turn to the dominant within three
// seconds, so the first pair comes at once; order 2 loops its first half three times so the
// pattern starts anew at each pair, and a chime melody walks over the credits' own chords.
// The music breathes while the credits fade, runs order 4 at twice the row rate so the black
// lasts a second, and rises with the title's fade-in; an impact and a crash under each
// caption. The particles bring the full groove and theme A; order 9 stabs on rows 0 and 6 of
// every 16 with the flashes. The tunnel turns to theme B and a riff that calls and answers
// every 8 rows with the overlays. The vertex plasma is the breakdown (the lead melts as the
// object dissolves), the pulse cube the return with theme C, the city a sequenced riff whose
// hats pulse loud, medium, soft and silent as its overlay does. The eye darkens on the
// flat second, four impacts step through its last overlays, and the end picture holds for
// half an order before its dissolve draws a riser, as long as the dissolve, into the final
// scene: the climax, themes A, C and B brought back fuller than before, then a chorus of
// stabs on the flash rows 0, 3, 5, 9, 11 and 13. It resolves on A as the picture fades at
// order 31 and has died away when the show ends at order 32, two seconds later.
#include <algorithm>
#include <string>

#include "instruments.h"
#include "score.h"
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
      {0x0400, Cue::kHold, "credits fade out as order 3 ends, then black until 0x420"},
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
      {0x1900, Cue::kHold, "end picture, still for the 32 rows of order 25"},
      {0x1a01, Cue::kHold, "end picture dissolves into black (266 ticks) in order 26's 36 rows"},
      {0x1b00, Cue::kScene, "final"},
      {0x1c00, Cue::kChange, "final: second object"},
      {0x1f00, Cue::kChange, "final: palette fades to black (64 frames)"},
      {0x2000, Cue::kScene, "the show ends"},
  };
  for (int row : {0x00, 0x06, 0x10, 0x16, 0x20, 0x26, 0x30, 0x36}) {
    cues.push_back({0x0900 + row, Cue::kFlash, "particles: flash overlay"});
  }
  // The flashes of order 31 after row 5 fall in the black of the fade: no one sees them.
  for (int position = 0x1e01; position < 0x1f06; position++) {
    int beat = position % 16;
    if ((position & 0xff) < 64 &&
        (beat == 0 || beat == 3 || beat == 5 || beat == 9 || beat == 11 || beat == 13))
      cues.push_back({position, Cue::kFlash, "final: flash"});
  }
  std::sort(cues.begin(), cues.end(),
            [](const Cue &a, const Cue &b) { return a.position < b.position; });
  return cues;
}

const std::vector<Passage> kPassages = {
    {0, "introduction: an A minor pad swells under a chime", -1},
    {1, "pickup: the dominant, E, and a rising chime", -1},
    {2, "credits: Am-Em looped three times, then F-G, a chime melody over a hinted beat", -1},
    {3, "credits answer: Dm-Am-E, the chime descending, the pads falling away", -1},
    {4, "black and the title's fade-in: F to G at twice the row rate under a riser", -1},
    {5, "title: Am-F-C-G on half-time bass and kick, the title motif on the chime", -1},
    {6, "title: Dm-E, snare and arpeggio join", -1},
    {7, "title: F-G, a snare roll and a riser into the particles", -1},
    {8, "particles: theme A over Am-F-C-G, the full groove", -1},
    {9, "particles' flashes: F-G-Am-E stabs on rows 0 and 6 with a call on the lead", -1},
    {10, "plasma variant: theme A's second half over Am-F-Dm-E", -1},
    {11, "tunnel: theme B over F-G-Em-Am", -1},
    {12, "tunnel overlays: a riff calling and answering every 8 rows over Dm-G-C-Am", -1},
    {13, "twisting tube: theme B an octave up with the arrows", 11},
    {14, "vertex plasma: the breakdown, Dm-Am-F-E on pads and arpeggio alone", -1},
    {15, "dissolve: the melting lead over Dm-Bb-F-E", -1},
    {16, "the cube: a build over Bb-C-Dm-E, riser and roll", -1},
    {17, "pulse cube: the return, drums and a driving bass on Am-G-D-F, the chime answering", -1},
    {18, "three cubes: theme C over F-C-G-Am", -1},
    {19, "four views: theme C's answer over Dm-Am-G-E", -1},
    {20, "four views: theme A again, an octave up", 8},
    {21, "city: a sequenced riff over C-G-Am-Em, hats pulsing with the overlay", -1},
    {22, "city: theme B again over the pulsing hats", 11},
    {23, "eye: a low line over Am-Bb-Am-E, the flat second darkening it", -1},
    {24, "eye's overlays: a falling line over Dm-Bb-E, an impact on each overlay", -1},
    {25, "end picture: A minor held, chimes in the silence", -1},
    {26, "dissolve: F to G under a riser as long as the dissolve", -1},
    {27, "final: theme A again, an octave up, the climax begins", 8},
    {28, "final, second object: theme C again, doubled, with ride and stabs", 18},
    {29, "final: theme B again, an octave up and doubled", 11},
    {30, "final's flashes: a chorus of stabs on rows 0, 3, 5, 9, 11, 13 over F-G-Am", -1},
    {31, "resolution on A as the picture fades, dying away", -1},
    {32, "silence: the row past 0x2000 that ends the show", -1},
};

enum Channel {
  kKickCh,
  kClapCh,
  kHatCh,
  kCymbalCh,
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
  kDoubleCh,
  kChannels
};
enum Instrument {
  kKick = 1,
  kClap,
  kClosedHat,
  kOpenHat,
  kRide,
  kCrash,
  kImpact,
  kRiser,
  kBass,
  kPadMinorL,
  kPadMinorR,
  kPadMajorL,
  kPadMajorR,
  kPluck,
  kLead,
  kChime,
  kStabMinor,
  kStabMajor
};

constexpr int kOrders = 33;

constexpr Chord kAm{9, true}, kF{5, false}, kC{0, false}, kG{7, false}, kEm{4, true}, kDm{2, true},
    kE{4, false}, kBb{10, false}, kD{2, false};

int PadNote(Chord c) {
  return Pitch(c.root >= 5 ? 3 : 4, c.root);
}
int BassNote(Chord c) {
  return Pitch(c.root >= 4 ? 2 : 3, c.root);
}
const PadVoices kPads = {kPadL, kPadR, kPadMinorL, kPadMinorR, kPadMajorL, kPadMajorR, PadNote};

synth::Sound SawPad(bool minor, instruments::PadSide side) {
  return instruments::ChordPad(262, minor, side.detuneHertz, 5000, side.voices);
}

std::vector<XmInstrument> Instruments() {
  using namespace instruments;
  using synth::MakeInstrument;
  const double bassRoot = synth::kRate / 674.0, pluckRoot = synth::kRate / 168.0;
  const double drum = synth::kMiddleC;
  std::vector<XmInstrument> bank;
  bank.push_back(
      MakeInstrument("kick", Kick(220, 60, 0.024, 0.10, 2.4), drum, 64, 128, 0, 0, Fall(24), 0));
  bank.push_back(MakeInstrument(
      "clap", synth::Driven(synth::Mix(Clap(0.14, 2600, 12), Snare(220, 0.08, 10000, 11), 0.5f), 3),
      drum, 56, 128, 0, 0, Fall(40), 0));
  bank.push_back(MakeInstrument("closed hat", synth::Driven(Metal(0.045, 1.7, 2400, 0.7, 21), 4),
                                drum, 40, 128, 0, 0, Fall(12), 0));
  bank.push_back(MakeInstrument("open hat", synth::Driven(Metal(0.2, 1.7, 2400, 0.7, 22), 3), drum,
                                38, 128, 0, 0, Fall(40), 0));
  bank.push_back(
      MakeInstrument("ride", Metal(0.5, 2.4, 3000, 0.3, 23), drum, 34, 128, 0, 0, Fall(90), 0));
  bank.push_back(
      MakeInstrument("crash", Metal(0.9, 1.4, 2500, 1.2, 24), drum, 40, 128, 0, 0, Fall(150), 0));
  bank.push_back(MakeInstrument("impact", Impact(3.0, 70, 31), drum, 56, 128, 0, 0, Fall(150), 0));
  bank.push_back(MakeInstrument("riser", Riser(3.84, 300, 9000, 41), drum, 40, 128, 0, 0, {}, 0));
  bank.push_back(MakeInstrument("bass", Bass(bassRoot, 0.4, 1600, 1.0), bassRoot, 60, 128,
                                44100 - 674 * 30, 674 * 30, Hold(1, 8, 32), 0x300));
  AppendChordPads(bank, SawPad, {1.0, 3}, {2.0, 2}, 40, 0x100);
  bank.push_back(MakeInstrument("pluck", Pluck(pluckRoot, 0.6, 0.2, 0.45), pluckRoot, 44, 128, 0, 0,
                                Fall(30), 0));
  bank.push_back(MakeInstrument("lead", Lead(262, 0.45, 12000), 262, 46, 128, 0, 44100,
                                Hold(2, 20, 48), 0x280));
  bank.push_back(MakeInstrument("chime", Chime(262, 1.6, 2.5), 262, 40, 128, 0, 0, Fall(150), 0));
  bank.push_back(MakeInstrument("stab minor", ChordStab(262, true, 0.12, 0.5), 262, 48, 128, 0, 0,
                                Fall(30), 0));
  bank.push_back(MakeInstrument("stab major", ChordStab(262, false, 0.12, 0.5), 262, 48, 128, 0, 0,
                                Fall(30), 0));
  return bank;
}

enum BassStyle { kRoots, kOffbeats, kDriving };

class Composer {
 public:
  explicit Composer(XmModule &module) : w(module, kOrders, kChannels) {}
  SongWriter w;

  void Pads(int order, const Bars &bars, int volume, int rowsPerBar = 16) {
    WriteChords(w, order, bars, kPads, volume, rowsPerBar);
  }

  // Roots on the beats of an empty floor, offbeat eighths under the kick, or eighths that
  // drive between root and octave.
  void Bass(int order, const Bars &bars, int volume, BassStyle style, int fromRow = 0) {
    for (int row = fromRow; row < w.Rows(order); row += 2) {
      int bar = std::min(3, row / 16), beat = row % 16;
      int note = BassNote(bars[bar]);
      bool on = style == kRoots ? beat % 8 == 0 : style == kOffbeats ? beat % 4 == 2 : true;
      bool octave =
          (style == kOffbeats && beat == 14 && bar % 2) || (style == kDriving && beat % 4 == 2);
      if (on)
        w.Note(order, row, kBassCh, note + (octave ? 12 : 0), kBass,
               volume * 7 / 8 - (beat % 4 ? 6 : 0));
    }
  }

  void Arp(int order, const Bars &bars, int volume, int step, int fromRow = 0, int toRow = 64,
           int rowsPerBar = 16) {
    static const std::vector<int> shape = {0, 1, 2, 3, 2, 1, 2, 3};
    WriteArp(w, order, bars, kArpCh, kPluck, shape, step, 5, volume, 10, fromRow, toRow,
             rowsPerBar);
  }

  // Energy 1: offbeat hats; 2: the kick and open hats; 3: claps and sixteenth hats; 4: a ride
  // on the beat over it all.
  void Drums(int order, int energy, int fromRow = 0, int toRow = 64) {
    for (int row = fromRow; row < std::min(toRow, w.Rows(order)); row++) {
      int beat = row % 16;
      if (energy >= 2 && row % 4 == 0) w.Note(order, row, kKickCh, Pitch(4, 0), kKick, 50);
      if (energy >= 3 && (beat == 4 || beat == 12))
        w.Note(order, row, kClapCh, Pitch(4, 0), kClap, 46);
      if (energy >= 2 && row % 4 == 2)
        w.Note(order, row, kHatCh, Pitch(4, 0), kOpenHat, energy >= 3 ? 30 : 24);
      else if (energy >= 3 && row % 2 == 1)
        w.Note(order, row, kHatCh, Pitch(4, 0), kClosedHat, row % 4 == 3 ? 30 : 20);
      else if (energy == 1 && row % 4 == 2)
        w.Note(order, row, kHatCh, Pitch(4, 0), kClosedHat, 22);
      if (energy >= 4 && row % 4 == 0 && row % 64)
        w.Note(order, row, kCymbalCh, Pitch(4, 0), kRide, row % 8 ? 40 : 52);
    }
  }

  void Roll(int order, int fromRow, int toRow, int step) {
    WriteRoll(w, order, kClapCh, kClap, fromRow, toRow, step, 16, 44);
  }
  void Hit(int order, int row, int channel, int instrument, int volume) {
    w.Note(order, row, channel, Pitch(4, 0), instrument, volume);
  }
  // A section start: impact and crash together.
  void Downbeat(int order, int row, int volume) {
    Hit(order, row, kFxCh, kImpact, volume);
    Hit(order, row, kCymbalCh, kCrash, volume);
  }
  void Riser(int order, int row, int volume) { Hit(order, row, kRiserCh, kRiser, volume); }

  void Lead(int order, const std::string &phrase, int volume, int transpose = 0,
            int vibrato = 0x34) {
    WritePhrase(w, order, phrase, kLeadCh, kLead, volume, transpose, 4, vibrato);
  }
  // The lead an octave below itself, in the finale.
  void Double(int order, const std::string &phrase, int volume, int transpose) {
    WritePhrase(w, order, phrase, kDoubleCh, kLead, volume, transpose - 12, 4, 0x24);
  }
  void Chimes(int order, const std::string &phrase, int volume) {
    WritePhrase(w, order, phrase, kHitCh, kChime, volume, 0, 64);
  }
  void Stab(int order, int row, Chord c, int volume) {
    w.Note(order, row, kHitCh, PadNote(c) + 12, c.minor ? kStabMinor : kStabMajor, volume);
  }
};

// The chime's lines.
const char *const kIntroChime = "a5 . . . . . . . e5 . . . . . . .";
const char *const kPickupChime = "e5 . . g#5 . . b5 .";
const char *const kCreditsChime =
    "a5 . . . e5 . . . c6 . . . b5 . . . | g5 . . . . . . . e5 . . . . . . . | "
    "f5 . . . a5 . . . c6 . . . a5 . . . | b5 . . . . . . . d6 . . . . . . .";
const char *const kCreditsAnswer =
    "d6 . . . c6 . . . a5 . . . f5 . . . | e5 . . . . . . . c5 . . . . . . . | "
    "b4 . . . . . . . g#4 . . . . . . .";
const char *const kTitleMotif =
    "a5 . . . . . . . . . . . e5 . . . | f5 . . . . . . . . . . . c5 . . . | "
    "g5 . . . . . . . e5 . . . c5 . . . | d5 . . . . . . . b4 . . . . . . .";
const char *const kReturnChime =
    "a5 . . . . . . . e5 . . . . . . . | g5 . . . . . . . d5 . . . . . . . | "
    "f#5 . . . . . . . a5 . . . . . . . | a5 . . . . . . . c6 . . . . . . .";
const char *const kHoldChime =
    "a5 . . . . . . . . . . . e5 . . . | c6 . . . . . . . . . . . . . . .";

// The lead's themes.
const char *const kThemeA =
    "e5 . . . a5 . . . g5 . e5 . . . d5 . | c5 . . . . . a4 . c5 . d5 . c5 . . . | "
    "e5 . . . g5 . . . e5 . d5 . c5 . . . | d5 . . . . . . . b4 . . . g4 . . .";
const char *const kThemeA2 =
    "a5 . . . c6 . . . b5 . a5 . . . g5 . | f5 . . . . . e5 . f5 . a5 . f5 . . . | "
    "d5 . . . f5 . . . a5 . d6 . c6 . . . | b5 . . . . . . . g#5 . . . e5 . . .";
const char *const kFlashCall =
    "c6 . . . . . a5 . . . . . . . . . | d6 . . . . . b5 . . . . . . . . . | "
    "e6 . . . . . c6 . . . . . . . . . | b5 . . . . . g#5 . . . . . . . . .";
const char *const kThemeB =
    "a4 . c5 . f5 . . . e5 . . . c5 . . . | d5 . . . b4 . . . d5 . g5 . . . f5 . | "
    "e5 . . . . . . . g5 . . . b5 . . . | a5 . . . . . . . . . . . - . . .";
const char *const kTunnelRiff =
    "a5 . . f5 . . d5 . c6 . . . . . . . | b5 . . g5 . . d5 . b5 . . . . . . . | "
    "c6 . . g5 . . e5 . e6 . . . . . . . | c6 . . a5 . . e5 . a5 . . . - . . .";
const char *const kMelt =
    "d5 . . . . . . . . . . . . . . . | d5 . . . . . . . . . . . . . . . | "
    "c5 . . . . . . . . . . . . . . . | b4 . . . . . . . g#4 . . . . . . .";
const char *const kThemeC =
    "c6 . . . a5 . . . . . f5 . . . a5 . | g5 . . . e5 . . . . . c5 . . . e5 . | "
    "d5 . . . g5 . . . b5 . . . d6 . . . | c6 . . . . . . . a5 . . . . . . .";
const char *const kThemeC2 =
    "f5 . . . a5 . . . d6 . . . c6 . a5 . | e5 . . . a5 . . . c6 . . . . . . . | "
    "b5 . . . g5 . . . d5 . . . g5 . . . | g#5 . . . . . . . b5 . . . . . . .";
const char *const kCityRiff =
    "e5 . g5 . c6 . g5 . e5 . g5 . c6 . d6 . | d5 . g5 . b5 . g5 . d5 . g5 . b5 . d6 . | "
    "e5 . a5 . c6 . a5 . e5 . a5 . c6 . e6 . | e5 . g5 . b5 . g5 . e5 . g5 . b5 . g5 .";
const char *const kEyeLine =
    "a4 . . . . . . . c5 . . . . . . . | d5 . . . . . . . . . . . f5 . . . | "
    "e5 . . . . . . . . . . . c5 . . . | b4 . . . . . . . g#4 . . . . . . .";
const char *const kEyeFall =
    "a5 . . . . . . . f5 . . . d5 . . . | f5 . . . . . . . d5 . . . a#4 . . . | "
    "g#5 . . . . . . . e5 . . . b4 . . . | g#4 . . . . . . . . . . . . . . .";
const char *const kChorusTop =
    "a5 . . . . . . . . . . . . . . . | b5 . . . . . . . . . . . . . . . | "
    "c6 . . . . . . . . . . . . . . . | e6 . . . . . . . . . . . d6 . . .";
const char *const kEnding = "a5 . . . . . . . . . . . . . . .";

const Bars kVerse = {kAm, kF, kC, kG};

bool FinalFlashRow(int row) {
  int beat = row % 16;
  return beat == 0 || beat == 3 || beat == 5 || beat == 9 || beat == 11 || beat == 13;
}

void Opening(Composer &c) {
  SongWriter &w = c.w;
  // Orders 0 and 1: three seconds to the first credit pair.
  c.Pads(0, {kAm, kAm, kAm, kAm}, 30);
  c.Chimes(0, kIntroChime, 34);
  c.Pads(1, {kE, kE, kE, kE}, 32);
  c.Chimes(1, kPickupChime, 32);
  w.Note(1, 0, kBassCh, BassNote(kE), kBass, 40);
  // Order 2: rows 0-31 play three times, a fresh pattern start for each credit pair.
  const Bars credits = {kAm, kEm, kF, kG};
  w.Effect(2, 0, kRiserCh, kExtended, 0x60);
  w.Effect(2, 31, kRiserCh, kExtended, 0x62);
  c.Pads(2, credits, 36);
  c.Arp(2, credits, 28, 4);
  c.Bass(2, credits, 42, kRoots);
  c.Drums(2, 1);
  c.Chimes(2, kCreditsChime, 34);
  c.Hit(2, 0, kFxCh, kImpact, 22);
  // Order 3: the fourth pair, 48 rows: the credits fade out as order 4 begins.
  const Bars answer = {kDm, kAm, kE, kE};
  c.Pads(3, answer, 36);
  c.Arp(3, answer, 28, 2, 0, 40);
  c.Bass(3, answer, 42, kRoots);
  c.Drums(3, 1, 0, 32);
  c.Chimes(3, kCreditsAnswer, 34);
  w.Effect(3, 32, kPadL, kVolumeSlide, 0x02);
  w.Effect(3, 32, kPadR, kVolumeSlide, 0x02);
  // Order 4 at three ticks a row: a second of black, then the title fades in over the riser
  // (0x420 to 0x45f, 3.84 s, the riser's length).
  w.Effect(4, 0, kFxCh, kSpeed, 3);
  c.Pads(4, {kF, kF, kG, kG}, 26, 24);
  w.Note(4, 0, kBassCh, BassNote(kF), kBass, 30);
  w.Note(4, 48, kBassCh, BassNote(kG), kBass, 34);
  c.Riser(4, 0x20, 54);
  c.Arp(4, {kF, kF, kG, kG}, 20, 4, 0x20, 96, 24);
  // Title: a caption, an impact and a crash at 0x500, 0x520, 0x600 and 0x700.
  w.Effect(5, 0, kFxCh, kSpeed, 6);
  c.Pads(5, kVerse, 36);
  c.Bass(5, kVerse, 50, kRoots);
  c.Drums(5, 2);
  c.Chimes(5, kTitleMotif, 40);
  for (int row : {0, 32}) c.Downbeat(5, row, 44);
  const Bars title2 = {kDm, kE, kE, kE}, title3 = {kF, kG, kG, kG};
  c.Pads(6, title2, 36);
  c.Bass(6, title2, 52, kOffbeats);
  c.Drums(6, 3);
  c.Arp(6, title2, 30, 2);
  c.Downbeat(6, 0, 44);
  c.Pads(7, title3, 38);
  c.Bass(7, title3, 52, kDriving);
  c.Drums(7, 3, 0, 16);
  c.Arp(7, title3, 32, 1, 16, 32);
  c.Roll(7, 16, 32, 1);
  c.Riser(7, 0, 44);
  c.Downbeat(7, 0, 44);
}

void Middle(Composer &c) {
  SongWriter &w = c.w;
  // Particles: the groove and theme A; order 9 stabs on the flash rows.
  const Bars flashes = {kF, kG, kAm, kE}, variant = {kAm, kF, kDm, kE};
  const Bars *particles[3] = {&kVerse, &flashes, &variant};
  for (int order = 8; order <= 10; order++) {
    const Bars &bars = *particles[order - 8];
    c.Pads(order, bars, 34);
    c.Bass(order, bars, 54, order == 10 ? kDriving : kOffbeats);
    c.Drums(order, 3);
    c.Arp(order, bars, 30, 2);
  }
  c.Downbeat(8, 0, 48);
  c.Lead(8, kThemeA, 44);
  c.Lead(9, kFlashCall, 44);
  for (int row : {0x00, 0x06, 0x10, 0x16, 0x20, 0x26, 0x30, 0x36})
    c.Stab(9, row, flashes[row / 16], 50);
  c.Lead(10, kThemeA2, 44);
  // Tunnel: theme B, then the riff that swaps sides every 8 rows with the overlays from 0xc01.
  const Bars second = {kF, kG, kEm, kAm}, riff = {kDm, kG, kC, kAm};
  for (int order = 11; order <= 13; order++) {
    const Bars &bars = order == 12 ? riff : second;
    c.Pads(order, bars, 34);
    c.Bass(order, bars, 54, kOffbeats);
    c.Drums(order, order == 11 ? 2 : 3);
    c.Arp(order, bars, 30, 2);
  }
  c.Downbeat(11, 0, 40);
  c.Lead(11, kThemeB, 42);
  c.Lead(12, kTunnelRiff, 42);
  for (int row = 0; row < 64; row += 2)
    w.Effect(12, row, kArpCh, kPanning, (row / 8) % 2 ? 0xd0 : 0x30);
  c.Downbeat(13, 0, 50);
  c.Lead(13, kThemeB, 44, 12);
  c.Roll(13, 56, 64, 1);
  // Vertex plasma: the breakdown; the lead melts with the dissolve from 0xf00.
  const Bars dark = {kDm, kAm, kF, kE}, melt = {kDm, kBb, kF, kE}, build = {kBb, kC, kDm, kE};
  c.Pads(14, dark, 32);
  c.Arp(14, dark, 24, 4);
  c.Bass(14, dark, 32, kRoots);
  c.Hit(14, 0, kFxCh, kImpact, 34);
  c.Pads(15, melt, 30);
  c.Arp(15, melt, 20, 8);
  c.Lead(15, kMelt, 34, 0, 0x48);
  for (int row : {8, 24, 40}) w.Effect(15, row, kLeadCh, kPortaDown, 0x02);
  c.Pads(16, build, 36);
  c.Arp(16, build, 30, 2);
  c.Bass(16, build, 48, kDriving, 32);
  c.Drums(16, 2, 32, 64);
  c.Riser(16, 32, 50);
  c.Roll(16, 48, 64, 2);
  // Pulse cube: the return; theme C with the three cubes at 0x1200; four views from 0x1300.
  const Bars comeback = {kAm, kG, kD, kF}, third = {kF, kC, kG, kAm},
             thirdAnswer = {kDm, kAm, kG, kE};
  const Bars *cube[4] = {&comeback, &third, &thirdAnswer, &kVerse};
  for (int order = 17; order <= 20; order++) {
    const Bars &bars = *cube[order - 17];
    c.Pads(order, bars, 34);
    c.Bass(order, bars, 56, order == 17 ? kDriving : kOffbeats);
    c.Drums(order, 3);
    c.Arp(order, bars, 30, order == 17 ? 4 : 2);
    c.Downbeat(order, 0, order == 17 ? 52 : 44);
  }
  c.Chimes(17, kReturnChime, 40);
  c.Lead(18, kThemeC, 44);
  c.Lead(19, kThemeC2, 44);
  c.Lead(20, kThemeA, 46, 12);
  // City: hats loud, medium, soft and silent on rows 4n..4n+3 with the flashing overlay.
  const Bars city = {kC, kG, kAm, kEm};
  for (int order = 21; order <= 22; order++) {
    const Bars &bars = order == 21 ? city : second;
    c.Pads(order, bars, 34);
    c.Bass(order, bars, 56, kOffbeats);
    c.Drums(order, 3);
    c.Arp(order, bars, 26, 4);
    for (int row = 0; row < 64; row++) {
      static const int level[4] = {32, 22, 12, 0};
      if (row % 4 == 3) {
        w.Cell(order, row, kHatCh) = XmCell{};
      } else if (row % 4 != 2) {
        w.Note(order, row, kHatCh, Pitch(4, 0), kClosedHat, level[row % 4]);
      }
    }
  }
  c.Downbeat(21, 0, 48);
  c.Lead(21, kCityRiff, 36);
  c.Lead(22, kThemeB, 44, 12);
  // Eye: darker; four impacts at 0x1800..0x1830 with its overlays.
  const Bars eye = {kAm, kBb, kAm, kE}, fall = {kDm, kBb, kE, kE};
  c.Pads(23, eye, 36);
  c.Bass(23, eye, 52, kOffbeats);
  c.Drums(23, 3);
  c.Arp(23, eye, 26, 4);
  c.Lead(23, kEyeLine, 42);
  c.Pads(24, fall, 36);
  c.Bass(24, fall, 52, kDriving);
  c.Drums(24, 3, 0, 48);
  c.Arp(24, fall, 28, 2);
  c.Lead(24, kEyeFall, 42);
  for (int row : {0, 16, 32, 48}) c.Hit(24, row, kFxCh, kImpact, 36 + row / 4);
  c.Roll(24, 48, 64, 1);
}

void Ending(Composer &c) {
  SongWriter &w = c.w;
  // The end picture holds half an order: near silence, chimes.
  c.Pads(25, {kAm, kAm, kAm, kAm}, 26);
  c.Chimes(25, kHoldChime, 28);
  // The dissolve: F to G under a riser that ends on the final's first beat.
  c.Pads(26, {kF, kG, kG, kG}, 30);
  c.Riser(26, 4, 56);
  c.Arp(26, {kF, kG, kG, kG}, 22, 2, 0, 36);
  c.Bass(26, {kF, kG, kG, kG}, 36, kRoots);
  // Final: the climax, themes A, C and B again, fuller than before.
  const Bars third = {kF, kC, kG, kAm}, second = {kF, kG, kEm, kAm}, chorus = {kF, kG, kAm, kAm};
  const Bars *bars[4] = {&kVerse, &third, &second, &chorus};
  for (int order = 27; order <= 30; order++) {
    const Bars &b = *bars[order - 27];
    c.Pads(order, b, 40);
    c.Bass(order, b, 58, order == 30 ? kDriving : kOffbeats);
    c.Drums(order, order == 27 ? 3 : 4);
    c.Arp(order, b, 32, 2);
    c.Downbeat(order, 0, 56);
  }
  c.Lead(27, kThemeA, 48, 12);
  c.Lead(28, kThemeC, 50, 12);
  c.Double(28, kThemeC, 36, 12);
  c.Lead(29, kThemeB, 50, 12);
  c.Double(29, kThemeB, 36, 12);
  for (int row = 8; row < 64; row += 16) c.Stab(28, row, third[row / 16], 40);
  c.Lead(30, kChorusTop, 50, 0, 0x44);
  c.Double(30, kChorusTop, 38, 0);
  for (int row = 0; row < 64; row++) {
    if (FinalFlashRow(row))
      c.Stab(30, row, chorus[row / 16], row % 16 == 0 || row % 16 == 9 ? 54 : 42);
  }
  c.Roll(30, 56, 64, 1);
  // Order 31: resolution on A, everything gone before 0x2001; its first flashes still seen.
  c.Downbeat(31, 0, 60);
  c.Hit(31, 0, kKickCh, kKick, 50);
  c.Pads(31, {kAm, kAm, kAm, kAm}, 40);
  w.Note(31, 0, kBassCh, BassNote(kAm), kBass, 56);
  c.Lead(31, kEnding, 46);
  for (int row : {0, 3, 5}) c.Stab(31, row, kAm, 48 - row * 2);
  // A global fade from row 3 reaches silence at row 16, as the show ends.
  for (int row = 3; row < 16; row++) w.Effect(31, row, kRiserCh, kGlobalSlide, 0x01);
  w.Effect(32, 0, kRiserCh, kGlobalVolume, 0);
  // Echoes in the spare channels, a dotted eighth later on the other side.
  w.Echo(kArpCh, kArpEcho, 3, 40, 0, 30);
  w.Echo(kLeadCh, kLeadEcho, 3, 45, 0, 30);
}

}  // namespace

const std::vector<Cue> &WavlorCues() {
  static const std::vector<Cue> cues = BuildCues();
  return cues;
}

const std::vector<Passage> &WavlorPassages() {
  return kPassages;
}

XmModule ComposeWavlorSong() {
  XmModule module;
  module.name = "wavlor";
  module.speed = 6;
  module.bpm = 125;
  module.instruments = Instruments();
  Composer c(module);
  SongWriter &w = c.w;
  // Lengths: three seconds to the credits, the fourth pair ends the credits at 0x32f, a short
  // title, half-orders for the end picture and its dissolve, and an ending that lasts as long
  // as the fade.
  const int rows[][2] = {{0, 16}, {1, 8},   {3, 48},  {4, 96},  {6, 32},
                         {7, 32}, {25, 32}, {26, 36}, {31, 16}, {32, 4}};
  for (const auto &r : rows) w.SetRows(r[0], r[1]);
  w.Pan(kKickCh, 128);
  w.Pan(kClapCh, 120);
  w.Pan(kHatCh, 184);
  w.Pan(kCymbalCh, 90);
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
  w.Pan(kDoubleCh, 170);
  Opening(c);
  Middle(c);
  Ending(c);
  // The dynamics: each order's level, the climax at full.
  const int levels[kOrders] = {50, 56, 66, 64, 56, 70, 72,  74,  78,  78, 80,
                               74, 78, 80, 62, 60, 66, 78,  78,  80,  80, 78,
                               80, 74, 78, 54, 60, 90, 100, 100, 100, 96, 100};
  for (int order = 0; order < kOrders; order++) w.Level(order, levels[order]);
  w.Effect(0, 0, kFxCh, kGlobalVolume, 0x40);
  w.Finish(150);  // master level: -16 LUFS
  return module;
}
